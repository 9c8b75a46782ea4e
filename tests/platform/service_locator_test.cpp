/*
 * Exercises a registry that maps a type, and optionally a name, to a way of building or holding an
 * instance. The fixture registers a lazily built Repository and a Service factory that looks the
 * Repository up through the same locator, so one lookup can trigger another. The tests then follow
 * instances through lookup, reset, replacement and listing, and expect ServiceLookupError wherever
 * a request does not match a registration.
 */
#include "platform/service_locator.h"

#include <gtest/gtest.h>

#include <tuple>
#include <typeindex>

namespace vellumo {
namespace {

struct Repository {
  int generation = 0;
};
struct Service {
  explicit Service(std::shared_ptr<Repository> held) : repository(std::move(held)) {}
  std::shared_ptr<Repository> repository;
};
struct Provider {
  std::string kind;
};
struct Editor {
  std::string pageUid;
  int pane = 0;
};

class ServiceLocatorTest : public ::testing::Test {
 protected:
  // Both closures write to the fixture: built numbers each Repository as it is made, and disposed
  // records the number of each one the locator gives up. A generation of 2 therefore means the
  // builder has run twice.
  ServiceLocatorTest() {
    locator.registerLazySingleton<Repository>(
        [this](ServiceLocator&) {
          auto repository = std::make_shared<Repository>();
          repository->generation = ++built;
          return repository;
        },
        {}, [this](Repository& r) { disposed.push_back(r.generation); });
    locator.registerFactory<Service>(
        [](ServiceLocator& l) { return std::make_shared<Service>(l.get<Repository>()); });
  }
  ServiceLocator locator;
  int built = 0;
  std::vector<int> disposed;
};

TEST_F(ServiceLocatorTest, FactoriesAreFreshAndShareTheSingletonUnderneath) {
  // The first lookup makes the factory ask for the Repository, which builds it; the second finds
  // it already built. Two services thus share one repository and built stays at 1.
  auto first = locator.get<Service>();
  auto second = locator.get<Service>();
  EXPECT_NE(first, second);
  EXPECT_EQ(first->repository, second->repository);
  EXPECT_EQ(built, 1);
}

TEST_F(ServiceLocatorTest, ResetDisposesAndTheNextLookupBuildsAnew) {
  auto before = locator.get<Repository>();
  EXPECT_EQ(locator.get<Repository>(), before);
  // The disposer runs during the reset although before still shares the object, so disposal does
  // not wait for the last reference. Holding before also keeps its address from being reused,
  // which makes the inequality below meaningful.
  locator.resetLazySingleton<Repository>();
  EXPECT_EQ(disposed, std::vector<int>{1});
  auto after = locator.get<Repository>();
  EXPECT_NE(after, before);
  EXPECT_EQ(after->generation, 2);
  // A reset before any lookup has nothing to dispose.
  locator.resetLazySingleton<Repository>();
  // The first of these two resets disposes generation 2 and the second finds nothing built, so the
  // list ends as 1, 2 with no repeat.
  locator.resetLazySingleton<Repository>();
  EXPECT_EQ(disposed, (std::vector<int>{1, 2}));
  // Service is registered as a factory, so there is no kept instance to reset and the call throws.
  EXPECT_THROW(locator.resetLazySingleton<Service>(), ServiceLookupError);
}

TEST_F(ServiceLocatorTest, NamedInstancesNeedTheirName) {
  locator.registerFactory<Provider>([](ServiceLocator&) { return std::make_shared<Provider>(Provider{"google"}); },
                                    "google");
  locator.registerFactory<Provider>([](ServiceLocator&) { return std::make_shared<Provider>(Provider{"apple"}); },
                                    "apple");
  // With only named registrations present, a lookup without a name throws rather than picking one
  // of them.
  EXPECT_THROW(locator.get<Provider>(), ServiceLookupError);
  EXPECT_EQ(locator.get<Provider>("google")->kind, "google");
  EXPECT_EQ(locator.get<Provider>("apple")->kind, "apple");
  EXPECT_TRUE(locator.isRegistered<Provider>("apple"));
  EXPECT_FALSE(locator.isRegistered<Provider>());
}

TEST_F(ServiceLocatorTest, FactoriesWithParametersBuildFromTheLookupValues) {
  locator.registerFactoryParam<Editor, std::string, int>(
      [](ServiceLocator&, std::string uid, int pane) { return std::make_shared<Editor>(Editor{uid, pane}); });
  // The parameter types are spelled out to match the registration: the literal "abc" would
  // otherwise be deduced as a character pointer, not std::string.
  auto editor = locator.getWith<Editor, std::string, int>("abc", 2);
  EXPECT_EQ(editor->pageUid, "abc");
  EXPECT_EQ(editor->pane, 2);
  EXPECT_THROW(locator.get<Editor>(), ServiceLookupError);
}

TEST_F(ServiceLocatorTest, EagerSingletonsAndControlledReplacement) {
  auto eager = std::make_shared<Provider>(Provider{"eager"});
  locator.registerSingleton<Provider>(eager);
  EXPECT_EQ(locator.get<Provider>(), eager);
  EXPECT_THROW(locator.registerSingleton<Provider>(std::make_shared<Provider>()), ServiceLookupError);
  {
    // A second registration for the same type is accepted only while the window object lives. The
    // inner braces close it, so the attempt after them throws again and the replacement stays.
    ServiceLocator::ReplacementWindow window(locator);
    locator.registerSingleton<Provider>(std::make_shared<Provider>(Provider{"replacement"}));
  }
  EXPECT_EQ(locator.get<Provider>()->kind, "replacement");
  EXPECT_THROW(locator.registerSingleton<Provider>(std::make_shared<Provider>()), ServiceLookupError);
  EXPECT_THROW(locator.get<Editor>(), ServiceLookupError);
}

TEST_F(ServiceLocatorTest, RegistrationsAreListedInTheOrderMadeWithTheirKinds) {
  using Kind = ServiceLocator::Kind;
  locator.registerSingleton<Provider>(std::make_shared<Provider>(), "google");
  locator.registerFactoryParam<Editor, std::string, int>(
      [](ServiceLocator&, std::string uid, int pane) { return std::make_shared<Editor>(Editor{uid, pane}); });
  {
    ServiceLocator::ReplacementWindow window(locator);
    // Replacing keeps the original position: Repository is registered again last, yet is listed
    // first, and its kind has changed from lazy to eager.
    locator.registerSingleton<Repository>(std::make_shared<Repository>());
  }
  std::vector<std::tuple<std::type_index, std::string, Kind>> listed;
  for (const auto& entry : locator.registrations()) listed.emplace_back(entry.type, entry.name, entry.kind);
  const std::vector<std::tuple<std::type_index, std::string, Kind>> expected = {
      {typeid(Repository), "", Kind::eagerSingleton},
      {typeid(Service), "", Kind::factory},
      {typeid(Provider), "google", Kind::eagerSingleton},
      {typeid(Editor), "", Kind::factoryParam},
  };
  EXPECT_EQ(listed, expected);
  locator.clear();
  EXPECT_TRUE(locator.registrations().empty());
}

}  // namespace
}  // namespace vellumo

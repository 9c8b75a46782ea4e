// A real database holding a collection with two views and three entries,
// with every service the collection screen's state holder writes through,
// and reads that a test can hold back (the entry query waits on a gate)
// and tick by hand (the data-change watch).
#pragma once

#include <QCoreApplication>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "collections/screen/collection_view_controller.h"
#include "store/collection_screen/collection_default_template.h"
#include "store/collection_screen/collection_view_reads.h"
#include "store/collection_store_fixture.h"
#include "store/collections/entry_query_service.h"
#include "store/collections/update_cell_value.h"
#include "store/collections/view_service.h"
#include "store/duplicate/duplicate_page.h"
#include "store/pages/collection_entries.h"
#include "store/pages/entry_from_template.h"
#include "store/pages/move_page.h"
#include "store/pages/page_repository.h"
#include "store/pages/rename_page.h"
#include "support/manual_gate.h"
#include "support/manual_time.h"
#include "support/settle_events.h"
#include "support/await_task.h"

namespace vellumo::testing {

// The store's reads, with the entry query held on a gate while `hold` is
// set, and the data-change watch either real or ticked by the test.
class HeldCollectionReads final : public ForwardingCollectionViewReads {
 public:
  using ForwardingCollectionViewReads::ForwardingCollectionViewReads;

  // The call is counted and its search text recorded before anything can fail or wait, so a test
  // also sees a query that is still held. The parameters are taken by value because the coroutine
  // may be suspended long after the caller's arguments are gone.
  QCoro::Task<EntryQueryResult> entries(std::string uid, CollectionViewConfig config,
                                        std::optional<std::string> search) override {
    ++queries;
    lastSearch = search;
    searches.push_back(search);
    // Fails one query and resets itself. A failing query does not wait at the gate, even with
    // `hold` set.
    if (failNext) {
      failNext = false;
      throw std::runtime_error("query broke");
    }
    if (hold) {
      auto wait = waitAtNewGate(gates);
      co_await std::move(wait);
    }
    // The store is asked after the gate opens, so a held query answers with the data as it is at
    // the release, not at the call.
    auto task = next().entries(std::move(uid), std::move(config), std::move(search));
    co_return co_await std::move(task);
  }
  // Held on its own gates while `holdRest` is set.
  QCoro::Task<EntryQueryResult> restOfEntries(std::string uid, std::shared_ptr<const EntryQueryResult> partial,
                                              std::function<bool()> wanted) override {
    ++restReads;
    if (holdRest) {
      auto wait = waitAtNewGate(restGates);
      co_await std::move(wait);
    }
    auto task = next().restOfEntries(std::move(uid), std::move(partial), std::move(wanted));
    co_return co_await std::move(task);
  }
  WatchSubscription watch(std::function<void()> onChange) override {
    // With the real watch `tick` is left alone. Otherwise the callback is kept there, and a later
    // watch replaces it.
    if (realWatch) return next().watch(std::move(onChange));
    tick = std::move(onChange);
    tick();  // the watch answers at once, like the real one
    return {};
  }
  // Lets every held query go on.
  void release() {
    // Ends the present waits but leaves `hold` and `holdRest` as they are, so a later query waits
    // again if they are still set.
    openAll(gates);
    releaseRest();
  }
  void releaseRest() { openAll(restGates); }

  bool hold = false;
  bool holdRest = false;
  bool failNext = false;
  bool realWatch = false;
  int queries = 0;
  int restReads = 0;
  std::optional<std::string> lastSearch;
  // One element per query in call order, nullopt for a query without a search. `lastSearch` alone
  // cannot tell such a query from none at all.
  std::vector<std::optional<std::string>> searches;
  // Empty until a watch with `realWatch` off has set it; calling it before that throws
  // std::bad_function_call.
  std::function<void()> tick;
  using Gates = std::vector<std::shared_ptr<ManualGate<bool>>>;
  Gates gates;
  Gates restGates;

 private:
  // Waits until a gate added to `held` is opened; `held` outlives the wait.
  static QCoro::Task<void> waitAtNewGate(Gates& held) {
    auto gate = std::make_shared<ManualGate<bool>>();
    // The list and this coroutine share the gate, so it survives openAll() dropping the list while
    // the wait is ending.
    held.push_back(gate);
    auto wait = gate->wait();
    co_await std::move(wait);
  }
  static void openAll(Gates& held) {
    // Takes the gates out before opening them: a waiter resumed by open() may start another query
    // and add a gate, which would upset a loop over `held` itself. Such a new gate stays closed.
    auto opened = std::move(held);
    held.clear();
    for (auto& gate : opened) gate->open(true);
  }
};

class CollectionScreenTest : public CollectionStoreTest {
 protected:
  // The order follows the constructors, which take services made earlier. An entry query passes
  // through three layers: the held reads given to the controller, the store's reads, and
  // EntryQueryService.
  void SetUp() override {
    CollectionStoreTest::SetUp();
    pages = std::make_unique<PageRepository>(*context, stamps, clock);
    queries = std::make_unique<EntryQueryService>(*db, *pages, *repository);
    storeReads = std::make_unique<StoreCollectionViewReads>(*db, *queries);
    reads = std::make_unique<HeldCollectionReads>(*storeReads);
    views = std::make_unique<ViewService>(*repository, *unitOfWork);
    updateCell = std::make_unique<UpdateCellValue>(*repository, *unitOfWork);
    createEntry = std::make_unique<CreateCollectionEntry>(*pages, *unitOfWork);
    duplicator = std::make_unique<DuplicatePage>(*context, *pages, *repository, *unitOfWork, stamps);
    fromTemplate = std::make_unique<EntryFromTemplate>(*pages, *unitOfWork, *duplicator);
    addEntry = std::make_unique<AddCollectionEntry>(*createEntry, *fromTemplate, *unitOfWork);
    movePage = std::make_unique<MovePage>(*pages, *unitOfWork);
    renamePage = std::make_unique<RenamePage>(*pages, *unitOfWork);
    defaults = std::make_unique<CollectionDefaultTemplate>(*pages, *unitOfWork);

    insertCollection(books, "Books");
    insertPage(plainPage, "Plain");
    length = addProperty(books, "Pages", PropertyType::number);
    done = addProperty(books, "Done", PropertyType::checkbox);
    tableView = awaitTask(views->createView(books, "Table", ViewType::table)).uid;
    listView = awaitTask(views->createView(books, "List", ViewType::list)).uid;
    insertEntry(pageUid(11), books, "Dune");
    insertEntry(pageUid(12), books, "Emma");
    insertEntry(pageUid(13), books, "Ulysses");
    run([](SqlSession& s) {
      // Sort keys become the letter a and the end of the uid, so the order Dune, Emma, Ulysses is
      // fixed by the uids and not by the keys the inserts gave.
      s.execute("UPDATE pages SET sort_key = 'a' || substr(uid, 31) WHERE collection_uid IS NOT NULL");
    });
  }
  void TearDown() override {
    // The controller is closed first, then held queries are let go while the reads they continue
    // into still exist, and then the controller is destroyed. It is null in a test that never
    // called open().
    if (controller) controller->close();
    reads->release();
    controller.reset();
    CollectionStoreTest::TearDown();
  }

  void set(const std::string& page, const PropertyDef& property, const PropertyValue& value) {
    write([=, this](SqlSession& s) { repository->setValue(s, page, property, value); });
  }
  CollectionViewWrites writes() {
    return CollectionViewWrites{*addEntry, *createEntry, *updateCell, *movePage, *renamePage, *views, *defaults};
  }
  // The store's reads answer with only `rows` first rows in full.
  void answerFirstRows(std::size_t rows) {
    // Call this before a controller is made, since an existing one was given the reads that are
    // destroyed here. The new reads start with default flags and empty records.
    storeReads = std::make_unique<StoreCollectionViewReads>(*db, *queries, rows);
    reads = std::make_unique<HeldCollectionReads>(*storeReads);
  }
  CollectionViewController& open(std::optional<std::string> view = std::nullopt, std::string uid = {}) {
    // An empty uid means the Books collection. The load is started but not awaited, so a test goes
    // on with ready() or eventually().
    controller = std::make_unique<CollectionViewController>(uid.empty() ? books : uid, *reads, writes(), timers);
    controller->add(LoadCollection{std::move(view)});
    return *controller;
  }
  template <typename Event>
  void send(Event event) {
    // Some events give back a task to await and others nothing. The move inside decltype is not
    // evaluated, so the event is still whole for the real send.
    if constexpr (std::is_void_v<decltype(controller->send(std::move(event)))>) {
      controller->send(std::move(event));
    } else {
      awaitTask(controller->send(std::move(event)));
    }
  }
  const CollectionViewState& state() const { return controller->state(); }
  std::vector<std::string> shownTitles() const {
    std::vector<std::string> out;
    if (state().result) {
      for (const auto& e : state().result->entries) out.push_back(e.title);
    }
    return out;
  }
  // Lets the event loop run until `done` holds (generous limit).
  bool eventually(const std::function<bool()>& holds) { return settleUntil(holds, std::chrono::seconds(20)); }
  bool ready() { return eventually([&] { return state().status == CollectionStatus::ready; }); }

  const std::string books = pageUid(1);
  const std::string plainPage = pageUid(2);
  PropertyDef length;
  PropertyDef done;
  std::string tableView;
  std::string listView;
  ManualTimerSource timers{clock};
  std::unique_ptr<PageRepository> pages;
  std::unique_ptr<EntryQueryService> queries;
  std::unique_ptr<StoreCollectionViewReads> storeReads;
  std::unique_ptr<HeldCollectionReads> reads;
  std::unique_ptr<ViewService> views;
  std::unique_ptr<UpdateCellValue> updateCell;
  std::unique_ptr<CreateCollectionEntry> createEntry;
  std::unique_ptr<DuplicatePage> duplicator;
  std::unique_ptr<EntryFromTemplate> fromTemplate;
  std::unique_ptr<AddCollectionEntry> addEntry;
  std::unique_ptr<MovePage> movePage;
  std::unique_ptr<RenamePage> renamePage;
  std::unique_ptr<CollectionDefaultTemplate> defaults;
  // Declared last and so destroyed first, before the services and reads it was given.
  std::unique_ptr<CollectionViewController> controller;
};

}  // namespace vellumo::testing

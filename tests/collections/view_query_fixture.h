// A real database holding a collection with a property of every type and
// entries whose values each filter tells apart, for the view query tests.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/properties/date_text.h"
#include "model/blocks/inline_content.h"
#include "store/collection_store_fixture.h"
#include "store/collections/collection_view_query.h"

namespace vellumo::testing {

// Sets up the small world that the collection tests work on: an empty books collection, and a
// people collection with Ann live and Bob in the trash. Helpers that change data call the
// repository inside write, and those that read do so inside run. The select helpers turn filters
// and search text into a query over books, and tests can compare the result with uids. A derived
// SetUp must call this one before it uses the collections.
class ViewQueryTest : public CollectionStoreTest {
 protected:
  using ordered_json = nlohmann::ordered_json;

  void SetUp() override {
    CollectionStoreTest::SetUp();
    insertCollection(books, "Books");
    insertCollection(people, "People");
    insertEntry(target, people, "Ann");
    insertEntry(trashedTarget, people, "Bob");
    // Bob's row remains, so a test can link to a page that exists but is trashed.
    run([&](SqlSession& s) { s.execute("UPDATE pages SET trashed_at = 5 WHERE uid = ?", {trashedTarget}); });
  }

  TextValue text(const std::string& plain) { return TextValue{InlineContent::fromText(plain)}; }
  void set(const std::string& page, const PropertyDef& property, const PropertyValue& value) {
    // Captures by copy, so the callback holds its own page, property and value.
    write([=, this](SqlSession& s) { repository->setValue(s, page, property, value); });
  }
  void link(const std::string& from, const PropertyDef& property, const std::string& to) {
    write([=, this](SqlSession& s) { repository->addRelationLink(s, from, property.uid, to); });
  }
  std::vector<PropertyOption> options(const PropertyDef& property) {
    return run([=, this](SqlSession& s) { return repository->optionsOf(s, property.uid, true); });
  }
  PropertyOption addOption(const PropertyDef& property, const std::string& name, bool deleted = false) {
    return write([=, this](SqlSession& s) {
      PropertyOption option = repository->addOption(s, name, property.uid);
      if (deleted) {
        // The option is first added live, then stamped and saved again within the same write, so
        // callers get it back as deleted.
        option.deletedAt = repository->now();
        option = repository->saveOption(s, option);
      }
      return option;
    });
  }

  std::vector<std::string> select(const std::vector<ViewFilter>& filters,
                                  std::optional<std::string> search = std::nullopt) {
    // The collection is fixed, so entries of people are never selected.
    const EntryQuery query{books, filters, std::move(search)};
    return run([=, this](SqlSession& s) { return repository->entryUids(s, query); });
  }
  std::vector<std::string> select(const ViewFilter& filter) { return select(std::vector<ViewFilter>{filter}); }

  // Entries by number, in the query's order (same sort key, so by uid).
  static std::vector<std::string> uids(std::vector<int> numbers) {
    std::vector<std::string> out;
    for (const int n : numbers) out.push_back(pageUid(n));
    // Sorting lets callers give the numbers in any order.
    std::sort(out.begin(), out.end());
    return out;
  }

  // The text must be readable by DateText::parse, because the result is dereferenced directly.
  static DateText::Instant at(const std::string& text, bool hasTime) { return *DateText::parse(text, hasTime); }

  // Numbers 1 to 4 are taken here; entries added by a test need others, such as 11.
  const std::string books = pageUid(1);
  const std::string people = pageUid(2);
  const std::string target = pageUid(3);
  const std::string trashedTarget = pageUid(4);
};

}  // namespace vellumo::testing

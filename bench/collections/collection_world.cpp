/*
 * Builds a temporary SQLite database holding one collection, its properties and generated entries,
 * for benchmarks to run against. The constructor fills it in a single transaction on the database
 * connection, then opens a bare connection to the same file and the store objects that work on it.
 * Values are computed from the entry number alone, so runs of the same size hold the same data.
 * One extra text property is set apart for type changes, which settleRetyped runs once ahead of
 * time. The destructor closes both connections and deletes the folder.
 */
#include "collection_world.h"

#include <utility>

#include "store/search_index/search_index_writer.h"
#include "store/collections/collection_service.h"
#include "store/engine/sql_session.h"

namespace vellumo::bench {

std::unique_ptr<CollectionWorld> theWorld;

namespace {

constexpr std::int64_t kDay0 = 1767225600000;  // 2026-01-01 UTC
// The position here is the type number passed to CollectionWorld::property. addProperties tests
// for 2 (select) and addValues writes types 0 to 4 by number, so a reordering has to change all
// three places.
constexpr const char* kTypes[] = {"text", "number", "select", "checkbox", "date"};
constexpr const char* kValueRow =
    "INSERT INTO property_values (uid, page_uid, property_uid, value, text_value, num_value, updated_at, hlc) "
    "VALUES (?, ?, ?, ?, ?, ?, 1, 'h')";

void addProperties(SqlSession& t) {
  const auto add = [&](const std::string& uid, const std::string& type, const std::string& sortKey) {
    t.execute("INSERT INTO properties (uid, collection_uid, name, type, config, sort_key, created_at, updated_at, "
              "hlc) VALUES (?, ?, ?, ?, '{}', ?, 1, 1, 'h')",
              {uid, std::string(CollectionWorld::kCollection), uid, type, sortKey});
  };
  for (int type = 0; type < 5; ++type) {
    for (int n = 0; n < CollectionWorld::kPropertiesPerType; ++n) {
      // Numbers the properties across types: with 4 per type, the second select property would be
      // 2 * 4 + 1 = 9. Option uids are built from this number, and addValues must compute the same
      // one to refer to them.
      const int number = type * CollectionWorld::kPropertiesPerType + n;
      add(CollectionWorld::property(type, n), kTypes[type], numbered("a", 10 + number));
      if (type != 2) continue;
      for (int o = 0; o < CollectionWorld::kOptions; ++o) {
        t.execute("INSERT INTO property_options (uid, property_uid, name, sort_key, updated_at, hlc) "
                  "VALUES (?, ?, ?, ?, 1, 'h')",
                  {CollectionWorld::option(number, o), CollectionWorld::property(type, n), numbered("Option ", o),
                   numbered("a", o)});
      }
    }
  }
  add(CollectionWorld::kRetyped, "text", "a99");
}

// The values of entry `e`: the same few words and numbers repeat, so
// filters keep a share of the entries.
void addValues(std::vector<SqlArgs>& rows, const std::string& page, int e) {
  const auto value = [&](const std::string& property, std::string json, std::optional<std::string> text,
                         std::optional<double> num) {
    // The order follows the six placeholders of kValueRow. Joining page and property gives each
    // value row its own uid.
    rows.push_back({page + "-" + property, page, property, std::move(json), sqlValue(text), sqlValue(num)});
  };
  for (int n = 0; n < CollectionWorld::kPropertiesPerType; ++n) {
    // The factor n + 1 makes properties step through the 97 words at different rates: entry 100
    // gets word 100 % 97 = 3 in the first property and 200 % 97 = 6 in the second.
    const std::string word = numbered("word", (e * (n + 1)) % 97);
    value(CollectionWorld::property(0, n), "[{\"t\":\"" + word + "\"}]", word, std::nullopt);
    const double number = double((e * (n + 3)) % 1000);
    value(CollectionWorld::property(1, n), "{\"n\":" + std::to_string(number) + "}", std::nullopt, number);
    // The same running number addProperties gave this select property, type 2, so the option uid
    // stored below exists.
    const int property = 2 * CollectionWorld::kPropertiesPerType + n;
    const int o = (e + n) % CollectionWorld::kOptions;
    value(CollectionWorld::property(2, n), "{\"o\":\"" + CollectionWorld::option(property, o) + "\"}",
          numbered("option ", o), double(o));
    const bool checked = (e + n) % 3 == 0;
    value(CollectionWorld::property(3, n), checked ? "{\"c\":true}" : "{\"c\":false}", std::nullopt,
          double(checked));
    const int day = (e + 7 * n) % 90;
    char text[16];
    // Taking the day modulo 28 keeps the text a real date in February too: day 59 gives
    // 2026-02-04.
    std::snprintf(text, sizeof text, "2026-%02d-%02d", 1 + day / 30, 1 + day % 28);
    value(CollectionWorld::property(4, n), std::string("{\"s\":\"") + text + "\"}", std::nullopt,
          double(kDay0 + std::int64_t(day) * 86400000));
  }
  const std::string tag = numbered("tag ", e % CollectionWorld::kRetypedNames);
  value(CollectionWorld::kRetyped, "[{\"t\":\"" + tag + "\"}]", tag, std::nullopt);
}

}  // namespace

CollectionWorld::CollectionWorld() : folder(runFolder("vellumo-collections")) {
  std::filesystem::create_directories(folder);
  file = folder / "bench.sqlite";
  db = AppDatabase::openInBackground(file);
  entries = sizeFromEnv("VELLUMO_BENCH_ENTRIES", 50000, 10);
  const auto started = std::chrono::steady_clock::now();
  // The job runs on the database's side, so it takes its own copy of the entry count; finish waits
  // until the rows are in.
  finish(db->run([count = entries](SqlSession& s) {
    s.transaction([&](SqlSession& t) {
      t.execute("INSERT INTO pages (uid, kind, title, sort_key, created_at, updated_at, edited_at, hlc) "
                "VALUES (?, 'collection', 'C', 'a0', 1, 1, 1, 'h')",
                {std::string(kCollection)});
      addProperties(t);
      std::vector<SqlArgs> pages;
      std::vector<SqlArgs> values;
      // Pages go in before the values that name them. Both lists must be emptied afterwards, or
      // the next batch would insert the same uids again.
      const auto flush = [&] {
        t.executeBatch("INSERT INTO pages (uid, parent_uid, collection_uid, kind, title, sort_key, created_at, "
                       "updated_at, edited_at, hlc) VALUES (?, ?, ?, 'page', ?, ?, 1, 1, 1, 'h')",
                       pages);
        t.executeBatch(kValueRow, values);
        pages.clear();
        values.clear();
      };
      for (int e = 0; e < count; ++e) {
        char uid[33];
        std::snprintf(uid, sizeof uid, "%032x", 1000 + e);
        const std::string page = uid;
        const std::string title = "Entry " + std::to_string(e) + " " + numbered("word", e % 97);
        pages.push_back({page, std::string(kCollection), std::string(kCollection), title, numbered("a", e)});
        addValues(values, page, e);
        // Search rows are written at once, while the page's own row still waits in the batch; both
        // end up in the same transaction.
        SearchIndexWriter::indexPageTitle(t, page, title);
        // As every value the program writes, the retyped ones start with
        // their search rows: a retype then keeps them instead of adding them.
        SearchIndexWriter::indexPropertyValue(t, page, kRetyped, numbered("tag ", e % kRetypedNames));
        if (pages.size() == 1000) flush();
      }
      // Writes the remainder: 2,500 entries make two batches of 1,000 in the loop and leave 500
      // for here.
      flush();
    });
  }));
  generation = std::chrono::steady_clock::now() - started;
  bare = std::make_unique<BareConnection>(file);
  context = std::make_unique<StoreContext>(*db, sink, SystemClock::instance());
  unitOfWork = std::make_unique<UnitOfWork>(*db);
  repository = std::make_unique<CollectionRepository>(*context, stamps);
}

void CollectionWorld::settleRetyped() {
  // The flag is set before the work starts, so a second call returns without touching the
  // database.
  if (std::exchange(retypedSettled, true)) return;
  const CollectionService service(*db, *repository, *unitOfWork);
  finish(service.changeType(kRetyped, PropertyType::select, nlohmann::ordered_json::object()));
  // Ends on text again, the type the property was created with.
  finish(service.changeType(kRetyped, PropertyType::text, nlohmann::ordered_json::object()));
}

// Both connections have to be closed before the folder goes, so the close is waited for here.
CollectionWorld::~CollectionWorld() {
  bare.reset();
  finish(db->closeQuietly());
  std::filesystem::remove_all(folder);
}

}  // namespace vellumo::bench

// The collection screen's table over a real database against bare painting
// in the same run, on a collection of 50,000 entries with 29 properties
// (text, number and checkbox in turn; every entry holds values of the first
// five, the first 200 entries of all 29):
//
// - open: from a new state holder to the first painted frame of the table
//   (schema, views and the entry query on the database worker, the screen
//   built, laid out and painted with the visible rows' values). Bare: the
//   same entry statement (the entries in view order with their titles)
//   stepped through SQLite's own calls, the values of the visible rows read
//   the same way and turned into plain text with Qt's JSON reader, then a
//   plain widget drawing those cells as plain text, shown and painted. The
//   rest of the entries' values, which the screen loads after its first
//   frame, are in neither figure.
// - scroll: one wheel step (three rows) in a table showing 40 rows by 30
//   columns, laid out and every visible cell painted, once every entry's
//   values are loaded. Bare: the same cells
//   drawn as plain text at the new offset.
// - storm: 50 cell writes one after another while the screen is open (with
//   every value loaded), until the screen shows the last one; "in_flight" is the most entry reads
//   (first rows or the rest) running at once. Bare: the same 50 writes and
//   one bare entry statement with the visible rows' values after them.
//
// VELLUMO_BENCH_ENTRIES (default 50000) sets the size of the collection.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QWidget>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

#include "collections/screen/collection_view_controller.h"
#include "collections/screen/ui/collection_screen.h"
#include "collections/screen/ui/entry_table_view.h"
#include "kits/tessary/table/ui/ty_data_table.h"
#include "platform/timer_source.h"
#include "store/collection_screen/collection_default_template.h"
#include "store/collection_screen/collection_view_reads.h"
#include "store/collections/collection_repository.h"
#include "store/collections/entry_query_service.h"
#include "store/collections/update_cell_value.h"
#include "store/collections/view_service.h"
#include "store/duplicate/duplicate_page.h"
#include "store/engine/sql_session.h"
#include "store/pages/collection_entries.h"
#include "store/pages/entry_from_template.h"
#include "store/pages/move_page.h"
#include "store/pages/rename_page.h"

#include "../editor/mixed_page.h"
#include "../pages/page_store_world.h"

namespace {

using namespace vellumo;
using bench::finish;
using bench::runUntil;
using Clocked = std::chrono::steady_clock;

constexpr const char* kCollection = "00000000000000000000000000000001";
constexpr int kProperties = 29;
constexpr int kFullEntries = 200;
constexpr int kVisibleRows = 40;
constexpr int kRowHeight = 36;
constexpr int kStepRows = 3;
constexpr int kStormWrites = 50;

int entryCount() { return bench::sizeFromEnv("VELLUMO_BENCH_ENTRIES", 50000, 300); }

const char* typeOf(int p) {
  static const char* const types[] = {"text", "number", "checkbox"};
  return types[p % 3];
}

// The entry reads the screen starts (first rows and the rest), counted
// while they run.
class CountingReads final : public ForwardingCollectionViewReads {
 public:
  using ForwardingCollectionViewReads::ForwardingCollectionViewReads;
  QCoro::Task<EntryQueryResult> entries(std::string uid, CollectionViewConfig config,
                                        std::optional<std::string> search) override {
    begin();
    ++firstRowsInFlight;
    auto result = co_await next().entries(std::move(uid), std::move(config), std::move(search));
    --firstRowsInFlight;
    --inFlight;
    co_return result;
  }
  QCoro::Task<EntryQueryResult> restOfEntries(std::string uid, std::shared_ptr<const EntryQueryResult> partial,
                                              std::function<bool()> wanted) override {
    begin();
    auto result = co_await next().restOfEntries(std::move(uid), std::move(partial), std::move(wanted));
    --inFlight;
    co_return result;
  }

  int inFlight = 0;
  int firstRowsInFlight = 0;
  int mostInFlight = 0;

 private:
  void begin() {
    ++inFlight;
    mostInFlight = std::max(mostInFlight, inFlight);
  }
};

// A cell value as plain text, read from its stored JSON by Qt alone.
QString storedText(const char* json) {
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json));
  if (document.isArray()) {
    QString out;
    for (const auto run : document.array()) out += run.toObject().value(QStringLiteral("t")).toString();
    return out;
  }
  const QJsonObject object = document.object();
  if (object.contains(QStringLiteral("n"))) return QString::number(object.value(QStringLiteral("n")).toDouble());
  if (object.contains(QStringLiteral("c"))) {
    return object.value(QStringLiteral("c")).toBool() ? QStringLiteral("\u2713") : QString();
  }
  return {};
}

// What the bare open reads: the entries in view order with their titles,
// and the plain texts of the first rows' values by entry and property.
struct BareRows {
  std::vector<std::pair<std::string, QString>> entries;
  std::map<std::string, std::map<std::string, QString>> texts;
};

// A read-only connection of its own, stepped through SQLite's calls.
class BareReader {
 public:
  explicit BareReader(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      throw std::runtime_error("bare open failed");
    }
  }
  ~BareReader() { sqlite3_close(db_); }
  BareReader(const BareReader&) = delete;
  BareReader& operator=(const BareReader&) = delete;

  BareRows read(int firstRows) {
    BareRows rows;
    step("SELECT p.uid, p.title FROM pages p WHERE p.collection_uid = ? AND p.trashed_at IS NULL AND "
         "p.archived_at IS NULL AND p.is_template = 0 ORDER BY p.sort_key, p.uid",
         {kCollection}, [&](sqlite3_stmt* row) {
           rows.entries.emplace_back(text(row, 0), QString::fromUtf8(text(row, 1)));
         });
    std::string in;
    std::vector<std::string> uids;
    for (int r = 0; r < firstRows && r < int(rows.entries.size()); ++r) {
      in += r == 0 ? "?" : ", ?";
      uids.push_back(rows.entries[std::size_t(r)].first);
    }
    if (uids.empty()) return rows;
    step("SELECT page_uid, property_uid, value FROM property_values WHERE page_uid IN (" + in + ")", uids,
         [&](sqlite3_stmt* row) {
           rows.texts[text(row, 0)][text(row, 1)] = storedText(text(row, 2));
         });
    return rows;
  }

 private:
  static const char* text(sqlite3_stmt* row, int column) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    return t ? t : "";
  }
  void step(const std::string& sql, const std::vector<std::string>& args,
            const std::function<void(sqlite3_stmt*)>& each) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      throw std::runtime_error(sqlite3_errmsg(db_));
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
      sqlite3_bind_text(statement, int(i) + 1, args[i].c_str(), int(args[i].size()), SQLITE_TRANSIENT);
    }
    while (sqlite3_step(statement) == SQLITE_ROW) each(statement);
    sqlite3_finalize(statement);
  }

  sqlite3* db_ = nullptr;
};

struct World {
  bench::PageStoreWorld store{"vellumo-bench-collection-screen"};
  std::unique_ptr<CollectionRepository> repository;
  std::unique_ptr<EntryQueryService> queries;
  std::unique_ptr<StoreCollectionViewReads> storeReads;
  std::unique_ptr<CountingReads> reads;
  std::unique_ptr<ViewService> views;
  std::unique_ptr<UpdateCellValue> updateCell;
  std::unique_ptr<CreateCollectionEntry> createEntry;
  std::unique_ptr<DuplicatePage> duplicator;
  std::unique_ptr<EntryFromTemplate> fromTemplate;
  std::unique_ptr<AddCollectionEntry> addEntry;
  std::unique_ptr<MovePage> movePage;
  std::unique_ptr<RenamePage> renamePage;
  std::unique_ptr<CollectionDefaultTemplate> defaults;
  CollectionViewConfig config;
  std::vector<std::string> propertyUids;
  bench::EngineBareTotals totals;

  World() {
    auto& s = store;
    repository = std::make_unique<CollectionRepository>(*s.context, s.stamps);
    queries = std::make_unique<EntryQueryService>(*s.db, *s.pages, *repository);
    storeReads = std::make_unique<StoreCollectionViewReads>(*s.db, *queries);
    reads = std::make_unique<CountingReads>(*storeReads);
    views = std::make_unique<ViewService>(*repository, *s.unitOfWork);
    updateCell = std::make_unique<UpdateCellValue>(*repository, *s.unitOfWork);
    createEntry = std::make_unique<CreateCollectionEntry>(*s.pages, *s.unitOfWork);
    duplicator = std::make_unique<DuplicatePage>(*s.context, *s.pages, *repository, *s.unitOfWork, s.stamps);
    fromTemplate = std::make_unique<EntryFromTemplate>(*s.pages, *s.unitOfWork, *duplicator);
    addEntry = std::make_unique<AddCollectionEntry>(*createEntry, *fromTemplate, *s.unitOfWork);
    movePage = std::make_unique<MovePage>(*s.pages, *s.unitOfWork);
    renamePage = std::make_unique<RenamePage>(*s.pages, *s.unitOfWork);
    defaults = std::make_unique<CollectionDefaultTemplate>(*s.pages, *s.unitOfWork);
    for (int p = 0; p < kProperties; ++p) propertyUids.push_back(bench::numbered("prop", p));
    fill(entryCount());
    config = finish(views->createView(kCollection, "Table", ViewType::table)).config;
  }
  ~World() {
    defaults.reset();
    renamePage.reset();
    movePage.reset();
    addEntry.reset();
    fromTemplate.reset();
    duplicator.reset();
    createEntry.reset();
    updateCell.reset();
    views.reset();
    reads.reset();
    storeReads.reset();
    queries.reset();
    repository.reset();
  }

  void fill(int entries) {
    finish(store.db->run([entries, uids = propertyUids](SqlSession& s) {
      s.transaction([&](SqlSession& t) {
        t.execute("INSERT INTO pages (uid, kind, title, sort_key, created_at, updated_at, edited_at, hlc) "
                  "VALUES (?, 'collection', 'Books', 'a0', 1, 1, 1, 'h')",
                  {std::string(kCollection)});
        for (int p = 0; p < kProperties; ++p) {
          t.execute("INSERT INTO properties (uid, collection_uid, name, type, config, sort_key, created_at, "
                    "updated_at, hlc) VALUES (?, ?, ?, ?, '{}', ?, 1, 1, 'h')",
                    {uids[p], std::string(kCollection), bench::numbered("Property ", p), std::string(typeOf(p)),
                     bench::numbered("a", 100 + p)});
        }
        for (int e = 0; e < entries; ++e) {
          char uid[33];
          std::snprintf(uid, sizeof uid, "%032x", 1000 + e);
          const std::string page = uid;
          t.execute("INSERT INTO pages (uid, parent_uid, collection_uid, kind, title, sort_key, created_at, "
                    "updated_at, edited_at, hlc) VALUES (?, ?, ?, 'page', ?, ?, 1, 1, 1, 'h')",
                    {page, std::string(kCollection), std::string(kCollection), bench::numbered("Entry ", e),
                     bench::numbered("a", 100000 + e)});
          const int filled = e < kFullEntries ? kProperties : 5;
          for (int p = 0; p < filled; ++p) {
            std::string json;
            std::optional<std::string> text;
            std::optional<double> number;
            if (p % 3 == 0) {
              text = bench::numbered("word", (e + p) % 97);
              json = "[{\"t\":\"" + *text + "\"}]";
            } else if (p % 3 == 1) {
              number = double((e * 7 + p) % 1000);
              json = "{\"n\":" + std::to_string(int(*number)) + ".0}";
            } else {
              number = double((e + p) % 2);
              json = (e + p) % 2 ? "{\"c\":true}" : "{\"c\":false}";
            }
            t.execute("INSERT INTO property_values (uid, page_uid, property_uid, value, text_value, num_value, "
                      "updated_at, hlc) VALUES (?, ?, ?, ?, ?, ?, 1, 'h')",
                      {page + bench::numbered("-", p), page, uids[p], json, sqlValue(text), sqlValue(number)});
          }
        }
      });
    }));
  }

  CollectionViewWrites writes() {
    return CollectionViewWrites{*addEntry, *createEntry, *updateCell, *movePage, *renamePage, *views, *defaults};
  }
  // Every entry with all its values, as the full entry query gives them.
  EntryQueryResult query() { return finish(queries->call(kCollection, config, std::nullopt)); }
  BareRows bareRows() {
    if (!bare) bare = std::make_unique<BareReader>(store.databaseFile());
    return bare->read(kVisibleRows);
  }
  std::unique_ptr<BareReader> bare;
};
std::unique_ptr<World> world;

// Wide enough for the title and 29 property columns at their default widths,
// tall enough for the header, toolbar, column header and 40 rows.
QSize screenSize() {
  double width = columnWidth({}, {}, std::nullopt);
  for (int p = 0; p < kProperties; ++p) width += columnWidth({}, "x", PropertyType::fromName(typeOf(p)));
  return {int(width) + 40, kVisibleRows * kRowHeight + 44 + 44 + 36 + 44};
}

struct OpenScreen {
  std::shared_ptr<CollectionViewController> controller;
  std::unique_ptr<CollectionScreen> screen;
  kits::TyDataTable* table() const { return screen->table() ? screen->table()->table() : nullptr; }
};

// The screen at its first frame; with `complete`, once every entry's
// values are loaded too.
OpenScreen openScreen(bool complete = false) {
  OpenScreen open;
  open.controller = std::make_shared<CollectionViewController>(kCollection, *world->reads, world->writes(),
                                                               QtTimerSource::instance());
  open.controller->add(LoadCollection{});
  open.screen = std::make_unique<CollectionScreen>(open.controller, CollectionScreenTexts{}, CollectionScreenHooks{},
                                                   QtTimerSource::instance(), nullptr, PaneToolbar{});
  open.screen->resize(screenSize());
  open.screen->show();
  runUntil([&] {
    const auto& state = open.controller->state();
    return open.table() != nullptr && state.status == CollectionStatus::ready && (!complete || state.result->complete);
  });
  QCoreApplication::processEvents();
  open.screen->repaint();
  return open;
}

// Closes the screen and waits, outside the measured time, for the read it
// left running (a batch of the rest of its rows) to come back, so that the
// next run does not wait behind it.
void closeScreen(OpenScreen& open) {
  open.controller->close();
  runUntil([] { return world->reads->inFlight == 0; });
}

QString plainText(const PropertyValue& value) {
  if (const auto* number = value.as<NumberValue>()) return QString::number(number->n);
  if (const auto* box = value.as<CheckboxValue>()) return box->checked ? QStringLiteral("\u2713") : QString();
  if (const auto* text = value.as<TextValue>()) {
    QString out;
    for (const auto& run : text->runs.runs()) {
      if (const auto* t = std::get_if<TextRun>(&run)) out += QString::fromStdString(t->text());
    }
    return out;
  }
  return {};
}

QString plainTextOfEntry(const EntryQueryResult& result, std::size_t row, std::size_t column) {
  const ViewEntry& entry = result.entries[row];
  if (column == 0) return QString::fromStdString(entry.title);
  const auto found = entry.values.find(world->propertyUids[column - 1]);
  return found == entry.values.end() ? QString() : plainText(found->second);
}

// The bare table, shown at the screen's size: the visible rows' titles and
// values drawn as plain text in a grid of the same cell sizes, from the
// first visible row on. `cellText` gives the text of (row, column), column
// 0 being the title.
class PlainCells final : public QWidget {
 public:
  using CellText = std::function<QString(std::size_t row, std::size_t column)>;
  PlainCells(std::size_t rowCount, CellText cellText) : rowCount_(rowCount), cellText_(std::move(cellText)) {
    widths_.push_back(columnWidth({}, {}, std::nullopt));
    for (int p = 0; p < kProperties; ++p) widths_.push_back(columnWidth({}, "x", PropertyType::fromName(typeOf(p))));
    resize(screenSize());
    show();
    QCoreApplication::processEvents();
  }
  void setFirstRow(int row) { first_ = row; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const int rows = std::min<int>(kVisibleRows, int(rowCount_) - first_);
    for (int r = 0; r < rows; ++r) {
      double x = 0;
      for (std::size_t c = 0; c < widths_.size(); ++c) {
        painter.drawText(QRectF(x + 8, r * kRowHeight, widths_[c] - 16, kRowHeight), Qt::AlignVCenter,
                         cellText_(std::size_t(first_ + r), c));
        x += widths_[c];
      }
    }
  }

 private:
  std::size_t rowCount_;
  CellText cellText_;
  std::vector<double> widths_;
  int first_ = 0;
};

void BM_OpenTable(benchmark::State& state) {
  const bool engine = state.range(0) != 0;
  const std::string work = "open " + std::to_string(entryCount()) + " to first frame";
  for (auto _ : state) {
    const auto start = Clocked::now();
    if (engine) {
      OpenScreen open = openScreen();
      world->totals.record(state, work, true, Clocked::now() - start);
      state.counters["rows"] = double(open.screen->table()->rows().size());
      closeScreen(open);
    } else {
      const BareRows rows = world->bareRows();
      PlainCells cells(rows.entries.size(), [&rows](std::size_t row, std::size_t column) {
        const auto& [uid, title] = rows.entries[row];
        if (column == 0) return title;
        const auto values = rows.texts.find(uid);
        if (values == rows.texts.end()) return QString();
        const auto found = values->second.find(world->propertyUids[column - 1]);
        return found == values->second.end() ? QString() : found->second;
      });
      cells.repaint();
      world->totals.record(state, work, false, Clocked::now() - start);
      state.counters["rows"] = double(rows.entries.size());
    }
  }
}
BENCHMARK(BM_OpenTable)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ScrollStep(benchmark::State& state) {
  const bool engine = state.range(0) != 0;
  const std::string work = "scroll step 40 x 30";
  if (engine) {
    OpenScreen open = openScreen(true);
    kits::TyDataTable* table = open.table();
    double offset = 0;
    for (auto _ : state) {
      const auto start = Clocked::now();
      offset += kStepRows * kRowHeight;
      table->setVerticalOffset(offset);
      // Painted once at the new offset; what the step left pending (the
      // region the scroll invalidated, deferred work) runs inside the
      // measured time too.
      table->repaint();
      QCoreApplication::processEvents();
      world->totals.record(state, work, true, Clocked::now() - start);
    }
    closeScreen(open);
  } else {
    const EntryQueryResult result = world->query();
    PlainCells cells(result.entries.size(),
                     [&result](std::size_t row, std::size_t column) { return plainTextOfEntry(result, row, column); });
    int first = 0;
    for (auto _ : state) {
      const auto start = Clocked::now();
      first += kStepRows;
      cells.setFirstRow(first);
      QCoreApplication::processEvents();
      cells.repaint();
      world->totals.record(state, work, false, Clocked::now() - start);
    }
  }
}
BENCHMARK(BM_ScrollStep)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

QCoro::Task<void> writeStorm(int round) {
  for (int n = 0; n < kStormWrites; ++n) {
    char uid[33];
    std::snprintf(uid, sizeof uid, "%032x", 1000 + n);
    co_await world->updateCell->call(uid, world->propertyUids[1], PropertyValue(NumberValue{double(round * 100 + n)}));
  }
}

void BM_ReloadDuringWriteStorm(benchmark::State& state) {
  const bool engine = state.range(0) != 0;
  const std::string work = "write storm of 50";
  static int round = 0;
  for (auto _ : state) {
    ++round;
    const double last = double(round * 100 + kStormWrites - 1);
    if (engine) {
      OpenScreen open = openScreen(true);
      const int loadsBefore = open.controller->loadCount();
      world->reads->mostInFlight = 0;
      const auto start = Clocked::now();
      finish(writeStorm(round));
      char lastUid[33];
      std::snprintf(lastUid, sizeof lastUid, "%032x", 1000 + kStormWrites - 1);
      runUntil([&] {
        const auto& result = open.controller->state().result;
        if (!result) return false;
        for (const ViewEntry& e : result->entries) {
          if (e.uid != lastUid) continue;
          const auto found = e.values.find(world->propertyUids[1]);
          const NumberValue* n = found == e.values.end() ? nullptr : found->second.as<NumberValue>();
          return n != nullptr && n->n == last && world->reads->firstRowsInFlight == 0;
        }
        return false;
      });
      world->totals.record(state, work, true, Clocked::now() - start);
      state.counters["loads"] = double(open.controller->loadCount() - loadsBefore);
      state.counters["in_flight"] = double(world->reads->mostInFlight);
      closeScreen(open);
    } else {
      const auto start = Clocked::now();
      finish(writeStorm(round));
      benchmark::DoNotOptimize(world->bareRows());
      world->totals.record(state, work, false, Clocked::now() - start);
    }
  }
}
BENCHMARK(BM_ReloadDuringWriteStorm)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithTotals(argc, argv, "Collection screen against bare painting, mean per run:", [] {
    world = std::make_unique<World>();
    return &world->totals;
  }, [] { world.reset(); });
}

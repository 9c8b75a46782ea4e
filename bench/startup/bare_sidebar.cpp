// The yardstick of the sidebar start benchmark: a Qt program that does the
// sidebar's own share of a start with the bare libraries. It counts the
// top-level pages and reads the first rows the sidebar reads (the same
// filter, order and limit) with one bare SQLite statement each, shows
// their titles in a plain QListView beside an empty area in a window of
// the real program's size, and says on stderr when its first frame has been
// drawn. The database is the real program's, found the same way.
#include <QApplication>
#include <QHBoxLayout>
#include <QListView>
#include <QStringListModel>
#include <QWidget>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "startup/ui/first_frame_watch.h"

namespace {

constexpr const char* kLiveRoots =
    " FROM pages WHERE parent_uid IS NULL AND trashed_at IS NULL AND archived_at IS NULL AND collection_uid IS NULL "
    "AND is_template = 0";
// The sidebar's first step of top-level rows.
constexpr int kFirstRows = 200;

QStringList firstTitles(const std::string& path, long long& count) {
  QStringList titles;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return titles;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, (std::string("SELECT COUNT(*)") + kLiveRoots).c_str(), -1, &statement, nullptr) ==
          SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    count = sqlite3_column_int64(statement, 0);
  }
  sqlite3_finalize(statement);
  const std::string rows = std::string("SELECT title") + kLiveRoots + " ORDER BY sort_key, uid LIMIT ?";
  if (sqlite3_prepare_v2(db, rows.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
    sqlite3_bind_int(statement, 1, kFirstRows);
    while (sqlite3_step(statement) == SQLITE_ROW) {
      titles << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    }
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return titles;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const char* data = std::getenv("XDG_DATA_HOME");
  long long count = 0;
  QStringListModel model(firstTitles(std::string(data ? data : ".") + "/Vellumo/vellumo.sqlite", count));
  QWidget window;
  window.resize(1200, 800);
  auto* layout = new QHBoxLayout(&window);
  auto* list = new QListView;
  list->setModel(&model);
  list->setFixedWidth(280);
  list->setUniformItemSizes(true);
  layout->addWidget(list);
  layout->addStretch(1);
  if (std::getenv("VELLUMO_REPORT_FIRST_FRAME")) {
    vellumo::FirstFrameWatch::install(window, [count] {
      std::fprintf(stderr, "vellumo: first frame (%lld top-level pages)\n", count);
      std::fflush(stderr);
    });
  }
  window.show();
  return app.exec();
}

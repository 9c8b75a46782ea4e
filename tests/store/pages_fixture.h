// Shared parts of the page tests: a real database with the page repository
// and the page operations built on it, and helpers that make small trees.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/pages/archive_pages.h"
#include "store/pages/create_page.h"
#include "store/pages/move_page.h"
#include "store/pages/page_repository.h"
#include "store/pages/page_trash.h"
#include "store/write/sync_change_sink.h"
#include "store/write_path_fixture.h"

namespace vellumo::testing {

// "p12": a prefix and a number (built by appending, which GCC 12 does not
// misreport as an overflow).
inline std::string numbered(const char* prefix, long i) {
  std::string text(prefix);
  text += std::to_string(i);
  return text;
}

class PagesTest : public WritePathTest {
 protected:
  void SetUp() override {
    WritePathTest::SetUp();
    stamps = std::make_unique<HlcSource>(sink);
    pages = std::make_unique<PageRepository>(*context, *stamps, clock);
  }

  // A page made through the repository in a unit of its own.
  Page make(NewPage spec) {
    return awaitTask(unitOfWork->runLabelled("pages", [this, spec](SqlSession& s) { return pages->create(s, spec); }));
  }
  Page makePage(const std::string& title, std::optional<std::string> parent = std::nullopt) {
    return make({.kind = PageKind::page, .title = title, .parentUid = std::move(parent)});
  }
  Page makeCollection(const std::string& title, std::optional<std::string> parent = std::nullopt) {
    return make({.kind = PageKind::collection, .title = title, .parentUid = std::move(parent)});
  }
  Page makeEntry(const Page& collection, const std::string& title, bool isTemplate = false) {
    return make({.kind = PageKind::page,
                 .title = title,
                 .parentUid = collection.uid,
                 .collectionUid = collection.uid,
                 .isTemplate = isTemplate});
  }
  // `count` top-level pages in one statement, titled "Page 1" up, in that
  // order in the tree; the uids are their numbers in hex, 32 digits wide.
  void makeTopLevelPages(int count) {
    sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO pages (uid, kind, title, sort_key, created_at, updated_at, edited_at, hlc) "
        "SELECT printf('%032x', i), 'page', 'Page ' || i, printf('a%07d', i), 1, 1, 1, 'test-hlc' FROM n",
        {std::int64_t{count}});
  }
  static std::string topLevelUid(int number) {
    char text[40];
    std::snprintf(text, sizeof text, "%032x", number);
    return text;
  }
  std::optional<Page> load(const std::string& uid) {
    return run([uid](SqlSession& s) { return PageStore::pageByUid(s, uid); });
  }
  Page reload(const Page& page) { return *load(page.uid); }
  // Runs the event loop until `done` holds (at most 30 s, which only a
  // failure or a heavily loaded machine ever reaches): watched results and
  // detached work arrive through it once the worker has run them.
  void waitUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 30000) QCoreApplication::processEvents();
    ASSERT_TRUE(done());
  }
  void sql(const std::string& statement, const SqlArgs& args = {}) {
    run([=](SqlSession& s) { s.execute(statement, args); });
  }
  // Every row of every table a page operation writes, as text: equal
  // snapshots mean nothing was written.
  std::string snapshot() {
    return run([](SqlSession& s) {
      std::string text;
      for (const char* table : {"pages", "blocks", "views", "search_rows", "sync_tombstones"}) {
        for (const SqlRow& row : s.select(std::string("SELECT * FROM ") + table + " ORDER BY rowid")) {
          text += table;
          for (std::size_t i = 0; i < row.size(); ++i) {
            text += '|';
            text += sqlToText(row.at(i));
          }
          text += "\n";
        }
      }
      return text;
    });
  }

  std::unique_ptr<HlcSource> stamps;
  std::unique_ptr<PageRepository> pages;
};

}  // namespace vellumo::testing

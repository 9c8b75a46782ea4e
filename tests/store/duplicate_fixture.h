// The duplication tests' fixture: the duplicator over a real database, with
// helpers that write blocks, collection schema and values.
#pragma once

#include "model/collections/property_config.h"
#include "store/collections/collection_repository.h"
#include "store/collections/edit_collection_schema.h"
#include "store/duplicate/duplicate_page.h"
#include "store/pages_fixture.h"
#include "store/sqlite_cli.h"
#include "store/write/attachment_store.h"
#include "store/write/block_store.h"
#include "store/write/save_blocks.h"

namespace vellumo::testing {

using nlohmann::ordered_json;

// Every collaborator is built over the base fixture's context, stamps and unit of work, so rows
// written by one helper are what the duplicator later reads. Helpers wait for their task, so a
// test may query straight after calling one.
class DuplicatePageTest : public PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    // The repository comes first because the schema editor and the duplicator are constructed from
    // it.
    collections = std::make_unique<CollectionRepository>(*context, *stamps);
    schema = std::make_unique<EditCollectionSchema>(*collections, *unitOfWork);
    duplicator = std::make_unique<DuplicatePage>(*context, *pages, *collections, *unitOfWork, *stamps);
    saver = std::make_unique<SaveBlocks>(*context, *unitOfWork, *stamps);
  }

  Page copyOf(const Page& page, bool atEnd = false, std::optional<Page::Time> day = std::nullopt) {
    DuplicateRequest request;
    request.pageUid = page.uid;
    // Only the root of the copied tree gets the suffix; subpages keep their titles, which lets
    // tests find them by name.
    request.title = [](const std::string& title, bool root) { return root ? title + " (copy)" : title; };
    request.atEnd = atEnd;
    request.fixRelativeDatesAt = day;
    return awaitTask(duplicator->call(request));
  }
  // One block is written per entry of runs. props is matched by index and may be shorter; entries
  // past the end of runs are ignored.
  void blocks(const Page& page, const std::vector<ordered_json>& runs, const std::vector<ordered_json>& props = {}) {
    BlockChanges changes{page.uid, {}, {}};
    for (std::size_t i = 0; i < runs.size(); ++i) {
      Block block;
      block.uid = newBlockUid();
      block.pageUid = page.uid;
      block.sortKey = numbered("a", static_cast<long>(10 + i));
      // A block with a "page" property becomes a pageLink, so tests choose the type through props
      // alone.
      block.type = i < props.size() && props[i].contains("page") ? "pageLink" : "paragraph";
      block.text = BlockText::fromJson(runs[i]);
      if (i < props.size()) block.props = props[i];
      changes.upserted.push_back(std::move(block));
    }
    awaitTask(saver->call(std::move(changes)));
  }
  // Numbering starts at 100 and advances on each call, giving three digits for the first 900
  // blocks; the result is capped at 32 characters.
  std::string newBlockUid() { return numbered("0000000000000000000000000000b", 100 + nextBlock++).substr(0, 32); }
  std::vector<Page> childrenOf(const std::string& uid) {
    return run([uid](SqlSession& s) { return PageStore::pagesChildren(s, uid, false); });
  }
  std::vector<Block> blocksOf(const std::string& uid) {
    return run([uid](SqlSession& s) { return BlockStore::blocksOfPage(s, uid); });
  }
  std::string cli(const std::string& sql) { return cliScalar(file(), sql); }
  PropertyDef addProperty(const std::string& collection, const std::string& name, PropertyType type,
                          std::vector<std::string> options = {}, std::optional<std::string> target = std::nullopt) {
    return awaitTask(schema->addProperty(collection, name, type, std::move(options), true, std::move(target)));
  }
  // The callback's result is handed back, so a test can take a new row's uid out of the
  // transaction.
  template <typename F>
  auto write(F fn) {
    return awaitTask(unitOfWork->runLabelled("collections", std::move(fn)));
  }

  std::unique_ptr<CollectionRepository> collections;
  std::unique_ptr<EditCollectionSchema> schema;
  std::unique_ptr<DuplicatePage> duplicator;
  std::unique_ptr<SaveBlocks> saver;
  long nextBlock = 0;
};

}  // namespace vellumo::testing

// Shared parts of the tests that make new collections: the collection store
// over a real database, with the page repository, the block writer, the
// blank-collection creator and the starters over it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "store/collection_store_fixture.h"
#include "store/collections/collection_starters.h"
#include "store/pages/create_collection_page.h"
#include "store/pages/page_repository.h"
#include "store/write/save_blocks.h"

namespace vellumo::testing {

class NewCollectionStoreTest : public CollectionStoreTest {
 protected:
  void SetUp() override {
    CollectionStoreTest::SetUp();
    pages = std::make_unique<PageRepository>(*context, stamps, clock);
    blocks = std::make_unique<SaveBlocks>(*context, *unitOfWork, stamps);
    blank = std::make_unique<CreateCollectionPage>(*pages, *unitOfWork, *repository);
    starters = std::make_unique<CollectionStarters>(*db, *pages, *repository, *blocks, *unitOfWork);
  }

  // The titles of the collections in the file, sorted.
  std::vector<std::string> collectionTitles() {
    return run([](SqlSession& s) {
      std::vector<std::string> titles;
      for (const SqlRow& row : s.select("SELECT title FROM pages WHERE kind = 'collection' ORDER BY title")) {
        titles.push_back(row.text("title"));
      }
      return titles;
    });
  }

  std::unique_ptr<PageRepository> pages;
  std::unique_ptr<SaveBlocks> blocks;
  std::unique_ptr<CreateCollectionPage> blank;
  std::unique_ptr<CollectionStarters> starters;
};

}  // namespace vellumo::testing

// Shared parts of the collection store tests: a real database with its
// store context, the collection repository and schema edits over it, and
// helpers that put collection pages and entries in place.
#pragma once

#include <cstdio>
#include <string>

#include "model/collections/property_config.h"
#include "store/collections/collection_repository.h"
#include "store/collections/edit_collection_schema.h"
#include "store/sqlite_cli.h"
#include "store/write_path_fixture.h"

namespace vellumo::testing {

// A page uid of 32 hex digits, as every stored uid is: value search refs
// are cut by position, so short test uids would not do.
inline std::string pageUid(int n) {
  char text[33];
  std::snprintf(text, sizeof text, "%032x", n);
  return text;
}

// The first 32 hex digits of the real sha256sum tool's digest of `text`,
// computed outside our code. `text` must need no shell quoting beyond '...'.
inline std::string sha256sumPrefix(const std::string& text) {
  const std::string command = "printf '%s' '" + text + "' | sha256sum | cut -c1-32";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  char out[64] = {};
  const std::size_t n = pipe ? std::fread(out, 1, 32, pipe) : 0;
  if (pipe) ::pclose(pipe);
  return std::string(out, n);
}

class CollectionStoreTest : public WritePathTest {
 protected:
  void SetUp() override {
    WritePathTest::SetUp();
    repository = std::make_unique<CollectionRepository>(*context, stamps);
    schema = std::make_unique<EditCollectionSchema>(*repository, *unitOfWork);
  }

  void insertCollection(const std::string& uid, const std::string& title) {
    insertPage(uid, title, 1, "kind = 'collection'");
  }
  void insertEntry(const std::string& uid, const std::string& collectionUid, const std::string& title = "") {
    run([=](SqlSession& s) {
      s.execute("INSERT INTO pages (uid, parent_uid, collection_uid, kind, title, sort_key, created_at, updated_at, "
                "edited_at, hlc) VALUES (?, ?, ?, 'page', ?, 'a0', 1, 1, 1, 'page-hlc')",
                {uid, collectionUid, collectionUid, title});
    });
  }
  // Runs `fn(SqlSession&)` in a "collections" unit of work.
  template <typename F>
  auto write(F fn) {
    return awaitTask(unitOfWork->runLabelled("collections", std::move(fn)));
  }
  PropertyDef addProperty(const std::string& collectionUid, const std::string& name, PropertyType type,
                          std::vector<std::string> options = {}, bool createPair = true,
                          std::optional<std::string> target = std::nullopt) {
    return awaitTask(schema->addProperty(collectionUid, name, type, std::move(options), createPair, std::move(target)));
  }
  std::string scalar(const std::string& sql) { return cliScalar(file(), sql); }
  // How often the sink was told about (entity, uid).
  int reported(const std::string& entity, const std::string& uid) {
    int n = 0;
    for (const auto& [e, uids] : sink.reports()) {
      if (e != entity) continue;
      for (const auto& u : uids) n += u == uid;
    }
    return n;
  }

  HlcSource stamps{sink};
  std::unique_ptr<CollectionRepository> repository;
  std::unique_ptr<EditCollectionSchema> schema;
};

}  // namespace vellumo::testing

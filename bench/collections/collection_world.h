// A generated collection for the collections benchmarks: 50,000 entries
// with 20 properties (four each of text, number, select, checkbox and
// date), every entry holding a value of every property (1,000,000 value
// rows), titles in the search index, and one more text property whose
// 50,000 values (with their search rows) the retype benchmark converts. Written with plain SQL in one
// transaction; VELLUMO_BENCH_ENTRIES sets another size.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "store/collections/collection_repository.h"
#include "store/engine/app_database.h"
#include "store/write/store_context.h"
#include "store/write/sync_change_sink.h"
#include "store/write/unit_of_work.h"

#include "../store/bench_support.h"

namespace vellumo::bench {

struct CollectionWorld {
  static constexpr const char* kCollection = "00000000000000000000000000000001";
  static constexpr int kPropertiesPerType = 4;
  static constexpr int kOptions = 8;
  // The property the retype benchmark converts.
  static constexpr const char* kRetyped = "tags";
  static constexpr int kRetypedNames = 20;

  CollectionWorld();
  ~CollectionWorld();

  // "prop<type index * 4 + n>": text 0-3, number 4-7, select 8-11,
  // checkbox 12-15, date 16-19.
  static std::string property(int typeIndex, int n) { return numbered("prop", typeIndex * kPropertiesPerType + n); }
  // "opt<property number>_<n>", n below kOptions.
  static std::string option(int property, int n) { return "opt" + std::to_string(property) + "_" + std::to_string(n); }

  // Changes the retyped property to select and back once, untimed, the
  // first time it is called. The first type change after the world is
  // written runs about twice as long as every one after it, the bare
  // rewrite's included (its writes to the write-ahead log and its commit
  // both take longer): the retype benchmarks call this first, so that none
  // of them pays for the file being fresh because it happens to run first.
  void settleRetyped();

  int entries = 0;
  std::filesystem::path folder, file;
  std::unique_ptr<AppDatabase> db;
  std::unique_ptr<BareConnection> bare;
  Elapsed generation;
  NullSink sink;
  HlcSource stamps{sink};
  std::unique_ptr<StoreContext> context;
  std::unique_ptr<UnitOfWork> unitOfWork;
  std::unique_ptr<CollectionRepository> repository;
  bool retypedSettled = false;
};

extern std::unique_ptr<CollectionWorld> theWorld;

}  // namespace vellumo::bench

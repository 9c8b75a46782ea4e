// The traced operations, their segments, outcomes and attributes, each with
// the wire name that goes into a trace, and the coarse buckets that are the
// only attribute values: a trace tells how long something took and roughly
// how big it was, never a count or a name.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace vellumo {

enum class PerfTrace { appStart, pageOpen, searchQuery, syncCycle, backupCreate, mapLayout };
enum class PerfSegment { blocksLoad, ftsQuery, layoutIsolate };
enum class PerfOutcome { ok, offline, error };
enum class PerfAttribute {
  blocksBucket,
  encrypted,
  filters,
  lockOn,
  nodesBucket,
  recordsBucket,
  resultsBucket,
  sizeBucket,
  start
};

enum class YesNo { yes, no };
enum class StartKind { cold };
enum class CountBucket { zero, upTo10, upTo100, upTo1000, over1000 };
enum class BlocksBucket { upTo50, upTo500, over500 };
enum class ResultsBucket { zero, upTo5, upTo30, over30 };
enum class SizeBucket { upTo10Mb, upTo100Mb, upTo1Gb, over1Gb };

using PerfValue = std::variant<YesNo, StartKind, CountBucket, BlocksBucket, ResultsBucket, SizeBucket>;
using PerfAttributes = std::map<PerfAttribute, PerfValue>;

// "app_start", "page_open", ...
const char* wireName(PerfTrace trace);
// "blocks_load", "fts_query", "layout_isolate".
const char* wireName(PerfSegment segment);
// "blocks_bucket", "encrypted", ...
const char* wireName(PerfAttribute attribute);
// The value's label: "yes", "cold", "1-10", "500+", "31+", "0-10mb", ...
const char* label(const PerfValue& value);

// "PerfTrace." + value name, and so on for the other enums.
std::string toString(PerfTrace trace);
std::string toString(PerfSegment segment);
std::string toString(PerfOutcome outcome);
std::string toString(PerfAttribute attribute);

YesNo yesNo(bool value);
// Each picks the first bucket whose bound the number does not exceed.
CountBucket countBucket(std::int64_t n);
BlocksBucket blocksBucket(std::int64_t n);
// `truncated`: the search found more results than it returned; always over30.
ResultsBucket resultsBucket(std::int64_t n, bool truncated = false);
SizeBucket sizeBucket(std::int64_t bytes);

}  // namespace vellumo

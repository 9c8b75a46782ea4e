/*
 * Maps the tracing enums to text and raw numbers to coarse buckets. Wire names and labels are the
 * text that goes into traces, while the toString functions give the C++ spelling with the enum's
 * name in front. A measured number passes through a bucket function first and then through label,
 * so the exact figure is lost before any text is made.
 */
#include "diagnostics/perf_trace.h"

namespace vellumo {

// Without a default case, compilers can warn when a new enumerator has no name here. The empty
// string after the switch is reached only by a value outside the enum.
const char* wireName(PerfTrace trace) {
  switch (trace) {
    case PerfTrace::appStart: return "app_start";
    case PerfTrace::pageOpen: return "page_open";
    case PerfTrace::searchQuery: return "search_query";
    case PerfTrace::syncCycle: return "sync_cycle";
    case PerfTrace::backupCreate: return "backup_create";
    case PerfTrace::mapLayout: return "map_layout";
  }
  return "";
}

const char* wireName(PerfSegment segment) {
  switch (segment) {
    case PerfSegment::blocksLoad: return "blocks_load";
    case PerfSegment::ftsQuery: return "fts_query";
    case PerfSegment::layoutIsolate: return "layout_isolate";
  }
  return "";
}

// Attribute keys are separate from their values: this names the key, label() the value.
const char* wireName(PerfAttribute attribute) {
  switch (attribute) {
    case PerfAttribute::blocksBucket: return "blocks_bucket";
    case PerfAttribute::encrypted: return "encrypted";
    case PerfAttribute::filters: return "filters";
    case PerfAttribute::lockOn: return "lock_on";
    case PerfAttribute::nodesBucket: return "nodes_bucket";
    case PerfAttribute::recordsBucket: return "records_bucket";
    case PerfAttribute::resultsBucket: return "results_bucket";
    case PerfAttribute::sizeBucket: return "size_bucket";
    case PerfAttribute::start: return "start";
  }
  return "";
}

namespace {

// One overload for each alternative of PerfValue; label() selects among them by type.
const char* labelOf(YesNo v) { return v == YesNo::yes ? "yes" : "no"; }
// The enum has a single value, so the argument is not looked at.
const char* labelOf(StartKind) { return "cold"; }
const char* labelOf(CountBucket v) {
  switch (v) {
    case CountBucket::zero: return "0";
    case CountBucket::upTo10: return "1-10";
    case CountBucket::upTo100: return "11-100";
    case CountBucket::upTo1000: return "101-1000";
    // Starts at 1001, because countBucket still puts 1000 itself in "101-1000".
    case CountBucket::over1000: return "1000+";
  }
  return "";
}
const char* labelOf(BlocksBucket v) {
  switch (v) {
    case BlocksBucket::upTo50: return "0-50";
    // This range ends at 500 inclusive, so "500+" begins at 501.
    case BlocksBucket::upTo500: return "51-500";
    case BlocksBucket::over500: return "500+";
  }
  return "";
}
const char* labelOf(ResultsBucket v) {
  switch (v) {
    case ResultsBucket::zero: return "0";
    case ResultsBucket::upTo5: return "1-5";
    case ResultsBucket::upTo30: return "6-30";
    // Also the label of a truncated search, whatever number of results it returned.
    case ResultsBucket::over30: return "31+";
  }
  return "";
}
const char* labelOf(SizeBucket v) {
  switch (v) {
    case SizeBucket::upTo10Mb: return "0-10mb";
    case SizeBucket::upTo100Mb: return "11-100mb";
    case SizeBucket::upTo1Gb: return "101mb-1gb";
    case SizeBucket::over1Gb: return "1gb+";
  }
  return "";
}

// Spelled like the enumerators, unlike wireName: mapLayout stays "mapLayout" here and is
// "map_layout" on the wire. A renamed enumerator needs its string changed by hand.
const char* valueName(PerfTrace v) {
  switch (v) {
    case PerfTrace::appStart: return "appStart";
    case PerfTrace::pageOpen: return "pageOpen";
    case PerfTrace::searchQuery: return "searchQuery";
    case PerfTrace::syncCycle: return "syncCycle";
    case PerfTrace::backupCreate: return "backupCreate";
    case PerfTrace::mapLayout: return "mapLayout";
  }
  return "";
}
const char* valueName(PerfSegment v) {
  switch (v) {
    case PerfSegment::blocksLoad: return "blocksLoad";
    case PerfSegment::ftsQuery: return "ftsQuery";
    case PerfSegment::layoutIsolate: return "layoutIsolate";
  }
  return "";
}
const char* valueName(PerfAttribute v) {
  switch (v) {
    case PerfAttribute::blocksBucket: return "blocksBucket";
    case PerfAttribute::encrypted: return "encrypted";
    case PerfAttribute::filters: return "filters";
    case PerfAttribute::lockOn: return "lockOn";
    case PerfAttribute::nodesBucket: return "nodesBucket";
    case PerfAttribute::recordsBucket: return "recordsBucket";
    case PerfAttribute::resultsBucket: return "resultsBucket";
    case PerfAttribute::sizeBucket: return "sizeBucket";
    case PerfAttribute::start: return "start";
  }
  return "";
}

}  // namespace

const char* label(const PerfValue& value) {
  // The generic lambda is compiled for every alternative, so a type added to PerfValue without its
  // own labelOf fails to build.
  return std::visit([](auto v) { return labelOf(v); }, value);
}

std::string toString(PerfTrace v) { return std::string("PerfTrace.") + valueName(v); }
std::string toString(PerfSegment v) { return std::string("PerfSegment.") + valueName(v); }
std::string toString(PerfAttribute v) { return std::string("PerfAttribute.") + valueName(v); }
// Holds the full text itself, as PerfOutcome has no valueName overload.
std::string toString(PerfOutcome v) {
  switch (v) {
    case PerfOutcome::ok: return "PerfOutcome.ok";
    case PerfOutcome::offline: return "PerfOutcome.offline";
    case PerfOutcome::error: return "PerfOutcome.error";
  }
  return "";
}

YesNo yesNo(bool value) { return value ? YesNo::yes : YesNo::no; }

// Upper bounds are inclusive and tested in ascending order, so the first match is the tightest: 10
// gives upTo10 and 11 gives upTo100. Negative numbers count as zero.
CountBucket countBucket(std::int64_t n) {
  if (n <= 0) return CountBucket::zero;
  if (n <= 10) return CountBucket::upTo10;
  if (n <= 100) return CountBucket::upTo100;
  if (n <= 1000) return CountBucket::upTo1000;
  return CountBucket::over1000;
}

// There is no separate bucket for nothing: 0 and negative numbers fall in upTo50, labelled "0-50".
BlocksBucket blocksBucket(std::int64_t n) {
  if (n <= 50) return BlocksBucket::upTo50;
  if (n <= 500) return BlocksBucket::upTo500;
  return BlocksBucket::over500;
}

ResultsBucket resultsBucket(std::int64_t n, bool truncated) {
  // Tested before the number, since a truncated count understates the total: 30 results with
  // truncated set give over30, without it upTo30.
  if (truncated) return ResultsBucket::over30;
  if (n <= 0) return ResultsBucket::zero;
  if (n <= 5) return ResultsBucket::upTo5;
  if (n <= 30) return ResultsBucket::upTo30;
  return ResultsBucket::over30;
}

SizeBucket sizeBucket(std::int64_t bytes) {
  // A binary megabyte, 1,048,576 bytes, typed as 64-bit so the products below are 64-bit too.
  constexpr std::int64_t kMb = 1024 * 1024;
  // 10,485,760 bytes is still upTo10Mb; one byte more is upTo100Mb, though its label begins at 11.
  if (bytes <= 10 * kMb) return SizeBucket::upTo10Mb;
  if (bytes <= 100 * kMb) return SizeBucket::upTo100Mb;
  // 1024 of these megabytes is 1,073,741,824 bytes, the last size in this bucket.
  if (bytes <= 1024 * kMb) return SizeBucket::upTo1Gb;
  return SizeBucket::over1Gb;
}

}  // namespace vellumo

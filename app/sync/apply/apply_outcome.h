// ApplyOutcome: what became of one remote record.
#pragma once

namespace vellumo {

enum class ApplyOutcome {
  applied,
  parked,
  skippedOlder,
  skippedUnknownEntity,
  tieKeptLocal,
  // The record could not be read (its uid, stamp, size, payload or one of
  // its fields): logged as unreadable, and nothing of it was written or
  // deleted.
  skippedUnreadable,
};

// "applied", "parked", ...: the value's name.
const char* toString(ApplyOutcome outcome);

}  // namespace vellumo

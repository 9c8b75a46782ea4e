/*
 * Names each apply outcome as text. Without a default case, compilers can warn when a new
 * enumerator lacks a name; only a value outside the enum reaches "?".
 */
#include "sync/apply/apply_outcome.h"

namespace vellumo {

const char* toString(ApplyOutcome outcome) {
  switch (outcome) {
    case ApplyOutcome::applied:
      return "applied";
    case ApplyOutcome::parked:
      return "parked";
    case ApplyOutcome::skippedOlder:
      return "skippedOlder";
    case ApplyOutcome::skippedUnknownEntity:
      return "skippedUnknownEntity";
    case ApplyOutcome::tieKeptLocal:
      return "tieKeptLocal";
    case ApplyOutcome::skippedUnreadable:
      return "skippedUnreadable";
  }
  return "?";
}

}  // namespace vellumo

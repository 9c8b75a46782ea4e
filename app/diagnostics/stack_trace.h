// StackTrace: the calling thread's stack as text, in a form whose own-code
// frames are stable within a build.
//
// One frame per line, innermost first:
//   #<n> <location> in <module path>[ : <readable function>]
// The location is "vellumo/" + the mangled symbol + "+0x" + the offset into
// it for a function of our own namespace, the mangled symbol and offset for
// other named code, and "?+0x" + the offset into the module otherwise. Mangled
// names hold no blank and no ")", so each own-code location is one word that
// the report gate's fingerprint can pick out, and the same call site always
// gives the same word. Names come from the dynamic symbol table (dladdr):
// functions with internal linkage show as unnamed, and code linked into an
// executable needs its symbols exported to be named.
#pragma once

#include <string>
#include <vector>

#include "platform/crash_report/crash_event.h"

namespace vellumo {

class StackTrace {
 public:
  // The stack of the caller, leaving out `skip` more innermost frames.
  static std::string capture(int skip = 0);
  // The frames of a text made by capture(), oldest first as the crash-report
  // service reads them. Lines of another form are skipped.
  static std::vector<crash_report::StackFrame> frames(const std::string& text);
};

}  // namespace vellumo

// StackTrace: the calling thread's stack as text, in a form whose own-code
// frames are stable within a build. The log library holds it, so that any
// layer can record where a failure came from; StackFrames reads it back for
// the crash-report service.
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

namespace vellumo {

class StackTrace {
 public:
  // The stack of the caller, leaving out `skip` more innermost frames.
  static std::string capture(int skip = 0);
};

}  // namespace vellumo

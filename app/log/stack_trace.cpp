/*
 * Captures return addresses and turns each into a line of text with the symbol, offset and module
 * that dladdr finds for it. Capture first locates its own frame, starts after it and any skipped
 * frames, then falls back to plainer locations where a name or module is not found.
 */
#include "log/stack_trace.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <QLatin1String>
#include <QRegularExpression>

namespace vellumo {
namespace {

// Deep enough for the handlers that report; deeper frames are the event
// loop's and add nothing to where the error came from.
constexpr int kMaxFrames = 64;

bool isOwnSymbol(const char* mangled) {
  // Matches mangled nested names whose outermost scope is the namespace; 7 is the length of its
  // name. "_ZN7vellumo10StackTrace7captureEi" matches, and the optional letters admit local
  // entities and qualified member functions.
  static const QRegularExpression own(QStringLiteral("^_Z[ZL]?N[KVRO]*7vellumo"));
  return own.match(QLatin1String(mangled)).hasMatch();
}

std::string demangled(const char* mangled) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                  std::free);
  return status == 0 && readable ? std::string(readable.get()) : std::string(mangled);
}

std::string hex(std::uintptr_t value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "0x%llx", static_cast<unsigned long long>(value));
  return buffer;
}

}  // namespace

std::string StackTrace::capture(int skip) {
  void* addresses[kMaxFrames];
  const int count = ::backtrace(addresses, kMaxFrames);
  // Frames before ours may belong to the backtrace call itself (sanitizers
  // wrap it), so the stack starts after the frame of this function.
  int first = 1;
  const auto self = reinterpret_cast<void*>(&StackTrace::capture);
  for (int i = 0; i < count; ++i) {
    Dl_info info{};
    if (::dladdr(addresses[i], &info) != 0 && info.dli_saddr == self) {
      first = i + 1;
      break;
    }
  }
  std::string out;
  int index = 0;
  // If this function is frame 1 and skip is 1, output starts at frame 3, still numbered #0.
  for (int i = first + skip; i < count; ++i) {
    const auto address = reinterpret_cast<std::uintptr_t>(addresses[i]);
    Dl_info info{};
    std::string location;
    std::string module = "?";
    std::string readable;
    if (::dladdr(addresses[i], &info) != 0) {
      if (info.dli_fname) module = info.dli_fname;
      if (info.dli_sname && info.dli_saddr) {
        const auto offset = hex(address - reinterpret_cast<std::uintptr_t>(info.dli_saddr));
        if (isOwnSymbol(info.dli_sname)) location = "vellumo/";
        location.append(info.dli_sname).append("+").append(offset);
        readable = demangled(info.dli_sname);
      } else {
        // Measured from the module's load address, so the number does not change when the module
        // is loaded elsewhere.
        location = std::string("?+").append(hex(address - reinterpret_cast<std::uintptr_t>(info.dli_fbase)));
      }
    } else {
      location = std::string("?+").append(hex(address));
    }
    out.append("#").append(std::to_string(index++)).append(" ").append(location).append(" in ").append(module);
    if (!readable.empty()) out.append(" : ").append(readable);
    out.append("\n");
  }
  return out;
}

}  // namespace vellumo

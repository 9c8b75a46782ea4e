// StoredFileName: the name under which an attachment's file is kept in the
// attachments folder.
#pragma once

#include <cstdint>
#include <string>

namespace vellumo {

// A file as stored once under its content hash.
struct StoredFile {
  std::string sha256;  // 64 lower-case hex digits
  std::string ext;     // without the dot; may be empty
  std::int64_t size = 0;
};

namespace StoredFileName {
// The hash, then "." and the extension when there is one.
inline std::string of(const StoredFile& file) { return file.ext.empty() ? file.sha256 : file.sha256 + "." + file.ext; }
}  // namespace StoredFileName

}  // namespace vellumo

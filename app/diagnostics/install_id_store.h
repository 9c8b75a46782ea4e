// InstallIdStore: the installation id, a random lower-case version-4 UUID
// kept in the file "telemetry_id" of the device-id folder. It is the crash
// reports' user id and what the privacy screens show.
//
// The file is read and written synchronously, on the UI thread; the id is
// cached for the process once read or made.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vellumo {

class InstallIdStore {
 public:
  using FolderSource = std::function<std::filesystem::path()>;
  // Fills the span with uniform random bytes.
  using RandomBytes = std::function<void(std::span<std::uint8_t>)>;
  static constexpr const char* kFileName = "telemetry_id";

  // `folder` yields the device-id folder; asked whenever the file is needed.
  explicit InstallIdStore(FolderSource folder);

  // The cached id, else the file's when it holds a valid id, else a new one.
  // Throws FileSystemError when a new id cannot be written.
  std::string getId();
  // Makes, stores and caches a new id. Throws FileSystemError when it cannot
  // be written (the cache is then unchanged).
  std::string create(const RandomBytes& random = secureRandom());
  // The file's path.
  std::filesystem::path load() const;

  static std::string newId(const RandomBytes& random);
  // Whether the text, trimmed of white space, is a lower-case version-4 UUID.
  static bool isValid(std::string_view text);
  // A cryptographically secure source (the system's).
  static RandomBytes secureRandom();

 private:
  FolderSource folder_;
  std::optional<std::string> cached_;
};

}  // namespace vellumo

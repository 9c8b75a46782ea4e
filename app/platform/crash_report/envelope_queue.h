// EnvelopeQueue: envelopes waiting on disk until the service takes them.
//
// One file per envelope in the queue's folder, named so that the names sort
// oldest first. Bounded: the oldest envelopes give way when a new one would
// pass the count or the total size, so a long time offline costs at most
// kMaxTotalBytes of disk. Files are written whole (temporary file, then
// rename), so a crash never leaves half an envelope to be sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vellumo::crash_report {

class EnvelopeQueue {
 public:
  // Enough for a day of reports at the daily limit plus traces.
  static constexpr std::size_t kMaxEnvelopes = 50;
  static constexpr std::uintmax_t kMaxTotalBytes = 4 * 1024 * 1024;
  // The service refuses larger uploads; keeping one would block nothing but
  // would never be sent.
  static constexpr std::size_t kMaxEnvelopeBytes = 1024 * 1024;

  explicit EnvelopeQueue(std::filesystem::path folder);

  const std::filesystem::path& folder() const { return folder_; }
  // Stores the envelope, removing the oldest ones as needed. Returns false
  // when it is too large or cannot be written (nothing else changes then).
  bool push(const std::string& envelope);
  // The queued envelopes' files, oldest first.
  std::vector<std::filesystem::path> pending() const;
  // The file's text, or none when it is gone or unreadable.
  std::optional<std::string> read(const std::filesystem::path& file) const;
  void remove(const std::filesystem::path& file);

 private:
  std::filesystem::path folder_;
  std::uint64_t sequence_ = 0;
};

}  // namespace vellumo::crash_report

#include "platform/crash_report/envelope_queue.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace vellumo::crash_report {
namespace {

constexpr const char* kSuffix = ".envelope";

// Zero-padded milliseconds, then a counter: names sort by age, and two
// envelopes of the same millisecond keep their order.
std::string fileName(std::uint64_t sequence) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%016lld-%08llu%s", static_cast<long long>(ms),
                static_cast<unsigned long long>(sequence), kSuffix);
  return buffer;
}

}  // namespace

EnvelopeQueue::EnvelopeQueue(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::vector<std::filesystem::path> EnvelopeQueue::pending() const {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file(error) && it->path().extension() == kSuffix) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool EnvelopeQueue::push(const std::string& envelope) {
  if (envelope.size() > kMaxEnvelopeBytes) return false;
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  if (error) return false;

  auto files = pending();
  std::uintmax_t total = envelope.size();
  std::vector<std::uintmax_t> sizes;
  for (const auto& file : files) {
    sizes.push_back(std::filesystem::file_size(file, error));
    if (error) sizes.back() = 0;
    total += sizes.back();
  }
  std::size_t drop = 0;
  while (drop < files.size() && (files.size() - drop + 1 > kMaxEnvelopes || total > kMaxTotalBytes)) {
    total -= sizes[drop];
    ++drop;
  }

  const auto target = folder_ / fileName(sequence_++);
  auto temporary = target;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << envelope;
    out.flush();
    if (!out) {
      std::filesystem::remove(temporary, error);
      return false;
    }
  }
  std::filesystem::rename(temporary, target, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    return false;
  }
  for (std::size_t i = 0; i < drop; ++i) remove(files[i]);
  return true;
}

std::optional<std::string> EnvelopeQueue::read(const std::filesystem::path& file) const {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text{std::istreambuf_iterator<char>(in), {}};
  if (in.bad()) return std::nullopt;
  return text;
}

void EnvelopeQueue::remove(const std::filesystem::path& file) {
  std::error_code error;
  std::filesystem::remove(file, error);
}

}  // namespace vellumo::crash_report

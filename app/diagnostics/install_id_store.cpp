/*
 * Keeps one random installation id in memory and in a file. A request is answered from the cache,
 * then from a valid file, and otherwise by generating and storing a new id. The cache is filled
 * only after a successful read or write, so it does not hold an id that failed to reach the disk.
 */
#include "diagnostics/install_id_store.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <system_error>

#include <QRandomGenerator>
#include <QRegularExpression>

#include "log/coded_error.h"

namespace vellumo {
namespace {

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n\f\v");
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

InstallIdStore::InstallIdStore(FolderSource folder) : folder_(std::move(folder)) {}

// Only builds the path and reads nothing; the folder source is asked again on each call.
std::filesystem::path InstallIdStore::load() const { return folder_() / kFileName; }

bool InstallIdStore::isValid(std::string_view text) {
  static const QRegularExpression pattern(
      QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\z"));
  // Trimming first means a file ending in a newline still counts as valid.
  return pattern.match(QString::fromStdString(trimmed(text))).hasMatch();
}

InstallIdStore::RandomBytes InstallIdStore::secureRandom() {
  return [](std::span<std::uint8_t> out) {
    for (auto& byte : out) byte = static_cast<std::uint8_t>(QRandomGenerator::system()->bounded(256));
  };
}

std::string InstallIdStore::newId(const RandomBytes& random) {
  std::array<std::uint8_t, 16> bytes{};
  random(bytes);
  // The high half of byte 6 becomes 4, the UUID version: 0xAB turns into 0x4B.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  // The top two bits of byte 8 become 10, the UUID variant, so its first digit is 8, 9, a or b:
  // 0xFF turns into 0xBF. isValid checks for both marks.
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 give digit groups of 8, 4, 4, 4 and 12.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    // Two hex digits and the terminating zero.
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
    out += digits;
  }
  return out;
}

std::string InstallIdStore::getId() {
  if (cached_) return *cached_;
  const auto file = load();
  std::ifstream in(file, std::ios::binary);
  if (in) {
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    // Unreadable or invalid content is not an error: control falls through to create, which
    // replaces the file and so changes the id.
    if (isValid(text)) {
      cached_ = trimmed(text);
      return *cached_;
    }
  }
  return create();
}

std::string InstallIdStore::create(const RandomBytes& random) {
  const auto id = newId(random);
  const auto file = load();
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) throw FileSystemError("cannot create " + file.parent_path().string(), error.value());
  // Written beside and renamed over, so a crash never leaves half an id.
  auto temporary = file;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << id;
    // Buffered data may fail only when it reaches the file, so flush before testing the stream.
    out.flush();
    if (!out) throw FileSystemError("cannot write " + temporary.string(), std::nullopt);
  }
  std::filesystem::rename(temporary, file, error);
  if (error) {
    std::filesystem::remove(temporary);
    throw FileSystemError("cannot replace " + file.string(), error.value());
  }
  // Reached only after the rename succeeded; the throws above leave the old cached id in place.
  cached_ = id;
  return id;
}

}  // namespace vellumo

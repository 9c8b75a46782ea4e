// ZipStreamWriter: a zip file written front to back as its entries are
// added, for archives of many entries made one after the other (the
// workspace export): nothing in the archive is written twice and nothing
// is sought back. The central directory's records (46 bytes and the name
// an entry, more for the zip64 forms) wait until the end in a file of
// their own beside the archive, removed from the folder as soon as it is
// made: the memory taken stays the same however many entries there are.
//
// - A text is deflated (or stored) whole, so its local header carries its
//   sizes and CRC-32 before its data.
// - A file is stored as it is copied; its CRC-32 is known only once it is
//   read, so its local header says so (general purpose bit 3) and a data
//   descriptor after its data carries the CRC and the sizes.
// - Sizes and offsets of 4 GiB and more, and more than 65,535 entries, take
//   the zip64 forms (the extended information field, the zip64 data
//   descriptor, the zip64 end records); smaller ones the classic forms.
// - Every entry is a regular file, rw-r--r--, named in UTF-8, stamped with
//   the local time at which the writer was opened.
//
// The file is not synced: the finished archive is moved or copied to where
// it goes, which makes it durable there. Blocking; run it on a worker. Any
// failure raises FileSystemError (or what the cancel check raised), and a
// writer destroyed before finish() removes its file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vellumo {

class TextDeflater;

class ZipStreamWriter {
 public:
  enum class Method { store, deflate };
  // Sizes and offsets from this value on need the zip64 forms. Tests pass a
  // small limit to reach those forms without writing gigabytes.
  static constexpr std::uint64_t kClassicLimit = 0xFFFFFFFFu;

  // Creates the file at `path` (emptying one there).
  explicit ZipStreamWriter(std::filesystem::path path, std::uint64_t classicLimit = kClassicLimit);
  ~ZipStreamWriter();
  ZipStreamWriter(const ZipStreamWriter&) = delete;
  ZipStreamWriter& operator=(const ZipStreamWriter&) = delete;

  void addText(std::string_view name, std::string_view text, Method method = Method::deflate);
  // `bytes` of the file at `source` from its start, stored; a shorter file
  // fails. `stopIf` (may be empty) is asked between pieces of a long file
  // and raises to stop.
  void addFile(std::string_view name, const std::filesystem::path& source, std::uint64_t bytes,
               const std::function<void()>& stopIf = {});
  // Writes the central directory and the end records and closes the file.
  void finish();

  const std::filesystem::path& path() const { return path_; }
  std::size_t entries() const { return entries_; }

 private:
  struct CentralRecord {
    std::string name;
    std::uint16_t flags;
    std::uint16_t method;
    std::uint32_t crc;
    std::uint64_t compressedSize;
    std::uint64_t size;
    std::uint64_t offset;
  };

  void writeLocalHeader(const CentralRecord& record, bool sizesFollow, bool zip64);
  // Puts the record's central directory header aside for finish().
  void keepCentralRecord(const CentralRecord& record);
  void writeCentralDirectory();
  void put(std::string_view bytes);
  void flush();
  // Writes all of `bytes` to `fd`.
  void writeAll(int fd, std::string_view bytes, const char* what) const;
  [[noreturn]] void fail(const char* what, int error) const;

  std::filesystem::path path_;
  int fd_ = -1;
  bool finished_ = false;
  std::uint64_t classicLimit_;
  std::uint16_t dosTime_ = 0;
  std::uint16_t dosDate_ = 0;
  std::uint64_t written_ = 0;  // bytes of the archive so far, buffered ones included
  std::string buffer_;
  std::string scratch_;  // one header or descriptor being put together
  static constexpr std::size_t kCentralPieceBytes = 64 * 1024;
  int centralFd_ = -1;    // the central directory so far, but for
  std::string central_;   // its last bytes
  std::size_t entries_ = 0;
  std::unique_ptr<TextDeflater> deflater_;
};

}  // namespace vellumo

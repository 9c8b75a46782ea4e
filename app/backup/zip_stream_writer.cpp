/*
 * Builds a zip archive by hand, byte field by byte field, in one pass. Adding an entry sends its
 * local header and data through put(), which buffers them and counts them in `written_`, so
 * offsets are known without asking the file. keepCentralRecord() then sets the entry's central
 * header aside in a second file. finish() has to come last: it copies those headers behind the
 * entries, adds the end records and closes the archive. Headers and descriptors are put together
 * in the shared `scratch_`, so one must be passed on before the next is begun.
 */
#include "backup/zip_stream_writer.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <tuple>
#include <utility>

#include "backup/backup_files.h"
#include "backup/text_deflater.h"
#include "backup/zip_entry_attributes.h"
#include "log/coded_error.h"

namespace vellumo {
namespace {

// Bytes gathered before they are handed to the system, and the size of the
// pieces a stored file is copied in.
constexpr std::size_t kBufferBytes = 1 << 20;

// le32 writes the low byte first, so this one stands in the file as 50 4B 03 04.
constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t kDataDescriptorSignature = 0x08074b50;
constexpr std::uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint16_t kZip64ExtraId = 0x0001;
constexpr std::uint16_t kSizesFollowFlag = 0x0008;
constexpr std::uint16_t kUtf8NameFlag = 0x0800;
constexpr std::uint16_t kStoreMethod = 0;
constexpr std::uint16_t kDeflateMethod = 8;
constexpr std::uint16_t kClassicVersion = 20;  // 2.0: deflate, folders
constexpr std::uint16_t kZip64Version = 45;    // 4.5: zip64
// The host goes in the high byte of "version made by": with version 20 the field is 0x0314. It
// tells readers to take the high half of the external attributes as a Unix mode.
constexpr std::uint16_t kUnixHost = 3 << 8;
// The full value is itself the sign to look in the zip64 record, so exactly 65,535 entries already
// take that form.
constexpr std::uint16_t kMostClassicEntries = 0xFFFF;
constexpr std::uint32_t kClassicMarker = 0xFFFFFFFFu;

void le16(std::string& out, std::uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

void le32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void le64(std::string& out, std::uint64_t value) {
  for (int shift = 0; shift < 64; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

bool isAscii(std::string_view text) {
  // Where char is signed, bytes from 0x80 up are negative and would pass the comparison without
  // the cast.
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The local time in the two MS-DOS words of the zip format, 1980 at the
// earliest.
std::pair<std::uint16_t, std::uint16_t> dosTimeAndDate(std::time_t at) {
  std::tm local{};
  localtime_r(&at, &local);
  if (local.tm_year < 80) return {0, (1 << 5) | 1};  // 1980-01-01 00:00
  // Seconds are kept in steps of two to fit five bits: 13:45:31 becomes 13, 45 and 15, together
  // 0x6DAF, and reads back as 13:45:30.
  const auto time = static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  const auto date = static_cast<std::uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  return {time, date};
}

std::uint32_t crcOf(std::uint32_t crc, const char* data, std::size_t size) {
  return static_cast<std::uint32_t>(::crc32_z(crc, reinterpret_cast<const Bytef*>(data), size));
}

}  // namespace

ZipStreamWriter::ZipStreamWriter(std::filesystem::path path, std::uint64_t classicLimit)
    : path_(std::move(path)), classicLimit_(classicLimit), deflater_(std::make_unique<TextDeflater>(TextDeflater::kTextLevel)) {
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) fail("zip open failed", errno);
  // Named only until it is open: no failure leaves it behind.
  const std::string central = path_.string() + ".central";
  // Opened for reading too, since finish() reads the records back. The open descriptor keeps the
  // data reachable once the name is gone.
  centralFd_ = ::open(central.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (centralFd_ < 0) fail("zip open failed", errno);
  ::unlink(central.c_str());
  central_.reserve(kCentralPieceBytes);
  std::tie(dosTime_, dosDate_) = dosTimeAndDate(std::time(nullptr));
  buffer_.reserve(kBufferBytes);
}

ZipStreamWriter::~ZipStreamWriter() {
  if (centralFd_ >= 0) ::close(centralFd_);
  // After finish() the archive belongs to the caller and stays; otherwise it is closed and
  // removed.
  if (finished_) return;
  if (fd_ >= 0) ::close(fd_);
  removeFileQuietly(path_);
}

void ZipStreamWriter::fail(const char* what, int error) const {
  throw FileSystemError(std::string(what) + ": " + path_.string(), error);
}

// One write may take only part of the bytes, so the loop goes on with the rest; an interrupted
// call is simply repeated.
void ZipStreamWriter::writeAll(int fd, std::string_view bytes, const char* what) const {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      fail(what, errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

void ZipStreamWriter::flush() {
  writeAll(fd_, buffer_, "zip write failed");
  buffer_.clear();
}

void ZipStreamWriter::put(std::string_view bytes) {
  // Counted before the bytes reach the disk, because entry offsets and the directory's start are
  // read from here. With 1,048,000 bytes waiting, 1,000 more fill the last 576, cause a flush and
  // leave 424 in the buffer.
  written_ += bytes.size();
  while (!bytes.empty()) {
    const std::size_t room = kBufferBytes - buffer_.size();
    const std::size_t part = std::min(room, bytes.size());
    buffer_.append(bytes.data(), part);
    bytes.remove_prefix(part);
    if (buffer_.size() == kBufferBytes) flush();
  }
}

void ZipStreamWriter::writeLocalHeader(const CentralRecord& record, bool sizesFollow, bool zip64) {
  // Checked before a byte of the entry is put. The 16-bit name lengths here and in the central
  // header rely on it.
  if (record.name.size() > 0xFFFF) fail("zip entry name too long", EINVAL);
  std::string& h = scratch_;
  h.clear();
  le32(h, kLocalHeaderSignature);
  le16(h, zip64 ? kZip64Version : kClassicVersion);
  le16(h, record.flags);
  le16(h, record.method);
  le16(h, dosTime_);
  le16(h, dosDate_);
  le32(h, sizesFollow ? 0 : record.crc);
  // With zip64 both fields hold the marker, even if just one size is large, because the local
  // zip64 field carries the two together.
  const auto classic = [&](std::uint64_t size) { return zip64 ? kClassicMarker : static_cast<std::uint32_t>(sizesFollow ? 0 : size); };
  le32(h, classic(record.compressedSize));
  le32(h, classic(record.size));
  le16(h, static_cast<std::uint16_t>(record.name.size()));
  // 20 is the field's id and length, two bytes each, and 16 bytes of sizes.
  le16(h, zip64 ? 20 : 0);
  h += record.name;
  if (zip64) {
    // The local form holds both sizes; they are zero when a descriptor
    // follows the data.
    le16(h, kZip64ExtraId);
    le16(h, 16);
    le64(h, sizesFollow ? 0 : record.size);
    le64(h, sizesFollow ? 0 : record.compressedSize);
  }
  put(h);
}

void ZipStreamWriter::addText(std::string_view name, std::string_view text, Method method) {
  // The offset is `written_` as it stands before the local header, which is where the central
  // directory must point.
  CentralRecord record{std::string(name), 0, kStoreMethod, TextDeflater::crc32(text), text.size(), text.size(), written_};
  if (!isAscii(name)) record.flags |= kUtf8NameFlag;
  std::string_view deflated;
  if (method == Method::deflate) {
    deflated = deflater_->deflate(text);
    record.method = kDeflateMethod;
    record.compressedSize = deflated.size();
  }
  // Both sizes are tested because deflating can make a text that does not shrink slightly longer.
  const bool zip64 = record.size >= classicLimit_ || record.compressedSize >= classicLimit_;
  writeLocalHeader(record, false, zip64);
  put(method == Method::deflate ? deflated : text);
  keepCentralRecord(record);
}

void ZipStreamWriter::addFile(std::string_view name, const std::filesystem::path& source, std::uint64_t bytes,
                              const std::function<void()>& stopIf) {
  ReadFile file(source);
  CentralRecord record{std::string(name), kSizesFollowFlag, kStoreMethod, 0, bytes, bytes, written_};
  if (!isAscii(name)) record.flags |= kUtf8NameFlag;
  // The descriptor's sizes take eight bytes when the local header has the
  // zip64 field, which is decided here, before the data.
  const bool zip64 = bytes >= classicLimit_;
  writeLocalHeader(record, true, zip64);
  std::string piece(static_cast<std::size_t>(std::min<std::uint64_t>(bytes, kBufferBytes)), '\0');
  // zlib's starting value, which also stands as the CRC of an empty file, for which the loop never
  // runs.
  std::uint32_t crc = crcOf(0, nullptr, 0);
  for (std::uint64_t left = bytes; left > 0;) {
    // An exception here or from the read leaves the entry half written. The writer must then be
    // destroyed, not finished.
    if (stopIf) stopIf();
    // Never more than `left`, so a source that has grown still gives exactly the size announced. A
    // short read is fine, as only `got` is counted off.
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(left, piece.size()));
    const std::size_t got = file.read(piece.data(), want);
    if (got == 0) fail("zip source shorter than its size", EIO);
    crc = crcOf(crc, piece.data(), got);
    put(std::string_view(piece.data(), got));
    left -= got;
  }
  record.crc = crc;
  std::string& d = scratch_;
  d.clear();
  le32(d, kDataDescriptorSignature);
  le32(d, crc);
  if (zip64) {
    // Compressed size, then size: the same number, as the file is stored.
    le64(d, bytes);
    le64(d, bytes);
  } else {
    le32(d, static_cast<std::uint32_t>(bytes));
    le32(d, static_cast<std::uint32_t>(bytes));
  }
  put(d);
  keepCentralRecord(record);
}

void ZipStreamWriter::keepCentralRecord(const CentralRecord& record) {
  // Only the values too large for their classic field go into the zip64
  // field, in this order.
  const bool bigSize = record.size >= classicLimit_;
  const bool bigCompressed = record.compressedSize >= classicLimit_;
  const bool bigOffset = record.offset >= classicLimit_;
  // A small entry lying beyond the limit needs only its offset here: 8 bytes of values, a field of
  // 12 with its id and length, and version 45.
  const std::uint16_t extra = static_cast<std::uint16_t>(8 * (int(bigSize) + int(bigCompressed) + int(bigOffset)));
  const std::uint16_t version = extra > 0 ? kZip64Version : kClassicVersion;
  std::string& h = scratch_;
  h.clear();
  le32(h, kCentralHeaderSignature);
  le16(h, kUnixHost | version);
  le16(h, version);
  le16(h, record.flags);
  le16(h, record.method);
  le16(h, dosTime_);
  le16(h, dosDate_);
  le32(h, record.crc);
  le32(h, bigCompressed ? kClassicMarker : static_cast<std::uint32_t>(record.compressedSize));
  le32(h, bigSize ? kClassicMarker : static_cast<std::uint32_t>(record.size));
  le16(h, static_cast<std::uint16_t>(record.name.size()));
  le16(h, extra > 0 ? static_cast<std::uint16_t>(4 + extra) : 0);
  le16(h, 0);  // comment
  le16(h, 0);  // disk
  le16(h, 0);  // internal attributes
  le32(h, kZipEntryAttributes);
  le32(h, bigOffset ? kClassicMarker : static_cast<std::uint32_t>(record.offset));
  h += record.name;
  if (extra > 0) {
    le16(h, kZip64ExtraId);
    le16(h, extra);
    if (bigSize) le64(h, record.size);
    if (bigCompressed) le64(h, record.compressedSize);
    if (bigOffset) le64(h, record.offset);
  }
  // Tested before appending, so the records stay in order: with 65,500 bytes held, a record of 60
  // would pass 65,536, so the held bytes go to the file first and the 60 start the next piece.
  if (central_.size() + h.size() > kCentralPieceBytes) {
    writeAll(centralFd_, central_, "zip write failed");
    central_.clear();
  }
  central_ += h;
  ++entries_;
}

void ZipStreamWriter::writeCentralDirectory() {
  const std::uint64_t start = written_;
  // The last records must join the others before the read from the start, or their entries would
  // be missing from the directory.
  writeAll(centralFd_, central_, "zip write failed");
  std::string().swap(central_);
  if (::lseek(centralFd_, 0, SEEK_SET) != 0) fail("zip read failed", errno);
  std::string piece(kCentralPieceBytes, '\0');
  while (true) {
    const ssize_t got = ::read(centralFd_, piece.data(), piece.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      fail("zip read failed", errno);
    }
    if (got == 0) break;
    put(std::string_view(piece.data(), static_cast<std::size_t>(got)));
  }
  std::string& h = scratch_;
  // Taken before the end records are put, so it covers the central headers alone.
  const std::uint64_t size = written_ - start;
  const std::uint64_t count = entries_;
  const bool zip64 = count >= kMostClassicEntries || size >= classicLimit_ || start >= classicLimit_;
  h.clear();
  if (zip64) {
    // The end records are still in `scratch_`, so this is where the zip64 end record will begin;
    // the locator points back to it.
    const std::uint64_t endAt = written_;
    le32(h, kZip64EndSignature);
    // Two versions of 2 bytes, two disk numbers of 4 and four values of 8: 4 + 8 + 32.
    le64(h, 44);  // the record's size after this field
    le16(h, kUnixHost | kZip64Version);
    le16(h, kZip64Version);
    le32(h, 0);  // this disk
    le32(h, 0);  // the directory's disk
    le64(h, count);
    le64(h, count);
    le64(h, size);
    le64(h, start);
    le32(h, kZip64LocatorSignature);
    le32(h, 0);  // the zip64 end record's disk
    le64(h, endAt);
    le32(h, 1);  // disks
  }
  // Each classic field turns to its marker on its own: 70,000 entries in a small archive give
  // 0xFFFF here, while size and start keep their real values.
  const auto entries16 = static_cast<std::uint16_t>(zip64 && count >= kMostClassicEntries ? kMostClassicEntries : count);
  le32(h, kEndSignature);
  le16(h, 0);
  le16(h, 0);
  le16(h, entries16);
  le16(h, entries16);
  le32(h, zip64 && size >= classicLimit_ ? kClassicMarker : static_cast<std::uint32_t>(size));
  le32(h, zip64 && start >= classicLimit_ ? kClassicMarker : static_cast<std::uint32_t>(start));
  le16(h, 0);  // comment
  put(h);
}

void ZipStreamWriter::finish() {
  writeCentralDirectory();
  flush();
  const int fd = fd_;
  // Cleared before the close, so that the destructor does not close the descriptor again if this
  // one fails. `finished_` is set only after a good close, since a write error may first show
  // there, and until then the destructor still removes the file.
  fd_ = -1;
  if (::close(fd) != 0) fail("zip close failed", errno);
  finished_ = true;
}

}  // namespace vellumo

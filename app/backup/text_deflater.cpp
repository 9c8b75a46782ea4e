#include "backup/text_deflater.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>

namespace vellumo {

TextDeflater::TextDeflater(int level) : level_(level) {}

TextDeflater::~TextDeflater() {
  for (auto& stream : streams_) {
    if (stream) deflateEnd(stream.get());
  }
}

z_stream_s& TextDeflater::streamFor(std::size_t size) {
  int bits = kSmallestWindowBits;
  while (bits < kLargestWindowBits && (std::size_t{1} << bits) < size) ++bits;
  auto& stream = streams_[static_cast<std::size_t>(bits - kSmallestWindowBits)];
  if (stream) {
    if (deflateReset(stream.get()) != Z_OK) throw std::bad_alloc();
    return *stream;
  }
  auto fresh = std::make_unique<z_stream_s>();
  // The hash table grows with the window, as zlib's defaults (a 32 KiB
  // window, memory level 8) do.
  const int memoryLevel = bits - 7;
  // Negative window bits: a raw stream without zlib's header and trailer.
  if (deflateInit2(fresh.get(), level_, Z_DEFLATED, -bits, memoryLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::bad_alloc();
  }
  stream = std::move(fresh);
  return *stream;
}

std::string_view TextDeflater::deflate(std::string_view text) {
  z_stream_s& stream = streamFor(text.size());
  std::string& out = out_;
  // Grown as needed and never shrunk nor cleared: zlib writes every byte
  // of the result.
  const std::size_t bound = deflateBound(&stream, static_cast<uLong>(text.size()));
  if (out.size() < bound) out.resize(bound);
  // zlib takes at most 4 GiB at a time.
  constexpr std::size_t kPart = std::numeric_limits<uInt>::max();
  std::size_t given = 0;
  std::size_t written = 0;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  while (true) {
    if (stream.avail_in == 0 && given < text.size()) {
      const std::size_t part = std::min(kPart, text.size() - given);
      stream.avail_in = static_cast<uInt>(part);
      given += part;
    }
    if (written == out.size()) out.resize(out.size() * 2 + 64);
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + written);
    const std::size_t room = std::min(kPart, out.size() - written);
    stream.avail_out = static_cast<uInt>(room);
    const int result = ::deflate(&stream, given == text.size() ? Z_FINISH : Z_NO_FLUSH);
    written += room - stream.avail_out;
    if (result == Z_STREAM_END) break;
    if (result != Z_OK && result != Z_BUF_ERROR) throw std::bad_alloc();
  }
  return std::string_view(out.data(), written);
}

std::uint32_t TextDeflater::crc32(std::string_view text) {
  uLong crc = ::crc32(0L, Z_NULL, 0);
  constexpr std::size_t kPart = std::numeric_limits<uInt>::max();
  for (std::size_t at = 0; at < text.size(); at += kPart) {
    const std::size_t part = std::min(kPart, text.size() - at);
    crc = ::crc32(crc, reinterpret_cast<const Bytef*>(text.data() + at), static_cast<uInt>(part));
  }
  return static_cast<std::uint32_t>(crc);
}

}  // namespace vellumo

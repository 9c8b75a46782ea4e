// TextDeflater: raw Deflate (the zip entries' method 8) of whole texts, one
// after the other, for the texts of one archive. A Deflate stream costs its
// window and hash tables, which are cleared for every new stream: an
// archive of thousands of small texts spent more time clearing them than
// compressing. The deflater keeps one stream per window size, from 512
// bytes to the full 32 KiB, and gives each text the smallest window that
// spans it, so that a small text clears small tables; the output is a
// standard Deflate stream that any reader inflates with its usual window.
// Not thread-safe: one archive writes its entries one at a time.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct z_stream_s;

namespace vellumo {

class TextDeflater {
 public:
  // Deflate's fastest level, for the texts of an archive: an export's many
  // small Markdown files come out about 3 per cent larger than at the usual
  // level, in about a third of the time it takes.
  static constexpr int kTextLevel = 1;

  // `level`: zlib's compression level, 1 (fastest) to 9 (smallest).
  explicit TextDeflater(int level);
  ~TextDeflater();
  TextDeflater(const TextDeflater&) = delete;
  TextDeflater& operator=(const TextDeflater&) = delete;

  // The raw Deflate stream of `text`, valid until the next call: the
  // deflater keeps one buffer for every text rather than a fresh one each.
  // Throws std::bad_alloc when zlib has no memory for a stream.
  std::string_view deflate(std::string_view text);
  // The CRC-32 the zip format records for `text`.
  static std::uint32_t crc32(std::string_view text);

 private:
  static constexpr int kSmallestWindowBits = 9;
  static constexpr int kLargestWindowBits = 15;

  z_stream_s& streamFor(std::size_t size);

  int level_;
  std::string out_;
  std::array<std::unique_ptr<z_stream_s>, kLargestWindowBits - kSmallestWindowBits + 1> streams_;
};

}  // namespace vellumo

// Files written in pieces: every byte arrives whatever the pieces' sizes,
// and a large file is on its way to the disk while it is written rather
// than all at its final sync.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "backup/backup_files.h"
#include "page_cache.h"
#include "support/temp_folder.h"

namespace vellumo {
namespace {

using testing::TempFolder;
using testing::unwrittenPagesOf;

// `size` bytes of `seed`, with the offset written into every 4 KiB, so a
// piece out of place or shifted shows.
std::string patterned(std::size_t size, char seed) {
  std::string bytes(size, seed);
  // Adding 10^15 makes each mark exactly 16 digits, so the replacement keeps the length: offset
  // 4096 gives 1000000000004096. A tail shorter than 16 bytes gets no mark, and a piece of 10
  // bytes is the seed alone.
  for (std::size_t at = 0; at + 16 <= size; at += 4096) bytes.replace(at, 16, std::to_string(at + 1000000000000000));
  return bytes;
}

::testing::AssertionResult contentIs(const std::filesystem::path& path, const std::string& expected) {
  std::ifstream in(path, std::ios::binary);
  std::string actual(static_cast<std::size_t>(std::filesystem::file_size(path)), '\0');
  in.read(actual.data(), static_cast<std::streamsize>(actual.size()));
  // The sizes are compared first because the mismatch search below takes no end for the expected
  // text and would read past it if that were shorter.
  if (actual.size() != expected.size())
    return ::testing::AssertionFailure() << actual.size() << " bytes, expected " << expected.size();
  const auto differs = std::mismatch(actual.begin(), actual.end(), expected.begin());
  if (differs.first != actual.end())
    return ::testing::AssertionFailure() << "the first difference at byte " << (differs.first - actual.begin());
  return ::testing::AssertionSuccess();
}

TEST(WriteFileTest, EveryPieceArrivesInOrderAcrossTheWriteBehindWindows) {
  constexpr std::size_t kWindow = WriteFile::kWriteBehindBytes;
  struct Case {
    const char* name;
    std::vector<std::size_t> pieces;
  };
  // The sizes follow the window constant, so the cases stay on its edges if it changes. Nine
  // pieces of a third of a window plus 17 bytes come to a little over three windows, whatever the
  // division drops.
  const std::vector<Case> cases = {
      {"nothing", {}},
      {"less than a window", {10, 0, 4096}},
      {"pieces that end exactly on windows", {kWindow / 2, kWindow / 2, kWindow}},
      {"odd pieces across three windows", std::vector<std::size_t>(9, kWindow / 3 + 17)},
      {"one piece of several windows, then a small one", {kWindow * 2 + kWindow / 3, 5}},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases write the same path. The last one is shorter than the one before it, so it also
    // shows that opening the file drops the old content.
    const auto path = folder / "written.bin";
    std::string expected;
    {
      WriteFile file(path);
      char seed = 'a';
      for (const std::size_t size : c.pieces) {
        // A new seed letter for each piece, so two pieces of equal size that changed places are
        // noticed.
        const std::string piece = patterned(size, seed++);
        file.write(piece);
        expected += piece;
      }
      file.finish();
    }
    EXPECT_TRUE(contentIs(path, expected));
  }
}

TEST(WriteFileTest, ALargeFileNeverHoldsMoreThanTwoWindowsUnwritten) {
  TempFolder folder;
  const auto path = folder / "large.bin";
  constexpr std::int64_t kWindows = 6;
  const std::string piece = patterned(1 << 20, 'x');
  WriteFile file(path);
  std::uint64_t mostUnwritten = 0;
  for (std::int64_t written = 0; written < kWindows * WriteFile::kWriteBehindBytes;
       written += static_cast<std::int64_t>(piece.size())) {
    file.write(piece);
    // Asked after each write while the file is still open, so the highest figure of the whole run
    // is caught and not just the one at the end.
    const auto unwritten = unwrittenPagesOf(path);
    ASSERT_TRUE(unwritten.has_value()) << "the kernel gives no page cache figures for " << path;
    mostUnwritten = std::max(mostUnwritten, *unwritten);
  }
  const auto pageBytes = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  // The figures are in pages and the limit in bytes. The limit is two windows plus 1 MiB, the size
  // of one piece, while the file itself is six windows long.
  EXPECT_LE(mostUnwritten * pageBytes, static_cast<std::uint64_t>(2 * WriteFile::kWriteBehindBytes) + (1 << 20));
  file.finish();
  // Nothing may wait in memory once finish has returned. A missing figure fails here too, since an
  // empty optional doesn't equal 0.
  EXPECT_EQ(unwrittenPagesOf(path), 0u);
}

}  // namespace
}  // namespace vellumo

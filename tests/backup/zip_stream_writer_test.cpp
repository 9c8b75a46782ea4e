// Zip files written front to back, read back by the real unzip and by
// Python's zipfile: texts deflated and stored, files copied with a data
// descriptor, UTF-8 names, the zip64 forms of sizes, offsets and entry
// counts, and no file left behind by a failure.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "backup/backup_exception.h"
#include "backup/zip_stream_writer.h"
#include "backup_test_tools.h"
#include "log/coded_error.h"
#include "support/temp_folder.h"

namespace vellumo {
namespace {

using testing::pathArg;
using testing::readBytes;
using testing::runTool;
using testing::TempFolder;
using testing::writeBytes;

// What Python's zipfile reads of every entry, after it checked every CRC:
// name, method, Unix mode, flags, and the entry's bytes extracted into
// `into`; "bad" names the first entry whose data does not match its CRC.
constexpr const char* kReadBack = R"(
import json, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
bad = z.testzip()
z.extractall(sys.argv[2])
print(json.dumps({"bad": bad, "entries": [[i.filename, i.compress_type, i.external_attr >> 16, i.flag_bits]
                                          for i in z.infolist()]}))
)";

nlohmann::json readBack(const std::filesystem::path& zip, const std::filesystem::path& into) {
  const testing::ToolRun run = runTool("python3", {"-c", kReadBack, pathArg(zip), pathArg(into)});
  EXPECT_EQ(run.exitCode, 0) << run.out;
  return run.exitCode == 0 ? nlohmann::json::parse(run.out) : nlohmann::json();
}

// `size` bytes that differ from piece to piece, so a piece out of place or
// lost shows.
std::string numberedBytes(std::size_t size) {
  std::string bytes(size, 'x');
  for (std::size_t at = 0; at + 16 <= size; at += 4093) bytes.replace(at, 16, std::to_string(at + 1000000000000000));
  return bytes;
}

constexpr int kDeflated = 8;
constexpr int kStored = 0;
constexpr int kRegularFile = 0100644;
constexpr int kUtf8Name = 0x800;
constexpr int kSizesAfterData = 0x8;

TEST(ZipStreamWriterTest, EntriesReadBackWithTheirBytesInTheClassicAndTheZip64Forms) {
  struct Case {
    const char* name;
    std::uint64_t classicLimit;
    bool zip64End;
  };
  // A limit of 64 bytes puts nearly every size and offset into the zip64
  // fields, as 4 GiB and more would.
  const std::vector<Case> cases = {{"classic", ZipStreamWriter::kClassicLimit, false}, {"zip64", 64, true}};
  TempFolder folder;
  const std::string text = numberedBytes(300000);
  // Larger than the writer's pieces and buffer, not a multiple of either.
  const std::string file = numberedBytes((5 << 20) / 2 + 7);
  writeBytes(folder.path() / "source.bin", file);
  writeBytes(folder.path() / "empty.bin", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path zip = folder.path() / (std::string(c.name) + ".zip");
    {
      ZipStreamWriter writer(zip, c.classicLimit);
      writer.addText("Vellumo/Home.md", text);
      writer.addText("Vellumo/stored.txt", "kept as it is", ZipStreamWriter::Method::store);
      writer.addText("Vellumo/empty.md", "");
      writer.addFile("Vellumo/attachments/Photo.png", folder.path() / "source.bin", file.size());
      writer.addFile("Vellumo/attachments/none.bin", folder.path() / "empty.bin", 0);
      writer.addText("Vellumo/Über 🙂.md", "ü");
      writer.finish();
    }
    const testing::ToolRun test = runTool("unzip", {"-t", pathArg(zip)});
    EXPECT_EQ(test.exitCode, 0) << test.out;
    EXPECT_EQ(readBytes(zip).find("PK\x06\x06") != std::string::npos, c.zip64End);

    const std::filesystem::path into = folder.path() / (std::string(c.name) + "-out");
    const nlohmann::json read = readBack(zip, into);
    EXPECT_TRUE(read["bad"].is_null()) << read.dump();
    const nlohmann::json expected = {
        {"Vellumo/Home.md", kDeflated, kRegularFile, 0},
        {"Vellumo/stored.txt", kStored, kRegularFile, 0},
        {"Vellumo/empty.md", kDeflated, kRegularFile, 0},
        {"Vellumo/attachments/Photo.png", kStored, kRegularFile, kSizesAfterData},
        {"Vellumo/attachments/none.bin", kStored, kRegularFile, kSizesAfterData},
        {"Vellumo/Über 🙂.md", kDeflated, kRegularFile, kUtf8Name},
    };
    EXPECT_EQ(read["entries"], expected);
    EXPECT_EQ(readBytes(into / "Vellumo/Home.md"), text);
    EXPECT_EQ(readBytes(into / "Vellumo/stored.txt"), "kept as it is");
    EXPECT_EQ(readBytes(into / "Vellumo/empty.md"), "");
    EXPECT_EQ(readBytes(into / "Vellumo/attachments/Photo.png"), file);
    EXPECT_EQ(readBytes(into / "Vellumo/attachments/none.bin"), "");
    EXPECT_EQ(readBytes(into / "Vellumo/Über 🙂.md"), "ü");
  }
}

TEST(ZipStreamWriterTest, MoreEntriesThanTheClassicEndRecordCountsAndNoneAtAll) {
  TempFolder folder;
  struct Case {
    const char* name;
    int entries;
  };
  for (const Case c : {Case{"none", 0}, Case{"past 65,535", 70000}}) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path zip = folder.path() / (std::string(c.name) + ".zip");
    {
      ZipStreamWriter writer(zip);
      for (int i = 0; i < c.entries; ++i) writer.addText("p/" + std::to_string(i) + ".md", std::to_string(i));
      writer.finish();
    }
    if (c.entries == 0) {
      EXPECT_EQ(std::filesystem::file_size(zip), 22u);  // the end record alone
    }
    const testing::ToolRun count =
        runTool("python3", {"-c",
                            "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\n"
                            "assert z.testzip() is None\nn = z.namelist()\n"
                            "assert all(z.read(x) == x[2:-3].encode() for x in n)\nprint(len(n))",
                            pathArg(zip)});
    EXPECT_EQ(count.exitCode, 0) << count.out;
    EXPECT_EQ(count.out, std::to_string(c.entries) + "\n");
    if (c.entries > 0) {
      const testing::ToolRun test = runTool("unzip", {"-tq", pathArg(zip)});
      EXPECT_EQ(test.exitCode, 0) << test.out;
    }
  }
}

TEST(ZipStreamWriterTest, AFailureOrAStopLeavesNoFileOnceTheWriterGoes) {
  TempFolder folder;
  const std::string file = numberedBytes(3 << 20);
  writeBytes(folder.path() / "source.bin", file);
  const std::filesystem::path zip = folder.path() / "out.zip";
  struct Case {
    const char* name;
    std::uint64_t bytes;  // of the source, as the entry claims
    int stopAtPiece;      // 0: never
  };
  const std::vector<Case> cases = {
      {"a source shorter than its size", file.size() + 1, 0},
      {"a stop between the pieces of a file", file.size(), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int pieces = 0;
    const auto stopIf = [&] {
      if (++pieces == c.stopAtPiece) throw BackupException(BackupProblem::cancelled);
    };
    try {
      ZipStreamWriter writer(zip);
      writer.addText("a.md", "before");
      writer.addFile("b.bin", folder.path() / "source.bin", c.bytes, stopIf);
      writer.finish();
      ADD_FAILURE() << "finished";
    } catch (const BackupException& e) {
      EXPECT_EQ(c.stopAtPiece, 2);
      EXPECT_EQ(e.problem(), BackupProblem::cancelled);
    } catch (const FileSystemError&) {
      EXPECT_EQ(c.stopAtPiece, 0);
    }
    EXPECT_FALSE(std::filesystem::exists(zip));
  }
}

}  // namespace
}  // namespace vellumo

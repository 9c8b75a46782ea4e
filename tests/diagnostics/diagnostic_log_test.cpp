/*
 * Checks the diagnostic log from the single JSON entry to the file on disk. DiagnosticLog is used
 * through static calls and passes entries to an attached FileLogSink and to an optional hook, so
 * the fixture attaches a fresh sink before each test and detaches both afterwards. Tests flush
 * before they read the file. Later ones cover rotation by line count and by size, two writing
 * threads, and a full disk, during which lines wait in a bounded backlog.
 */
#include "log/diagnostic_log.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <thread>

#include "log/app_folders.h"
#include "log/coded_error.h"
#include "log/file_log_sink.h"
#include "support/temp_folder.h"

namespace vellumo {
namespace {

using nlohmann::ordered_json;

// Blank lines count, and so does a last line without a newline, which is how a half-written line
// would show up. A missing file gives an empty list.
std::vector<std::string> fileLines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string logFileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class DiagnosticLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folders = std::make_shared<AppFolders>(temp.path());
    sink = std::make_shared<FileLogSink>(folders);
    DiagnosticLog::attachSink(sink);
  }
  // The log outlives each test, so a hook left in place would go on using locals of a finished
  // test, and the sink would stay alive.
  void TearDown() override {
    DiagnosticLog::attachSink(nullptr);
    DiagnosticLog::setTelemetryHook(nullptr);
  }
  // Flushes first so that waiting lines are in the file. Parsing throws on a blank or broken line,
  // so tests that expect a blank line use fileLines() instead. The ordered JSON type keeps the
  // keys in file order.
  std::vector<ordered_json> entries() {
    sink->flush();
    std::vector<ordered_json> out;
    for (const auto& line : fileLines(sink->file())) out.push_back(ordered_json::parse(line));
    return out;
  }
  // Creates the folder itself, since the sink has not written yet, and replaces the file's
  // content, so call it before the test logs anything.
  void writeExisting(const std::string& text) {
    std::filesystem::create_directories(folders->logs());
    std::ofstream(sink->file(), std::ios::binary) << text;
  }

  testing::TempFolder temp;
  std::shared_ptr<AppFolders> folders;
  std::shared_ptr<FileLogSink> sink;
};

TEST(LogEntryTest, JsonKeepsKeyOrderAndTimeForm) {
  using namespace std::chrono;
  LogEntry entry;
  entry.time = sys_days{2026y / 1 / 2} + 3h + 4min + 5s + 678ms;
  entry.level = LogLevel::error;
  entry.area = "sync";
  entry.type = "T";
  entry.code = "c";
  entry.stack = "s";
  EXPECT_EQ(entry.toJson().dump(),
            R"({"time":"2026-01-02T03:04:05.678Z","level":"error","area":"sync","type":"T","code":"c","stack":"s","version":"0.1.0"})");

  // Nine microseconds lengthen the fraction from .678 to .678009; whole milliseconds are written
  // with three digits.
  entry.time += 9us;
  // Unset fields disappear from the JSON instead of becoming null.
  entry.type.reset();
  entry.stack.reset();
  EXPECT_EQ(entry.toJson().dump(),
            R"({"time":"2026-01-02T03:04:05.678009Z","level":"error","area":"sync","code":"c","version":"0.1.0"})");
  // This text form differs from the short level name in the JSON, so the two are not
  // interchangeable.
  EXPECT_EQ(toString(LogLevel::warning), "LogLevel.warning");
}

TEST(ErrorCodeTest, MapsEachKindOfError) {
  EXPECT_EQ(DiagnosticLog::errorCode(FileSystemError("x", 13)), "fs:13");
  // A file error without a system code still yields a code, with a question mark in place of the
  // number.
  EXPECT_EQ(DiagnosticLog::errorCode(FileSystemError("x", std::nullopt)), "fs:?");
  EXPECT_EQ(DiagnosticLog::errorCode(PlatformError("denied", "x")), "platform:denied");
  EXPECT_EQ(DiagnosticLog::errorCode(TimeoutError("x")), "timeout");
  // Permission denied is 13 on Linux and macOS, so the standard exception gives the same code as
  // the app's own type above.
  EXPECT_EQ(DiagnosticLog::errorCode(std::filesystem::filesystem_error(
                "x", std::make_error_code(std::errc::permission_denied))),
            "fs:13");
  EXPECT_EQ(DiagnosticLog::errorCode(std::runtime_error("x")), std::nullopt);
}

TEST_F(DiagnosticLogTest, EntriesCarryTheFieldsOfTheirLevel) {
  DiagnosticLog::info("splash", "tmp_cleared");
  DiagnosticLog::record("prepare", std::runtime_error("boom"));
  // A named object, because warn() takes a pointer to the error; this type has no code of its own,
  // so "sdk_failed" stays without a suffix.
  const std::runtime_error noCode("x");
  DiagnosticLog::warn("telemetry", "sdk_failed", &noCode);
  const FileSystemError denied("x", 13);
  // The given code and the error's code are joined by a blank, giving "wipe_failed fs:13", the
  // form the breadcrumb filter accepts.
  DiagnosticLog::warn("backup", "wipe_failed", &denied, std::string("frames"));
  // The overload for an exception pointer must still find the type inside, or the code "fs:?"
  // would be missing.
  DiagnosticLog::record("sync", std::make_exception_ptr(FileSystemError("x", std::nullopt)));

  const auto lines = entries();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].dump().find("\"type\""), std::string::npos);
  EXPECT_EQ(lines[0]["code"], "tmp_cleared");
  EXPECT_EQ(lines[0]["level"], "info");
  EXPECT_FALSE(lines[0].contains("stack"));

  EXPECT_EQ(lines[1]["level"], "error");
  EXPECT_EQ(lines[1]["type"], "std::runtime_error");
  EXPECT_FALSE(lines[1].contains("code"));

  EXPECT_EQ(lines[2]["level"], "warning");
  EXPECT_EQ(lines[2]["code"], "sdk_failed");
  EXPECT_EQ(lines[2]["type"], "std::runtime_error");

  EXPECT_EQ(lines[3]["code"], "wipe_failed fs:13");
  EXPECT_EQ(lines[3]["type"], "vellumo::FileSystemError");
  EXPECT_EQ(lines[3]["stack"], "frames");

  EXPECT_EQ(lines[4]["code"], "fs:?");

  std::vector<std::string> keys;
  for (const auto& [key, value] : lines[3].items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"time", "level", "area", "type", "code", "stack", "version"}));
}

// Stack lines name each module by its absolute path; under a home folder
// that path carries the user's name, which the log never keeps.
TEST_F(DiagnosticLogTest, StackLinesKeepNoHomeFolderName) {
  const std::string stack =
      "#0 vellumo/_ZN7vellumo3runEv+0x10 in /home/anna/.local/lib/libvellumo-app.so : vellumo::run()\n"
      "#1 ?+0x2f in /Users/anna/Applications/Vellumo.app/Contents/MacOS/vellumo\n"
      "#2 ?+0x3 in /home/anna\n"
      "#3 _ZN7QObject5eventEP6QEvent+0x4 in /usr/lib/libQt6Core.so.6";
  DiagnosticLog::record("ui", std::runtime_error("boom"), stack);
  DiagnosticLog::warn("ui", "odd", nullptr, stack);
  const auto written = entries();
  ASSERT_EQ(written.size(), 2u);
  // The third line stays as it is because nothing follows the folder name there, while both home
  // paths with a separator are shortened.
  const std::string expected =
      "#0 vellumo/_ZN7vellumo3runEv+0x10 in ~/.local/lib/libvellumo-app.so : vellumo::run()\n"
      "#1 ?+0x2f in ~/Applications/Vellumo.app/Contents/MacOS/vellumo\n"
      "#2 ?+0x3 in /home/anna\n"
      "#3 _ZN7QObject5eventEP6QEvent+0x4 in /usr/lib/libQt6Core.so.6";
  for (const auto& entry : written) EXPECT_EQ(entry["stack"], expected);
  // Searches for the name with a slash, since the name alone rightly remains in the third stack
  // line.
  EXPECT_EQ(logFileText(sink->file()).find("anna/"), std::string::npos);
}

TEST_F(DiagnosticLogTest, EntriesBeforeASinkIsAttachedAreNotWritten) {
  // Entries logged without a sink are not held for a later one, so attach the sink before anything
  // worth keeping is logged.
  DiagnosticLog::attachSink(nullptr);
  DiagnosticLog::info("early", "dropped");
  DiagnosticLog::attachSink(sink);
  DiagnosticLog::info("late", "kept");
  const auto lines = entries();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["area"], "late");
}

TEST_F(DiagnosticLogTest, TelemetryHookSeesEveryEntryAndItsFailuresAreSwallowed) {
  std::vector<std::string> seen;
  // Throws after noting the entry: the caller must not see the exception, and both entries must
  // still reach the file.
  DiagnosticLog::setTelemetryHook([&](const LogEntry& entry) {
    seen.push_back(*entry.code);
    throw std::runtime_error("hook failure");
  });
  DiagnosticLog::info("a", "one");
  DiagnosticLog::info("a", "two");
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(entries().size(), 2u);
}

TEST_F(DiagnosticLogTest, RotatesToTheNewestHalfPastFiveHundredLines) {
  for (int i = 1; i <= 501; ++i) DiagnosticLog::info("n", std::to_string(i));
  const auto lines = entries();
  ASSERT_EQ(lines.size(), 250u);
  EXPECT_EQ(lines.front()["code"], "252");
  EXPECT_EQ(lines.back()["code"], "501");
  // The in-memory count restarted at 250: 251 more lines rotate again.
  for (int i = 502; i <= 751; ++i) DiagnosticLog::info("n", std::to_string(i));
  EXPECT_EQ(entries().size(), 500u);
  // The 250 kept lines plus 502 to 751 make exactly 500, which is still allowed; this one is the
  // 501st.
  DiagnosticLog::info("n", "752");
  EXPECT_EQ(entries().size(), 250u);
}

TEST_F(DiagnosticLogTest, RotatesBySizeWhenTheLineCountIsLow) {
  const std::string padding(700, 'x');  // 300 lines stay under 256 KiB
  for (int i = 1; i <= 300; ++i) DiagnosticLog::info("size", padding);
  sink->flush();
  ASSERT_LT(std::filesystem::file_size(sink->file()), FileLogSink::kMaxBytes);
  // This single entry takes the file past kMaxBytes at 301 lines, far below the line limit, and
  // half of 301 rounded down leaves 150.
  DiagnosticLog::info("size", std::string(FileLogSink::kMaxBytes, 'y'));
  EXPECT_EQ(entries().size(), 150u);
}

TEST_F(DiagnosticLogTest, OneHugeLineRotatesToAnEmptyLine) {
  DiagnosticLog::info("size", std::string(FileLogSink::kMaxBytes + 10, 'y'));
  sink->flush();
  // Half of one line, rounded down, is none, so the rewritten file holds just the closing newline.
  EXPECT_EQ(logFileText(sink->file()), "\n");
  DiagnosticLog::info("next", "after");
  sink->flush();
  EXPECT_EQ(fileLines(sink->file()).size(), 2u);  // the blank line, then the new one
}

TEST_F(DiagnosticLogTest, BlankLinesOfAnExistingFileAreNotCountedAndGoAtRotation) {
  std::string existing;
  for (int i = 0; i < 499; ++i) existing += "{\"old\":" + std::to_string(i) + "}\n\n";
  writeExisting(existing);
  DiagnosticLog::info("n", "500");  // 500 counted lines: no rotation yet
  sink->flush();
  // The file has 499 entries, 499 blank lines and the new entry, 999 in all, but only the 500
  // entries count towards the limit.
  EXPECT_EQ(fileLines(sink->file()).size(), 999u);
  DiagnosticLog::info("n", "501");
  const auto lines = entries();
  // entries() would throw on a blank line, so this also shows that rotation removed them.
  ASSERT_EQ(lines.size(), 250u);
  EXPECT_EQ(lines.back()["code"], "501");
}

TEST_F(DiagnosticLogTest, ClearRemovesTheFileAndStartsAgain) {
  DiagnosticLog::info("a", "1");
  sink->clear();
  EXPECT_FALSE(std::filesystem::exists(sink->file()));
  DiagnosticLog::info("a", "2");
  ASSERT_EQ(entries().size(), 1u);
}

TEST_F(DiagnosticLogTest, WritersOnTwoThreadsNeverInterleave) {
  // Over 2000 bytes in each of 800 lines is more than 1.6 MB, so the 256 KiB limit is passed
  // repeatedly while both threads write.
  const std::string payload(2000, 'p');
  auto writer = [&](const char* area) {
    for (int i = 0; i < 400; ++i) DiagnosticLog::info(area, payload + std::to_string(i));
  };
  std::thread first(writer, "first");
  std::thread second(writer, "second");
  first.join();
  second.join();
  sink->flush();
  // Both rotation rules fire along the way; every line left must still parse.
  const auto lines = fileLines(sink->file());
  ASSERT_FALSE(lines.empty());
  // A line cut by the other thread, or by a rotation in mid-write, would fail to parse and throw
  // here.
  for (const auto& line : lines) {
    const auto json = ordered_json::parse(line);
    EXPECT_TRUE(json["area"] == "first" || json["area"] == "second");
  }
}

}  // namespace
}  // namespace vellumo

namespace vellumo {
namespace {

// The disk fills up: with the file-size limit of the process at the log's
// current size, every append fails as on a full disk (EFBIG instead of
// ENOSPC; the sink sees a failed write either way).
class FullDisk {
 public:
  // Without ignoring SIGXFSZ, a write beyond the limit would end the process instead of returning
  // an error.
  FullDisk() {
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved_);
  }
  // The limit applies to the whole process, so it is restored even when an assertion leaves the
  // test early; otherwise later tests could not write either.
  ~FullDisk() { setrlimit(RLIMIT_FSIZE, &saved_); }
  void fillAt(std::uintmax_t bytes) {
    rlimit limit = saved_;
    // Lowers just the soft limit and leaves the hard one alone, so an ordinary process may raise
    // it again afterwards.
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  void free() { setrlimit(RLIMIT_FSIZE, &saved_); }

 private:
  rlimit saved_{};
};

TEST_F(DiagnosticLogTest, LinesOfAFullDiskEpisodeAreWrittenOnceThereIsRoomAgain) {
  FullDisk disk;
  DiagnosticLog::info("disk", "before");
  sink->flush();
  // The limit falls in the middle of the next line: no half line may stay.
  disk.fillAt(std::filesystem::file_size(sink->file()) + 20);
  for (int i = 1; i <= 3; ++i) DiagnosticLog::warn("disk", "during " + std::to_string(i));
  sink->flush();
  // The 20 bytes that fitted must have been cut off again, or they would count as a second line.
  EXPECT_EQ(fileLines(sink->file()).size(), 1u);
  disk.free();
  // A new line first brings out the waiting ones, so the file keeps the order in which entries
  // were logged.
  DiagnosticLog::info("disk", "after");
  std::vector<std::string> codes;
  for (const auto& entry : entries()) codes.push_back(entry["code"]);
  EXPECT_EQ(codes, (std::vector<std::string>{"before", "during 1", "during 2", "during 3", "after"}));
}

// Lines held back by a full disk are not lost when no later line comes:
// a flush tries them again, and so does the sink's end at exit.
TEST_F(DiagnosticLogTest, ABacklogIsTriedAgainByAFlushAndAtTheEnd) {
  FullDisk disk;
  DiagnosticLog::info("disk", "before");
  sink->flush();
  disk.fillAt(std::filesystem::file_size(sink->file()));
  DiagnosticLog::warn("disk", "during");
  sink->flush();
  EXPECT_EQ(fileLines(sink->file()).size(), 1u);
  disk.free();
  // No entry is logged between free() and this call, so the flush alone must write the backlog.
  sink->flush();
  EXPECT_EQ(fileLines(sink->file()).size(), 2u) << "the flush left the backlog waiting";

  disk.fillAt(std::filesystem::file_size(sink->file()));
  DiagnosticLog::warn("disk", "last");
  sink->flush();
  disk.free();
  // Taken now because the sink is gone when the file is read; entries() cannot be used after that
  // either.
  const auto path = sink->file();
  DiagnosticLog::attachSink(nullptr);
  // The log has let go of the sink just before, so this drops the last reference and runs its
  // destructor, which must write "last".
  sink.reset();
  std::vector<std::string> codes;
  for (const auto& line : fileLines(path)) codes.push_back(ordered_json::parse(line)["code"]);
  EXPECT_EQ(codes, (std::vector<std::string>{"before", "during", "last"}));
}

TEST_F(DiagnosticLogTest, ABacklogBeyondItsBoundCountsWhatWasDropped) {
  FullDisk disk;
  DiagnosticLog::info("disk", "before");
  sink->flush();
  disk.fillAt(std::filesystem::file_size(sink->file()));
  const std::size_t lost = 7;
  // The backlog takes kMaxBacklog lines, so the seven oldest, "1" to "7", are dropped while the
  // disk is full.
  for (std::size_t i = 1; i <= FileLogSink::kMaxBacklog + lost; ++i) DiagnosticLog::info("n", std::to_string(i));
  sink->flush();
  disk.free();
  // This entry joins the full backlog before it is written, which pushes out "8" as well: eight
  // are lost in all, and "9" is the oldest kept.
  DiagnosticLog::info("disk", "after");
  const auto lines = entries();
  // The line before, a full backlog that includes "after", and the notice about dropped lines.
  // This needs the total to stay within 500, or a rotation would halve it.
  ASSERT_EQ(lines.size(), 1 + FileLogSink::kMaxBacklog + 1);
  EXPECT_EQ(lines[1]["code"], std::to_string(lost + 2));  // the oldest kept line
  EXPECT_EQ(lines[lines.size() - 2]["code"], "after");
  EXPECT_EQ(lines.back()["level"], "warning");
  EXPECT_EQ(lines.back()["area"], "log");
  EXPECT_EQ(lines.back()["code"], "lines_dropped " + std::to_string(lost + 1));
}

}  // namespace
}  // namespace vellumo

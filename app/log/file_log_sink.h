// FileLogSink: writes the diagnostic log's lines to logs/app.log.
//
// Appends run on one writer thread of the sink's own, in the order the lines
// were handed over, so lines never interleave and a rotation never races an
// append. The caller never waits on the disk. A line whose append fails (a
// full disk, say) waits in a bounded backlog and goes out, in order, with
// the next append that succeeds, or with the next flush or the sink's end,
// which try the backlog once more; lines the backlog had no room for are
// counted, and a warning ("log", "lines_dropped <n>") follows them.
#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace vellumo {

class AppFolders;

// Where the log's serialised lines go once start-up has attached one.
class LogSink {
 public:
  virtual ~LogSink() = default;
  // Takes one line of JSON text without its line end. Never throws, never blocks
  // on input or output.
  virtual void enqueue(std::string line) = 0;
};

class FileLogSink : public LogSink {
 public:
  // A rotation keeps the newest half of the lines once the file holds more
  // than this many lines...
  static constexpr std::size_t kMaxLines = 500;
  // ...or else once it is longer than this many bytes.
  static constexpr std::uintmax_t kMaxBytes = 256 * 1024;
  // The most lines kept while the file cannot be written: the errors of a
  // full-disk episode, without letting a long one grow the memory. The
  // oldest go first.
  static constexpr std::size_t kMaxBacklog = 200;

  // `folders` gives the logs folder at each append (created when missing).
  explicit FileLogSink(std::shared_ptr<AppFolders> folders);
  // Writes every line still pending, the backlog included when the disk
  // takes it now, before it returns.
  ~FileLogSink() override;
  FileLogSink(const FileLogSink&) = delete;
  FileLogSink& operator=(const FileLogSink&) = delete;

  void enqueue(std::string line) override;
  // The file "app.log" in the logs folder.
  std::filesystem::path file() const;
  // Returns once every line handed over before the call is written, or
  // kept in the backlog when the disk still refuses it.
  void flush();
  // Waits for the pending writes, deletes app.log and starts counting anew.
  void clear();

 private:
  struct Task {
    enum class Kind { line, clear, retry };
    Kind kind = Kind::line;
    std::string line;
  };
  void run();
  void perform(Task task);
  void write(std::string line);
  void writeBacklog();
  void append(const std::string& text, std::size_t lines);
  void rotateIfNeeded(const std::filesystem::path& path);
  void removeFile();

  std::shared_ptr<AppFolders> folders_;
  std::optional<std::size_t> lineCount_;  // writer thread only
  std::deque<std::string> backlog_;       // writer thread only
  std::uint64_t dropped_ = 0;             // writer thread only

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Task> queue_;
  std::uint64_t submitted_ = 0;
  std::uint64_t done_ = 0;
  bool stopping_ = false;
  std::thread writer_;
};

}  // namespace vellumo

/*
 * Writes log lines to a file from a single writer thread fed by a queue. Callers append tasks
 * under the mutex; run takes them in order and performs each one unlocked, so slow disk work does
 * not hold up enqueue. A line goes through the backlog first, then to the file, and leaves the
 * backlog only after the append succeeds. Flush and clear queue a task of their own and wait until
 * the count of finished tasks reaches it.
 */
#include "log/file_log_sink.h"

#include <chrono>
#include <fstream>
#include <vector>

#include "log/app_folders.h"
#include "log/log_entry.h"

namespace vellumo {
namespace {

std::vector<std::string> readNonEmptyLines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  // Empty lines are skipped, so the count matches the log's entries. Moving from the string is
  // harmless, as getline erases it before filling it.
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace

// The thread starts in the initialiser list and uses the other members at once, so writer_ must
// stay the last one declared.
FileLogSink::FileLogSink(std::shared_ptr<AppFolders> folders)
    : folders_(std::move(folders)), writer_([this] { run(); }) {}

FileLogSink::~FileLogSink() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so that the writer cannot miss it between testing its condition and
    // going to sleep. The join then waits for the whole queue, since run returns only when that is
    // empty.
    stopping_ = true;
  }
  wake_.notify_all();
  writer_.join();
}

std::filesystem::path FileLogSink::file() const { return folders_->logs() / "app.log"; }

void FileLogSink::enqueue(std::string line) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(Task{Task::Kind::line, std::move(line)});
    ++submitted_;
  }
  wake_.notify_one();
}

void FileLogSink::flush() {
  std::unique_lock lock(mutex_);
  queue_.push_back(Task{Task::Kind::retry, {}});
  // Tasks are finished in the order of submission, so the count doubles as a ticket. With 3
  // submitted and 1 done, the target is 4, and reaching it means the three earlier tasks are done
  // too.
  const auto target = ++submitted_;
  wake_.notify_one();
  idle_.wait(lock, [&] { return done_ >= target; });
}

void FileLogSink::clear() {
  std::unique_lock lock(mutex_);
  queue_.push_back(Task{Task::Kind::clear, {}});
  const auto target = ++submitted_;
  wake_.notify_one();
  idle_.wait(lock, [&] { return done_ >= target; });
}

void FileLogSink::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) {
      // Stopping with nothing queued: what a full disk held back gets its
      // last chance, or the program's final lines would be lost.
      lock.unlock();
      perform(Task{Task::Kind::retry, {}});
      return;
    }
    Task task = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    perform(std::move(task));
    lock.lock();
    // Counted even when the task failed, since perform swallows the exception; otherwise flush and
    // clear would wait forever.
    ++done_;
    idle_.notify_all();
  }
}

void FileLogSink::perform(Task task) {
  try {
    switch (task.kind) {
      case Task::Kind::line: write(std::move(task.line)); break;
      case Task::Kind::clear: removeFile(); break;
      case Task::Kind::retry:
        if (!backlog_.empty()) writeBacklog();
        break;
    }
  } catch (...) {
    // The file is counted again before the next append.
    lineCount_.reset();
  }
}

void FileLogSink::write(std::string line) {
  // With 200 lines waiting, the next one pushes out the oldest and raises dropped_ by one, which
  // the next successful append reports.
  if (backlog_.size() == kMaxBacklog) {
    backlog_.pop_front();
    ++dropped_;
  }
  backlog_.push_back(std::move(line));
  writeBacklog();
}

void FileLogSink::writeBacklog() {
  std::string text;
  for (const auto& waiting : backlog_) {
    text += waiting;
    text += '\n';
  }
  std::size_t lines = backlog_.size();
  if (dropped_ > 0) {
    LogEntry entry;
    entry.time = std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
    entry.level = LogLevel::warning;
    entry.area = "log";
    entry.code = "lines_dropped " + std::to_string(dropped_);
    text += entry.toJson().dump();
    text += '\n';
    ++lines;
  }
  append(text, lines);  // throws, keeping the backlog for the next line
  backlog_.clear();
  dropped_ = 0;
  // Runs after the backlog is emptied, so a failing rotation cannot cause lines already in the
  // file to be written again.
  rotateIfNeeded(file());
}

void FileLogSink::append(const std::string& text, std::size_t lines) {
  const auto path = file();
  if (!lineCount_) {
    // The file is read in full only when the count is unknown, at the first append or after a
    // failed task.
    lineCount_ = std::filesystem::exists(path) ? readNonEmptyLines(path).size() : 0;
  }
  const std::uintmax_t before = std::filesystem::exists(path) ? std::filesystem::file_size(path) : 0;
  {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << text;
    out.flush();
    if (!out) {
      // A short write would leave half a line for the next one to run into.
      out.close();
      std::error_code ignored;
      if (std::filesystem::exists(path, ignored)) std::filesystem::resize_file(path, before, ignored);
      throw std::runtime_error("append failed");
    }
  }
  *lineCount_ += lines;
}

void FileLogSink::rotateIfNeeded(const std::filesystem::path& path) {
  const bool tooManyLines = *lineCount_ > kMaxLines;
  if (!tooManyLines && std::filesystem::file_size(path) <= kMaxBytes) return;

  auto lines = readNonEmptyLines(path);
  // With 501 lines, keep is 250 and copying starts at index 251, so the newest 250 remain. A lone
  // oversized line gives keep 0.
  const std::size_t keep = lines.size() / 2;
  std::string text;
  for (std::size_t i = lines.size() - keep; i < lines.size(); ++i) {
    text += lines[i];
    text += '\n';
  }
  if (text.empty()) text.push_back('\n');  // nothing kept: the file holds one line end

  // Written beside the log and moved over it, so a crash mid-rotation leaves
  // either the old file or the new one, never half of one.
  auto temp = path;
  temp += ".rotate";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) throw std::runtime_error("rotation failed");
  }
  std::filesystem::rename(temp, path);
  lineCount_ = keep;
}

void FileLogSink::removeFile() {
  std::error_code ignored;
  std::filesystem::remove(file(), ignored);
  lineCount_ = 0;
}

}  // namespace vellumo

// ZipWriter: a zip file written entry by entry with libzip: stored files
// streamed from disk, and texts made only when their turn comes while the
// archive is written, so that an archive of many texts never holds more
// than one of them in memory. Every entry is a regular file, rw-r--r--.
// Blocking; run it on a worker.
//
// libzip writes the entries when the archive closes: close() reports the
// share done and asks `isCancelled` as it goes. A failure (a text that
// could not be made, a cancel, a disk error) leaves no file at the path and
// is raised again from close(); the text maker's own exception keeps its
// type (a BackupException cancelled stays one).
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct zip;
struct zip_source;

namespace vellumo {

class TextDeflater;

class ZipWriter {
 public:
  enum class Method { store, deflate };
  using TextMaker = std::function<std::string()>;

  // Creates the archive at `path` (replacing a file there once it closes).
  explicit ZipWriter(std::filesystem::path path);
  // Discards an archive that was not closed.
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // `bytes` of the file at `source` from its start.
  void addFile(std::string_view name, const std::filesystem::path& source, std::int64_t bytes, Method method);
  // A text kept by the writer until the archive is written.
  void addText(std::string_view name, std::string text, Method method = Method::deflate);
  // A text made by `make` when the entry is written and dropped after.
  void addMadeText(std::string_view name, TextMaker make, Method method = Method::deflate);

  void close(const std::function<void(double)>& onProgress = {}, const std::function<bool()>& isCancelled = {});

  const std::filesystem::path& path() const { return path_; }

 private:
  [[noreturn]] void fail();
  void add(std::string_view name, ::zip_source* source, Method method);

  std::filesystem::path path_;
  zip* archive_ = nullptr;
  int entries_ = 0;
  // The first failure of a text maker, raised again by close().
  std::shared_ptr<std::exception_ptr> makerFailure_;
  // Deflates the made texts, shared by their sources.
  std::shared_ptr<TextDeflater> deflater_;
};

}  // namespace vellumo

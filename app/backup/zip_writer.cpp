#include "backup/zip_writer.h"

#include <zip.h>

#include <algorithm>
#include <cstring>

#include "backup/backup_exception.h"
#include "backup/backup_files.h"
#include "backup/text_deflater.h"
#include "backup/zip_entry_attributes.h"
#include "log/coded_error.h"

namespace vellumo {
namespace {

// Deflate's usual level: libzip's own default is the slowest level, which
// costs a large file several times the time for a few per cent.
constexpr zip_uint32_t kDeflateLevel = 6;

// The state of one made text: made when its entry is opened for writing and
// dropped when the entry closes. libzip asks every entry's stat before it
// writes the first one, so a stat before the text is made answers no size
// (the entry gets its sizes after its data) rather than making every text
// at once.
//
// A text to deflate is deflated here, with the writer's deflater, and
// handed to libzip as data deflated already (with its size and CRC), so
// that libzip copies it rather than starting a Deflate stream of its own
// for every entry.
struct MadeText {
  ZipWriter::TextMaker make;
  std::shared_ptr<std::exception_ptr> failure;
  std::shared_ptr<TextDeflater> deflater;  // none: the text is stored
  std::string text;  // as written into the archive: deflated when `deflater` is set
  zip_uint64_t size = 0;
  zip_uint64_t writtenSize = 0;
  zip_uint32_t crc = 0;
  zip_uint64_t offset = 0;
  bool made = false;
  zip_error_t error{};

  bool ensureMade() {
    if (made) return true;
    try {
      text = make();
      size = text.size();
      if (deflater) {
        crc = TextDeflater::crc32(text);
        text = std::string(deflater->deflate(text));
      }
      writtenSize = text.size();
    } catch (...) {
      if (!*failure) *failure = std::current_exception();
      zip_error_set(&error, ZIP_ER_INTERNAL, 0);
      return false;
    }
    make = nullptr;
    made = true;
    return true;
  }
};

zip_int64_t madeTextSource(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto* self = static_cast<MadeText*>(state);
  switch (command) {
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    case ZIP_SOURCE_STAT: {
      if (length < sizeof(zip_stat_t)) return -1;
      auto* stat = static_cast<zip_stat_t*>(data);
      zip_stat_init(stat);
      if (self->deflater) {
        stat->comp_method = ZIP_CM_DEFLATE;
        stat->valid |= ZIP_STAT_COMP_METHOD;
      }
      if (self->made) {
        stat->size = self->size;
        stat->valid |= ZIP_STAT_SIZE;
        if (self->deflater) {
          stat->comp_size = self->writtenSize;
          stat->crc = self->crc;
          stat->valid |= ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC;
        }
      }
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_OPEN:
      self->offset = 0;
      return self->ensureMade() ? 0 : -1;
    case ZIP_SOURCE_READ: {
      const zip_uint64_t count = std::min<zip_uint64_t>(length, self->text.size() - self->offset);
      std::memcpy(data, self->text.data() + self->offset, count);
      self->offset += count;
      return static_cast<zip_int64_t>(count);
    }
    case ZIP_SOURCE_CLOSE:
      std::string().swap(self->text);
      return 0;
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&self->error, data, length);
    case ZIP_SOURCE_FREE:
      zip_error_fini(&self->error);
      delete self;
      return 0;
    default:
      zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

struct CloseState {
  const std::function<void(double)>* onProgress;
  const std::function<bool()>* isCancelled;
};

void onCloseProgress(zip_t*, double fraction, void* state) {
  const auto* s = static_cast<CloseState*>(state);
  if (*s->onProgress) (*s->onProgress)(std::min(1.0, fraction));
}

int onCloseCancel(zip_t*, void* state) {
  const auto* s = static_cast<CloseState*>(state);
  return *s->isCancelled && (*s->isCancelled)() ? 1 : 0;
}

}  // namespace

ZipWriter::ZipWriter(std::filesystem::path path)
    : path_(std::move(path)),
      makerFailure_(std::make_shared<std::exception_ptr>()),
      deflater_(std::make_shared<TextDeflater>(TextDeflater::kTextLevel)) {
  int error = 0;
  archive_ = zip_open(path_.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive_) throw FileSystemError("zip_open failed: " + path_.string(), std::nullopt);
}

ZipWriter::~ZipWriter() {
  if (archive_) zip_discard(archive_);
}

void ZipWriter::fail() {
  throw FileSystemError(std::string("zip failed: ") + zip_strerror(archive_) + ": " + path_.string(), std::nullopt);
}

void ZipWriter::add(std::string_view name, zip_source_t* source, Method method) {
  if (!source) fail();
  const zip_int64_t index = zip_file_add(archive_, std::string(name).c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(source);
    fail();
  }
  ++entries_;
  const auto at = static_cast<zip_uint64_t>(index);
  const zip_int32_t zipMethod = method == Method::deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE;
  if (zip_set_file_compression(archive_, at, zipMethod, method == Method::deflate ? kDeflateLevel : 0) != 0 ||
      zip_file_set_external_attributes(archive_, at, 0, ZIP_OPSYS_UNIX, kZipEntryAttributes) != 0)
    fail();
}

void ZipWriter::addFile(std::string_view name, const std::filesystem::path& source, std::int64_t bytes, Method method) {
  add(name, zip_source_file(archive_, source.c_str(), 0, bytes), method);
}

void ZipWriter::addText(std::string_view name, std::string text, Method method) {
  addMadeText(name, [text = std::move(text)] { return text; }, method);
}

void ZipWriter::addMadeText(std::string_view name, TextMaker make, Method method) {
  auto* state = new MadeText{std::move(make), makerFailure_, method == Method::deflate ? deflater_ : nullptr};
  zip_error_init(&state->error);
  zip_source_t* source = zip_source_function(archive_, &madeTextSource, state);
  if (!source) {
    zip_error_fini(&state->error);
    delete state;
  }
  add(name, source, method);
}

void ZipWriter::close(const std::function<void(double)>& onProgress, const std::function<bool()>& isCancelled) {
  if (entries_ == 0) {
    // libzip writes no file for an archive without entries; an empty
    // archive is its end record alone.
    zip_discard(archive_);
    archive_ = nullptr;
    WriteFile file(path_);
    std::string endRecord(22, '\0');
    endRecord.replace(0, 4, "PK\x05\x06");
    file.write(endRecord);
    file.finish();
    return;
  }
  CloseState state{&onProgress, &isCancelled};
  zip_register_progress_callback_with_state(archive_, 0.001, &onCloseProgress, nullptr, &state);
  zip_register_cancel_callback_with_state(archive_, &onCloseCancel, nullptr, &state);
  if (zip_close(archive_) == 0) {
    archive_ = nullptr;
    return;
  }
  // libzip wrote into a temporary file beside the path, which it removes
  // on the failure; a file at the path itself is an older one's and stays.
  const std::string reason = zip_strerror(archive_);
  zip_discard(archive_);
  archive_ = nullptr;
  if (*makerFailure_) std::rethrow_exception(*makerFailure_);
  if (isCancelled && isCancelled()) throw BackupException(BackupProblem::cancelled);
  throw FileSystemError("zip failed: " + reason + ": " + path_.string(), std::nullopt);
}

}  // namespace vellumo

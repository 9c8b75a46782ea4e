/*
 * Copies one regular file into a new working file and computes the SHA-256 of the same bytes on
 * the way, so the hash describes exactly what was written. run() calls copy(), which opens and
 * checks the source, then reads, hashes and writes chunk by chunk, and finally flushes and closes.
 * Errors come back as a Result with a text and an error code, and after any outcome but `copied`
 * run() removes the target.
 */
#include "attachments/hashing_copy.h"

#include "platform/durable_writes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <cerrno>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

namespace vellumo {
namespace {

// 1 << 20 is 1048576 bytes; memory use stays at one such buffer whatever the size of the file.
constexpr std::size_t kChunk = std::size_t(1) << 20;

// Owns a descriptor, so each early return in copy() closes what it opened; -1 means there is
// nothing to close. A copy would close the same number twice.
struct Fd {
  int fd = -1;
  explicit Fd(int value) : fd(value) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

struct DigestDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

std::string hex(const unsigned char* bytes, unsigned int length) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: 0xa7 gives "a" and then "7". The 32 bytes of a SHA-256 become 64 lower-case
    // characters, the form the naming rules accept.
    text.push_back(kDigits[bytes[i] >> 4]);
    text.push_back(kDigits[bytes[i] & 0x0f]);
  }
  return text;
}

bool writeAll(int fd, const unsigned char* data, std::size_t length) {
  while (length > 0) {
    // A write may take only part of the data: if 4096 of 10000 bytes go out, the loop continues
    // with the other 5904. A signal before any byte was written means a retry.
    const ssize_t written = ::write(fd, data, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    length -= std::size_t(written);
  }
  return true;
}

// The default argument is evaluated at each call, so errno is read before the descriptors'
// destructors can change it. The OpenSSL failures pass 0 because they do not report through errno.
HashingCopy::Result failure(const char* what, int code = errno) {
  return {HashingCopy::Outcome::failed, {}, 0, what, code};
}

HashingCopy::Result copy(const std::filesystem::path& source, const std::filesystem::path& target,
                         std::int64_t limit) {
  // Without O_NONBLOCK, opening a FIFO that has no writer would hang before the file type could be
  // checked.
  const Fd in(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (in.fd < 0) return failure("opening the file to import");
  struct stat info {};
  // Asks the open descriptor, not the path, so the checks apply to the very file that is read.
  if (::fstat(in.fd, &info) != 0) return failure("reading the size of the file to import");
  if (!S_ISREG(info.st_mode)) return failure("importing something that is not a regular file", EINVAL);
  // Refuses early, before a working file exists. With a limit of 100, a size of 100 goes on and
  // 101 is refused.
  if (info.st_size > limit) return {HashingCopy::Outcome::tooLarge, {}, info.st_size, {}, 0};
  ::fcntl(in.fd, F_SETFL, ::fcntl(in.fd, F_GETFL) & ~O_NONBLOCK);

  // O_EXCL makes the open fail if the target already exists, so two copies cannot write into one
  // working file.
  Fd out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (out.fd < 0) return failure("creating the working file of an import");
  const std::unique_ptr<EVP_MD_CTX, DigestDeleter> digest(EVP_MD_CTX_new());
  if (!digest || EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr) != 1) return failure("starting SHA-256", 0);

  std::vector<unsigned char> buffer(kChunk);
  std::int64_t total = 0;
  for (;;) {
    const ssize_t got = ::read(in.fd, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return failure("reading the file to import");
    }
    // An empty source arrives here at once and is a valid copy, with a total of 0 and the hash of
    // no bytes.
    if (got == 0) break;
    total += got;
    // Tested before the chunk is written, so the working file never exceeds the limit. The
    // reported size is what was read so far, not the whole file.
    if (total > limit) return {HashingCopy::Outcome::tooLarge, {}, total, {}, 0};
    if (EVP_DigestUpdate(digest.get(), buffer.data(), std::size_t(got)) != 1) return failure("hashing", 0);
    if (!writeAll(out.fd, buffer.data(), std::size_t(got))) return failure("writing the working file of an import");
  }
  unsigned char sum[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(digest.get(), sum, &length) != 1) return failure("finishing SHA-256", 0);
  // The file is named by its hash only once its bytes are on the disk: a
  // power cut after the row is committed must not leave a short file there.
  if (!durable::syncData(out.fd)) return failure("flushing the working file of an import to disk");
  // Closed by hand because the destructor would swallow an error. The exchange leaves -1 behind,
  // so the number, which may be in use again by then, is not closed twice.
  const int closed = ::close(std::exchange(out.fd, -1));
  if (closed != 0) return failure("closing the working file of an import");
  return {HashingCopy::Outcome::copied, hex(sum, length), total, {}, 0};
}

}  // namespace

HashingCopy::Result HashingCopy::run(const std::filesystem::path& source, const std::filesystem::path& target,
                                     std::int64_t limit) {
  Result result = copy(source, target, limit);
  if (result.outcome != Outcome::copied) {
    // The target may not exist, and an error while removing it must not replace the result of the
    // copy.
    std::error_code ignored;
    std::filesystem::remove(target, ignored);
  }
  return result;
}

}  // namespace vellumo

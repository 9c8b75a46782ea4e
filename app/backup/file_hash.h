// FileHash: the SHA-256 of a file, read 1 MiB at a time. Blocking; run it
// on a worker.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

typedef struct evp_md_ctx_st EVP_MD_CTX;

namespace vellumo {

// A SHA-256 fed piece by piece, for content hashed while it is written.
class Sha256Digest {
 public:
  Sha256Digest();
  ~Sha256Digest();
  Sha256Digest(const Sha256Digest&) = delete;
  Sha256Digest& operator=(const Sha256Digest&) = delete;
  void update(std::string_view bytes);
  // 64 lower-case hex digits; the digest is not fed again afterwards.
  std::string finishHex();

 private:
  EVP_MD_CTX* context_;
};

struct FileHash {
  // 64 lower-case hex digits. `onBytes` (may be empty) gets the length of
  // every chunk read. A file that cannot be opened or read raises
  // FileSystemError ("readSync failed" with the path).
  static std::string sha256(const std::filesystem::path& path,
                            const std::function<void(std::int64_t)>& onBytes = {});
};

}  // namespace vellumo

#include "backup/file_hash.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "backup/backup_files.h"
#include "backup/hex.h"

namespace vellumo {

namespace {
// The digest's read size: large enough that a read costs little next to the
// hashing, small enough to stay out of the way of a worker's memory.
constexpr std::size_t kHashChunk = 1024 * 1024;
}  // namespace

std::string FileHash::sha256(const std::filesystem::path& path, const std::function<void(std::int64_t)>& onBytes) {
  ReadFile file(path);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> digest(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!digest || EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 could not start");
  std::vector<char> buffer(kHashChunk);
  while (true) {
    const std::size_t got = file.read(buffer.data(), buffer.size());
    if (got == 0) break;
    EVP_DigestUpdate(digest.get(), buffer.data(), got);
    if (onBytes) onBytes(static_cast<std::int64_t>(got));
  }
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(digest.get(), out, &length);
  return Hex::encode(std::string_view(reinterpret_cast<const char*>(out), length));
}

}  // namespace vellumo

#include "backup/file_hash.h"

#include <openssl/evp.h>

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

Sha256Digest::Sha256Digest() : context_(EVP_MD_CTX_new()) {
  if (!context_ || EVP_DigestInit_ex(context_, EVP_sha256(), nullptr) != 1) {
    EVP_MD_CTX_free(context_);
    throw std::runtime_error("SHA-256 could not start");
  }
}

Sha256Digest::~Sha256Digest() { EVP_MD_CTX_free(context_); }

void Sha256Digest::update(std::string_view bytes) { EVP_DigestUpdate(context_, bytes.data(), bytes.size()); }

std::string Sha256Digest::finishHex() {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(context_, out, &length);
  return Hex::encode(std::string_view(reinterpret_cast<const char*>(out), length));
}

std::string FileHash::sha256(const std::filesystem::path& path, const std::function<void(std::int64_t)>& onBytes) {
  ReadFile file(path);
  Sha256Digest digest;
  std::vector<char> buffer(kHashChunk);
  while (true) {
    const std::size_t got = file.read(buffer.data(), buffer.size());
    if (got == 0) break;
    digest.update(std::string_view(buffer.data(), got));
    if (onBytes) onBytes(static_cast<std::int64_t>(got));
  }
  return digest.finishHex();
}

}  // namespace vellumo

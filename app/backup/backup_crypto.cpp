/*
 * Seals a file into a password-protected container and opens it again, chunk by chunk. Sealing
 * writes the encoded header, then every chunk as ciphertext followed by its tag. Opening reads the
 * header back, derives the same key from its parameters and walks the chunks in the same order.
 * Both directions build nonce and associated data through the same helpers, so a change to either
 * helper makes existing containers unreadable. One cipher context and one pair of buffers serve
 * all chunks of a file.
 */
#include "backup/backup_crypto.h"

#include <argon2.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "backup/backup_exception.h"
#include "backup/backup_files.h"

namespace vellumo {

namespace {

constexpr std::size_t kTagBytes = 16;
constexpr std::size_t kNonceBytes = 12;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Highest byte first: 300 is appended as 00 00 01 2c.
void appendBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xff));
}

// The prefix fills the front and the index always takes bytes 8 to 11, so index 258 ends the nonce
// in 00 00 01 02. The prefix must not exceed the array, and anything it puts past byte 7 is
// overwritten. GCM must not see a nonce twice under one key; the index keeps the chunks of a file
// apart.
std::array<unsigned char, kNonceBytes> chunkNonce(std::string_view prefix, std::uint32_t index) {
  std::array<unsigned char, kNonceBytes> nonce{};
  std::copy(prefix.begin(), prefix.end(), nonce.begin());
  for (int i = 0; i < 4; ++i) nonce[8 + i] = static_cast<unsigned char>((index >> (24 - 8 * i)) & 0xff);
  return nonce;
}

const unsigned char* bytesOf(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// The key lives only as long as one seal or unseal and is wiped after.
struct WipedKey {
  BackupKey key{};
  ~WipedKey() { OPENSSL_cleanse(key.data(), key.size()); }
};

// One context for the whole file: the key is set once, and each chunk sets
// only its nonce.
CipherContext startCipher(const BackupKey& key, bool encrypt) {
  // The nonce stays null here, and the per-chunk calls pass null for cipher and key, which keeps
  // the ones set now. No nonce length is set because 12 bytes is the GCM default.
  CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!context || EVP_CipherInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nullptr, encrypt ? 1 : 0) != 1)
    throw std::runtime_error("AES-256-GCM could not start");
  return context;
}

// The header's chunk size, within the range a header may give (parse
// refuses any other).
std::size_t chunkBytes(const EncryptedBackupHeader& header) {
  return static_cast<std::size_t>(
      std::clamp(header.chunk, EncryptedBackupHeader::kMinChunk, EncryptedBackupHeader::kMaxChunk));
}

void throwIfCancelled(const BackupCrypto::IsCancelled& isCancelled) {
  if (isCancelled && isCancelled()) throw BackupException(BackupProblem::cancelled);
}

// Runs `work` writing `output`; on any failure the output is removed before
// the failure goes on.
template <typename F>
void producingOutput(const std::filesystem::path& output, F&& work) {
  try {
    work();
  } catch (...) {
    // Unwinding has already destroyed the WriteFile local to the work, so the file is closed
    // before it is removed. The removal swallows its own errors, so the first failure is the one
    // that goes on.
    removeFileQuietly(output);
    throw;
  }
}

}  // namespace

// Each copy of a password holds its own string and wipes it here. OPENSSL_cleanse is used because
// a plain memset before destruction may be optimised away.
BackupPassword::~BackupPassword() { OPENSSL_cleanse(utf8_.data(), utf8_.size()); }

// For index 2 as the last chunk this is the header bytes, then 00 00 00 02 01. Sealing and opening
// must pass identical header bytes or no tag verifies.
std::string BackupCrypto::chunkAad(std::string_view headerBytes, std::uint32_t index, bool last) {
  std::string aad(headerBytes);
  appendBigEndian(aad, index);
  aad.push_back(last ? '\x01' : '\x00');
  return aad;
}

BackupKey BackupCrypto::deriveKey(const BackupPassword& password, const KdfParams& params) {
  BackupKey key{};
  const int result = argon2id_hash_raw(static_cast<uint32_t>(params.iterations), static_cast<uint32_t>(params.memoryKiB),
                                       static_cast<uint32_t>(params.parallelism), password.utf8().data(),
                                       password.utf8().size(), params.salt.data(), params.salt.size(), key.data(),
                                       key.size());
  // A failed derivation, such as one that cannot get its memory, is a runtime_error and so is not
  // mistaken for a wrong password.
  if (result != ARGON2_OK) throw std::runtime_error(std::string("argon2id failed: ") + argon2_error_message(result));
  return key;
}

void BackupCrypto::encryptFile(const BackupPassword& password, const std::filesystem::path& input,
                               const std::filesystem::path& output, const IsCancelled& isCancelled,
                               const OnProgress& onProgress) {
  encryptFileWith(EncryptedBackupHeader::create(), password, input, output, isCancelled, onProgress);
}

void BackupCrypto::encryptFileWith(const EncryptedBackupHeader& header, const BackupPassword& password,
                                   const std::filesystem::path& input, const std::filesystem::path& output,
                                   const IsCancelled& isCancelled, const OnProgress& onProgress) {
  // Serialised once, since the bytes written to the file and those bound into each chunk's
  // associated data must be the same.
  const std::string headerBytes = header.toJson();
  WipedKey key;
  key.key = deriveKey(password, header.kdf);
  // The derivation cannot be interrupted, so a cancel during it takes effect here, before the
  // output is created.
  throwIfCancelled(isCancelled);
  ReadFile in(input);
  producingOutput(output, [&] {
    WriteFile out(output);
    const std::size_t chunkSize = chunkBytes(header);
    const std::int64_t length = in.size();
    const auto step = static_cast<std::int64_t>(chunkSize);
    // Rounds up: with a step of 1000, 2500 bytes give 3 chunks and 2000 give 2, with no empty one
    // at the end. An empty input still gets one chunk holding only a tag, so the password can be
    // checked on opening.
    const std::int64_t chunks = std::max<std::int64_t>(1, (length + step - 1) / step);
    out.write(EncryptedBackupHeader::encode(headerBytes));
    CipherContext cipher = startCipher(key.key, true);
    std::vector<unsigned char> plain(chunkSize);
    std::vector<unsigned char> sealed(chunkSize + kTagBytes);
    for (std::int64_t i = 0; i < chunks; ++i) {
      throwIfCancelled(isCancelled);
      // ReadFile::read fills the buffer unless the file ends, so chunks before the last are full.
      // Opening relies on this to find the chunk borders.
      const std::size_t got = in.read(reinterpret_cast<char*>(plain.data()), chunkSize);
      const auto index = static_cast<std::uint32_t>(i);
      const std::string aad = chunkAad(headerBytes, index, i + 1 == chunks);
      const auto nonce = chunkNonce(header.noncePrefix, index);
      int written = 0;
      int finalBytes = 0;
      // The order is fixed by GCM: nonce, associated data (null output), plaintext, final, and
      // only then the tag. Ciphertext is as long as the plaintext, so the tag goes directly behind
      // it at offset got.
      if (EVP_CipherInit_ex(cipher.get(), nullptr, nullptr, nullptr, nonce.data(), 1) != 1 ||
          EVP_EncryptUpdate(cipher.get(), nullptr, &written, bytesOf(aad), static_cast<int>(aad.size())) != 1 ||
          EVP_EncryptUpdate(cipher.get(), sealed.data(), &written, plain.data(), static_cast<int>(got)) != 1 ||
          EVP_EncryptFinal_ex(cipher.get(), sealed.data() + written, &finalBytes) != 1 ||
          EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, sealed.data() + got) != 1)
        throw std::runtime_error("AES-256-GCM sealing failed");
      out.write(std::string_view(reinterpret_cast<const char*>(sealed.data()), got + kTagBytes));
      if (onProgress) onProgress(static_cast<double>(i + 1) / static_cast<double>(chunks));
    }
    // Syncs and closes inside producingOutput, so a failure to flush also removes the output.
    out.finish();
  });
}

void BackupCrypto::decryptFile(const BackupPassword& password, const std::filesystem::path& input,
                               const std::filesystem::path& output, const IsCancelled& isCancelled,
                               const OnProgress& onProgress) {
  ReadFile in(input);
  const std::int64_t length = in.size();
  std::string magic(EncryptedBackupHeader::kMagic.size(), '\0');
  if (in.read(magic.data(), magic.size()) != magic.size() || !EncryptedBackupHeader::hasMagic(magic))
    throw BackupException(BackupProblem::invalid);
  unsigned char lengthBytes[4];
  if (in.read(reinterpret_cast<char*>(lengthBytes), 4) != 4) throw BackupException(BackupProblem::invalid);
  const std::uint32_t headerLength = (std::uint32_t{lengthBytes[0]} << 24) | (std::uint32_t{lengthBytes[1]} << 16) |
                                     (std::uint32_t{lengthBytes[2]} << 8) | std::uint32_t{lengthBytes[3]};
  // Checked before the buffer is allocated, so a bogus length cannot ask for up to 4 GiB.
  if (headerLength == 0 || headerLength > EncryptedBackupHeader::kMaxHeaderBytes)
    throw BackupException(BackupProblem::invalid);
  std::string headerBytes(headerLength, '\0');
  if (in.read(headerBytes.data(), headerLength) != headerLength) throw BackupException(BackupProblem::invalid);
  // The stored bytes are kept beside the parsed header, because the associated data needs them
  // exactly as read, not serialised anew.
  const EncryptedBackupHeader header = EncryptedBackupHeader::parse(headerBytes);

  WipedKey key;
  key.key = deriveKey(password, header.kdf);
  throwIfCancelled(isCancelled);
  producingOutput(output, [&] {
    WriteFile out(output);
    // Must equal the bytes consumed so far: 16 for magic and length field together, plus the
    // header. Even an empty archive has one tag after it.
    const std::int64_t start = 16 + static_cast<std::int64_t>(headerLength);
    if (length - start < static_cast<std::int64_t>(kTagBytes)) throw BackupException(BackupProblem::damaged);
    CipherContext cipher = startCipher(key.key, false);
    const std::size_t chunkSize = chunkBytes(header);
    std::vector<unsigned char> sealed(chunkSize + kTagBytes);
    std::vector<unsigned char> plain(chunkSize);
    std::int64_t position = start;
    for (std::uint32_t index = 0; position < length; ++index) {
      throwIfCancelled(isCancelled);
      const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(chunkSize + kTagBytes), length - position));
      // A remainder shorter than a tag, say 10 bytes, cannot be a chunk. Without this check the
      // subtraction below would wrap around.
      if (wanted < kTagBytes) throw BackupException(BackupProblem::damaged);
      if (in.read(reinterpret_cast<char*>(sealed.data()), wanted) != wanted) throw BackupException(BackupProblem::damaged);
      // Decided by the file's length, not by a stored mark. If the file was cut at a chunk border,
      // a middle chunk is taken for the last, its flag byte differs from the sealed one and the
      // tag fails.
      const bool last = position + static_cast<std::int64_t>(wanted) >= length;
      const std::size_t cipherBytes = wanted - kTagBytes;
      const std::string aad = chunkAad(headerBytes, index, last);
      const auto nonce = chunkNonce(header.noncePrefix, index);
      int opened = 0;
      int finalBytes = 0;
      // The plaintext buffer is unverified until the final call succeeds, and that call needs the
      // expected tag set before it.
      const bool verified =
          EVP_CipherInit_ex(cipher.get(), nullptr, nullptr, nullptr, nonce.data(), 0) == 1 &&
          EVP_DecryptUpdate(cipher.get(), nullptr, &opened, bytesOf(aad), static_cast<int>(aad.size())) == 1 &&
          EVP_DecryptUpdate(cipher.get(), plain.data(), &opened, sealed.data(), static_cast<int>(cipherBytes)) == 1 &&
          EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, sealed.data() + cipherBytes) == 1 &&
          EVP_DecryptFinal_ex(cipher.get(), plain.data() + opened, &finalBytes) == 1;
      // The tag cannot tell a wrong key from altered data, so a changed header or first chunk also
      // reports wrongPassword. Once chunk 0 has opened, the key is known to be right and later
      // failures mean damage.
      if (!verified)
        throw BackupException(index == 0 ? BackupProblem::wrongPassword : BackupProblem::damaged);
      out.write(std::string_view(reinterpret_cast<const char*>(plain.data()), cipherBytes));
      position += static_cast<std::int64_t>(wanted);
      // Counts container bytes after the header, tags included, so it ends at exactly 1.
      if (onProgress)
        onProgress(static_cast<double>(position - start) / static_cast<double>(length - start));
    }
    out.finish();
  });
}

}  // namespace vellumo

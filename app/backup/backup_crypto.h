// BackupCrypto: sealing a backup archive into a password-protected
// container and unsealing it again.
//
// Every chunk is AES-256-GCM under a key derived from the password with
// Argon2id. Its nonce is the header's prefix and the chunk's index; its
// associated data the header bytes as stored, the index and whether it is
// the last, so no chunk can be changed, moved, dropped or added unnoticed.
// Blocking, with memory bounded by one chunk whatever the archive's size:
// run on a worker. Every failure leaves no output file and is raised again.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "backup/encrypted_backup_header.h"

namespace vellumo {

// The password a backup is sealed with; only its UTF-8 bytes are used, and
// they are wiped when the value goes.
class BackupPassword {
 public:
  explicit BackupPassword(std::string utf8) : utf8_(std::move(utf8)) {}
  ~BackupPassword();
  BackupPassword(const BackupPassword&) = default;
  BackupPassword& operator=(const BackupPassword&) = default;
  const std::string& utf8() const { return utf8_; }

 private:
  std::string utf8_;
};

using BackupKey = std::array<unsigned char, 32>;

struct BackupCrypto {
  using IsCancelled = std::function<bool()>;
  using OnProgress = std::function<void(double)>;

  // Header bytes, big-endian index, then 1 for the last chunk or 0.
  static std::string chunkAad(std::string_view headerBytes, std::uint32_t index, bool last);
  // Argon2id (version 0x13, no secret, no associated data), 32 bytes.
  // Takes `params.memoryKiB` of memory and most of a second with the written
  // values.
  static BackupKey deriveKey(const BackupPassword& password, const KdfParams& params);

  // Seals `input` into `output` under a fresh header. `isCancelled` is asked
  // before the key derivation ends and before each chunk; `onProgress` gets
  // (chunks done) / (chunk count).
  static void encryptFile(const BackupPassword& password, const std::filesystem::path& input,
                          const std::filesystem::path& output, const IsCancelled& isCancelled,
                          const OnProgress& onProgress);
  // The same under a given header (fixed salt and nonce prefix, other
  // parameters), for files that must come out byte for byte as expected.
  static void encryptFileWith(const EncryptedBackupHeader& header, const BackupPassword& password,
                              const std::filesystem::path& input, const std::filesystem::path& output,
                              const IsCancelled& isCancelled, const OnProgress& onProgress);

  // Unseals `input` into `output`. A chunk's plaintext is written only after
  // its tag verified. Raises BackupException invalid (no container, a header
  // out of range: refused before the key is derived), newerVersion,
  // wrongPassword (the first chunk does not authenticate), damaged (a later
  // chunk does not, or data is missing) or cancelled.
  static void decryptFile(const BackupPassword& password, const std::filesystem::path& input,
                          const std::filesystem::path& output, const IsCancelled& isCancelled,
                          const OnProgress& onProgress);
};

}  // namespace vellumo

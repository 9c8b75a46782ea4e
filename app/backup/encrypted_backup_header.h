// The header of a password-protected backup: how its key is derived from
// the password and how the archive is cut into sealed chunks.
//
// File layout: the 12-byte magic ("VELLUMO-ENC" and a zero byte), the
// header's length (4 bytes, big-endian, 1 to 65,536), the header's compact
// JSON text, then the chunks. The header's bytes, exactly as stored, are
// authenticated by every chunk, so a reader keeps them as read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vellumo {

struct KdfParams {
  std::string name = "argon2id";
  std::int64_t memoryKiB = 65536;  // 64 MiB
  std::int64_t iterations = 3;
  std::int64_t parallelism = 1;
  std::string salt;  // raw bytes

  // Whether every field lies in the range a reader accepts (a hostile file
  // must not make the reader allocate gigabytes or loop for minutes).
  bool isAcceptable() const;
};

struct EncryptedBackupHeader {
  static constexpr std::string_view kMagic{"VELLUMO-ENC\0", 12};
  static constexpr std::size_t kMaxHeaderBytes = 65536;
  static constexpr std::int64_t kWrittenChunk = 1024 * 1024;
  static constexpr std::int64_t kMinChunk = 1024;
  static constexpr std::int64_t kMaxChunk = 16 * 1024 * 1024;

  std::int64_t v = 1;
  KdfParams kdf;
  std::string cipher = "aes-256-gcm";
  std::int64_t chunk = kWrittenChunk;
  std::string noncePrefix;  // 8 raw bytes

  // The written values with a fresh 16-byte salt and 8-byte nonce prefix
  // from the system's secure random source.
  static EncryptedBackupHeader create();
  // The compact JSON text, keys in the format's order.
  std::string toJson() const;
  // Magic, big-endian length, `headerBytes`.
  static std::string encode(std::string_view headerBytes);
  // Raises BackupException invalid, or newerVersion for a version above 1
  // (told before any other field is looked at).
  static EncryptedBackupHeader parse(std::string_view headerBytes);
  // Whether `bytes` begin with the magic; false for shorter input.
  static bool hasMagic(std::string_view bytes);
};

}  // namespace vellumo

/*
 * Makes, writes and reads the header in front of a sealed backup. Writing goes from fresh random
 * values to JSON text and then to the framed bytes; reading takes the JSON text alone, without
 * magic or length, and checks each field before it is returned. Salt and nonce prefix are raw
 * bytes in memory and base64 only in the text.
 */
#include "backup/encrypted_backup_header.h"

#include <openssl/rand.h>

#include <QByteArray>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

#include "backup/backup_exception.h"
#include "backup/json_fields.h"
#include "json/stored_json.h"

namespace vellumo {

namespace {

using Json = nlohmann::ordered_json;
using json_fields::integerAt;
using json_fields::stringAt;

constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kNoncePrefixBytes = 8;

// Being noreturn, it lets the parser use pointers and optionals directly after a failed check has
// called it.
[[noreturn]] void invalidHeader() { throw BackupException(BackupProblem::invalid); }

std::string randomBytes(std::size_t count) {
  std::string bytes(count, '\0');
  // Any result but 1 throws, so the zero-filled buffer is never handed out as a salt or nonce
  // prefix.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1)
    throw std::runtime_error("the secure random source failed");
  return bytes;
}

std::string base64(std::string_view bytes) {
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64().toStdString();
}

// Standard alphabet with its padding; anything else is malformed.
std::optional<std::string> fromBase64(const std::string& text) {
  // The decoder alone would let missing padding pass: "QUI" is refused here, while "QUI=" gives
  // the two bytes "AB". Empty text decodes to no bytes and is left to the callers' length checks.
  if (text.size() % 4 != 0) return std::nullopt;
  const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text),
                                                      QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  return decoded.decoded.toStdString();
}

}  // namespace

// The upper bounds cap a derivation at 1 GiB (1048576 KiB) and 10 passes. Argon2 needs 8 KiB per
// lane, so a parallelism of 4 asks for at least 32 KiB.
bool KdfParams::isAcceptable() const {
  return name == "argon2id" && memoryKiB >= 8 && memoryKiB <= 1048576 && memoryKiB >= 8 * parallelism &&
         iterations >= 1 && iterations <= 10 && parallelism >= 1 && parallelism <= 4 && salt.size() >= 16 &&
         salt.size() <= 64;
}

EncryptedBackupHeader EncryptedBackupHeader::create() {
  EncryptedBackupHeader header;
  header.kdf.salt = randomBytes(kSaltBytes);
  header.noncePrefix = randomBytes(kNoncePrefixBytes);
  return header;
}

std::string EncryptedBackupHeader::toJson() const {
  // An ordered object keeps insertion order, so the order of these assignments is the order of the
  // keys in the text.
  Json kdfJson;
  kdfJson["name"] = kdf.name;
  kdfJson["memoryKiB"] = kdf.memoryKiB;
  kdfJson["iterations"] = kdf.iterations;
  kdfJson["parallelism"] = kdf.parallelism;
  kdfJson["salt"] = base64(kdf.salt);
  Json out;
  out["v"] = v;
  out["kdf"] = std::move(kdfJson);
  out["cipher"] = cipher;
  out["chunk"] = chunk;
  out["noncePrefix"] = base64(noncePrefix);
  return out.dump();
}

std::string EncryptedBackupHeader::encode(std::string_view headerBytes) {
  std::string out(kMagic);
  const auto n = static_cast<std::uint32_t>(headerBytes.size());
  // Highest byte first: a length of 300 (0x12C) is written as 00 00 01 2C.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((n >> shift) & 0xff));
  out.append(headerBytes);
  return out;
}

bool EncryptedBackupHeader::hasMagic(std::string_view bytes) { return bytes.starts_with(kMagic); }

EncryptedBackupHeader EncryptedBackupHeader::parse(std::string_view headerBytes) {
  // The JSON reader refuses malformed UTF-8 inside strings, and bytes
  // outside strings are no JSON at all: the text is read strictly.
  const Json root = StoredJson::read(headerBytes);
  if (root.is_discarded() || !root.is_object()) invalidHeader();
  const auto version = integerAt(root, "v");
  if (!version) invalidHeader();
  // A version too large for 64 bits is read as the largest integer, so it too is reported as newer
  // and not as invalid.
  if (*version > 1) throw BackupException(BackupProblem::newerVersion);

  EncryptedBackupHeader header;
  header.v = *version;
  const auto kdf = root.find("kdf");
  const auto chunk = integerAt(root, "chunk");
  // The string pointers point into the parsed document, so their values are copied into the header
  // before it goes away.
  const std::string* noncePrefix = stringAt(root, "noncePrefix");
  const std::string* cipher = stringAt(root, "cipher");
  if (kdf == root.end() || !kdf->is_object() || !chunk || !noncePrefix || !cipher || *cipher != "aes-256-gcm")
    invalidHeader();
  if (*chunk < kMinChunk || *chunk > kMaxChunk) invalidHeader();
  header.chunk = *chunk;

  const std::string* name = stringAt(*kdf, "name");
  const auto memory = integerAt(*kdf, "memoryKiB");
  const auto iterations = integerAt(*kdf, "iterations");
  const auto parallelism = integerAt(*kdf, "parallelism");
  const std::string* salt = stringAt(*kdf, "salt");
  if (!name || !memory || !iterations || !parallelism || !salt) invalidHeader();
  const auto saltBytes = fromBase64(*salt);
  if (!saltBytes) invalidHeader();
  header.kdf = KdfParams{*name, *memory, *iterations, *parallelism, *saltBytes};
  // The salt is measured after decoding: 16 bytes, the least accepted, are 24 characters of
  // base64.
  if (!header.kdf.isAcceptable()) invalidHeader();

  const auto prefix = fromBase64(*noncePrefix);
  if (!prefix || prefix->size() != kNoncePrefixBytes) invalidHeader();
  header.noncePrefix = *prefix;
  return header;
}

}  // namespace vellumo

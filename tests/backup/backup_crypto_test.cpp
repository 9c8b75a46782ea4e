// The protected container: the known-answer file, an independent Python
// reader and writer, and every way a container can be wrong.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include "backup/backup_crypto.h"
#include "backup/backup_exception.h"
#include "backup/encrypted_backup_header.h"
#include "backup/file_hash.h"
#include "backup/hex.h"
#include "backup_test_tools.h"
#include "support/temp_folder.h"

namespace vellumo {
namespace {

using testing::pathArg;
using testing::TempFolder;

// Counts upwards from first: (0, 16) gives 00 to 0f and (0x10, 8) gives 10 to 17.
std::string bytesFrom(int first, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out.push_back(static_cast<char>(first + i));
  return out;
}

// The header of the known-answer file: written values, salt 00..0f, nonce
// prefix 10..17.
EncryptedBackupHeader knownHeader() {
  // The other fields keep their defaults, so the known answers pin those too. Fixed salt and nonce
  // prefix make the output repeatable; real backups must not reuse a key and nonce pair, which GCM
  // does not allow.
  EncryptedBackupHeader header;
  header.kdf.salt = bytesFrom(0, 16);
  header.noncePrefix = bytesFrom(0x10, 8);
  return header;
}

// Small, fast parameters a reader accepts: 8 KiB, one pass, 1 KiB chunks.
EncryptedBackupHeader quickHeader() {
  // These are the lowest values the header check accepts: memory needs 8 KiB per lane, 0
  // iterations are refused, and so is a chunk of 1023. Salt and nonce prefix stay as create() set
  // them.
  EncryptedBackupHeader header = EncryptedBackupHeader::create();
  header.kdf.memoryKiB = 8;
  header.kdf.iterations = 1;
  header.chunk = 1024;
  return header;
}

// Turns the outcome into a value that the case tables can compare, with nullopt for success. An
// exception of another type is not caught and fails the test.
std::optional<BackupProblem> unsealProblem(const std::filesystem::path& sealed, const std::filesystem::path& out,
                                           const std::string& password = "correct horse") {
  try {
    BackupCrypto::decryptFile(BackupPassword(password), sealed, out, {}, {});
    return std::nullopt;
  } catch (const BackupException& e) {
    return e.problem();
  }
}

// As 131 is odd, 256 successive bytes take each value once: 7, 138, 13 and so on. Then the pattern
// starts again.
std::string patterned(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + 7) % 256);
  return bytes;
}

TEST(BackupContainer, TheKnownAnswerFileComesOutByteForByte) {
  TempFolder folder;
  const std::string header = knownHeader().toJson();
  // The text is compared to the letter because the header bytes go into the authenticated data of
  // the chunks. Another key order or a space would give other tags.
  EXPECT_EQ(header,
            "{\"v\":1,\"kdf\":{\"name\":\"argon2id\",\"memoryKiB\":65536,\"iterations\":3,\"parallelism\":1,"
            "\"salt\":\"AAECAwQFBgcICQoLDA0ODw==\"},\"cipher\":\"aes-256-gcm\",\"chunk\":1048576,\"noncePrefix\":\"EBESExQVFhc=\"}");
  EXPECT_EQ(header.size(), 184u);
  // The key is checked by itself, so a fault in the derivation shows up here and not just as a
  // wrong file below.
  const BackupKey key = BackupCrypto::deriveKey(BackupPassword("correct horse"), knownHeader().kdf);
  EXPECT_EQ(Hex::encode(std::string_view(reinterpret_cast<const char*>(key.data()), key.size())),
            "e3c889ca40ed01e6b6771fc8a5bf16e35ad60b41c9bd5d7e6d63adf51e50b0fd");

  testing::writeBytes(folder / "hello.zip", "hello");
  BackupCrypto::encryptFileWith(knownHeader(), BackupPassword("correct horse"), folder / "hello.zip", folder / "hello.vellumo", {}, {});
  const std::string file = testing::readBytes(folder / "hello.vellumo");
  // 12 bytes of magic, 4 of length, 184 of header, 5 of ciphertext and a 16-byte tag make 221.
  EXPECT_EQ(file.size(), 221u);
  // The eleven letters and a zero byte, then the header length with the high byte first: 000000b8
  // is 184.
  EXPECT_EQ(Hex::encode(file.substr(0, 16)), "56454c4c554d4f2d454e4300000000b8");
  // The chunks start at 16 + 184 = 200. GCM keeps the length, so the first five bytes are "hello"
  // encrypted and the other 16 are the tag.
  EXPECT_EQ(Hex::encode(file.substr(200)), "a83f7e77738e6bb88b032f9cffce11eaae5c6d600b");
  EXPECT_EQ(FileHash::sha256(folder / "hello.vellumo"), "534d9d410209dbdc936718f53403c95f89e4653471c83b5d89aafb70ae2afb21");

  // Empty input still gets one chunk, with no bytes and just a tag. That tells an empty backup
  // from a container cut off after its header, which is reported as damaged.
  testing::writeBytes(folder / "empty.zip", "");
  BackupCrypto::encryptFileWith(knownHeader(), BackupPassword("correct horse"), folder / "empty.zip", folder / "empty.vellumo", {}, {});
  const std::string empty = testing::readBytes(folder / "empty.vellumo");
  EXPECT_EQ(empty.size(), 16u + 184u + 16u);  // one lone tag
  EXPECT_EQ(Hex::encode(empty.substr(200)), "f905dd85ed4e4ce353a86a274d333092");
  EXPECT_EQ(unsealProblem(folder / "empty.vellumo", folder / "empty.out"), std::nullopt);
  EXPECT_EQ(testing::readBytes(folder / "empty.out"), "");
}

TEST(BackupContainer, Argon2MatchesItsCheckValues) {
  KdfParams params;
  params.salt = "0123456789abcdef";
  auto hex = [](const BackupKey& k) { return Hex::encode(std::string_view(reinterpret_cast<const char*>(k.data()), k.size())); };
  EXPECT_EQ(hex(BackupCrypto::deriveKey(BackupPassword("correct horse"), params)),
            "92599c67f23f1d9dce9b6f0cfb5a9b18ce110336de00799947472465edd9e49a");
  // The same password and salt give another key once the costs change, so a reader must derive
  // with the values stored in the header.
  params.memoryKiB = 8;
  params.iterations = 1;
  EXPECT_EQ(hex(BackupCrypto::deriveKey(BackupPassword("correct horse"), params)),
            "33b8f0d06408e0a7dcc5ffb13e575f35162db4ff3db1c73d5d501801c699d14d");
}

TEST(BackupContainer, OpensBothWaysWithAnIndependentReader) {
  TempFolder folder;
  // Three chunks of the written size, the last one short.
  const std::string plain = patterned(2 * 1024 * 1024 + 333);
  testing::writeBytes(folder / "plain.zip", plain);
  std::vector<double> progress;
  // The accented password checks that both programs turn it into the same key bytes.
  BackupCrypto::encryptFile(BackupPassword("pässwörd ✓"), folder / "plain.zip", folder / "ours.vellumo", {},
                            [&](double v) { progress.push_back(v); });
  // Progress counts chunks, not bytes: the last chunk holds 333 bytes and still makes up a full
  // third. Counted in bytes, the first step would be close to one half.
  EXPECT_EQ(progress, (std::vector<double>{1.0 / 3, 2.0 / 3, 1.0}));
  const std::string ours = testing::readBytes(folder / "ours.vellumo");
  // The header is again 184 bytes long, since a new salt and nonce prefix have the same length in
  // base64 as the known ones.
  EXPECT_EQ(ours.size(), 16u + 184u + plain.size() + 3 * 16u);
  const auto read = testing::runTool("python3", {testing::referenceScript("container.py"), "unseal", "pässwörd ✓",
                                                 pathArg(folder / "ours.vellumo"), pathArg(folder / "python.zip")});
  ASSERT_EQ(read.exitCode, 0) << read.out;
  EXPECT_EQ(testing::readBytes(folder / "python.zip"), plain);

  // Now the script writes and decryptFile reads. It is handed just a password and paths, so
  // whatever settings the script used have to come from the container's header.
  const auto written = testing::runTool("python3", {testing::referenceScript("container.py"), "seal", "pässwörd ✓",
                                                    pathArg(folder / "plain.zip"), pathArg(folder / "theirs.vellumo"),
                                                    "64", "2", "4096"});
  ASSERT_EQ(written.exitCode, 0) << written.out;
  progress.clear();
  BackupCrypto::decryptFile(BackupPassword("pässwörd ✓"), folder / "theirs.vellumo", folder / "back.zip", {},
                            [&](double v) { progress.push_back(v); });
  EXPECT_EQ(testing::readBytes(folder / "back.zip"), plain);
  ASSERT_FALSE(progress.empty());
  EXPECT_DOUBLE_EQ(progress.back(), 1.0);
}

TEST(BackupContainer, ChunkCountsFollowThePlaintextLength) {
  TempFolder folder;
  EncryptedBackupHeader header = quickHeader();
  // The sizes lie on and next to the chunk borders. The outputs are overwritten from round to
  // round, so a larger or smaller older file must not show through.
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{1024}, std::size_t{1025}, std::size_t{3072}}) {
    testing::writeBytes(folder / "p", patterned(size));
    BackupCrypto::encryptFileWith(header, BackupPassword("pw"), folder / "p", folder / "s", {}, {});
    // Rounds up, with at least one chunk: 1025 gives 2048 / 1024 = 2, and 3072 gives 4095 / 1024 =
    // 3, so an exact multiple gets no empty chunk at its end. Size 0 gives 0 and is raised to 1.
    const std::size_t chunks = std::max<std::size_t>(1, (size + 1023) / 1024);
    EXPECT_EQ(std::filesystem::file_size(folder / "s"), 16 + header.toJson().size() + size + 16 * chunks) << size;
    EXPECT_EQ(unsealProblem(folder / "s", folder / "o", "pw"), std::nullopt) << size;
    EXPECT_EQ(testing::readBytes(folder / "o"), patterned(size)) << size;
  }
}

// Seals one good container, and the tests then alter copies of its bytes in memory. sealed_ itself
// stays unchanged, so the cases do not affect one another.
class TamperedContainer : public ::testing::Test {
 protected:
  void SetUp() override {
    header_ = quickHeader();
    headerBytes_ = header_.toJson();
    // 2972 bytes, split into 1024, 1024 and 924, so there is a first, a middle and a short last
    // chunk to damage.
    testing::writeBytes(folder_ / "plain", patterned(3 * 1024 - 100));  // three chunks
    BackupCrypto::encryptFileWith(header_, BackupPassword("correct horse"), folder_ / "plain", folder_ / "sealed", {}, {});
    sealed_ = testing::readBytes(folder_ / "sealed");
  }
  // Offset of chunk i in the sealed file. A full chunk takes 1040 bytes with its tag, so
  // chunkStart(1) - 1 is the last tag byte of chunk 0. Meant for 0 to 2, the chunks that exist.
  std::size_t chunkStart(int i) const { return 16 + headerBytes_.size() + static_cast<std::size_t>(i) * (1024 + 16); }
  std::optional<BackupProblem> problemOf(const std::string& bytes, const std::string& password = "correct horse") {
    testing::writeBytes(folder_ / "case", bytes);
    const auto problem = unsealProblem(folder_ / "case", folder_ / "out", password);
    if (problem) {
      // Chunks that opened before the failure must not stay on disk. The output of an earlier case
      // that succeeded has to be gone too, as the path is the same.
      EXPECT_FALSE(std::filesystem::exists(folder_ / "out"));
    }
    return problem;
  }
  // Changes the lowest bit of one byte. The index is not checked, so it must be below the size of
  // sealed_.
  std::string flipped(std::size_t at) const {
    std::string copy = sealed_;
    copy[at] = static_cast<char>(copy[at] ^ 0x01);
    return copy;
  }

  TempFolder folder_;
  EncryptedBackupHeader header_;
  std::string headerBytes_;
  std::string sealed_;
};

TEST_F(TamperedContainer, WrongPasswordAndDamageAreToldApart) {
  const auto wrong = BackupProblem::wrongPassword;
  const auto damaged = BackupProblem::damaged;
  const std::size_t tag0 = chunkStart(1) - 1;
  // The salt's first character in the header text: still base64, so the
  // header parses and only the first chunk notices.
  const std::size_t saltAt = 16 + headerBytes_.find("\"salt\":\"") + 8;
  std::string saltChanged = sealed_;
  // Picks whichever of A and B is not there already, so the text really changes whatever salt was
  // drawn.
  saltChanged[saltAt] = saltChanged[saltAt] == 'A' ? 'B' : 'A';
  // A wrong key shows at chunk 0, so a failure there is reported as a wrong password even if the
  // bytes were altered. Once chunk 0 has opened, the key is right and later failures mean damage.
  // Being the last chunk is authenticated too: with two chunks removed, chunk 0 has become the
  // last one and fails, hence wrongPassword. With less than one tag after the header there is
  // nothing to test the key on, hence damaged.
  const std::vector<std::tuple<const char*, std::string, std::string, std::optional<BackupProblem>>> cases = {
      {"as sealed", sealed_, "correct horse", std::nullopt},
      {"wrong password", sealed_, "Correct horse", wrong},
      {"a byte of chunk 0", flipped(chunkStart(0) + 5), "correct horse", wrong},
      {"the tag of chunk 0", flipped(tag0), "correct horse", wrong},
      {"a byte of chunk 1", flipped(chunkStart(1) + 5), "correct horse", damaged},
      {"the tag of chunk 2", flipped(sealed_.size() - 1), "correct horse", damaged},
      {"the salt in the header", saltChanged, "correct horse", wrong},
      {"the last chunk removed", sealed_.substr(0, chunkStart(2)), "correct horse", damaged},
      {"two chunks removed", sealed_.substr(0, chunkStart(1)), "correct horse", wrong},
      {"a chunk appended", sealed_ + sealed_.substr(chunkStart(1), 1024 + 16), "correct horse", damaged},
      {"bytes cut off the end", sealed_.substr(0, sealed_.size() - 3), "correct horse", damaged},
      {"fewer than a tag after the header", sealed_.substr(0, chunkStart(0) + 15), "correct horse", damaged},
      {"nothing after the header", sealed_.substr(0, chunkStart(0)), "correct horse", damaged},
      {"a last piece shorter than a tag", sealed_ + std::string(5, 'x'), "correct horse", damaged},
  };
  for (const auto& [what, bytes, password, expected] : cases) EXPECT_EQ(problemOf(bytes, password), expected) << what;
}

TEST_F(TamperedContainer, ABrokenStartOrHeaderIsNoContainer) {
  // Puts a bad text behind a matching magic and length, so that the text alone is at fault. The
  // old chunks follow it.
  auto withHeader = [&](const std::string& text) {
    return EncryptedBackupHeader::encode(text) + sealed_.substr(chunkStart(0));
  };
  std::string lengthZero = sealed_;
  // The length sits at offset 12, behind the magic. The explicit size of 4 keeps the zero bytes,
  // which would otherwise end the string at once.
  lengthZero.replace(12, 4, std::string("\0\0\0\0", 4));
  std::string lengthTooLong = sealed_;
  // Read with the high byte first, 00 01 00 01 is 65,537.
  lengthTooLong.replace(12, 4, std::string("\0\x01\0\x01", 4));
  const auto invalid = BackupProblem::invalid;
  // Trouble before the first chunk is reported as invalid, whatever the password. Compare the cuts
  // behind the header in the test above, which count as damage.
  const std::vector<std::tuple<const char*, std::string, std::optional<BackupProblem>>> cases = {
      {"shorter than the magic", sealed_.substr(0, 11), invalid},
      {"magic without its zero byte", "VELLUMO-ENC" + sealed_.substr(12), invalid},
      {"a zip", "PK\x03\x04" + sealed_.substr(4), invalid},
      {"no length", sealed_.substr(0, 14), invalid},
      {"header length 0", lengthZero, invalid},
      {"header length 65,537", lengthTooLong, invalid},
      {"ends inside the header", sealed_.substr(0, 40), invalid},
      {"header text not JSON", withHeader("{\"v\":1,"), invalid},
      {"header not UTF-8", withHeader("{\"v\":1,\"x\":\"\xff\"}"), invalid},
  };
  for (const auto& [what, bytes, expected] : cases) EXPECT_EQ(problemOf(bytes), expected) << what;
}

TEST(BackupContainerHeader, FieldsOutsideTheRangesAreRefused) {
  const EncryptedBackupHeader base = quickHeader();
  // Starts from a header that parses and applies one edit, so a refusal can be traced to that
  // edit. ordered_json keeps the keys in their written order.
  auto edited = [&](const std::function<void(nlohmann::ordered_json&)>& edit) {
    auto json = nlohmann::ordered_json::parse(base.toJson());
    edit(json);
    return json.dump();
  };
  // Parses the header text without deriving a key, so the cases with huge memory values cost
  // nothing.
  auto problem = [](const std::string& text) -> std::optional<BackupProblem> {
    try {
      EncryptedBackupHeader::parse(text);
      return std::nullopt;
    } catch (const BackupException& e) {
      return e.problem();
    }
  };
  const auto invalid = BackupProblem::invalid;
  using J = nlohmann::ordered_json;
  // The cases sit on both sides of the limits. Memory must be 8 KiB per lane: 3 lanes need 24, so
  // 16 is refused. For the salt, 84 base64 letters are 63 bytes; "AA==" adds one to reach the
  // accepted 64, "AAA=" adds two and goes over.
  const std::vector<std::tuple<const char*, std::function<void(J&)>, std::optional<BackupProblem>>> cases = {
      {"as written", [](J&) {}, std::nullopt},
      {"version 2 with every field out of range",
       [](J& j) {
         // The version is judged before the ranges. A later format may allow other values, and its
         // files should be reported as newer, not as invalid.
         j["v"] = 2;
         j["chunk"] = 1;
         j["kdf"]["memoryKiB"] = 1 << 30;
       },
       BackupProblem::newerVersion},
      {"version 0", [](J& j) { j["v"] = 0; }, std::nullopt},
      {"version -3", [](J& j) { j["v"] = -3; }, std::nullopt},
      {"version 1.0", [](J& j) { j["v"] = 1.0; }, invalid},
      {"another cipher", [](J& j) { j["cipher"] = "aes-128-gcm"; }, invalid},
      {"chunk 1023", [](J& j) { j["chunk"] = 1023; }, invalid},
      {"chunk 16 MiB + 1", [](J& j) { j["chunk"] = 16 * 1024 * 1024 + 1; }, invalid},
      {"chunk 16 MiB", [](J& j) { j["chunk"] = 16 * 1024 * 1024; }, std::nullopt},
      {"another KDF", [](J& j) { j["kdf"]["name"] = "argon2i"; }, invalid},
      {"memory 16 with 3 lanes", [](J& j) { j["kdf"]["memoryKiB"] = 16; j["kdf"]["parallelism"] = 3; }, invalid},
      {"memory 24 with 3 lanes", [](J& j) { j["kdf"]["memoryKiB"] = 24; j["kdf"]["parallelism"] = 3; }, std::nullopt},
      {"memory over 1 GiB", [](J& j) { j["kdf"]["memoryKiB"] = 1048577; }, invalid},
      {"iterations 11", [](J& j) { j["kdf"]["iterations"] = 11; }, invalid},
      {"iterations 0", [](J& j) { j["kdf"]["iterations"] = 0; }, invalid},
      {"parallelism 5", [](J& j) { j["kdf"]["parallelism"] = 5; }, invalid},
      {"salt of 15 bytes", [](J& j) { j["kdf"]["salt"] = "AAECAwQFBgcICQoLDA0O"; }, invalid},
      {"salt of 64 bytes", [](J& j) { j["kdf"]["salt"] = std::string(84, 'A') + "AA=="; }, std::nullopt},
      {"salt of 65 bytes", [](J& j) { j["kdf"]["salt"] = std::string(84, 'A') + "AAA="; }, invalid},
      {"salt not base64", [](J& j) { j["kdf"]["salt"] = "!!!!AAECAwQFBgcICQoLDA=="; }, invalid},
      {"nonce prefix of 12 bytes", [](J& j) { j["noncePrefix"] = "AAECAwQFBgcICQoL"; }, invalid},
      {"no kdf object", [](J& j) { j["kdf"] = 5; }, invalid},
      {"chunk as text", [](J& j) { j["chunk"] = "1024"; }, invalid},
  };
  for (const auto& [what, edit, expected] : cases) EXPECT_EQ(problem(edited(edit)), expected) << what;
  // Valid JSON that is not an object must also end in a BackupException, not in an error type of
  // the JSON library.
  EXPECT_EQ(problem("[]"), invalid);
  // The zero byte is part of the magic: the eleven letters alone do not count. The size of 16
  // carries the text past that zero.
  EXPECT_TRUE(EncryptedBackupHeader::hasMagic(std::string("VELLUMO-ENC\0rest", 16)));
  EXPECT_FALSE(EncryptedBackupHeader::hasMagic("VELLUMO-ENC"));
  // Header text, then the chunk index in four bytes, then one byte for the flag. 258 is 00 00 01
  // 02, which shows that the high byte comes first.
  EXPECT_EQ(Hex::encode(BackupCrypto::chunkAad("hdr", 258, true)), "68647200000102" "01");
}

TEST(BackupContainer, ACancelLeavesNoOutput) {
  TempFolder folder;
  // 5000 bytes are four chunks of 1024 and one of 904.
  testing::writeBytes(folder / "plain", patterned(5000));
  const EncryptedBackupHeader header = quickHeader();
  // Asked once after the key derivation, then before each of five chunks.
  for (int cancelAt : {0, 1, 3}) {
    // With cancelAt 0 the stop comes right after the key derivation, with 1 before the first
    // chunk, and with 3 before the third, when two chunks have been handled and a partial output
    // has to be removed.
    int asked = 0;
    auto isCancelled = [&] { return asked++ >= cancelAt; };
    try {
      BackupCrypto::encryptFileWith(header, BackupPassword("pw"), folder / "plain", folder / "sealed", isCancelled, {});
      FAIL() << "sealed despite the cancel";
    } catch (const BackupException& e) {
      EXPECT_EQ(e.problem(), BackupProblem::cancelled);
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "sealed")) << cancelAt;
  }
  // A complete container for the second half, written to the path the cancelled runs had to leave
  // empty.
  BackupCrypto::encryptFileWith(header, BackupPassword("pw"), folder / "plain", folder / "sealed", {}, {});
  for (int cancelAt : {0, 2}) {
    int asked = 0;
    try {
      // The same rule holds for reading: a cancel at the first or the third question must leave no
      // partly decrypted file.
      BackupCrypto::decryptFile(BackupPassword("pw"), folder / "sealed", folder / "out", [&] { return asked++ >= cancelAt; }, {});
      FAIL() << "unsealed despite the cancel";
    } catch (const BackupException& e) {
      EXPECT_EQ(e.problem(), BackupProblem::cancelled);
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "out")) << cancelAt;
  }
}

}  // namespace
}  // namespace vellumo

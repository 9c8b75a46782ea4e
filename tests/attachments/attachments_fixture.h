// Shared parts of the attachment tests: a real database and data folder
// with the whole import and availability chain built over them, and helpers
// that make source files and ask the system's own tools about the results.
#pragma once

#include <QImage>
#include <QProcess>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "attachments/attachment_availability.h"
#include "attachments/attachment_file_store.h"
#include "attachments/attachment_files.h"
#include "attachments/attachment_importer.h"
#include "attachments/attachment_locations.h"
#include "attachments/attachment_names_rules.h"
#include "attachments/download_attachment.h"
#include "log/app_folders.h"
#include "store/engine/new_id.h"
#include "store/pages_fixture.h"
#include "store/write/attachment_block_write.h"

namespace vellumo::testing {

// Output of a command run with /bin/sh (stdout only); empty when it fails.
inline std::string shell(const std::string& command) {
  QProcess process;
  process.start("/bin/sh", {"-c", QString::fromStdString(command)});
  if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
  return process.readAllStandardOutput().toStdString();
}

inline std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Signed in to an account that has no upload of the file yet: it has not
// arrived.
class NothingUploadedYet final : public AttachmentDownloadStep {
 public:
  bool signedIn() const override { return true; }
  QCoro::Task<AttachmentFileStatus> fetch(Attachment, std::filesystem::path) override {
    co_return AttachmentFileStatus::notArrived;
  }
};

class AttachmentsTest : public PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    folders = std::make_unique<AppFolders>(temp / "support");
    files = std::make_unique<AttachmentFiles>(*db, *folders);
    fileStore = std::make_unique<AttachmentFileStore>(*folders, *files);
    repository = std::make_unique<AttachmentRepository>(*fileStore, *stamps, clock);
    write = std::make_unique<AttachmentBlockWrite>(*context, *unitOfWork, *stamps);
    importer = std::make_unique<AttachmentImporter>(*repository, *write, clock);
    locations = std::make_unique<AttachmentLocations>(*folders);
    thumbnails = std::make_unique<AttachmentThumbnails>(*locations);
    useDownloads(noDownloads);
    page = makePage("Files").uid;
    std::filesystem::create_directories(sources());
  }
  void TearDown() override {
    download.reset();
    availability.reset();
    PagesTest::TearDown();
  }
  void useDownloads(AttachmentDownloadStep& step) {
    download.reset();
    availability = std::make_unique<AttachmentAvailability>(*db, *locations, *files, step);
    download = std::make_unique<DownloadAttachment>(*db, *locations, *availability, *thumbnails);
  }

  std::filesystem::path sources() const { return temp / "sources"; }
  std::filesystem::path attachmentsFolder() { return folders->subfolder(AttachmentFiles::kFolder); }
  std::filesystem::path thumbsFolder() { return folders->subfolder(AttachmentFiles::kThumbsFolder); }
  std::filesystem::path source(const std::string& name, const std::string& bytes) {
    const auto path = sources() / name;
    writeBytes(path, bytes);
    return path;
  }
  std::filesystem::path picture(const std::string& name, int width, int height, const char* format = "PNG") {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    const auto path = sources() / name;
    EXPECT_TRUE(image.save(QString::fromStdString(path.string()), format));
    return path;
  }
  // Files named as pictures that no decoder shows: a PNG cut in half, a
  // JPEG whose frame header claims no rows, and random bytes.
  std::vector<std::filesystem::path> undecodablePictures() {
    std::string png = bytesOf(picture("whole-for-cut.png", 640, 360));
    png.resize(png.size() / 2);
    std::string jpeg = bytesOf(picture("whole-for-corrupt.jpg", 320, 200, "JPEG"));
    const std::size_t frame = jpeg.find("\xFF\xC0");
    EXPECT_NE(frame, std::string::npos);
    // FF C0, length (2), precision (1), then the height (2).
    if (frame != std::string::npos) jpeg[frame + 5] = jpeg[frame + 6] = '\0';
    std::string noise(4096, '\0');
    std::uint32_t state = 2463534242u;
    for (char& byte : noise) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      byte = char(state & 0xFF);
    }
    return {source("cut.png", png), source("corrupt.jpg", jpeg), source("noise.png", noise)};
  }
  // A well-formed PNG whose header claims `width` × `height` pixels: all
  // its rows when it has at most 1024, else only the first.
  std::filesystem::path claimingPng(const std::string& name, std::uint32_t width, std::uint32_t height) {
    const auto be32 = [](std::uint32_t v) {
      return std::string{char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)};
    };
    const auto chunk = [&](const std::string& type, const std::string& data) {
      const std::string body = type + data;
      std::uint32_t crc = 0xFFFFFFFFu;
      for (const char c : body) {
        crc ^= std::uint8_t(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
      }
      return be32(std::uint32_t(data.size())) + body + be32(crc ^ 0xFFFFFFFFu);
    };
    // 8-bit greyscale; a few rows of zeros (filter byte and pixels).
    const std::string header = be32(width) + be32(height) + std::string{8, 0, 0, 0, 0};
    const std::uint32_t stored = height <= 1024 ? height : 1;
    QByteArray rows(int(stored * (width + 1)), '\0');
    const QByteArray packed = qCompress(rows).mid(4);  // without Qt's length prefix: a zlib stream
    const std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", header) +
                            chunk("IDAT", packed.toStdString()) + chunk("IEND", "");
    return source(name, png);
  }
  static std::string bytesOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  ImportedAttachment import(const std::filesystem::path& path, std::string name = {}, std::string mime = {}) {
    if (name.empty()) name = path.filename().string();
    if (mime.empty()) mime = MimeTypes::lookup(path.string());
    return awaitTask(importer->importFile(path, page, "a0", 0, mime, name));
  }
  std::size_t filesIn(const std::filesystem::path& folder) {
    std::size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) n += entry.is_regular_file() ? 1 : 0;
    return n;
  }
  std::int64_t rows() { return count("SELECT count(*) AS n FROM attachments"); }

  NoDownloads noDownloads;
  NothingUploadedYet nothingUploadedYet;
  std::unique_ptr<AppFolders> folders;
  std::unique_ptr<AttachmentFiles> files;
  std::unique_ptr<AttachmentFileStore> fileStore;
  std::unique_ptr<AttachmentRepository> repository;
  std::unique_ptr<AttachmentBlockWrite> write;
  std::unique_ptr<AttachmentImporter> importer;
  std::unique_ptr<AttachmentLocations> locations;
  std::unique_ptr<AttachmentThumbnails> thumbnails;
  std::unique_ptr<AttachmentAvailability> availability;
  std::unique_ptr<DownloadAttachment> download;
  std::string page;
};

}  // namespace vellumo::testing

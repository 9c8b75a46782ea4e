// Shared parts of the attachment tests: a real database and data folder
// with the whole import and availability chain built over them, and helpers
// that make source files and ask the system's own tools about the results.
#pragma once

#include <QImage>
#include <QProcess>
#include <QStringList>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "attachments/attachment_availability.h"
#include "attachments/attachment_file_store.h"
#include "attachments/attachment_files.h"
#include "attachments/attachment_importer.h"
#include "attachments/attachment_locations.h"
#include "attachments/attachment_names_rules.h"
#include "attachments/download_attachment.h"
#include "diagnostics/app_folders.h"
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

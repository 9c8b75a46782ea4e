// The file ends of blob transfers: the part file written on a worker with
// a bounded queue, and an upload's file range read ahead on a worker.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "hex_sha.h"
#include "support/await_task.h"
#include "support/temp_folder.h"
#include "sync/wire/blob_errors.h"
#include "sync/wire/blob_part_writer.h"
#include "sync/wire/file_range_device.h"

namespace vellumo {
namespace {

using testing::awaitTask;

// Bytes that differ at every offset's position in a short cycle, so a
// shifted or repeated piece shows.
QByteArray patterned(qint64 size) {
  // i * 7 alone repeats every 256 bytes, so i / 251 shifts the later stretches: byte 0 is 0, and
  // byte 256 is (1792 + 1) & 0xff = 1. The array may start uninitialized because the loop sets
  // every byte.
  QByteArray bytes(size, Qt::Uninitialized);
  for (qint64 i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
  return bytes;
}

void processUntil(const std::function<bool()>& done) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    // A fatal assertion returns from this helper only; the test that called it goes on with the
    // failure recorded.
    ASSERT_LT(waited.elapsed(), 60000) << "never came";
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  }
}

class BlobFilesTest : public ::testing::Test {
 protected:
  std::filesystem::path writeFile(const QByteArray& bytes) {
    const auto path = temp / "source.bin";
    std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
    return path;
  }
  testing::TempFolder temp;
};

TEST_F(BlobFilesTest, APartFileHoldsEveryChunkInOrderAndTheQueueStopsTakingWhenFull) {
  // More than three times the queue's limit, so the feeder can't hand it all over without waiting
  // for room.
  const QByteArray content = patterned(3 * BlobPartWriter::kMaxQueued + 12345);
  const auto part = temp / "nested" / "file.bin.part";
  {
    std::filesystem::create_directories(part.parent_path());
    // Text left by an earlier try must not stay in front of the new bytes; the comparison at the
    // end would show it.
    std::ofstream(part) << "left over from an earlier try";
  }
  BlobPartWriter writer(part);
  awaitTask(writer.open());
  int wakes = 0;
  writer.roomAgain = [&] { ++wakes; };
  qint64 sent = 0;
  qint64 mostQueued = 0;
  while (sent < content.size()) {
    // The feeder waits for room as the download does.
    processUntil([&] { return writer.hasRoom(); });
    const qint64 n = std::min<qint64>(256 * 1024, content.size() - sent);
    ASSERT_TRUE(writer.take(content.mid(sent, n)));
    sent += n;
    mostQueued = std::max(mostQueued, writer.queuedBytes());
  }
  // Room is asked for before a chunk is taken, so the queue may pass its limit by the one chunk of
  // 256 KiB that filled it.
  EXPECT_LE(mostQueued, BlobPartWriter::kMaxQueued + 256 * 1024);
  const auto sha = awaitTask(writer.close());
  EXPECT_GT(wakes, 0);
  ASSERT_TRUE(sha);
  EXPECT_EQ(*sha, testing::hexSha(content));
  QFile written(QString::fromStdString(part.string()));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_TRUE(written.readAll() == content);
}

TEST_F(BlobFilesTest, AWriterThatCannotWriteOrIsRefusedStopsAndADiscardLeavesNothing) {
  // A folder in the way of the part file.
  const auto blocked = temp / "blocked.part";
  // A folder that is not empty can neither be opened for writing nor be removed like a single
  // file.
  std::filesystem::create_directories(blocked / "inside");
  BlobPartWriter cannot(blocked);
  EXPECT_THROW(awaitTask(cannot.open()), BlobFileException);

  const auto part = temp / "refused.part";
  BlobPartWriter writer(part);
  awaitTask(writer.open());
  bool refuse = false;
  // The condition is asked at each take, so a change of refuse between two chunks stops the second
  // one.
  writer.refuseWhen([&] { return refuse; });
  EXPECT_TRUE(writer.take("first"));
  refuse = true;
  EXPECT_FALSE(writer.take("second"));
  awaitTask(writer.discard());
  EXPECT_FALSE(std::filesystem::exists(part));
}

TEST_F(BlobFilesTest, AFileRangeIsReadAheadOnlyAsFarAsItsLimit) {
  const QByteArray content = patterned(3 * FileRangeDevice::kReadAhead + 777);
  const auto path = writeFile(content);
  // Offsets away from both ends show whether the device keeps to its range: it must skip the first
  // 5 bytes and stop 9 before the end.
  const qint64 start = 5;
  const qint64 end = content.size() - 9;
  FileRangeDevice device(path, start, end);
  ASSERT_TRUE(awaitTask(device.prepare()));
  EXPECT_TRUE(device.isSequential());
  EXPECT_EQ(device.size(), end - start);

  QByteArray read;
  qint64 mostBuffered = 0;
  // A slow reader: the device reads ahead while it waits, never beyond the limit.
  while (!device.atEnd()) {
    // Waiting for bytes alone would never finish at the end of the range, hence the second
    // condition.
    processUntil([&] { return device.bytesAvailable() > 0 || device.atEnd(); });
    mostBuffered = std::max(mostBuffered, device.bufferedBytes());
    read += device.read(64 * 1024);
  }
  EXPECT_TRUE(read == content.mid(start, end - start));
  EXPECT_LE(mostBuffered, FileRangeDevice::kReadAhead + FileRangeDevice::kReadChunk);

  // Sent again from the first byte.
  ASSERT_TRUE(device.reset());
  // A reset starts the reading over, so bytes have to arrive again; the first is the file's byte
  // 5, where the range starts, not its byte 0.
  processUntil([&] { return device.bytesAvailable() > 0; });
  EXPECT_TRUE(device.read(10) == content.mid(start, 10));
}

TEST_F(BlobFilesTest, AFileRangeBeyondTheFileOrOfAMissingFileIsRefused) {
  const auto path = writeFile(patterned(100));
  struct Case {
    std::filesystem::path path;
    qint64 start, end;
  };
  // On a file of 100 bytes: an end one past it, an end before the start, a negative start, and
  // then a file that does not exist.
  const Case cases[] = {{path, 0, 101}, {path, 50, 10}, {path, -1, 10}, {temp / "missing.bin", 0, 1}};
  for (const Case& c : cases) {
    FileRangeDevice device(c.path, c.start, c.end);
    EXPECT_FALSE(awaitTask(device.prepare())) << c.path << " " << c.start << " " << c.end;
    EXPECT_FALSE(device.isOpen());
  }
}

}  // namespace
}  // namespace vellumo

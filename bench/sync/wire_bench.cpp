// The sync requests and blob transfers on loopback against bare baselines
// in the same run, all against the fake sync service in this process (its
// own work is in both figures alike).
// - BM_Push / BM_Push_Bare: 350,000 outbox rows (VELLUMO_BENCH_PUSH_ROWS)
//   pushed in batches of 100 through SyncApi::push (body built from the
//   change records, token, reply read), against the same POST requests sent
//   one after another by a bare QNetworkAccessManager with bodies built
//   before the clock starts. Reading the rows from the outbox is not part
//   of either.
// - BM_Download / BM_Download_Bare: a 200 MB blob (VELLUMO_BENCH_BLOB_MB)
//   through BlobClient::downloadTo, against a bare streamed GET that hashes
//   the bytes into a ".part" file and renames it.
// - BM_Upload / BM_Upload_Bare: the same file through BlobClient::uploadFile
//   (hash of the file, multipart start, 10 MiB parts streamed from the file,
//   completion), against bare requests doing the same: the file hashed, the
//   start, each part streamed from the file, the completion.
// Each transfer also reports its memory: the growth of the process's peak
// resident set (VmHWM, reset through /proc/self/clear_refs before each
// iteration) over its resident set at the start. The fake service runs in
// this process too and counts in both figures alike: it sends a download
// as the socket drains and holds one part of an upload at a time.
#include <benchmark/benchmark.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "account/account_api_client.h"
#include "platform/timer_source.h"
#include "support/fake_sync_service.h"
#include "sync/wire/blob_client.h"
#include "sync/wire/sync_api.h"
#include "sync/wire/sync_credentials.h"

#include "../store/bench_support.h"
#include "bare_http.h"

namespace {

using namespace vellumo;
using bench::bareRequest;
using bench::finish;
using bench::waitFor;
using Steady = std::chrono::steady_clock;

constexpr const char* kPushWork = "push of the outbox rows";
constexpr const char* kDownloadWork = "download of the blob";
constexpr const char* kUploadWork = "upload of the blob";
constexpr int kBatch = 100;

int pushRows() { return bench::sizeFromEnv("VELLUMO_BENCH_PUSH_ROWS", 350000, 100); }
int blobMegabytes() { return bench::sizeFromEnv("VELLUMO_BENCH_BLOB_MB", 200, 1); }

class FixedCredentials final : public SyncCredentials {
 public:
  QCoro::Task<std::string> accessToken(bool) override { co_return std::string("tok"); }
  QCoro::Task<void> endSession(std::string) override { co_return; }
  std::optional<std::string> currentUserId() const override { return std::string("user"); }
};

// The bytes [start, end) of a file read where the request asks for them:
// what a bare upload loop streams a part from.
class BareFileRange final : public QIODevice {
 public:
  BareFileRange(const QString& path, qint64 start, qint64 end) : file_(path), start_(start), end_(end) {
    file_.open(QIODevice::ReadOnly);
    file_.seek(start);
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }
  qint64 size() const override { return end_ - start_; }
  bool seek(qint64 pos) override { return file_.seek(start_ + pos) && QIODevice::seek(pos); }
  bool atEnd() const override { return pos() >= size(); }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    return file_.read(data, std::min(maxSize, end_ - file_.pos()));
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QFile file_;
  qint64 start_;
  qint64 end_;
};

// Resident memory of this process in KiB from /proc/self/status; the peak
// (VmHWM) starts again from the present at resetPeak().
long statusKb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(key) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
  }
  return -1;
}
long resetPeak() {
  // Memory an earlier run freed goes back first, or the run after it
  // would reuse those pages unseen.
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  return statusKb("VmRSS");
}

// The largest peak growth of each piece of work, engine and bare.
class PeakGrowth {
 public:
  void record(const std::string& work, bool engine, long startKb) {
    long& most = growth_[work][engine];
    most = std::max(most, statusKb("VmHWM") - startKb);
  }
  void print() const {
    for (const auto& [work, byKind] : growth_) {
      if (byKind.count(true) == 0 || byKind.count(false) == 0) continue;
      std::printf("  %-32s peak growth engine %7.1f MB  bare %7.1f MB\n", work.c_str(), byKind.at(true) / 1024.0,
                  byKind.at(false) / 1024.0);
    }
  }

 private:
  std::map<std::string, std::map<bool, long>> growth_;
};

struct World {
  std::filesystem::path folder = bench::runFolder("vellumo-bench-sync-wire");
  testing::FakeSyncService service;
  FixedCredentials credentials;
  AccountApiClient client{service.baseUrl(), QtTimerSource::instance()};
  SyncApi api{client, credentials};
  BlobClient blobs{api, QtTimerSource::instance()};
  QNetworkAccessManager bare;
  std::vector<std::vector<SyncChange>> batches;
  std::filesystem::path blobFile = folder / "blob.bin";
  std::string blobSha;
  bench::EngineBareTotals totals;
  PeakGrowth memory;
  int run = 0;

  World() {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "attachments");
    service.addToken("tok", "user-1", "device-a");
    const int rows = pushRows();
    for (int i = 0; i < rows; i += kBatch) {
      std::vector<SyncChange> batch;
      for (int j = i; j < std::min(rows, i + kBatch); ++j) {
        batch.push_back(SyncChange{"block", bench::numbered("b", j), "1768478400000-0000-" + std::string(32, 'a'), false,
                                   1, nlohmann::ordered_json{{"pageUid", "p1"}, {"type", "paragraph"},
                                                             {"text", "A line of the page, number " + std::to_string(j)}}});
      }
      batches.push_back(std::move(batch));
    }
    QByteArray content(static_cast<qsizetype>(blobMegabytes()) * 1000 * 1000, '\0');
    for (qsizetype i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 2654435761u) >> 24);
    {
      std::ofstream out(blobFile, std::ios::binary);
      out.write(content.constData(), content.size());
    }
    blobSha = QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex().toStdString();
    service.blobs["blob-big"] = content;
  }
  ~World() { std::filesystem::remove_all(folder); }
  std::string batchId(const char* kind, std::size_t i) const {
    return std::string(kind) + "-" + std::to_string(run) + "-" + std::to_string(i);
  }
};

std::unique_ptr<World> world;

void BM_Push(benchmark::State& state) {
  for (auto _ : state) {
    ++world->run;
    const auto start = Steady::now();
    for (std::size_t i = 0; i < world->batches.size(); ++i) {
      finish(world->api.push(SyncApi::kDataSpace, PushRequest{world->batchId("e", i), 0, world->batches[i]}));
    }
    world->totals.record(state, kPushWork, true, Steady::now() - start);
  }
}
BENCHMARK(BM_Push)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Push_Bare(benchmark::State& state) {
  for (auto _ : state) {
    ++world->run;
    std::vector<QByteArray> bodies;
    for (std::size_t i = 0; i < world->batches.size(); ++i) {
      bodies.push_back(QByteArray::fromStdString(PushRequest{world->batchId("b", i), 0, world->batches[i]}.toJson().dump()));
    }
    const QString url = world->service.baseUrl() + "/v1/sync/vellumo/push";
    const auto start = Steady::now();
    for (const QByteArray& body : bodies) {
      benchmark::DoNotOptimize(waitFor(world->bare.post(bareRequest(url, "application/json; charset=utf-8"), body)));
    }
    world->totals.record(state, kPushWork, false, Steady::now() - start);
  }
}
BENCHMARK(BM_Push_Bare)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Download(benchmark::State& state) {
  for (auto _ : state) {
    std::filesystem::remove_all(world->folder / "attachments");
    const long memoryStart = resetPeak();
    const auto start = Steady::now();
    finish(world->blobs.downloadTo("blob-big", world->blobSha, "bin", world->folder / "attachments"));
    world->totals.record(state, kDownloadWork, true, Steady::now() - start);
    world->memory.record(kDownloadWork, true, memoryStart);
  }
}
BENCHMARK(BM_Download)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Download_Bare(benchmark::State& state) {
  for (auto _ : state) {
    const auto target = world->folder / "bare.bin";
    std::filesystem::remove(target);
    const long memoryStart = resetPeak();
    const auto start = Steady::now();
    QFile file(QString::fromStdString(target.string() + ".part"));
    file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QNetworkRequest request{QUrl(world->service.baseUrl() + "/v1/blobs/vellumo/blob-big")};
    request.setRawHeader("Authorization", "Bearer tok");
    QNetworkReply* reply = world->bare.get(request);
    reply->setReadBufferSize(1024 * 1024);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
      const QByteArray chunk = reply->readAll();
      hash.addData(chunk);
      file.write(chunk);
    });
    const QByteArray rest = waitFor(reply);
    hash.addData(rest);
    file.write(rest);
    file.close();
    benchmark::DoNotOptimize(hash.result());
    std::filesystem::rename(target.string() + ".part", target);
    world->totals.record(state, kDownloadWork, false, Steady::now() - start);
    world->memory.record(kDownloadWork, false, memoryStart);
  }
}
BENCHMARK(BM_Download_Bare)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Upload(benchmark::State& state) {
  for (auto _ : state) {
    world->service.uploads.clear();
    const long memoryStart = resetPeak();
    const auto start = Steady::now();
    benchmark::DoNotOptimize(finish(world->blobs.uploadFile(world->blobFile, "application/octet-stream")));
    world->totals.record(state, kUploadWork, true, Steady::now() - start);
    world->memory.record(kUploadWork, true, memoryStart);
  }
}
BENCHMARK(BM_Upload)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Upload_Bare(benchmark::State& state) {
  for (auto _ : state) {
    world->service.uploads.clear();
    const QString base = world->service.baseUrl() + "/v1/blobs/vellumo/multipart";
    const long memoryStart = resetPeak();
    const auto start = Steady::now();
    const QByteArray sha = QByteArray::fromStdString(BlobClient::sha256OfFile(world->blobFile));
    QNetworkRequest starting = bareRequest(base, "application/octet-stream");
    starting.setRawHeader("X-Blob-Sha256", sha);
    const auto started = nlohmann::json::parse(waitFor(world->bare.post(starting, QByteArray())).toStdString());
    const QString path = base + "/" + QString::fromStdString(started["blob_id"].get<std::string>()) + "/" +
                         QUrl::toPercentEncoding(QString::fromStdString(started["upload_id"].get<std::string>()));
    const auto size = static_cast<qint64>(std::filesystem::file_size(world->blobFile));
    nlohmann::json parts = nlohmann::json::array();
    for (qint64 offset = 0, n = 1; offset < size; offset += BlobClient::kDefaultPartSize, ++n) {
      // Owned by its reply, which may read it until its own deferred delete.
      auto* body = new BareFileRange(QString::fromStdString(world->blobFile.string()), offset,
                                     std::min(size, offset + BlobClient::kDefaultPartSize));
      QNetworkRequest part = bareRequest(path + "/" + QString::number(n), "application/octet-stream");
      part.setHeader(QNetworkRequest::ContentLengthHeader, body->size());
      QNetworkReply* sent = world->bare.put(part, body);
      body->setParent(sent);
      const auto reply = nlohmann::json::parse(waitFor(sent).toStdString());
      parts.push_back({{"part", reply["part"]}, {"etag", reply["etag"]}});
    }
    benchmark::DoNotOptimize(waitFor(world->bare.post(bareRequest(path + "/complete", "application/json; charset=utf-8"),
                                                      QByteArray::fromStdString(nlohmann::json{{"parts", parts}}.dump()))));
    world->totals.record(state, kUploadWork, false, Steady::now() - start);
    world->memory.record(kUploadWork, false, memoryStart);
  }
}
BENCHMARK(BM_Upload_Bare)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithWorld(argc, argv, world, [](World&) {
    std::printf("\n%d rows in batches of %d; a blob of %d MB; engine = through SyncApi and BlobClient:\n", pushRows(),
                kBatch, blobMegabytes());
    world->totals.print();
    std::printf("memory of each transfer (a %d MB blob):\n", blobMegabytes());
    world->memory.print();
  });
}

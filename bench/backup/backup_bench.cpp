// Backup benchmarks, each against a bare baseline doing the same work in the
// same run:
// - writing the archive of a 256 MB database and 500 attachments of 1 MiB
//   (engine: BackupArchive::write, which also hashes the database first, as
//   the manifest needs; bare: libzip alone adding the same files with the
//   same methods and level; beside them the zip program on the same files);
// - sealing and unsealing 512 MiB (engine: BackupCrypto with a minimal key
//   derivation, so the figure is the chunk loop's; bare: an EVP
//   AES-256-GCM loop reading, sealing and writing the same 1 MiB chunks);
// - the key derivation with the written parameters (64 MiB, 3 passes);
// - a whole seal and unseal with the written parameters: their peak
//   resident memory above the start (the Argon2 memory included), and the
//   longest slice of the UI thread's event loop while they run through
//   BackgroundTask (bare: the same loop idle).
//
// VELLUMO_BENCH_DB_MB (256), VELLUMO_BENCH_ATTACHMENTS (500) and
// VELLUMO_BENCH_SEAL_MB (512) set the sizes. Ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <zip.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <QCoroTask>

#include "backup/background_task.h"
#include "backup/backup_archive.h"
#include "backup/backup_crypto.h"
#include "backup/file_hash.h"

#include "../store/bench_support.h"
#include "bench_files.h"

namespace vellumo {
namespace {

namespace fs = std::filesystem;

int sizeFromEnv(const char* name, int fallback) { return bench::sizeFromEnv(name, fallback, 1); }

using bench::currentKiB;
using bench::peakKiB;
using bench::resetPeak;
using bench::writeRandom;

// Data that deflates about as a database does: runs of repeated records
// between stretches of random bytes.
void writeDatabaseLike(const fs::path& path, long bytes) {
  std::ofstream out(path, std::ios::binary);
  std::mt19937_64 random(11);
  std::vector<char> page(4096);
  for (long written = 0; written < bytes; written += static_cast<long>(page.size())) {
    for (std::size_t i = 0; i < page.size(); i += 8) {
      const std::uint64_t word = (i / 8) % 4 == 0 ? random() : 0x2020656c74697420ULL + (written / 4096 % 97);
      std::memcpy(page.data() + i, &word, 8);
    }
    out.write(page.data(), static_cast<std::streamsize>(page.size()));
  }
}

struct World {
  fs::path root = bench::runFolder("vellumo-backup-bench");
  BackupArchiveJob job;
  fs::path plain;
  std::int64_t archiveInputBytes = 0;
  std::map<std::string, double> seconds;  // mean time per benchmark name

  World() {
    fs::create_directories(root / "workspace" / "attachments");
    fs::create_directories(root / "out");
    job.databasePath = root / "workspace" / "vellumo.sqlite";
    writeDatabaseLike(job.databasePath, sizeFromEnv("VELLUMO_BENCH_DB_MB", 256) * 1000L * 1000L);
    archiveInputBytes = static_cast<std::int64_t>(fs::file_size(job.databasePath));
    const int attachments = sizeFromEnv("VELLUMO_BENCH_ATTACHMENTS", 500);
    for (int i = 0; i < attachments; ++i) {
      const fs::path made = root / "made.bin";
      writeRandom(made, 1 << 20, 100 + static_cast<std::uint64_t>(i));
      const std::string name = FileHash::sha256(made) + ".bin";
      fs::rename(made, root / "workspace" / "attachments" / name);
      job.attachmentSources.push_back({name, root / "workspace" / "attachments" / name});
      archiveInputBytes += 1 << 20;
    }
    job.archivePath = root / "out" / "engine.zip";
    job.appVersion = "0.2.0+2";
    job.schemaVersion = 4;
    job.createdAt = BackupManifest::Time(std::chrono::microseconds(1740820502123000));
    job.counts = {1, 0, 0, 0, attachments};
    plain = root / "plain.zip";
    writeRandom(plain, sizeFromEnv("VELLUMO_BENCH_SEAL_MB", 512) * 1024L * 1024L, 5);
  }
  ~World() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
};

std::unique_ptr<World> theWorld;

// Times each iteration of `work` as the benchmark's manual time and keeps
// the mean under `name` for the ratios printed at the end.
template <typename Work>
void timeEach(benchmark::State& state, const std::string& name, Work work) {
  theWorld->seconds[name] = bench::meanManualTime(state, [] {}, work);
}

// libzip alone: the same entries, methods, level and modes, no hashing.
void bareZip(const World& w, const fs::path& out) {
  int error = 0;
  zip_t* archive = zip_open(out.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  static const std::string manifest(2000, ' ');
  auto add = [&](const char* name, zip_source_t* source, zip_int32_t method) {
    const zip_int64_t at = zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(at), method, method == ZIP_CM_DEFLATE ? 6 : 0);
    zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(at), 0, ZIP_OPSYS_UNIX, (S_IFREG | 0644u) << 16);
  };
  add("manifest.json", zip_source_buffer(archive, manifest.data(), manifest.size(), 0), ZIP_CM_DEFLATE);
  add("vellumo.sqlite", zip_source_file(archive, w.job.databasePath.c_str(), 0, -1), ZIP_CM_DEFLATE);
  for (const auto& source : w.job.attachmentSources)
    add(("attachments/" + source.name).c_str(), zip_source_file(archive, source.path.c_str(), 0, -1), ZIP_CM_STORE);
  if (zip_close(archive) != 0) std::abort();
}

void BM_ArchiveWrite(benchmark::State& state) {
  World& w = *theWorld;
  const int kind = static_cast<int>(state.range(0));
  const char* names[] = {"bare: libzip alone", "engine: BackupArchive::write (hash + zip)", "beside: zip -6 / zip -0"};
  timeEach(state, std::string("archive") + std::to_string(kind), [&] {
    if (kind == 0) {
      bareZip(w, w.root / "out" / "bare.zip");
    } else if (kind == 1) {
      benchmark::DoNotOptimize(BackupArchive::write(w.job, {}));
    } else {
      const fs::path out = w.root / "out" / "cli.zip";
      fs::remove(out);
      const std::string command = "cd '" + (w.root / "workspace").string() + "' && zip -q -6 '" + out.string() +
                                  "' vellumo.sqlite && zip -q -0 -r '" + out.string() + "' attachments";
      if (std::system(command.c_str()) != 0) state.SkipWithError("zip failed");
    }
  });
  state.SetBytesProcessed(state.iterations() * w.archiveInputBytes);
  state.SetLabel(names[kind]);
}

EncryptedBackupHeader quickKdfHeader() {
  EncryptedBackupHeader header = EncryptedBackupHeader::create();
  header.kdf.memoryKiB = 8;
  header.kdf.iterations = 1;
  return header;
}

// The bare loop: the same chunks read, sealed or opened with EVP, written.
void bareGcm(const fs::path& in, const fs::path& out, bool seal) {
  const unsigned char key[32] = {1, 2, 3};
  unsigned char nonce[12] = {};
  const std::size_t chunk = 1 << 20;
  std::vector<unsigned char> input(chunk + 16);
  std::vector<unsigned char> output(chunk + 16);
  const unsigned char aad[200] = {};
  std::FILE* from = std::fopen(in.c_str(), "rb");
  std::FILE* to = std::fopen(out.c_str(), "wb");
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  EVP_CipherInit_ex(context, EVP_aes_256_gcm(), nullptr, key, nullptr, seal ? 1 : 0);
  const std::size_t step = seal ? chunk : chunk + 16;
  for (std::uint32_t i = 0;; ++i) {
    const std::size_t got = std::fread(input.data(), 1, step, from);
    if (got == 0 && i > 0) break;
    std::memcpy(nonce + 8, &i, 4);
    int n = 0;
    int last = 0;
    EVP_CipherInit_ex(context, nullptr, nullptr, nullptr, nonce, seal ? 1 : 0);
    EVP_CipherUpdate(context, nullptr, &n, aad, sizeof aad);
    const std::size_t body = seal ? got : got - 16;
    EVP_CipherUpdate(context, output.data(), &n, input.data(), static_cast<int>(body));
    if (seal) {
      EVP_CipherFinal_ex(context, output.data() + n, &last);
      EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, 16, output.data() + body);
      std::fwrite(output.data(), 1, body + 16, to);
    } else {
      EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, 16, input.data() + body);
      if (EVP_CipherFinal_ex(context, output.data() + n, &last) != 1) std::abort();
      std::fwrite(output.data(), 1, body, to);
    }
    if (got < step) break;
  }
  std::fflush(to);
  ::fsync(fileno(to));
  std::fclose(to);
  std::fclose(from);
  EVP_CIPHER_CTX_free(context);
}

void BM_Seal(benchmark::State& state) {
  World& w = *theWorld;
  const bool engine = state.range(0) == 1;
  const fs::path out = w.root / (engine ? "engine.vellumo" : "bare.sealed");
  timeEach(state, engine ? "seal1" : "seal0", [&] {
    if (engine) BackupCrypto::encryptFileWith(quickKdfHeader(), BackupPassword("pw"), w.plain, out, {}, {});
    else bareGcm(w.plain, out, true);
  });
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(w.plain)));
  state.SetLabel(engine ? "engine: encryptFile (minimal KDF)" : "bare: EVP AES-256-GCM loop");
}

void BM_Unseal(benchmark::State& state) {
  World& w = *theWorld;
  const bool engine = state.range(0) == 1;
  const fs::path in = w.root / (engine ? "engine.vellumo" : "bare.sealed");
  const fs::path out = w.root / (engine ? "engine.unsealed" : "bare.unsealed");
  if (!fs::exists(in)) {
    if (engine) BackupCrypto::encryptFileWith(quickKdfHeader(), BackupPassword("pw"), w.plain, in, {}, {});
    else bareGcm(w.plain, in, true);
  }
  timeEach(state, engine ? "unseal1" : "unseal0", [&] {
    if (engine) BackupCrypto::decryptFile(BackupPassword("pw"), in, out, {}, {});
    else bareGcm(in, out, false);
  });
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(w.plain)));
  state.SetLabel(engine ? "engine: decryptFile (minimal KDF)" : "bare: EVP AES-256-GCM loop");
}

void BM_DeriveKey(benchmark::State& state) {
  const EncryptedBackupHeader header = EncryptedBackupHeader::create();
  for (auto _ : state) benchmark::DoNotOptimize(BackupCrypto::deriveKey(BackupPassword("correct horse"), header.kdf));
  state.SetLabel("argon2id m=65536 t=3 p=1");
}

double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Slices {
  double wallMs = 0;  // the longest time between two turns of the loop
  double cpuMs = 0;   // the most the UI thread itself computed in one of them
};

// The slices of the UI thread's event loop while a step runs; `start`
// starts it and sets `done` when it has ended. On a loaded machine the wall
// time includes the thread waiting for a processor; the CPU time is what
// the UI thread did itself.
template <typename Start>
Slices longestSlices(Start start) {
  bool done = false;
  QElapsedTimer clock;
  clock.start();
  qint64 last = clock.nsecsElapsed();
  double lastCpu = threadCpuMs();
  Slices longest;
  QTimer tick;
  tick.setInterval(0);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    const double cpu = threadCpuMs();
    longest.wallMs = std::max(longest.wallMs, static_cast<double>(now - last) / 1e6);
    longest.cpuMs = std::max(longest.cpuMs, cpu - lastCpu);
    last = now;
    lastCpu = cpu;
  });
  tick.start();
  auto task = start(done);
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (done) loop.quit();
  });
  poll.start(1);
  loop.exec();
  return longest;
}

void BM_SealAndUnsealOnWorker(benchmark::State& state) {
  World& w = *theWorld;
  const bool engine = state.range(0) == 1;
  Slices slices;
  double peakMiB = 0;
  timeEach(state, engine ? "whole1" : "whole0", [&] {
    resetPeak();
    const long before = currentKiB();
    const Slices run = longestSlices([&](bool& done) -> QCoro::Task<void> {
      if (engine) {
        const fs::path in = w.plain;
        const fs::path out = w.root / "whole.vellumo";
        auto sealing = BackgroundTask::run(
            [in, out](const BackgroundWork& work) {
              BackupCrypto::encryptFile(BackupPassword("correct horse"), in, out, work.cancelledCheck(), work.progressSink());
              BackupCrypto::decryptFile(BackupPassword("correct horse"), out, fs::path(out).replace_extension(".zip"),
                                        work.cancelledCheck(), work.progressSink());
            },
            "seal", [](double) {});
        co_await std::move(sealing);
      } else {
        // The same span of the event loop without any step running.
        QEventLoop idle;
        QTimer::singleShot(300, &idle, &QEventLoop::quit);
        idle.exec();
      }
      done = true;
    });
    slices.wallMs = std::max(slices.wallMs, run.wallMs);
    slices.cpuMs = std::max(slices.cpuMs, run.cpuMs);
    peakMiB = std::max(peakMiB, static_cast<double>(peakKiB() - before) / 1024.0);
  });
  state.counters["longest_ui_slice_ms"] = slices.wallMs;
  state.counters["longest_ui_slice_cpu_ms"] = slices.cpuMs;
  state.counters["peak_rss_above_start_mib"] = peakMiB;
  state.SetLabel(engine ? "engine: encryptFile + decryptFile, written KDF, on a BackgroundTask" : "bare: the idle event loop");
}

BENCHMARK(BM_ArchiveWrite)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Seal)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Unseal)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeriveKey)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SealAndUnsealOnWorker)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void report(const World& w) {
  auto ratio = [&](const char* bare, const char* engine) {
    const auto b = w.seconds.find(bare);
    const auto e = w.seconds.find(engine);
    return b == w.seconds.end() || e == w.seconds.end() ? 0.0 : b->second / e->second;
  };
  std::printf("throughput engine/bare: archive %.2f (target >= 0.70), seal %.2f (target >= 0.80), unseal %.2f\n",
              ratio("archive0", "archive1"), ratio("seal0", "seal1"), ratio("unseal0", "unseal1"));
  std::printf("throughput of the zip program / libzip alone: %.2f\n", ratio("archive0", "archive2"));
}

}  // namespace
}  // namespace vellumo

int main(int argc, char** argv) {
  return vellumo::bench::runWithWorld(argc, argv, vellumo::theWorld, vellumo::report);
}

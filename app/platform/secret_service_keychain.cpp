// The keychain backend over qtkeychain: the Secret Service on Linux, the
// login keychain on macOS.
#include <qt6keychain/keychain.h>

#include "platform/secure_storage.h"

namespace vellumo {
namespace {

using Status = KeychainBackend::Status;

// Translates a job's error into the status SecureStorage decides by: unavailable lets it go over
// to the file, failed makes it throw. The value stays empty here, and read() fills it in.
KeychainBackend::Result resultOf(const QKeychain::Job& job, bool removing) {
  switch (job.error()) {
    case QKeychain::NoError:
      return {Status::ok, {}, {}};
    case QKeychain::EntryNotFound:
      // Removing what is not there has done its job.
      return {removing ? Status::ok : Status::notFound, {}, {}};
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError:
      // No service on the bus, or the bus itself missing.
      return {Status::unavailable, {}, job.errorString().toStdString()};
    // Errors such as access denied by the user land here. They count as failed, so a refusal is
    // not mistaken for a missing keychain.
    default:
      return {Status::failed, {}, job.errorString().toStdString()};
  }
}

// Starts one job per call and returns at once; the answer arrives through `done` when the job
// signals that it has finished. The handlers capture `done` but not `this`, so they do not depend
// on the backend still existing.
class SecretServiceKeychain final : public KeychainBackend {
 public:
  explicit SecretServiceKeychain(std::string service) : service_(QString::fromStdString(service)) {}

  void read(const std::string& key, Done done) override {
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(QString::fromStdString(key));
    QObject::connect(job, &QKeychain::Job::finished, [done = std::move(done)](QKeychain::Job* finished) {
      Result result = resultOf(*finished, false);
      if (result.status == Status::ok) {
        // The cast holds because this handler is connected only to the read job above. The text is
        // copied out while the job still exists.
        result.value = static_cast<QKeychain::ReadPasswordJob*>(finished)->textData().toStdString();
      }
      done(std::move(result));
    });
    // Started after the connection is made, so the finished signal cannot be missed.
    job->start();
  }

  void write(const std::string& key, const std::string& value, Done done) override {
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setKey(QString::fromStdString(key));
    job->setTextData(QString::fromStdString(value));
    QObject::connect(job, &QKeychain::Job::finished,
                     [done = std::move(done)](QKeychain::Job* finished) { done(resultOf(*finished, false)); });
    job->start();
  }

  void remove(const std::string& key, Done done) override {
    auto* job = new QKeychain::DeletePasswordJob(service_);
    job->setKey(QString::fromStdString(key));
    QObject::connect(job, &QKeychain::Job::finished,
                     [done = std::move(done)](QKeychain::Job* finished) { done(resultOf(*finished, true)); });
    job->start();
  }

 private:
  // Jobs delete themselves once they have finished (qtkeychain's default).
  QString service_;
};

}  // namespace

std::unique_ptr<KeychainBackend> makeSecretServiceKeychain(std::string service) {
  return std::make_unique<SecretServiceKeychain>(std::move(service));
}

}  // namespace vellumo

/*
 * Each operation builds a keychain job for one entry and hands it to Run, which starts it and
 * turns its end into a CredentialResult for the callback. Read alone adds a step that copies the
 * secret into the result. Ending the returned subscription silences the callback but does not stop
 * the job, so a cancelled Write or Remove may still take effect.
 */
#include "platform/qt/qt_credential_store.h"

#include <qt6keychain/keychain.h>

#include <utility>

#include "platform/qt/qt_strings.h"

namespace Orvanta::Platform {
namespace {

CredentialResult ResultOf(const QKeychain::Job& job) {
  switch (job.error()) {
    case QKeychain::NoError:
      return {CredentialStatus::Ok, {}, {}};
    case QKeychain::EntryNotFound:
      return {CredentialStatus::NotFound, {}, {}};
    default:
      return {CredentialStatus::Failed, {}, ToStdString(job.errorString())};
  }
}

// Starts `job` and reports its end to `done` unless the returned subscription ended.
Rx::Subscription Run(QKeychain::Job* job, CredentialCallback done,
                     std::function<void(QKeychain::Job&, CredentialResult&)> extra = {}) {
  // Shared by the finished handler and the subscription; an empty function in it means already
  // reported or cancelled.
  auto callback = std::make_shared<CredentialCallback>(std::move(done));
  job->setAutoDelete(true);
  job->setInsecureFallback(false);
  QObject::connect(job, &QKeychain::Job::finished, job, [callback, extra](QKeychain::Job* j) {
    if (!*callback) return;
    CredentialResult result = ResultOf(*j);
    if (extra && result.status == CredentialStatus::Ok) extra(*j, result);
    // Moved out and cleared before the call, so the callback runs at most once and may end its own
    // subscription without destroying itself midway.
    auto report = std::move(*callback);
    *callback = nullptr;
    report(std::move(result));
  });
  job->start();  // always finishes asynchronously
  return Rx::Subscription([callback] { *callback = nullptr; });
}

}  // namespace

QtCredentialStore::QtCredentialStore(std::string service) : service_(std::move(service)) {}

QtCredentialStore::~QtCredentialStore() = default;

Rx::Subscription QtCredentialStore::Read(std::string name, CredentialCallback done) {
  auto* job = new QKeychain::ReadPasswordJob(ToQString(service_));
  job->setKey(ToQString(name));
  // Run calls this only for Ok, so `value` stays empty when the entry is missing or the read
  // failed.
  return Run(job, std::move(done), [](QKeychain::Job& j, CredentialResult& result) {
    result.value = ToStdString(static_cast<QKeychain::ReadPasswordJob&>(j).binaryData());
  });
}

Rx::Subscription QtCredentialStore::Write(std::string name, std::string secret,
                                          CredentialCallback done) {
  auto* job = new QKeychain::WritePasswordJob(ToQString(service_));
  job->setKey(ToQString(name));
  job->setBinaryData(ToByteArray(secret));
  return Run(job, std::move(done));
}

Rx::Subscription QtCredentialStore::Remove(std::string name, CredentialCallback done) {
  auto* job = new QKeychain::DeletePasswordJob(ToQString(service_));
  job->setKey(ToQString(name));
  return Run(job, std::move(done));
}

}  // namespace Orvanta::Platform

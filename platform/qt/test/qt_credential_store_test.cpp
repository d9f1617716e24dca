// Runs without a reachable session bus: the keychain has no secret service, so every
// operation must fail and nothing may land in plain files.
#include "platform/qt/qt_credential_store.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <optional>

#include "platform/qt/test/qt_test_app.h"

namespace Orvanta::Platform {
namespace {

using Testing::EnsureApp;
using Testing::WaitUntil;

// Searches every file under `dir` for `needle`.
bool AnyFileContains(const QString& dir, const QByteArray& needle) {
  QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile f(it.next());
    if (f.open(QIODevice::ReadOnly) && f.readAll().contains(needle)) return true;
  }
  return false;
}

TEST(QtCredentialStore, WithoutASecretServiceItFailsAndStoresNothingInPlain) {
  // Settings files of this process go to a fresh directory that is searched below.
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
  qputenv("XDG_DATA_HOME", home.path().toUtf8());
  // No bus: neither the caller's nor one started on demand through an X display.
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orvanta-no-bus");
  qunsetenv("DISPLAY");
  qunsetenv("WAYLAND_DISPLAY");
  EnsureApp();
  QCoreApplication::setOrganizationName("OrvantaTest");
  QCoreApplication::setApplicationName("credential_test");
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());

  QtCredentialStore store("OrvantaTest");
  auto run = [](auto start) {
    std::optional<CredentialResult> result;
    bool returned = false;
    auto sub = start([&](CredentialResult r) {
      EXPECT_TRUE(returned) << "reported inside the call";
      result = std::move(r);
    });
    returned = true;
    EXPECT_TRUE(WaitUntil([&] { return result.has_value(); }, 20000));
    return result.value_or(CredentialResult{});
  };

  const std::string secret = "pw-7c1e9f04-never-in-plain";
  const CredentialResult written =
      run([&](CredentialCallback cb) { return store.Write("LoginCodeKey", secret, cb); });
  EXPECT_EQ(written.status, CredentialStatus::Failed);
  EXPECT_FALSE(written.error.empty());
  EXPECT_EQ(written.error.find(secret), std::string::npos);

  const CredentialResult read =
      run([&](CredentialCallback cb) { return store.Read("LoginCodeKey", cb); });
  EXPECT_EQ(read.status, CredentialStatus::Failed);
  EXPECT_EQ(read.value, "");

  const CredentialResult removed =
      run([&](CredentialCallback cb) { return store.Remove("LoginCodeKey", cb); });
  EXPECT_NE(removed.status, CredentialStatus::Ok);

  QSettings().sync();
  EXPECT_FALSE(AnyFileContains(home.path(), QByteArray::fromStdString(secret)));
  EXPECT_FALSE(AnyFileContains(home.path(), QByteArray::fromStdString(secret).toBase64()));
}

}  // namespace
}  // namespace Orvanta::Platform

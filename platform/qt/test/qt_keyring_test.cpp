// Against a real secret service: run inside its own D-Bus session with an unlocked
// keyring (see CMakeLists.txt), never the user's.
#include <gtest/gtest.h>

#include <optional>

#include "platform/qt/qt_credential_store.h"
#include "platform/qt/test/qt_test_app.h"

namespace Orvanta::Platform {
namespace {

using Testing::EnsureApp;
using Testing::WaitUntil;

TEST(QtCredentialStoreKeyring, RoundTripOverwriteAndRemove) {
  EnsureApp();
  QtCredentialStore store("OrvantaKeyringTest");
  // Turns a callback operation into a blocking call: start receives the callback, launches the
  // operation and returns its subscription, which is held until the result arrives. After 20
  // seconds the wait counts as failed and a default result is returned.
  auto run = [](auto start) {
    std::optional<CredentialResult> result;
    auto sub = start([&](CredentialResult r) { result = std::move(r); });
    EXPECT_TRUE(WaitUntil([&] { return result.has_value(); }, 20000));
    return result.value_or(CredentialResult{});
  };
  auto read = [&] {
    return run([&](CredentialCallback cb) { return store.Read("LoginCodeKey", cb); });
  };

  // Needs a keyring without this entry; one left by an aborted run would fail here.
  EXPECT_EQ(read().status, CredentialStatus::NotFound);
  auto w = run([&](CredentialCallback cb) { return store.Write("LoginCodeKey", "密码 1", cb); });
  ASSERT_EQ(w.status, CredentialStatus::Ok) << w.error;
  CredentialResult r = read();
  EXPECT_EQ(r.status, CredentialStatus::Ok) << r.error;
  EXPECT_EQ(r.value, "密码 1");

  // Writing to an existing key has to replace its value, not fail or add a second entry.
  w = run([&](CredentialCallback cb) { return store.Write("LoginCodeKey", "second", cb); });
  ASSERT_EQ(w.status, CredentialStatus::Ok) << w.error;
  EXPECT_EQ(read().value, "second");

  auto removed = run([&](CredentialCallback cb) { return store.Remove("LoginCodeKey", cb); });
  EXPECT_EQ(removed.status, CredentialStatus::Ok) << removed.error;
  // Reading again shows the entry is gone, beyond Remove merely reporting success.
  EXPECT_EQ(read().status, CredentialStatus::NotFound);
}

}  // namespace
}  // namespace Orvanta::Platform

#pragma once
// Every platform service as a test double, wired into one Platform. The test owns the
// scheduler (a VirtualScheduler, usually) and reaches the doubles as members.
#include "core/rx/scheduler.h"
#include "platform/fake/fake_app_files.h"
#include "platform/fake/fake_app_state.h"
#include "platform/fake/fake_back_key.h"
#include "platform/fake/fake_background_tasks.h"
#include "platform/fake/fake_browser.h"
#include "platform/fake/fake_clipboard.h"
#include "platform/fake/fake_credential_store.h"
#include "platform/fake/fake_device_identity.h"
#include "platform/fake/fake_gallery.h"
#include "platform/fake/fake_http_client.h"
#include "platform/fake/fake_preferences.h"
#include "platform/fake/fake_screen.h"
#include "platform/fake/fake_share_sheet.h"
#include "platform/platform.h"

namespace Orvanta::Platform {

class FakePlatform {
 public:
  explicit FakePlatform(Rx::Scheduler& scheduler)
      : http(scheduler), credentials(scheduler), shareSheet(scheduler), gallery(scheduler) {
    platform_ =
        Platform{&scheduler, &http,  &preferences, &credentials, &clipboard, &browser, &shareSheet,
                 &gallery,   &files, &device,      &screen,      &appState,  &backKey, &background};
  }
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

  // A copy may have single services replaced.
  const Platform& Get() const { return platform_; }

  FakeHttpClient http;
  FakePreferences preferences;
  FakeCredentialStore credentials;
  FakeClipboard clipboard;
  FakeBrowser browser;
  FakeShareSheet shareSheet;
  FakeGallery gallery;
  FakeAppFiles files;
  FakeDeviceIdentity device;
  FakeScreen screen;
  FakeAppState appState;
  FakeBackKey backKey;
  FakeBackgroundTasks background;

 private:
  Platform platform_;
};

}  // namespace Orvanta::Platform

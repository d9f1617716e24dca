#pragma once
// Owns the Qt implementation of every platform service and hands them out as one
// Platform. Create it after the QGuiApplication, on the GUI thread.
#include <string>

#include "platform/platform.h"
#include "platform/qt/qt_app_files.h"
#include "platform/qt/qt_app_state.h"
#include "platform/qt/qt_back_key.h"
#include "platform/qt/qt_background_tasks.h"
#include "platform/qt/qt_browser.h"
#include "platform/qt/qt_clipboard.h"
#include "platform/qt/qt_credential_store.h"
#include "platform/qt/qt_device_identity.h"
#include "platform/qt/qt_gallery.h"
#include "platform/qt/qt_http_client.h"
#include "platform/qt/qt_preferences.h"
#include "platform/qt/qt_scheduler.h"
#include "platform/qt/qt_screen.h"
#include "platform/qt/qt_share_sheet.h"

namespace Orvanta::Platform {

class QtPlatform {
 public:
  struct Settings {
    // The embedded service's CA certificate (PEM), trusted besides the system CAs.
    std::string extraCaCertificateFile;
    // Keychain service name of the credential entries.
    std::string credentialService = "Orvanta";
  };

  explicit QtPlatform(Settings settings);
  QtPlatform(const QtPlatform&) = delete;
  QtPlatform& operator=(const QtPlatform&) = delete;

  const Platform& Get() const { return platform_; }

  QtScheduler scheduler;
  QtHttpClient http;
  QtPreferences preferences;
  QtCredentialStore credentials;
  QtClipboard clipboard;
  QtBrowser browser;
  QtShareSheet shareSheet;
  QtGallery gallery;
  QtAppFiles files;
  QtDeviceIdentity device;
  QtScreen screen;
  QtAppState appState;
  QtBackKey backKey;
  QtBackgroundTasks background;

 private:
  Platform platform_;
};

}  // namespace Orvanta::Platform

#pragma once
// Every platform service a page or component may use, handed down explicitly so that
// tests replace any of them (platform/fake) and nothing reaches for a global.
#include "core/rx/scheduler.h"
#include "platform/app_files.h"
#include "platform/app_state.h"
#include "platform/back_key.h"
#include "platform/background_tasks.h"
#include "platform/browser.h"
#include "platform/clipboard.h"
#include "platform/credential_store.h"
#include "platform/device_identity.h"
#include "platform/gallery.h"
#include "platform/http_client.h"
#include "platform/preferences.h"
#include "platform/screen.h"
#include "platform/share_sheet.h"

namespace Orvanta::Platform {

// Non-owning; the owner (QtPlatform in the app, FakePlatform in tests) outlives every
// user. All members are set when it is handed out.
struct Platform {
  Rx::Scheduler* scheduler = nullptr;
  HttpClient* http = nullptr;
  Preferences* preferences = nullptr;
  CredentialStore* credentials = nullptr;
  Clipboard* clipboard = nullptr;
  Browser* browser = nullptr;
  ShareSheet* shareSheet = nullptr;
  Gallery* gallery = nullptr;
  AppFiles* files = nullptr;
  DeviceIdentity* device = nullptr;
  Screen* screen = nullptr;
  AppState* appState = nullptr;
  BackKey* backKey = nullptr;
  BackgroundTasks* background = nullptr;

  bool IsComplete() const {
    return scheduler && http && preferences && credentials && clipboard && browser && shareSheet &&
           gallery && files && device && screen && appState && backKey && background;
  }
};

}  // namespace Orvanta::Platform

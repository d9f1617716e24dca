/*
 * Builds the HTTP client and credential store from the settings, then fills the Platform table
 * with pointers to this object's own members.
 */
#include "platform/qt/qt_platform.h"

namespace Orvanta::Platform {

QtPlatform::QtPlatform(Settings settings)
    : http(QtHttpClient::Settings{settings.extraCaCertificateFile}),
      credentials(settings.credentialService) {
  platform_ =
      Platform{&scheduler, &http,  &preferences, &credentials, &clipboard, &browser, &shareSheet,
               &gallery,   &files, &device,      &screen,      &appState,  &backKey, &background};
}

}  // namespace Orvanta::Platform

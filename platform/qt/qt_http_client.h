#pragma once
// HttpClient on QNetworkAccessManager. Certificates are always verified: against the
// system CAs plus, as a setting, the CAs of one extra PEM file (the embedded service's
// CA). Plain http is refused unless the host is loopback, redirects must keep the
// scheme and obey the same rule. Use it from the thread that created it (the GUI
// thread); completions and progress arrive there.
#include <QList>
#include <QSslCertificate>
#include <memory>
#include <string>

#include "platform/http_client.h"

namespace Orvanta::Platform {

struct QtHttpClientSettings {
  // PEM file with one or more CA certificates added to the trusted ones; empty for
  // none. A file that cannot be read is reported as a set-up error and ignored.
  std::string extraCaCertificateFile;
  int maxRedirects = 5;
};

class QtHttpClient final : public HttpClient {
 public:
  using Settings = QtHttpClientSettings;

  QtHttpClient() : QtHttpClient(Settings{}) {}
  explicit QtHttpClient(Settings settings);
  ~QtHttpClient() override;
  QtHttpClient(const QtHttpClient&) = delete;
  QtHttpClient& operator=(const QtHttpClient&) = delete;

  Rx::Subscription Send(HttpRequest request, HttpHandlers handlers) override;

  // Starts reading the system's CA certificates, which every client trusts, in the
  // background (once while the application lives): call it early where a request
  // follows soon.
  static void StartReadingSystemCaCertificates();

  // Empty when the settings were applied as given.
  const std::string& SetupError() const;
  QList<QSslCertificate> TrustedCaCertificates() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Orvanta::Platform

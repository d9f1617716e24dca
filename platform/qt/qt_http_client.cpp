#include "platform/qt/qt_http_client.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSet>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QStringList>
#include <QUrl>
#include <cctype>
#include <cstdlib>
#include <future>
#include <mutex>
#include <set>
#include <utility>

#include "core/log/log.h"
#include "platform/qt/qt_strings.h"
#include "platform/url_policy.h"

namespace Orvanta::Platform {
namespace {

struct Call {
  QPointer<QNetworkReply> reply;
  HttpHandlers handlers;
  bool over = false;           // delivered or cancelled: no handler runs any more
  bool replyFinished = false;  // the reply is done; its result may still be on its way
  std::string refusal;         // set when a redirect broke the rules
  QStringList sslErrors;
  QUrl currentUrl;  // where the request goes now; reply->url() may already be the target
};

// Empty when `url` may be requested; otherwise why not.
std::string CheckUrl(const QUrl& url) {
  if (!url.isValid() || url.isRelative() || url.host().isEmpty()) {
    return "invalid URL";
  }
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("https")) return {};
  if (scheme == QLatin1String("http")) {
    if (IsLoopbackHost(ToStdString(url.host()))) return {};
    return "plain http is allowed only for loopback hosts, not \"" + ToStdString(url.host()) +
           "\"; use https";
  }
  return "unsupported URL scheme \"" + ToStdString(url.scheme()) + "\"";
}

bool IsHeaderNameChar(unsigned char c) {
  static const std::string_view kSpecials = "!#$%&'*+-.^_`|~";
  return std::isalnum(c) || kSpecials.find(static_cast<char>(c)) != std::string_view::npos;
}

// Names must be tokens and values must not break the header block.
std::string CheckHeaders(const HttpHeaders& headers) {
  for (const auto& [name, value] : headers) {
    if (name.empty()) return "empty header name";
    for (char c : name) {
      if (!IsHeaderNameChar(static_cast<unsigned char>(c))) return "invalid header name";
    }
    for (char c : value) {
      if (c == '\r' || c == '\n' || c == '\0') return "invalid value of header " + name;
    }
  }
  return {};
}

// QNetworkReply reports 4xx and 5xx statuses as errors; for us they are responses.
bool IsStatusError(QNetworkReply::NetworkError error) {
  const int code = static_cast<int>(error);
  return (code >= 201 && code <= 299) || error == QNetworkReply::ProtocolInvalidOperationError ||
         (code >= 401 && code <= 499);
}

// The system's CA certificates, each once. Debian-like systems keep them one file each and
// in one bundle beside them, and Qt's scan of the directory parses both (288 certificates
// for 144, 0.2 s of CPU): the bundle alone holds the same set, read in less than half the
// time. Without a bundle, the scan, less its repeats.
QList<QSslCertificate> ReadSystemCaCertificates() {
  for (const char* bundle :
       {"/etc/ssl/certs/ca-certificates.crt", "/etc/pki/tls/certs/ca-bundle.crt"}) {
    QList<QSslCertificate> certs = QSslCertificate::fromPath(QString::fromLatin1(bundle));
    if (!certs.isEmpty()) return certs;
  }
  QList<QSslCertificate> once;
  QSet<QSslCertificate> seen;
  for (const QSslCertificate& cert : QSslConfiguration::systemCaCertificates()) {
    if (seen.contains(cert)) continue;
    seen.insert(cert);
    once.append(cert);
  }
  return once;
}

// Read on a thread of their own, since nothing but the first request needs them. Shared by
// the clients of the process while its application lives.
std::mutex g_systemCasMutex;
std::shared_future<QList<QSslCertificate>> g_systemCas;

// With the application: the certificates belong to its TLS back end. Waits for a read
// still going.
void ReleaseSystemCaCertificates() {
  std::shared_future<QList<QSslCertificate>> released;
  const std::lock_guard lock(g_systemCasMutex);
  released = std::move(g_systemCas);
}

// A process that ends without destroying its application: a read still going is awaited
// before the exit handlers registered ahead of this one run (the TLS back end's clean-up
// among them), and before the statics they use are destroyed.
void AwaitSystemCaCertificates() {
  const std::lock_guard lock(g_systemCasMutex);
  if (g_systemCas.valid()) g_systemCas.wait();
}

std::shared_future<QList<QSslCertificate>> SystemCaCertificates() {
  const std::lock_guard lock(g_systemCasMutex);
  if (!g_systemCas.valid()) {
    // The TLS back end starts here, so its clean-up at exit is registered before ours.
    (void)QSslSocket::supportsSsl();
    g_systemCas = std::async(std::launch::async, ReadSystemCaCertificates).share();
    qAddPostRoutine(ReleaseSystemCaCertificates);
    static const bool awaited = std::atexit(AwaitSystemCaCertificates) == 0;
    (void)awaited;
  }
  return g_systemCas;
}

}  // namespace

void QtHttpClient::StartReadingSystemCaCertificates() {
  SystemCaCertificates();
}

struct QtHttpClient::Impl {
  QObject context;  // receiver of queued deliveries
  QNetworkAccessManager nam;
  // Trusts the system CAs and `extraCas` from the first request on.
  const QSslConfiguration& Ssl() {
    if (!systemCas.valid()) return ssl;
    ssl.setCaCertificates(systemCas.get() + extraCas);
    systemCas = {};
    extraCas.clear();
    return ssl;
  }
  QSslConfiguration ssl;
  std::shared_future<QList<QSslCertificate>> systemCas;
  QList<QSslCertificate> extraCas;
  int maxRedirects = 5;
  std::string setupError;
  std::set<std::shared_ptr<Call>> calls;  // in flight
  std::shared_ptr<int> alive = std::make_shared<int>(0);

  ~Impl() {
    // Requests still running end silently with the client.
    for (const auto& call : calls) {
      call->over = true;
      call->handlers = {};
      if (call->reply && !call->replyFinished) call->reply->abort();
    }
  }

  // Completions go through the event loop: never inside Send, and never inside the
  // reply's own signal, so a handler may even destroy the client.
  void Deliver(const std::shared_ptr<Call>& call, HttpResult result) {
    QMetaObject::invokeMethod(
        &context,
        [this, call, result = std::move(result)]() mutable {
          if (call->over) return;
          call->over = true;
          calls.erase(call);
          auto complete = std::move(call->handlers.complete);
          call->handlers = {};
          if (complete) complete(std::move(result));
        },
        Qt::QueuedConnection);
  }

  void Finish(const std::shared_ptr<Call>& call) {
    if (call->over || call->replyFinished) return;
    call->replyFinished = true;
    QNetworkReply* reply = call->reply;
    HttpResult result;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    result.response.status = status.isValid() ? status.toInt() : 0;
    result.response.reason =
        ToStdString(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
    for (const auto& [name, value] : reply->rawHeaderPairs()) {
      result.response.headers.push_back({ToStdString(name), ToStdString(value)});
    }
    result.response.body = ToStdString(reply->readAll());

    const auto error = reply->error();
    if (!call->refusal.empty()) {
      result.error = {HttpErrorKind::Refused, call->refusal};
    } else if (error == QNetworkReply::NoError) {
      result.error = {};
    } else if (error == QNetworkReply::SslHandshakeFailedError) {
      std::string message = ToStdString(reply->errorString());
      if (!call->sslErrors.isEmpty()) {
        message += " (" + ToStdString(call->sslErrors.join(QStringLiteral("; "))) + ")";
      }
      result.error = {HttpErrorKind::Tls, std::move(message)};
    } else if (error == QNetworkReply::OperationCanceledError) {
      result.error = {HttpErrorKind::Cancelled, ToStdString(reply->errorString())};
    } else if (result.response.status > 0 && IsStatusError(error)) {
      result.error = {};
    } else {
      result.error = {HttpErrorKind::Transport, ToStdString(reply->errorString())};
    }
    reply->deleteLater();
    Deliver(call, std::move(result));
  }

  void OnRedirect(const std::shared_ptr<Call>& call, const QUrl& location) {
    if (call->over || call->replyFinished || !call->reply) return;
    QNetworkReply* reply = call->reply;
    const QUrl from = call->currentUrl;
    const QUrl target = from.resolved(location);
    std::string refusal;
    if (target.scheme().compare(from.scheme(), Qt::CaseInsensitive) != 0) {
      refusal = "redirect to another scheme refused: " + ToStdString(from.scheme()) + " to " +
                ToStdString(target.scheme());
    } else if (std::string why = CheckUrl(target); !why.empty()) {
      refusal = "redirect refused: " + why;
    }
    if (refusal.empty()) {
      call->currentUrl = target;
      emit reply->redirectAllowed();
      return;
    }
    call->refusal = std::move(refusal);
    reply->abort();  // finishes the reply, which reports the refusal
  }
};

QtHttpClient::QtHttpClient(Settings settings) : impl_(std::make_unique<Impl>()) {
  impl_->maxRedirects = settings.maxRedirects;
  impl_->ssl = QSslConfiguration::defaultConfiguration();
  impl_->ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
  impl_->ssl.setProtocol(QSsl::TlsV1_2OrLater);
  impl_->systemCas = SystemCaCertificates();
  if (!settings.extraCaCertificateFile.empty()) {
    QFile file(ToQString(settings.extraCaCertificateFile));
    if (file.open(QIODevice::ReadOnly))
      impl_->extraCas = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    if (impl_->extraCas.isEmpty()) {
      impl_->setupError =
          "no CA certificate could be read from \"" + settings.extraCaCertificateFile + "\"";
      Log::Error("HttpClient: " + impl_->setupError);
    }
  }
}

QtHttpClient::~QtHttpClient() = default;

const std::string& QtHttpClient::SetupError() const {
  return impl_->setupError;
}

QList<QSslCertificate> QtHttpClient::TrustedCaCertificates() const {
  return impl_->Ssl().caCertificates();
}

Rx::Subscription QtHttpClient::Send(HttpRequest request, HttpHandlers handlers) {
  Impl* impl = impl_.get();
  auto call = std::make_shared<Call>();
  call->handlers = std::move(handlers);
  impl->calls.insert(call);

  const QUrl url(ToQString(request.url), QUrl::StrictMode);
  std::string refusal = CheckUrl(url);
  if (refusal.empty()) refusal = CheckHeaders(request.headers);

  std::weak_ptr<int> alive = impl->alive;
  Rx::Subscription subscription([impl, alive, call] {
    if (call->over) return;
    call->over = true;
    call->handlers = {};
    if (alive.expired()) return;
    impl->calls.erase(call);
    if (QNetworkReply* reply = call->reply; reply && !call->replyFinished) {
      call->replyFinished = true;
      reply->abort();
      reply->deleteLater();
    }
  });

  if (!refusal.empty()) {
    HttpResult result;
    result.error = {HttpErrorKind::Refused, std::move(refusal)};
    impl->Deliver(call, std::move(result));
    return subscription;
  }

  call->currentUrl = url;
  QNetworkRequest req(url);
  req.setSslConfiguration(impl->Ssl());
  req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                   QNetworkRequest::UserVerifiedRedirectPolicy);
  req.setMaximumRedirectsAllowed(impl->maxRedirects);
  for (const auto& [name, value] : request.headers) {
    req.setRawHeader(ToByteArray(name), ToByteArray(value));
  }

  QNetworkReply* reply = nullptr;
  switch (request.method) {
    case HttpMethod::Get:
      reply = impl->nam.get(req);
      break;
    case HttpMethod::Post:
      reply = impl->nam.post(req, ToByteArray(request.body));
      break;
    case HttpMethod::Delete:
      reply = request.body.empty()
                  ? impl->nam.deleteResource(req)
                  : impl->nam.sendCustomRequest(req, "DELETE", ToByteArray(request.body));
      break;
  }
  call->reply = reply;

  QObject::connect(reply, &QNetworkReply::sslErrors, reply, [call](const QList<QSslError>& errors) {
    // Never ignored: the handshake fails and the reply reports it.
    for (const auto& e : errors) call->sslErrors << e.errorString();
  });
  QObject::connect(reply, &QNetworkReply::redirected, reply,
                   [impl, call](const QUrl& target) { impl->OnRedirect(call, target); });
  QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                   [call](qint64 done, qint64 total) {
                     if (call->over || !call->handlers.download) return;
                     const HttpProgress progress = call->handlers.download;
                     progress(done, total);
                   });
  QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [call](qint64 done, qint64 total) {
    if (call->over || !call->handlers.upload) return;
    const HttpProgress progress = call->handlers.upload;
    progress(done, total);
  });
  QObject::connect(reply, &QNetworkReply::finished, reply, [impl, call] { impl->Finish(call); });
  return subscription;
}

}  // namespace Orvanta::Platform

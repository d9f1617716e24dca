// The Qt HTTP client against real loopback servers with certificates made per run.
#include "platform/qt/qt_http_client.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QSslConfiguration>
#include <optional>

#include "platform/qt/test/qt_test_app.h"
#include "platform/qt/test/tls_fixture.h"

namespace Orvanta::Platform {
namespace {

using Testing::EnsureApp;
using Testing::Spin;
using Testing::TestCertificates;
using Testing::TestServer;
using Testing::WaitUntil;

// The certificates are made once for the suite and shared through the static certs_. Servers and
// clients belong to the single test, so hit counts and logs start fresh each time.
class QtHttpClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureApp();
    certs_ = new TestCertificates();
  }
  static void TearDownTestSuite() {
    delete certs_;
    certs_ = nullptr;
  }

  // The argument is a certificate name, not a path: certs_ turns it into the file to load. The
  // remaining settings keep their defaults.
  static QtHttpClient::Settings Trusting(const std::string& ca) {
    QtHttpClient::Settings settings;
    settings.extraCaCertificateFile = certs_->Cert(ca);
    return settings;
  }

  // Sends and waits for the one completion.
  static HttpResult Fetch(HttpClient& client, HttpRequest request) {
    std::optional<HttpResult> result;
    // Turns true after Send has returned, so a callback run from inside Send still sees false and
    // fails the check. Refused requests go through here too, so they must also complete later,
    // from the event loop.
    bool returned = false;
    auto sub = client.Send(std::move(request), {.complete = [&](HttpResult r) {
                             EXPECT_TRUE(returned) << "completed inside Send";
                             result = std::move(r);
                           }});
    returned = true;
    // A timeout is recorded as a failure but does not stop the test. The fallback on return then
    // hands back a default result instead of reading an empty optional.
    EXPECT_TRUE(WaitUntil([&] { return result.has_value(); }));
    return result.value_or(HttpResult{});
  }

  static std::string Url(const TestServer& server, const std::string& path,
                         const std::string& host = "127.0.0.1",
                         const std::string& scheme = "https") {
    return scheme + "://" + host + ":" + std::to_string(server.Port()) + path;
  }

  static inline TestCertificates* certs_ = nullptr;
};

TEST_F(QtHttpClientTest, TrustedThroughTheCaSettingItAnswers) {
  TestServer server(certs_->Cert("server"), certs_->Key("server"));
  QtHttpClient client(Trusting("ca"));
  // Checked first so that a CA file that failed to load shows up here, not later as a puzzling TLS
  // error.
  ASSERT_EQ(client.SetupError(), "");

  // Both names lead to the same server, so its one certificate has to be valid for the IP address
  // as well as for the host name.
  for (const std::string host : {"127.0.0.1", "localhost"}) {
    const HttpResult r =
        Fetch(client, {HttpMethod::Get, Url(server, "/hello", host), {{"X-Test", "value 1"}}, {}});
    ASSERT_TRUE(r.Ok()) << host << ": " << r.error.message;
    EXPECT_EQ(r.response.status, 200);
    EXPECT_EQ(r.response.body, "你好, world");
    // The server sends the X-Test value back under this name, so one lookup covers headers in both
    // directions.
    const std::string* echo = FindHeader(r.response.headers, "x-echo");
    ASSERT_NE(echo, nullptr);
    EXPECT_EQ(*echo, "value 1");
  }
}

TEST_F(QtHttpClientTest, BodiesAndContentTypesReachTheServer) {
  TestServer server(certs_->Cert("server"), certs_->Key("server"));
  QtHttpClient client(Trusting("ca"));
  const HttpHeaders json{{"Content-Type", "application/json"}};

  // The reply of /echo is the method, a space and the body it received, so comparing it shows what
  // arrived at the server and not just what was handed to the client.
  HttpResult r = Fetch(client, {HttpMethod::Post, Url(server, "/echo"), json, R"({"a":"名"})"});
  ASSERT_TRUE(r.Ok()) << r.error.message;
  EXPECT_EQ(r.response.body, R"(POST {"a":"名"})");
  // Qt's own deleteResource takes no body, which makes a DELETE with one a case of its own.
  r = Fetch(client, {HttpMethod::Delete, Url(server, "/echo"), json, R"(["x"])"});
  ASSERT_TRUE(r.Ok()) << r.error.message;
  EXPECT_EQ(r.response.body, R"(DELETE ["x"])");
  // An empty DELETE sends no body but keeps its content type.
  r = Fetch(client, {HttpMethod::Delete, Url(server, "/echo"), json, ""});
  ASSERT_TRUE(r.Ok()) << r.error.message;

  // The log is shared with the running server, so its lists are read under its mutex.
  std::lock_guard lock(server.Log().mutex);
  // Guards the index 2 below, which is the third request, the DELETE without a body.
  ASSERT_EQ(server.Log().bodies.size(), 3u);
  EXPECT_EQ(server.Log().bodies[2], "");
  EXPECT_EQ(server.Log().methods[2], "DELETE");
  EXPECT_EQ(server.Log().contentTypes[2], "application/json");
}

// Ok() speaks of the exchange, not of the status: a 404 leaves it true and fills in status and
// body, so callers have to look at the status themselves.
TEST_F(QtHttpClientTest, ErrorStatusIsAResponseWithItsBody) {
  TestServer server(certs_->Cert("server"), certs_->Key("server"));
  QtHttpClient client(Trusting("ca"));
  const HttpResult r = Fetch(client, {HttpMethod::Get, Url(server, "/missing"), {}, {}});
  EXPECT_TRUE(r.Ok()) << r.error.message;
  EXPECT_EQ(r.response.status, 404);
  EXPECT_EQ(r.response.body, R"({"code":404,"message":"not here"})");
}

TEST_F(QtHttpClientTest, CertificateProblemsAreRefusedBeforeAnythingIsSent) {
  // In the first two rows the client trusts "ca" and the server's certificate is at fault. In the
  // last the certificate is the good one and the client has not been told of its CA.
  const struct {
    const char* serverCert;
    const char* clientCa;  // nullptr: only the system CAs
    const char* what;
  } cases[] = {
      {"rogue", "ca", "certificate from an untrusted CA"},
      {"other", "ca", "certificate for another host name"},
      {"server", nullptr, "own CA not configured"},
  };
  for (const auto& c : cases) {
    // A new server per row, so that hits starts at zero for each.
    TestServer server(certs_->Cert(c.serverCert), certs_->Key(c.serverCert));
    QtHttpClient client(c.clientCa ? Trusting(c.clientCa) : QtHttpClient::Settings{});
    // Carries a token and a password because these are what must not leave before the certificate
    // has been accepted.
    const HttpResult r = Fetch(client, {HttpMethod::Post,
                                        Url(server, "/echo"),
                                        {{"Authorization", "Bearer secret-token"}},
                                        "password=secret"});
    EXPECT_EQ(r.error.kind, HttpErrorKind::Tls) << c.what << ": " << r.error.message;
    EXPECT_EQ(r.response.status, 0) << c.what;
    // The handshake does contact the server, so this relies on hits counting requests rather than
    // connections.
    EXPECT_EQ(server.Log().hits.load(), 0) << c.what << ": the request reached the server";
  }
}

TEST_F(QtHttpClientTest, CancelledRequestsDeliverNothing) {
  TestServer server(certs_->Cert("server"), certs_->Key("server"));
  QtHttpClient client(Trusting("ca"));
  int calls = 0;
  // The three handlers share one counter, so zero at the end rules out progress reports as well as
  // completions.
  const HttpHandlers counting{.complete = [&](HttpResult) { ++calls; },
                              .download = [&](int64_t, int64_t) { ++calls; },
                              .upload = [&](int64_t, int64_t) { ++calls; }};

  // Ended before it could even connect.
  client.Send({HttpMethod::Get, Url(server, "/hello"), {}, {}}, counting).Unsubscribe();
  // Ended while the server is working on it.
  auto sub = client.Send({HttpMethod::Get, Url(server, "/slow"), {}, {}}, counting);
  // Waiting for the hit makes sure the cancellation falls in the middle of a request the server
  // has already taken.
  ASSERT_TRUE(WaitUntil([&] { return server.Log().hits.load() > 0; }));
  sub.Unsubscribe();
  // Lets the held answer go out after the cancellation, so that a late completion would have its
  // chance to be delivered.
  server.Release();
  // Silence cannot be waited for with a condition, so the event loop simply runs for a while.
  Spin(300);
  EXPECT_EQ(calls, 0);

  // The client still works afterwards.
  EXPECT_TRUE(Fetch(client, {HttpMethod::Get, Url(server, "/hello"), {}, {}}).Ok());
}

TEST_F(QtHttpClientTest, DownloadProgressReachesTheTotal) {
  TestServer server(certs_->Cert("server"), certs_->Key("server"));
  QtHttpClient client(Trusting("ca"));
  // Starting at -1 lets a first report of 0 pass the order check, while no report at all leaves -1
  // and fails the comparison with the full size.
  int64_t lastDone = -1;
  int64_t lastTotal = -1;
  std::optional<HttpResult> result;
  auto sub = client.Send({HttpMethod::Get, Url(server, "/big"), {}, {}},
                         {.complete = [&](HttpResult r) { result = std::move(r); },
                          .download =
                              [&](int64_t done, int64_t total) {
                                // The same count may be reported twice, but it may never go back.
                                EXPECT_GE(done, lastDone);
                                lastDone = done;
                                lastTotal = total;
                              }});
  ASSERT_TRUE(WaitUntil([&] { return result.has_value(); }));
  ASSERT_TRUE(result->Ok()) << result->error.message;
  EXPECT_EQ(result->response.body.size(), 256u * 1024u);
  // The last report has to be the complete one, 262144 of 262144 bytes. Stopping at the last
  // partial chunk would leave a progress bar short of its end.
  EXPECT_EQ(lastDone, 256 * 1024);
  EXPECT_EQ(lastTotal, 256 * 1024);
}

TEST_F(QtHttpClientTest, PlainHttpOnlyForLoopbackHosts) {
  // Built without a certificate, this server speaks plain HTTP.
  TestServer plain;
  QtHttpClient client;
  const HttpResult ok =
      Fetch(client, {HttpMethod::Get, Url(plain, "/hello", "127.0.0.1", "http"), {}, {}});
  ASSERT_TRUE(ok.Ok()) << ok.error.message;
  EXPECT_EQ(ok.response.body, "你好, world");

  // Two of the hosts merely begin like loopback ones, 127.0.0.1.nip.io and localhost.example.com,
  // so a prefix comparison would let them through. The ftp row has a loopback host and fails on
  // its scheme alone. The file URL has no host and counts as invalid before its scheme matters.
  const struct {
    const char* url;
    const char* reason;  // part of the message
  } refused[] = {
      {"http://example.com/login", "loopback"},
      {"http://10.0.0.1/", "loopback"},
      {"http://127.0.0.1.nip.io/", "loopback"},
      {"http://localhost.example.com/", "loopback"},
      {"ftp://127.0.0.1/file", "scheme"},
      {"file:///etc/passwd", "invalid URL"},
      {"not a url", "invalid URL"},
  };
  for (const auto& c : refused) {
    const HttpResult r = Fetch(client, {HttpMethod::Get, c.url, {}, {}});
    // Refused tells a request stopped by the client's own rules from one that failed on the
    // network.
    EXPECT_EQ(r.error.kind, HttpErrorKind::Refused) << c.url;
    EXPECT_NE(r.error.message.find(c.reason), std::string::npos)
        << c.url << ": " << r.error.message;
  }
}

TEST_F(QtHttpClientTest, RedirectsKeepTheScheme) {
  TestServer server(certs_->Cert("server"), certs_->Key("server"));
  TestServer plain;
  QtHttpClient client(Trusting("ca"));

  HttpResult r = Fetch(client, {HttpMethod::Get, Url(server, "/redirect-same"), {}, {}});
  ASSERT_TRUE(r.Ok()) << r.error.message;
  EXPECT_EQ(r.response.body, "你好, world");

  // The target is plain HTTP on loopback, which a direct request may use, as the test above shows.
  // The refusal therefore comes from leaving https in a redirect, not from the address.
  const std::string downgrade =
      Url(server, "/redirect-to?target=" + Url(plain, "/hello", "127.0.0.1", "http"));
  r = Fetch(client, {HttpMethod::Get, downgrade, {}, {}});
  EXPECT_EQ(r.error.kind, HttpErrorKind::Refused) << r.error.message;
  // The error alone would not show that the second request was held back; the untouched plain
  // server does.
  EXPECT_EQ(plain.Log().hits.load(), 0);
}

TEST_F(QtHttpClientTest, HeadersThatWouldSplitTheRequestAreRefused) {
  TestServer server(certs_->Cert("server"), certs_->Key("server"));
  QtHttpClient client(Trusting("ca"));
  // Sent as it stands, the first value would become two header lines, "X-Test: a" and "X-Injected:
  // 1". The other two have names HTTP does not allow, one with a space and one empty.
  for (const HttpHeader& bad : {HttpHeader{"X-Test", "a\r\nX-Injected: 1"},
                                HttpHeader{"Bad Name", "v"}, HttpHeader{"", "v"}}) {
    const HttpResult r = Fetch(client, {HttpMethod::Get, Url(server, "/hello"), {bad}, {}});
    EXPECT_EQ(r.error.kind, HttpErrorKind::Refused) << bad.name;
  }
  EXPECT_EQ(server.Log().hits.load(), 0);
}

// Every CA Qt finds on the system is trusted, each once (the system may list one twice),
// and the extra one beside them.
TEST_F(QtHttpClientTest, ExtraCaIsAddedToTheSystemCas) {
  const auto system = QSslConfiguration::systemCaCertificates();
  // The set removes repeats, so the expected size counts distinct certificates.
  const QSet<QSslCertificate> distinct(system.begin(), system.end());
  QtHttpClient client(Trusting("ca"));
  const auto trusted = client.TrustedCaCertificates();
  // The one added is the test CA. If the system had 140 distinct certificates, 141 are expected.
  EXPECT_EQ(trusted.size(), distinct.size() + 1);
  for (const auto& cert : system) EXPECT_TRUE(trusted.contains(cert));

  QtHttpClient::Settings missing;
  // A file that cannot be loaded is named in SetupError, and the client keeps the system CAs, this
  // time without the extra one.
  missing.extraCaCertificateFile = certs_->Path("absent.pem");
  QtHttpClient broken(missing);
  EXPECT_NE(broken.SetupError().find("absent.pem"), std::string::npos);
  EXPECT_EQ(broken.TrustedCaCertificates().size(), distinct.size());
}

TEST_F(QtHttpClientTest, DestroyingTheClientSilencesRequestsInFlight) {
  TestServer server(certs_->Cert("server"), certs_->Key("server"));
  int calls = 0;
  {
    QtHttpClient client(Trusting("ca"));
    // The returned subscription is dropped, yet the request is expected to reach the server:
    // letting go of a subscription does not cancel it.
    client.Send({HttpMethod::Get, Url(server, "/slow"), {}, {}},
                {.complete = [&](HttpResult) { ++calls; }});
    ASSERT_TRUE(WaitUntil([&] { return server.Log().hits.load() > 0; }));
  }
  // The answer is released once the client is gone. The counter is declared outside the block so
  // that a stray callback could still be counted.
  server.Release();
  Spin(200);
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace Orvanta::Platform

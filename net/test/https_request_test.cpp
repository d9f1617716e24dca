// The request layer through the Qt HTTP client against real HTTPS servers on loopback,
// with certificates made for the run and the test CA trusted through the CA setting.
#include <httplib.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/record/json.h"
#include "net/observable_web_request.h"
#include "net/service_call.h"
#include "net/test/received.h"
#include "net/test/test_certificates.h"
#include "platform/qt/qt_http_client.h"
#include "platform/qt/qt_scheduler.h"

namespace Orvanta {
namespace {

using namespace std::chrono_literals;
using Common::HeaderMap;
using Common::ObservableWebRequest;
using Common::WebRequestErrorException;
using Define::ObservableResponse;
using ::testing::HasSubstr;

// Mixes ASCII with three-byte and four-byte UTF-8 sequences, so a conversion through a narrower
// character set would change it.
constexpr const char* kChinese = "当前网络不通畅,请检查你的网络 — 肝脏 🫀";
// Served by /envelope401 under status 200 and by /status401 under status 401, so the HTTP status
// is all that differs between those two answers.
constexpr const char* k401Envelope = R"({"code":401,"message":"登录已失效,请重新登录"})";
constexpr size_t kChunk = 64 * 1024;
constexpr size_t kDownloadSize = 256 * kChunk;  // 16 MiB, sent slowly

// Every byte value, NULs included.
Common::Bytes Binary() {
  // 1 MiB. As 31 is odd, each run of 256 bytes holds every value once, and i / 256 shifts the
  // pattern from run to run: byte 0 is 0, byte 1 is 31, byte 256 is 1. A lost or doubled run
  // therefore shows in a comparison.
  Common::Bytes bytes(1 << 20);
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<uint8_t>((i * 31 + i / 256) & 0xff);
  return bytes;
}

// Creates the application on the first call and does nothing on later ones. QCoreApplication keeps
// referring to argc and argv, so these are static as well and outlive the call.
void EnsureApp() {
  static int argc = 1;
  static char name[] = "net_https_test";
  static char* argv[] = {name, nullptr};
  // Kept to the end of the process: Qt's own clean-up must not race static destructors.
  static auto* app = new QCoreApplication(argc, argv);
  (void)app;
}

// Runs the event loop until `done` or the limit; returns done().
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
  QEventLoop loop;
  QTimer poll;
  QElapsedTimer clock;
  clock.start();
  // The condition is tested on this thread between events, so whatever the client or scheduler
  // delivers through the loop can make it true.
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done() || clock.elapsed() > limit.count()) loop.quit();
  });
  poll.start(2);
  // A condition that already holds skips the loop. The second call to done() below decides the
  // result, so one met just as the limit runs out still counts.
  if (!done()) loop.exec();
  return done();
}

// Keeps delivering events for the whole span, which a plain sleep would not do; a late answer thus
// gets its chance to arrive and be noticed.
void Spin(std::chrono::milliseconds span) {
  QEventLoop loop;
  QTimer::singleShot(span, &loop, &QEventLoop::quit);
  loop.exec();
}

// What reached the server: any request at all, before routing (and before its body).
struct Arrival {
  std::string method;
  std::string path;
  httplib::Headers headers;
};

// An HTTPS server on a loopback port of its own, with fixed routes. Handlers run on the server's
// worker threads while the test thread reads the results, so the two lists are guarded by mutex_
// and the flags and counter are atomic.
class TestServer {
 public:
  TestServer(const Testing::CertificatePair& pair)
      : server_(pair.certificate.c_str(), pair.key.c_str()) {
    if (!server_.is_valid()) throw std::runtime_error("test server: certificate not loaded");
    // With four workers, a handler that is still busy in /slow or /download leaves others free to
    // answer.
    server_.new_task_queue = [] { return new httplib::ThreadPool(4); };
    // The server closes a connection after its second request, so a test that sends three needs
    // more than one connection.
    server_.set_keep_alive_max_count(2);
    // Short, so that a kept-alive connection does not hold up the server's stop.
    server_.set_read_timeout(1, 0);
    server_.set_write_timeout(5, 0);
    // Sees each request ahead of its route and notes it, even when no route matches. Returning
    // Unhandled passes the request on; Handled would end it here.
    server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
      std::lock_guard lock(mutex_);
      arrivals_.push_back({req.method, req.path, req.headers});
      return httplib::Server::HandlerResponse::Unhandled;
    });
    // The returned handler keeps the bare pointers, not copies of the text, so the arguments must
    // be literals or constants that outlive the server.
    const auto text = [](const char* body, const char* type = "application/json") {
      return [body, type](const httplib::Request&, httplib::Response& res) {
        res.set_content(body, type);
      };
    };
    server_.Get("/headers", text("ok", "text/plain"));
    server_.Get("/chinese", text(kChinese, "text/plain; charset=utf-8"));
    server_.Get("/envelope401", text(k401Envelope));
    server_.Get("/status401", [](const httplib::Request&, httplib::Response& res) {
      res.status = 401;
      res.set_content(k401Envelope, "application/json");
    });
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content(R"({"code":404,"message":"没有该检查"})", "application/json");
    });
    // Records the body before answering, so a test that has received the echo will find it in
    // Bodies(). The inner block gives up the lock before the answer is filled in.
    const auto echo = [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard lock(mutex_);
        bodies_.push_back(req.body);
      }
      res.set_content(req.body, "application/json");
    };
    server_.Post("/echo", echo);
    server_.Delete("/items", echo);
    // Answers with the two fields as the server decoded them, so an error in the client's form
    // encoding shows in the text.
    server_.Post("/form", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_param_value("type") + "|" + req.get_param_value("formula"),
                      "text/plain; charset=utf-8");
    });
    server_.Get("/bytes", [](const httplib::Request&, httplib::Response& res) {
      // The size is passed along because the data contains NULs, and set_content copies it, so the
      // local buffer may go away on return.
      const auto bytes = Binary();
      res.set_content(reinterpret_cast<const char*>(bytes.data()), bytes.size(),
                      "application/octet-stream");
    });
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      // Holds the answer back for 500 steps of 10 ms, about 5 s, unless release_ ends the wait
      // sooner.
      for (int i = 0; i < 500 && !release_; ++i) std::this_thread::sleep_for(10ms);
      res.set_content(R"({"code":200,"message":"late"})", "application/json");
    });
    server_.Get("/download", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(
          kDownloadSize, "application/octet-stream",
          [this](size_t offset, size_t, httplib::DataSink& sink) {
            // Returning false from the provider breaks off the transfer; this lets the destructor
            // end a download that is still running.
            if (release_) return false;
            // Each call sends one chunk, so offset advances by kChunk: offset 0 gives 'a', 65536
            // gives 'b', and the 27th chunk is 'a' again.
            const std::string chunk(kChunk, static_cast<char>('a' + (offset / kChunk) % 26));
            if (!sink.write(chunk.data(), chunk.size())) return false;
            ++chunksSent_;
            // 256 chunks with 20 ms after each take at least 5.12 s, which leaves a test time to
            // cancel midway.
            std::this_thread::sleep_for(20ms);
            return true;
          },
          [this](bool success) {
            // Called when the transfer is over, with false if it did not run to its end, such as
            // when the client closed the connection.
            if (!success) downloadAborted_ = true;
          });
    });

    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("test server: cannot bind");
    // listen_after_bind() blocks until stop(), hence the thread. The constructor waits below until
    // the server is running, since stop() has no effect on one that is not, and the join in the
    // destructor would then hang.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }

  ~TestServer() {
    // Set before stop(), because the join also waits for handlers in progress, and /slow and
    // /download leave their loops on this flag.
    release_ = true;
    server_.stop();
    thread_.join();
  }

  // Uses the literal loopback address, which is also the host that the client checks the
  // certificate against.
  std::string Url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
  }
  // Returns a copy made under the lock, so the caller can go through it while workers append more.
  std::vector<Arrival> Arrivals() {
    std::lock_guard lock(mutex_);
    return arrivals_;
  }
  // Bodies of the requests to the echoing routes, in order.
  std::vector<std::string> Bodies() {
    std::lock_guard lock(mutex_);
    return bodies_;
  }
  int ChunksSent() const { return chunksSent_; }
  bool DownloadAborted() const { return downloadAborted_; }
  void Release() { release_ = true; }

 private:
  httplib::SSLServer server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::vector<Arrival> arrivals_;
  std::vector<std::string> bodies_;
  std::atomic<bool> release_{false};
  std::atomic<int> chunksSent_{0};
  std::atomic<bool> downloadAborted_{false};
};

using Testing::Received;

// Subscribes and runs the event loop until the stream completes or fails. Running out of time is
// recorded as a test failure but does not stop the caller, which then checks whatever has arrived.
template <class T>
Received<T> Await(const Rx::Observable<T>& stream) {
  Received<T> r;
  r.Watch(stream);
  EXPECT_TRUE(WaitUntil([&] { return r.Ended(); }));
  return r;
}

// Collects every value sent under the name, so a header sent twice appears as two elements instead
// of hiding behind the first.
std::vector<std::string> HeaderValues(const httplib::Headers& headers, const std::string& name) {
  std::vector<std::string> values;
  auto [from, to] = headers.equal_range(name);
  for (auto it = from; it != to; ++it) values.push_back(it->second);
  return values;
}

class HttpsRequestTest : public ::testing::Test {
 protected:
  // Runs once for the suite: the certificates are shared by its tests, while client and server are
  // made anew for each.
  static void SetUpTestSuite() {
    EnsureApp();
    std::string pattern = (std::filesystem::temp_directory_path() / "orvanta-tls-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs the string's own writable buffer.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary directory");
    certDir_ = new std::string(pattern);
    certs_ = new Testing::TestCertificates(*certDir_);
  }
  static void TearDownTestSuite() {
    // The directory goes first, since certDir_ holds its path and is deleted below.
    std::filesystem::remove_all(*certDir_);
    delete certs_;
    delete certDir_;
  }

  void SetUp() override {
    client_ = std::make_unique<Platform::QtHttpClient>(
        Platform::QtHttpClientSettings{certs_->trustedCa, 5});
    ASSERT_EQ(client_->SetupError(), "");
    // The request layer gets a plain pointer and client_ stays the owner, so TearDown clears the
    // pointer before it destroys the client.
    ObservableWebRequest::SetHttpClient(client_.get());
    server_ = std::make_unique<TestServer>(certs_->loopback);
  }
  void TearDown() override {
    // Default headers are kept outside the fixture; without this, a token added by one test would
    // go out with the requests of the next.
    ObservableWebRequest::RemovePair("Authorization");
    ObservableWebRequest::SetHttpClient(nullptr);
    // The client first: it closes its kept-alive connections, which frees the server.
    client_.reset();
    server_.reset();
  }

  static std::string* certDir_;
  static Testing::TestCertificates* certs_;
  std::unique_ptr<Platform::QtHttpClient> client_;
  std::unique_ptr<TestServer> server_;
};

std::string* HttpsRequestTest::certDir_ = nullptr;
Testing::TestCertificates* HttpsRequestTest::certs_ = nullptr;

TEST_F(HttpsRequestTest, DefaultHeadersAreAddedReplacedAndRemoved) {
  ObservableWebRequest::AddPair({"Authorization", "Bearer one"});
  // The same name again must replace the first value: the server is expected to see "Bearer two"
  // alone, not both.
  ObservableWebRequest::AddPair({"Authorization", "Bearer two"});
  auto first =
      Await(ObservableWebRequest::Get(server_->Url("/headers"), HeaderMap{{"X-Extra", "额外"}}));
  ASSERT_THAT(first.values, ::testing::ElementsAre("ok"));

  ObservableWebRequest::RemovePair("Authorization");
  auto second = Await(ObservableWebRequest::Get(server_->Url("/headers")));
  ASSERT_THAT(second.values, ::testing::ElementsAre("ok"));

  // Each request was awaited before the next was sent, so arrivals[0] is the one with the token
  // and arrivals[1] the one after its removal.
  const auto arrivals = server_->Arrivals();
  ASSERT_EQ(arrivals.size(), 2u);
  EXPECT_THAT(HeaderValues(arrivals[0].headers, "Authorization"),
              ::testing::ElementsAre("Bearer two"));
  EXPECT_THAT(HeaderValues(arrivals[0].headers, "X-Extra"), ::testing::ElementsAre("额外"));
  EXPECT_THAT(HeaderValues(arrivals[1].headers, "Authorization"), ::testing::IsEmpty());
}

TEST_F(HttpsRequestTest, A404WithAJsonBodyEndsTheStreamWithTheStatusAndBody) {
  auto r = Await(ObservableWebRequest::Get(server_->Url("/missing")));
  ASSERT_TRUE(r.error);
  // The status turns the answer into an error, so its body is reachable through the exception and
  // not as a value.
  EXPECT_TRUE(r.values.empty());
  const auto& e = r.ErrorAs<WebRequestErrorException>();
  EXPECT_EQ(e.StatusCode(), 404);
  EXPECT_TRUE(e.HasResponse());
  EXPECT_EQ(e.Text(), R"({"code":404,"message":"没有该检查"})");
  EXPECT_EQ(e.RawErrorMessage(), "HTTP 404 Not Found");
  // The server writes this name as Content-Type; the lookup here is in lower case.
  EXPECT_EQ(e.ResponseHeaders().at("content-type"), "application/json");
  EXPECT_EQ(e.ToString(), R"(HTTP 404 Not Found {"code":404,"message":"没有该检查"})");
}

TEST_F(HttpsRequestTest, DeleteWithAnEmptyBodyStillSendsTheJsonContentType) {
  auto empty = Await(ObservableWebRequest::DeleteJson(server_->Url("/items?id=u%201"), ""));
  // An empty answer still yields one value, the empty string, rather than a stream that completes
  // without any.
  ASSERT_THAT(empty.values, ::testing::ElementsAre(""));
  auto withBody = Await(ObservableWebRequest::DeleteJson(server_->Url("/items"), "{}"));
  ASSERT_THAT(withBody.values, ::testing::ElementsAre("{}"));

  const auto arrivals = server_->Arrivals();
  ASSERT_EQ(arrivals.size(), 2u);
  for (const auto& a : arrivals) {
    EXPECT_EQ(a.method, "DELETE");
    EXPECT_THAT(HeaderValues(a.headers, "Content-Type"),
                ::testing::ElementsAre("application/json"));
  }
  EXPECT_THAT(server_->Bodies(), ::testing::ElementsAre("", "{}"));
}

TEST_F(HttpsRequestTest, Utf8TextTravelsUnchangedBothWays) {
  auto got = Await(ObservableWebRequest::Get(server_->Url("/chinese")));
  EXPECT_THAT(got.values, ::testing::ElementsAre(kChinese));

  const std::string json = R"({"formula":"身高*体重","name":"张三 🙂"})";
  auto echoed = Await(ObservableWebRequest::PostJson(server_->Url("/echo"), json));
  EXPECT_THAT(echoed.values, ::testing::ElementsAre(json));

  // The values hold characters with a meaning in form encoding. Left unescaped, "&x=2" would start
  // a third field and "+" would be read as a space.
  auto form = Await(ObservableWebRequest::Post(
      server_->Url("/form"), {{"type", "RLV/BW"}, {"formula", "RLV/体重 + 1&x=2"}}));
  EXPECT_THAT(form.values, ::testing::ElementsAre("RLV/BW|RLV/体重 + 1&x=2"));

  const auto arrivals = server_->Arrivals();
  ASSERT_EQ(arrivals.size(), 3u);
  // /echo is the one route used here that records bodies, so three requests leave a single entry.
  EXPECT_THAT(server_->Bodies(), ::testing::ElementsAre(json));
  EXPECT_THAT(HeaderValues(arrivals[1].headers, "Content-Type"),
              ::testing::ElementsAre("application/json"));
  EXPECT_THAT(HeaderValues(arrivals[2].headers, "Content-Type"),
              ::testing::ElementsAre("application/x-www-form-urlencoded"));
}

TEST_F(HttpsRequestTest, UnsubscribingDuringADownloadDeliversNothingAndEndsTheTransfer) {
  Received<Common::Bytes> r;
  r.Watch(ObservableWebRequest::GetAndGetBytes(server_->Url("/download")));
  // Three chunks sent mean the answer is under way, so the cancellation hits a running transfer
  // and not a request still connecting.
  ASSERT_TRUE(WaitUntil([&] { return server_->ChunksSent() >= 3; }));
  r.subscription.Unsubscribe();
  const int sentAtCancel = server_->ChunksSent();
  // Gives events already queued at the cancellation time to be delivered; a value, error or
  // completion among them would fail the next check.
  Spin(300ms);
  EXPECT_TRUE(r.Nothing());
  EXPECT_TRUE(WaitUntil([&] { return server_->DownloadAborted(); }, 5s));
  // Fewer than 256 chunks sent shows that the transfer was cut short and did not just finish
  // unheard.
  EXPECT_LT(server_->ChunksSent(), static_cast<int>(kDownloadSize / kChunk));
  EXPECT_GE(server_->ChunksSent(), sentAtCancel);
}

TEST_F(HttpsRequestTest, ACompleteDownloadDeliversEveryByte) {
  auto r = Await(ObservableWebRequest::GetAndGetBytes(server_->Url("/bytes")));
  ASSERT_EQ(r.values.size(), 1u);
  EXPECT_TRUE(r.completed);
  EXPECT_EQ(r.values[0], Binary());
}

TEST_F(HttpsRequestTest, AServiceCallTimesOutWithTheDefaultEnvelope) {
  Platform::QtScheduler scheduler;
  QElapsedTimer clock;
  clock.start();
  // 300 ms replaces the default time-out and is far shorter than the 5 s that /slow may take.
  auto r = Await(Define::ServiceCall<Json::Value>(ObservableWebRequest::Get(server_->Url("/slow")),
                                                  scheduler, 300ms));
  const auto elapsed = clock.elapsed();
  ASSERT_EQ(r.values.size(), 1u);
  EXPECT_EQ(r.values[0], ObservableResponse<Json::Value>::Default());
  // The lower bound leaves 10 ms for a timer that fires slightly early. The upper one lies well
  // below the server's own delay, so the envelope must come from the time-out.
  EXPECT_GE(elapsed, 290);
  EXPECT_LT(elapsed, 2000);
  server_->Release();
}

TEST_F(HttpsRequestTest, Code401InAnHttp200AnswerReachesTheCallerButHttp401DoesNot) {
  Platform::QtScheduler scheduler;
  auto inBody = Await(Define::ServiceGet<Json::Value>(server_->Url("/envelope401"), scheduler));
  ASSERT_EQ(inBody.values.size(), 1u);
  // With HTTP 200 the text is decoded, and the code inside it reaches the caller untouched.
  EXPECT_EQ(inBody.values[0].code, 401);
  EXPECT_EQ(inBody.values[0].message, "登录已失效,请重新登录");

  auto asStatus = Await(Define::ServiceGet<Json::Value>(server_->Url("/status401"), scheduler));
  ASSERT_EQ(asStatus.values.size(), 1u);
  // Here the stream fails before decoding, so the same body is dropped and the default envelope
  // takes its place.
  EXPECT_EQ(asStatus.values[0], ObservableResponse<Json::Value>::Default());
}

// Both must fail in the handshake: no request line, header or body reaches the server.
TEST_F(HttpsRequestTest, UntrustedOrMismatchedCertificatesAreRefusedBeforeAnythingIsSent) {
  for (const auto* pair : {&certs_->untrusted, &certs_->otherHost}) {
    SCOPED_TRACE(pair->certificate);
    TestServer impostor(*pair);
    // Gives the client a token and a body that would be exposed if it sent anything to this
    // server.
    ObservableWebRequest::AddPair({"Authorization", "Bearer secret-token"});
    auto r = Await(ObservableWebRequest::PostJson(impostor.Url("/echo"), R"({"pwd":"secret"})"));
    ASSERT_TRUE(r.error);
    EXPECT_TRUE(r.values.empty());
    const auto& e = r.ErrorAs<WebRequestErrorException>();
    // Status 0 without a response marks a failure that came before any HTTP answer.
    EXPECT_EQ(e.StatusCode(), 0);
    EXPECT_FALSE(e.HasResponse());
    EXPECT_THAT(e.RawErrorMessage(), HasSubstr("SSL handshake failed"));
    // The server notes requests before routing, so an empty list means that none got through.
    EXPECT_TRUE(impostor.Arrivals().empty());

    Platform::QtScheduler scheduler;
    // Through the service layer the same refusal arrives as the default envelope instead of an
    // error.
    auto call = Await(Define::ServiceGet<Json::Value>(impostor.Url("/headers"), scheduler));
    EXPECT_THAT(call.values, ::testing::ElementsAre(ObservableResponse<Json::Value>::Default()));
    EXPECT_TRUE(impostor.Arrivals().empty());
  }
  // The trusted server still answers through the same client.
  auto ok = Await(ObservableWebRequest::Get(server_->Url("/headers")));
  EXPECT_THAT(ok.values, ::testing::ElementsAre("ok"));
}

}  // namespace
}  // namespace Orvanta

// The service under hostile clients: bodies of every transfer coding bounded, idle and
// slow connections cut or ignored instead of starving others, connections capped per
// address, ranges that cannot multiply a download, share ids that cannot be guessed in
// bulk.
#include <chrono>
#include <cstdio>
#include <set>
#include <thread>

#include "server/test/raw_client.h"
#include "server/test/server_fixture.h"

namespace Orvanta::Server::Testing {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// Frames bytes as one HTTP/1.1 chunk: the length in hex, CRLF, the data, CRLF, so 65536 bytes
// start with "10000". Never pass it an empty piece: that gives "0\r\n\r\n", which ends the body.
std::string Chunk(std::string_view bytes) {
  char size[32];
  std::snprintf(size, sizeof size, "%zx\r\n", bytes.size());
  return size + std::string(bytes) + "\r\n";
}

class Abuse : public ServerFixture {
 protected:
  // Opens a TLS connection from the given loopback address, so a test can pose as several clients.
  // A failed handshake is recorded but does not stop the test; the client is returned either way.
  std::unique_ptr<RawClient> Tls(const std::string& source = "127.0.0.1") {
    auto client = std::make_unique<RawClient>(server_->Port(), source);
    EXPECT_TRUE(client->Handshake(server_->CaCertificate()));
    return client;
  }
  // Ends in CRLF so that further header lines can be appended directly.
  std::string Auth(const std::string& token) { return "Authorization: Bearer " + token + "\r\n"; }
};

TEST_F(Abuse, ChunkedBodiesAreBoundedLikeSizedOnes) {
  const std::string before = Snapshot();
  {
    // 3 MiB of valid JSON in 64 KiB chunks: refused once past the limit, nothing stored.
    auto client = Tls();
    client->Send(RawClient::Request("POST", "/api/ARUserSuggest",
                                    Auth(alice_.token) + "Content-Type: application/json\r\n"
                                                         "Transfer-Encoding: chunked\r\n"));
    std::string body = R"({"userId":"alice01","Reason":")" + std::string(3 << 20, 'x') + R"("})";
    // The body is 3145728 filler bytes plus 32 of JSON around them, so 48 full chunks and a last
    // one of 32 bytes. The server may answer and close before it has read them all; a failed send
    // therefore ends the loop and is not an error.
    for (size_t at = 0; at < body.size(); at += 65536)
      if (!client->Send(Chunk(std::string_view(body).substr(at, 65536)))) break;
    client->Send("0\r\n\r\n");
    const auto r = client->ReadResponse(std::chrono::seconds(10));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 413);
    EXPECT_EQ(Json::Parse(r->body)["message"], "请求内容过大");
    // The rest of the upload may still be on its way, so the connection cannot carry another
    // request.
    EXPECT_EQ(r->headers.at("connection"), "close");
  }
  {
    // Without signing in, on the sign-in route, the same.
    auto client = Tls();
    client->Send(RawClient::Request("POST", "/api/ARAuth/login",
                                    "Content-Type: application/json\r\n"
                                    "Transfer-Encoding: chunked\r\n"));
    const std::string piece(65536, ' ');
    // At most 32 chunks of 64 KiB, 2 MiB in all, and no closing zero chunk. The 413 therefore has
    // to come while the body is still unfinished.
    for (int i = 0; i < 32; ++i)
      if (!client->Send(Chunk(piece))) break;
    const auto r = client->ReadResponse(std::chrono::seconds(10));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 413);
  }
  // Neither refused upload may leave a trace in the stored state.
  EXPECT_EQ(Snapshot(), before);
  // A small chunked body is an ordinary request.
  auto client = Tls();
  const std::string small = R"({"userId":"alice01","Reason":"chunked but small"})";
  client->Send(RawClient::Request("POST", "/api/ARUserSuggest",
                                  Auth(alice_.token) + "Content-Type: application/json\r\n"
                                                       "Transfer-Encoding: chunked\r\n") +
               Chunk(small.substr(0, 10)) + Chunk(small.substr(10)) + "0\r\n\r\n");
  // The JSON is cut after its tenth character, right behind the first colon, so it parses only if
  // the server joins the chunks first.
  const auto r = client->ReadResponse(std::chrono::seconds(10));
  ASSERT_TRUE(r);
  EXPECT_EQ(Json::Parse(r->body)["code"], 200) << r->body;
}

// Few handler threads and a small per-address cap, to show what idle crowds do.
class Crowd : public Abuse {
 protected:
  // The cap must stay above the four idle connections that each address opens in the first test,
  // and equal to the six held in the second.
  void Configure(ServerSettings& s) override {
    s.threads = 4;
    s.connectionsPerAddress = 6;
  }
};

TEST_F(Crowd, IdleConnectionsHoldNoThread) {
  // Ten times as many silent connections as handler threads, from ten addresses.
  std::vector<std::unique_ptr<RawClient>> idle;
  for (int i = 0; i < 40; ++i) {
    idle.push_back(
        std::make_unique<RawClient>(server_->Port(), "127.0.1." + std::to_string(1 + i % 10)));
    ASSERT_TRUE(idle.back()->Connected());
  }
  // Makes a starved request fail after three seconds instead of hanging the test.
  client_->set_read_timeout(3);
  const auto start = Clock::now();
  const Response r = Get("/api/ARStudy/GetARStudyList?UserID=alice01", alice_.token);
  const auto took = Clock::now() - start;
  EXPECT_EQ(r.Code(), 200);
  EXPECT_LT(took, milliseconds(1500));
}

TEST_F(Crowd, ConnectionsPerAddressAreCapped) {
  std::vector<std::unique_ptr<RawClient>> held;
  for (int i = 0; i < 6; ++i)
    held.push_back(std::make_unique<RawClient>(server_->Port(), "127.0.0.3"));
  RawClient extra(server_->Port(), "127.0.0.3");
  // Connecting succeeds even over the cap; the refusal shows only when the server closes the
  // connection afterwards.
  ASSERT_TRUE(extra.Connected());
  EXPECT_TRUE(extra.ClosedWithin(milliseconds(2000))) << "the seventh is turned away";
  EXPECT_FALSE(held.front()->ClosedWithin(milliseconds(100))) << "the first six stay";
  EXPECT_EQ(Get("/api/Department", alice_.token).Code(), 200) << "other addresses are served";
  // Destroying the clients ends their connections, but the server notices on its own threads. The
  // loop below waits up to 100 times 10 ms for the count to fall, and tolerates one connection
  // that is still open.
  held.clear();
  // Places free up when connections end.
  for (int tries = 0; tries < 100 && server_->OpenConnections() > 1; ++tries)
    std::this_thread::sleep_for(milliseconds(10));
  auto again = Tls("127.0.0.3");
  again->Send(RawClient::Request("GET", "/api/PrivacyPolicy"));
  const auto r = again->ReadResponse(std::chrono::seconds(5));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
}

class Deadlines : public Abuse {
 protected:
  // Short limits keep the test quick. The checks allow 2500 ms, well above both, to leave room for
  // a busy machine.
  void Configure(ServerSettings& s) override {
    s.handshakeTimeout = milliseconds(500);
    s.headTimeout = milliseconds(700);
  }
};

TEST_F(Deadlines, SilentAndSlowClientsAreCut) {
  {
    // A TCP connection that never starts the handshake.
    RawClient silent(server_->Port());
    const auto start = Clock::now();
    EXPECT_TRUE(silent.ClosedWithin(milliseconds(4000)));
    EXPECT_LT(Clock::now() - start, milliseconds(2500));
  }
  {
    // A head that trickles in one header line at a time never finishes.
    auto slow = Tls();
    const auto start = Clock::now();
    bool closed = !slow->Send("GET /api/Department HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    // Each round sends a complete header line about every 100 ms, so a timer restarted by each
    // read would never fire. Only a limit on the whole head, counted from its start, cuts this
    // client.
    while (!closed && Clock::now() - start < milliseconds(4000)) {
      closed = !slow->Send("X-Slow: 1\r\n") || slow->ClosedWithin(milliseconds(100));
    }
    EXPECT_TRUE(closed);
    EXPECT_LT(Clock::now() - start, milliseconds(2500));
  }
  // A client that sends its request at once is not affected.
  auto quick = Tls();
  quick->Send(RawClient::Request("GET", "/api/Department", Auth(alice_.token)));
  const auto r = quick->ReadResponse(std::chrono::seconds(5));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
}

TEST_F(Abuse, RangesAnswerOnePartOrTheWholeFileOnce) {
  const std::string target = "/api/ARFile/download/" + a1_.fileIds[0];
  const Response whole = Get(target, alice_.token);
  ASSERT_EQ(whole.status, 200);
  const std::string bytes = whole.body;
  const std::string size = std::to_string(bytes.size());
  // Asks for the whole file 400 times in one header; honouring every part would send 400 times its
  // size.
  std::string many;
  for (int i = 0; i < 400; ++i) many += "0-" + std::to_string(bytes.size() - 1) + ",";
  struct Case {
    std::string range;
    int status;
    std::string body, contentRange;
  };
  // Range ends are inclusive, so 2-5 is four bytes. An open or too large end is cut to the last
  // byte, and -3 means the last three. Several parts, a reversed pair or another unit get the
  // whole file with 200, as if no range had been asked for. A start at the file size lies one past
  // the last byte and gives 416. The fixture's file must be longer than ten bytes for these cases.
  const std::vector<Case> cases = {
      {"bytes=2-5", 206, bytes.substr(2, 4), "bytes 2-5/" + size},
      {"bytes=10-", 206, bytes.substr(10),
       "bytes 10-" + std::to_string(bytes.size() - 1) + "/" + size},
      {"bytes=-3", 206, bytes.substr(bytes.size() - 3),
       "bytes " + std::to_string(bytes.size() - 3) + "-" + std::to_string(bytes.size() - 1) + "/" +
           size},
      {"bytes=5-100000", 206, bytes.substr(5),
       "bytes 5-" + std::to_string(bytes.size() - 1) + "/" + size},
      {"bytes=" + many, 200, bytes, ""},
      {"bytes=0-1,4-5", 200, bytes, ""},
      {"bytes=" + size + "-", 416, "", "bytes */" + size},
      {"bytes=5-2", 200, bytes, ""},
      {"items=0-3", 200, bytes, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range.substr(0, 40));
    auto client = Tls();
    client->Send(
        RawClient::Request("GET", target, Auth(alice_.token) + "Range: " + c.range + "\r\n"));
    const auto r = client->ReadResponse(std::chrono::seconds(5));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
    // The body of a 416 is left open; only its status and content-range are fixed.
    if (c.status != 416) {
      EXPECT_EQ(r->body, c.body);
    }
    const auto range = r->headers.find("content-range");
    // A missing header counts as empty, which is what the 200 cases expect.
    EXPECT_EQ(range == r->headers.end() ? "" : range->second, c.contentRange);
  }
}

TEST_F(Abuse, GuessingShareIdsIsThrottled) {
  // Picks the user and the other party from the token, so the body agrees with the signed-in
  // account and only the case id is in question.
  const auto share = [&](const std::string& token, int32_t id) {
    Json::Value body = Json::Value::object();
    body["userId"] = token == alice_.token ? alice_.id : bob_.id;
    body["sharerId"] = token == alice_.token ? bob_.id : alice_.id;
    body["PatientCaseIds"] = Json::Value::array({id});
    return Post("/api/ARStudy/ShareARStudy", body, token);
  };
  // Guesses skip the ids that exist in the fixture, so each of the 20 is a miss. The clock stands
  // still meanwhile, so they all fall into one window.
  std::set<int32_t> known = {a1_.id, a2_.id, a3_.id, b1_.id, s1_.id};
  int32_t guess = 1000;
  for (int i = 0; i < 20; ++i) {
    while (known.count(guess)) ++guess;
    ASSERT_EQ(share(alice_.token, guess++).Code(), 404) << i;
  }
  const std::string before = Snapshot();
  const Response slowed = share(alice_.token, b1_.id);
  EXPECT_EQ(slowed.Code(), 429) << "even a right id waits";
  // Bob has missed nothing himself, but his requests come from the same address as the guesses.
  EXPECT_EQ(share(bob_.token, a1_.id).Code(), 429) << "the address is slowed too";
  EXPECT_EQ(Snapshot(), before);
  clock_->Advance(std::chrono::hours(1));
  // Only the end of the throttling matters here, not how the share itself turns out.
  EXPECT_NE(share(alice_.token, b1_.id).Code(), 429) << "misses age out";
}

}  // namespace
}  // namespace Orvanta::Server::Testing

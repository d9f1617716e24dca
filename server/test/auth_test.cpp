// Token lifecycle, and abuse of verification texts and sign-in on a fake clock.
#include "core/log/log.h"
#include "server/auth/attempt_limiter.h"
#include "server/auth/sms_service.h"
#include "server/test/raw_client.h"
#include "server/test/server_fixture.h"

namespace Orvanta::Server::Testing {
namespace {

// Short calls for the sign-in and text message routes, shared by the fixtures below. Passwords and
// codes go out as MD5 hex, so tests pass the plain text and the helpers digest it.
class Auth : public ServerFixture {
 protected:
  // Presents a token to a route that needs a signed-in user and returns the answer's code. With
  // nullopt the extra headers can supply an Authorization line of their own, which is how
  // malformed ones are sent.
  int CodeWith(const std::optional<std::string>& token, const httplib::Headers& extra = {}) {
    return Send("GET", "/api/Department", token, "", "application/json", extra).Code();
  }
  Response SendSms(const std::string& phone) {
    return Get("/api/SmsMessage/sendSms/" + phone, std::nullopt);
  }
  Response Check(const std::string& phone, const std::string& code) {
    return Get("/api/SmsMessage/checkSmCode?phone=" + phone + "&smsCode=" + Md5Hex(code),
               std::nullopt);
  }
  // The password is fixed; tests that use this care only whether the code is accepted.
  Response Register(const std::string& phone, const std::string& code) {
    return Post("/api/ARAuth/Register",
                Obj({{"Phone", phone},
                     {"Pwd", Md5Hex("regpass123")},
                     {"SmsCode", Md5Hex(code)},
                     {"ClientId", "R"}}),
                std::nullopt);
  }
  // The member names the field that carries the account, "Phone" or "id", so one helper covers
  // both ways to sign in.
  Response LoginAs(const std::string& member, const std::string& account, const std::string& pw) {
    return Post("/api/ARAuth/login",
                Obj({{"Pwd", Md5Hex(pw)},
                     {"LoginMethod", 2},
                     {"ClientId", "C"},
                     {"channel", "0"},
                     {"softwareId", "Orvanta"},
                     {member.c_str(), account}}),
                std::nullopt);
  }
  // A code sure to be wrong: a fixed guess could by chance equal the random one.
  static std::string Other(const std::string& code) {
    return code == "111111" ? "222222" : "111111";
  }
};

struct LifecycleCase {
  const char* name;
  // Prepares the state and returns the token to present (nullopt: no header).
  std::function<std::optional<std::string>(Auth&)> token;
  // Sent along with the token, or instead of it when the callback returns nullopt.
  httplib::Headers headers;
  int expected;
};

// The friend declaration lets the case table reach the fixture's protected members. C++ grants
// that only through an object of this class, so the callbacks take AuthLifecycle& and not Auth&.
class AuthLifecycle : public Auth, public ::testing::WithParamInterface<LifecycleCase> {
 public:
  // Fills in the pure virtual of the test base class; each TEST_P overrides it with its own body.
  void TestBody() override {}
  friend std::vector<LifecycleCase> LifecycleCases();
};

std::vector<LifecycleCase> LifecycleCases() {
  using T = AuthLifecycle;
  // Adapts a callback on AuthLifecycle to the Auth& stored in the case. The downcast is valid
  // because the callbacks are run only by the Token test, which passes itself.
  auto as = [](std::function<std::optional<std::string>(T&)> f) {
    return [f](Auth& a) { return f(static_cast<T&>(a)); };
  };
  // The table is built when the tests are registered, before any fixture exists. Whatever needs
  // the server, the clock or a token therefore has to sit inside a callback. Names become part of
  // the test names, so they must be unique and made of letters, digits or underscores.
  return {
      {"Fresh", as([](T& t) { return t.alice_.token; }), {}, 200},
      {"JustBeforeExpiry",
       as([](T& t) {
         // One second short of seven days, 604799 s, is still accepted; the next case shows that
         // 604800 s is not. The limit itself is already too late.
         t.clock_->Advance(std::chrono::hours(24 * 7) - std::chrono::seconds(1));
         return t.alice_.token;
       }),
       {},
       200},
      {"Expired",
       as([](T& t) {
         t.clock_->Advance(std::chrono::hours(24 * 7));
         return t.alice_.token;
       }),
       {},
       401},
      {"LoggedOut",
       as([](T& t) {
         EXPECT_EQ(t.Post("/api/ARAuth/logout",
                          Obj({{"id", t.alice_.id},
                               {"ClientId", "A"},
                               {"channel", "0"},
                               {"softwareId", "Orvanta"}}),
                          t.alice_.token)
                       .Code(),
                   200);
         return t.alice_.token;
       }),
       {},
       401},
      {"OtherSessionAfterPasswordChange",
       as([](T& t) {
         // A second sign-in under another client id gives a session that did not ask for the
         // change. That one has to end, while the session that made the change goes on.
         const std::string other = t.Login(t.alice_.phone, t.alice_.password, "TABLET");
         EXPECT_EQ(
             t.Post("/api/ARUser/update",
                    Obj({{"phone", t.alice_.phone}, {"Pwd", Md5Hex("newpass99")}}), t.alice_.token)
                 .Code(),
             200);
         // Checked here because the test body looks only at the token returned. Bob's session
         // shows that the change touches one account.
         EXPECT_EQ(t.CodeWith(t.alice_.token), 200) << "the session that changed it goes on";
         EXPECT_EQ(t.CodeWith(t.bob_.token), 200);
         return other;
       }),
       {},
       401},
      {"AfterRecovery",
       as([](T& t) {
         EXPECT_EQ(t.SendSms(t.alice_.phone).Code(), 200);
         const Response r = t.Post("/api/ARAuth/update",
                                   Obj({{"Phone", t.alice_.phone},
                                        {"Pwd", Md5Hex("recover99")},
                                        {"SmsCode", Md5Hex(t.sms_->LastCode(t.alice_.phone))},
                                        {"ClientId", "N"}}),
                                   std::nullopt);
         EXPECT_EQ(r.Code(), 200);
         // The recovery answer carries the new session's token in its "pwd" member. It has to
         // work, while the token from before the recovery is refused.
         EXPECT_EQ(t.CodeWith(r.Data()["pwd"].get<std::string>()), 200);
         return t.alice_.token;
       }),
       {},
       401},
      {"AccountDeleted",
       as([](T& t) {
         // The account is deleted through the first session and the second one is presented, so
         // the deletion must end sessions other than the one that asked for it.
         const std::string other = t.Login(t.alice_.phone, t.alice_.password, "TABLET");
         EXPECT_EQ(
             t.Send("DELETE", "/api/ARAuth/logoff?id=" + t.alice_.id, t.alice_.token, "{}").Code(),
             200);
         return other;
       }),
       {},
       401},
      {"Tampered",
       as([](T& t) {
         std::string token = t.alice_.token;
         // Swaps the last character for another hex digit: the token keeps its length and alphabet
         // and differs in one place.
         token.back() = token.back() == '0' ? '1' : '0';
         return token;
       }),
       {},
       401},
      {"UpperCase",
       as([](T& t) {
         std::string token = t.alice_.token;
         // The cast to unsigned char is needed because toupper is undefined for negative values.
         for (char& c : token) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         return token;
       }),
       {},
       401},
      {"Truncated", as([](T& t) { return t.alice_.token.substr(0, 63); }), {}, 401},
      {"Missing", as([](T&) { return std::nullopt; }), {}, 401},
      {"WrongScheme",
       as([](T&) { return std::nullopt; }),
       {{"Authorization", "Basic YWxpY2U6eA=="}},
       401},
      {"EmptyBearer", as([](T&) { return std::nullopt; }), {{"Authorization", "Bearer "}}, 401},
  };
}

TEST_P(AuthLifecycle, Token) {
  const LifecycleCase& c = GetParam();
  // Must run before the request: the callback may move the clock, end sessions or delete the
  // account.
  const std::optional<std::string> token = c.token(*this);
  EXPECT_EQ(CodeWith(token, c.headers), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, AuthLifecycle, ::testing::ValuesIn(LifecycleCases()),
                         [](const ::testing::TestParamInfo<LifecycleCase>& c) {
                           return std::string(c.param.name);
                         });

TEST_F(Auth, TokensAreRandomAndStoredOnlyAsDigests) {
  const std::string second = Login(alice_.phone, alice_.password, "X");
  EXPECT_NE(second, alice_.token);
  // Holds the format to lower-case hex, which the UpperCase and Tampered cases rely on.
  EXPECT_EQ(alice_.token.find_first_not_of("0123456789abcdef"), std::string::npos);
  const std::string snapshot = Snapshot();
  for (const std::string& token : {alice_.token, bob_.token, second})
    EXPECT_EQ(snapshot.find(token), std::string::npos);
  EXPECT_EQ(snapshot.find(Md5Hex(alice_.password)), std::string::npos) << "digests are hashed";
  // The standard prefix of an encoded Argon2id hash. Finding it also shows that the snapshot
  // covers stored passwords, so the missing MD5 digest above means something.
  EXPECT_NE(snapshot.find("$argon2id$"), std::string::npos);
}

TEST_F(Auth, NoSecretReachesTheLog) {
  std::vector<std::string> lines;
  std::mutex mutex;
  // Debug lines are included because they are the most talkative.
  Log::SetDebugEnabled(true);
  Log::SetSink([&](Log::Level, std::string_view line) {
    // The server logs from its own threads while the test makes requests, so the list needs a
    // lock.
    std::lock_guard lock(mutex);
    lines.emplace_back(line);
  });
  const std::string token = Login(alice_.phone, alice_.password, "X");
  ASSERT_EQ(SendSms("13900000031").Code(), 200);
  const std::string code = sms_->LastCode("13900000031");
  (void)Check("13900000031", code);
  (void)Register("13900000031", code);
  (void)Send("GET", "/api/ARStudy/GetARStudyAgg/zz!", token);  // an error path
  Log::SetSink(nullptr);
  Log::SetDebugEnabled(false);
  // The digests count as secrets too: they are what a client sends, so a logged digest would serve
  // as well as the plain text.
  for (const std::string& line : lines)
    for (const std::string& secret : {token, code, Md5Hex(code), Md5Hex(alice_.password)})
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST_F(Auth, PendingCodesAndSendCountsOutliveARestart) {
  const std::string phone = "13900000043";
  ASSERT_EQ(SendSms(phone).Code(), 200);
  const std::string code = sms_->LastCode(phone);
  // The first of the five wrong tries that a code survives only in part; the other four follow the
  // restart.
  ASSERT_EQ(Check(phone, Other(code)).Message(), "验证码错误");
  Restart();
  // The clock has not moved, so this refusal can come only from a send time that was kept across
  // the restart.
  EXPECT_EQ(SendSms(phone).Message(), "验证码发送过于频繁，请稍后再试");
  // A correct check does not clear the count of wrong tries: the one before the restart and the
  // four below still add up to five.
  EXPECT_EQ(Check(phone, code).Data(), "验证成功");
  // The wrong try before the restart still counts: four more kill the code.
  for (int i = 0; i < 4; ++i) ASSERT_EQ(Check(phone, Other(code)).Message(), "验证码错误");
  EXPECT_EQ(Check(phone, code).Message(), "验证码已失效，请重新获取");
}

TEST_F(Auth, SmsSendingIsLimitedPerPhone) {
  const std::string phone = "13900000041";
  EXPECT_EQ(SendSms(phone).Code(), 200);
  clock_->Advance(std::chrono::seconds(59));
  // A refused request does not start the minute again: the send one second later, 60 s after the
  // first, goes through.
  Response r = SendSms(phone);
  EXPECT_EQ(r.Code(), 429);
  EXPECT_EQ(r.Message(), "验证码发送过于频繁，请稍后再试");
  EXPECT_EQ(SendSms("13900000042").Code(), 200) << "other phones are not affected";
  clock_->Advance(std::chrono::seconds(1));
  EXPECT_EQ(SendSms(phone).Code(), 200);  // 2
  // With sends at 0 and 60 s already made, these fall at 121, 182 and 243 s. Each keeps more than
  // a minute's distance, so only the hourly count can stop the next one.
  for (int i = 3; i <= 5; ++i) {
    clock_->Advance(std::chrono::seconds(61));
    EXPECT_EQ(SendSms(phone).Code(), 200) << i;
  }
  clock_->Advance(std::chrono::seconds(61));
  // Now at 304 s, the sixth send within the hour. The message differs from the one for sending too
  // soon, which tells the two limits apart.
  r = SendSms(phone);
  EXPECT_EQ(r.Code(), 429);
  EXPECT_EQ(r.Message(), "验证码发送次数已达上限，请一小时后再试");
  // Refused requests send no text.
  EXPECT_EQ(sms_->Sent().size(), 6u);  // five to this phone, one to the other
  // One hour after the first send it may go again.
  clock_->Advance(std::chrono::seconds(3600 - 60 - 3 * 61 - 61));
  // The advance is 3296 s, which brings the clock from 304 to 3600 s. The first send drops out of
  // the window and four remain, so there is room for one more.
  EXPECT_EQ(SendSms(phone).Code(), 200);
}

TEST_F(Auth, CodesExpireAfterTenMinutes) {
  const std::string phone = "13900000051";
  ASSERT_EQ(SendSms(phone).Code(), 200);
  const std::string code = sms_->LastCode(phone);
  // The code still works at 599 s and is dead at exactly 600 s.
  clock_->Advance(std::chrono::seconds(599));
  EXPECT_EQ(Check(phone, code).Code(), 200);
  clock_->Advance(std::chrono::seconds(1));
  const Response r = Check(phone, code);
  EXPECT_EQ(r.Code(), 400);
  EXPECT_EQ(r.Message(), "验证码已失效，请重新获取");
  // Registering applies the same expiry as checking, so a code cannot be used by skipping the
  // check.
  EXPECT_EQ(Register(phone, code).Code(), 400);
}

TEST_F(Auth, CodesDieAfterFiveWrongTries) {
  const std::string phone = "13900000061";
  ASSERT_EQ(SendSms(phone).Code(), 200);
  const std::string code = sms_->LastCode(phone);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Check(phone, Other(code)).Message(), "验证码错误");
  EXPECT_EQ(Check(phone, code).Code(), 200) << "four wrong tries leave the code alive";
  // Checking and registering share one count; otherwise a client could get five tries on each
  // route.
  EXPECT_EQ(Register(phone, Other(code)).Message(), "验证码错误");  // the fifth
  EXPECT_EQ(Register(phone, code).Message(), "验证码已失效，请重新获取");
}

TEST_F(Auth, CodesWorkOnceAndOnlyForTheirPhone) {
  const std::string phone = "13900000071";
  ASSERT_EQ(SendSms(phone).Code(), 200);
  const std::string first = sms_->LastCode(phone);
  // Exactly the minimum gap between two texts to one phone.
  clock_->Advance(std::chrono::seconds(60));
  ASSERT_EQ(SendSms(phone).Code(), 200);
  const std::string code = sms_->LastCode(phone);
  // Codes are random, so two in a row can be equal; the old one would then rightly still work.
  if (first != code) {
    EXPECT_EQ(Check(phone, first).Code(), 400) << "a new code replaces the old one";
  }
  // The code is right but was sent to another phone.
  EXPECT_EQ(Check("13900000072", code).Code(), 400);
  EXPECT_EQ(Check(phone, code).Code(), 200);
  EXPECT_EQ(Check(phone, code).Code(), 200) << "checking does not use the code up";
  EXPECT_EQ(Register(phone, code).Code(), 200);
  // Registering used the code up, so password recovery must refuse it as well. The sign-in below
  // shows that the refused request left the password unchanged.
  const Response again = Post("/api/ARAuth/update",
                              Obj({{"Phone", phone},
                                   {"Pwd", Md5Hex("other1234")},
                                   {"SmsCode", Md5Hex(code)},
                                   {"ClientId", "R"}}),
                              std::nullopt);
  EXPECT_EQ(again.Message(), "验证码已失效，请重新获取");
  EXPECT_TRUE(LoginAs("Phone", phone, "other1234").Data().is_null());
}

// The account limit alone, as when failures come from many addresses.
class AccountLock : public Auth {
 protected:
  // All failures here come from one address, whose own limit would stop them after 30. Raising it
  // to 1000 lets the account limit of 100 be reached first.
  void Configure(ServerSettings& s) override { s.maxFailedLoginsPerAddress = 1000; }
};

TEST_F(AccountLock, TooManyFailedLoginsLockTheAccountForAnHour) {
  for (int i = 0; i < 100; ++i) {
    // Phone and user id count as the same account.
    const Response r =
        LoginAs(i % 2 ? "Phone" : "id", i % 2 ? alice_.phone : alice_.id, "wrongpass1");
    ASSERT_EQ(r.Message(), "账号或密码错误") << i;
  }
  // The correct password is refused as well, so the lock does not reveal whether a guess was
  // right.
  Response r = LoginAs("Phone", alice_.phone, alice_.password);
  EXPECT_EQ(r.Code(), 429);
  EXPECT_EQ(r.Message(), "登录失败次数过多，请一小时后再试");
  EXPECT_TRUE(r.Data().is_null());
  EXPECT_EQ(LoginAs("Phone", bob_.phone, bob_.password).Code(), 200) << "other accounts sign in";
  EXPECT_EQ(CodeWith(alice_.token), 200) << "existing sessions are not affected";
  Restart();
  EXPECT_EQ(LoginAs("Phone", alice_.phone, alice_.password).Code(), 429)
      << "a restart keeps the lock";
  // The clock stood still during the 100 failures, so they all age out together: 59 minutes is too
  // early, 60 is enough.
  clock_->Advance(std::chrono::minutes(59));
  EXPECT_EQ(LoginAs("id", alice_.id, alice_.password).Code(), 429);
  clock_->Advance(std::chrono::minutes(1));
  EXPECT_EQ(LoginAs("id", alice_.id, alice_.password).Code(), 200);
}

// A second node of the service on the same database and data directory, as behind a
// load balancer.
class TwoNodes : public AccountLock {
 protected:
  void SetUp() override {
    AccountLock::SetUp();
    // A return from the base SetUp does not end this one, so a skipped or failed setup has to be
    // noticed here before a second server is started.
    if (IsSkipped() || HasFatalFailure()) return;
    nodeB_ = std::make_unique<StudyServer>(settings_);
    nodeB_->Start();
    // The port is known only after Start. Node B's certificate is checked against the CA file that
    // it reports itself.
    clientB_ = std::make_unique<httplib::SSLClient>("127.0.0.1", nodeB_->Port());
    clientB_->set_ca_cert_path(nodeB_->CaCertificate().string());
    clientB_->enable_server_certificate_verification(true);
    clientB_->set_read_timeout(10);
  }
  // Goes in reverse order of SetUp, the client before its server and node B before the base
  // fixture. SetUp may have returned early, so node B can be null.
  void TearDown() override {
    clientB_.reset();
    if (nodeB_) nodeB_->Stop();
    nodeB_.reset();
    AccountLock::TearDown();
  }
  // Runs the requests of `f` against node B instead of node A.
  template <class F>
  auto OnB(F f) {
    // The helpers all send through client_, so swapping the pointers redirects them without a
    // second set. The callable must return a value, which is handed on after the swap back.
    std::swap(client_, clientB_);
    auto result = f();
    std::swap(client_, clientB_);
    return result;
  }

  std::unique_ptr<StudyServer> nodeB_;
  std::unique_ptr<httplib::SSLClient> clientB_;
};

TEST_F(TwoNodes, CodesLocksAndSessionsHoldOnEveryNode) {
  const std::string phone = "13900000044";
  ASSERT_EQ(SendSms(phone).Code(), 200);
  const std::string code = sms_->LastCode(phone);
  // Node B has sent nothing itself, so it must be reading the send time that node A stored.
  EXPECT_EQ(OnB([&] { return SendSms(phone); }).Message(), "验证码发送过于频繁，请稍后再试");
  EXPECT_EQ(OnB([&] { return Check(phone, code); }).Data(), "验证成功")
      << "sent on A, checked on B";
  EXPECT_EQ(OnB([&] { return CodeWith(alice_.token); }), 200) << "a session of A is one of B";
  // All 100 failures go through node A; node B then has to refuse although it saw none of them.
  for (int i = 0; i < 100; ++i)
    ASSERT_EQ(LoginAs("Phone", alice_.phone, "wrongpass1").Code(), 400) << i;
  const Response onB = OnB([&] { return LoginAs("Phone", alice_.phone, alice_.password); });
  EXPECT_EQ(onB.Code(), 429) << "the lock set through A holds on B";
  EXPECT_EQ(onB.Message(), "登录失败次数过多，请一小时后再试");
}

TEST_F(AccountLock, UnknownAccountsAreLimitedToo) {
  // The number belongs to no account, yet failures are counted for it: 100 plain refusals, then
  // 429, the same run as for an existing account.
  for (int i = 0; i < 100; ++i)
    ASSERT_EQ(LoginAs("Phone", "13911110000", "wrongpass1").Code(), 400);
  EXPECT_EQ(LoginAs("Phone", "13911110000", "wrongpass1").Code(), 429);
}

// Sign-in from another loopback address, on its own connection.
Response LoginFrom(const std::string& source, int port, const std::filesystem::path& ca,
                   const std::string& phone, const std::string& password) {
  // Binds to the source address, which the shared HTTPS client does not do here.
  RawClient client(port, source);
  // Returned with none of its fields set when the handshake fails or no answer comes within five
  // seconds.
  Response out;
  if (!client.Handshake(ca)) return out;
  const std::string body = Json::Dump(
      Obj({{"Pwd", Md5Hex(password)}, {"LoginMethod", 2}, {"ClientId", "FAR"}, {"Phone", phone}}));
  client.Send(
      RawClient::Request("POST", "/api/ARAuth/login", "Content-Type: application/json\r\n", body));
  const auto r = client.ReadResponse(std::chrono::seconds(5));
  if (!r) return out;
  // Copies the raw answer into the fixture's type, so callers can use Code() and the rest as for
  // any other request.
  out.status = r->status;
  out.body = r->body;
  out.json = Json::Parse(r->body);
  return out;
}

TEST_F(Auth, OneAddressCannotLockAccountsNorSprayPasswords) {
  // One password tried on many accounts from one address: the address is slowed after
  // 30 failures, whatever account it tries next, even with the right password.
  for (int i = 0; i < 30; ++i)
    ASSERT_EQ(LoginAs("Phone", "139222200" + std::to_string(10 + i), "spray1234").Code(), 400) << i;
  Restart();  // what the limit needs outlives the process
  // Alice's account has no failures of its own, so the refusal comes from the 30 failures counted
  // for the address.
  const Response slowed = LoginAs("Phone", alice_.phone, alice_.password);
  EXPECT_EQ(slowed.Code(), 429);
  EXPECT_EQ(slowed.Message(), "登录失败次数过多，请一小时后再试");
  // The accounts themselves are not locked: their owners sign in from elsewhere.
  const Response far = LoginFrom("127.0.0.2", server_->Port(), server_->CaCertificate(),
                                 alice_.phone, alice_.password);
  EXPECT_EQ(far.Code(), 200) << far.body;
  clock_->Advance(std::chrono::hours(1));
  EXPECT_EQ(LoginAs("Phone", alice_.phone, alice_.password).Code(), 200);
}

TEST_F(Auth, OneAddressCannotTextAnyNumberOfPhones) {
  for (int i = 0; i < 20; ++i)
    ASSERT_EQ(SendSms("139333300" + std::to_string(10 + i)).Code(), 200) << i;
  // This phone has had no text yet, so only the count for the address, 20 within the hour, can
  // refuse it.
  const Response limited = SendSms("13933330099");
  EXPECT_EQ(limited.Code(), 429);
  EXPECT_EQ(limited.Message(), "验证码发送次数已达上限，请一小时后再试");
  EXPECT_EQ(sms_->Sent().size(), 20u);
  // The same phone as in the refused request, now from another address. It succeeds, so the
  // refusal was not held against the phone.
  RawClient other(server_->Port(), "127.0.0.2");
  ASSERT_TRUE(other.Handshake(server_->CaCertificate()));
  other.Send(RawClient::Request("GET", "/api/SmsMessage/sendSms/13933330099"));
  const auto r = other.ReadResponse(std::chrono::seconds(5));
  ASSERT_TRUE(r);
  EXPECT_EQ(Json::Parse(r->body)["code"], 200) << "other clients still get their texts";
  clock_->Advance(std::chrono::hours(1));
  EXPECT_EQ(SendSms("13933330098").Code(), 200);
}

TEST(AddressKeys, IPv6ClientsCountByTheirNetwork) {
  // One host usually holds a whole /64: counting single IPv6 addresses would let it
  // start afresh with every address it picks.
  EXPECT_EQ(AddressKey("2001:db8:1:2::1"), AddressKey("2001:db8:1:2:ffff:0:0:9"));
  // The first 64 bits differ in their last group, 2 against 3, so these are two networks.
  EXPECT_NE(AddressKey("2001:db8:1:2::1"), AddressKey("2001:db8:1:3::1"));
  // IPv4 addresses count whole; neighbours are not lumped together.
  EXPECT_NE(AddressKey("127.0.0.1"), AddressKey("127.0.0.2"));
  // The loopback addresses of the two families get separate keys.
  EXPECT_NE(AddressKey("::1"), AddressKey("127.0.0.1"));
}

}  // namespace
}  // namespace Orvanta::Server::Testing

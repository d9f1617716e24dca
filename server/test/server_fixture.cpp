/*
 * Runs the real service inside the test process, fills it with known users and studies, and sends
 * it requests over HTTPS. SetUp keeps a fixed order: settings pass through Configure, the server
 * is built, rows and files are written straight into its storage, and only then is it started and
 * are both users signed in. The request helpers all end in Send, which turns an answer into a
 * Response whose accessors tolerate a body without the expected envelope. settings_ holds what the
 * server was built with, so Restart can build another one on the same data.
 */
#include "server/test/server_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <pqxx/pqxx>
#include <random>

#include "server/auth/random.h"
#include "server/auth/sms_service.h"
#include "server/storage/file_util.h"
#include "server/storage/study_store.h"
#include "server/storage/user_store.h"
#include "server/test/pg_cluster.h"
#include "server/time_util.h"

namespace Orvanta::Server::Testing {

// The running server and the test share this sink, so each access to sent_ takes the lock.
void CapturingSmsSink::Deliver(const std::string& phone, const std::string& code, int) {
  std::lock_guard lock(mutex_);
  sent_.push_back({phone, code});
}

// Returns a copy made under the lock, which later deliveries cannot change while the test looks at
// it.
std::vector<CapturedSms> CapturingSmsSink::Sent() {
  std::lock_guard lock(mutex_);
  return sent_;
}

std::string CapturingSmsSink::LastCode(const std::string& phone) {
  std::lock_guard lock(mutex_);
  // Searches from the newest backwards, so after two requests for one phone the second code is
  // returned.
  for (auto it = sent_.rbegin(); it != sent_.rend(); ++it)
    if (it->phone == phone) return it->code;
  return "";
}

// Anything but an object with an integer "code" gives -1, so a test comparing with 200 fails
// cleanly instead of throwing. A body of {"code":"200"} also gives -1, since its code is a string.
int Response::Code() const {
  if (!json || !json->is_object() || !json->contains("code") ||
      !(*json)["code"].is_number_integer())
    return -1;
  return (*json)["code"].get<int>();
}

std::string Response::Message() const {
  if (!json || !json->is_object() || !json->contains("message") || !(*json)["message"].is_string())
    return "";
  return (*json)["message"].get<std::string>();
}

// The reference points into this Response, which must therefore outlive it: keep the Response in a
// variable before holding on to its data. The null value used as a fallback is static and has no
// such limit.
const Json::Value& Response::Data() const {
  static const Json::Value kNull;
  if (!json || !json->is_object() || !json->contains("data")) return kNull;
  return (*json)["data"];
}

std::string Encode(const std::string& value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The loop variable is unsigned because a byte above 127 could be negative as a plain char,
  // which isalnum does not accept and which would index kHex below zero. Text in UTF-8 is escaped
  // byte by byte.
  for (const unsigned char c : value) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      // High half first, then low: '+' is 0x2B, so kHex[2] and kHex[11] give %2B.
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::vector<std::string> Members(const Json::Value& object) {
  std::vector<std::string> out;
  if (!object.is_object()) return out;
  for (const auto& item : object.items()) out.push_back(item.key());
  return out;
}

// With ORVANTA_TEST_POSTGRES set the suites run against PostgreSQL: one cluster for the
// whole program (stopped when it exits), the schema emptied before every test so that
// each starts from nothing, as with a fresh SQLite file.
std::string TestDatabaseUrl() {
  // Only the presence of the variable counts; set to an empty value, it still selects PostgreSQL.
  if (std::getenv("ORVANTA_TEST_POSTGRES") == nullptr) return "";
  // The static runs the lambda on the first call only, so the database is created once and later
  // calls just empty it.
  static const std::unique_ptr<PgCluster> cluster = [] {
    auto c = std::make_unique<PgCluster>();
    c->CreateDatabase("orvanta_test");
    return c;
  }();
  const std::string url = cluster->Url("orvanta_test");
  pqxx::connection c(url);
  // Without a transaction each statement takes effect at once, so no commit follows. Dropping the
  // schema also removes the version table, and the next storage builds everything again.
  pqxx::nontransaction tx(c);
  tx.exec("DROP SCHEMA public CASCADE");
  tx.exec("CREATE SCHEMA public");
  return url;
}

void ServerFixture::SetUp() {
  // Checked before TestDatabaseUrl() is called below, since that call would try to start the
  // cluster.
  if (std::getenv("ORVANTA_TEST_POSTGRES") != nullptr && !PgCluster::Binaries()) {
    // CI installs PostgreSQL: there a missing cluster is a failure, not a skip.
    if (std::getenv("CI") != nullptr) FAIL() << "PostgreSQL is not installed";
    GTEST_SKIP() << "PostgreSQL is not installed (apt-get install postgresql): suite skipped";
  }
  std::random_device random;
  // tmpfs when there is one: the tests flush files like the service does, and a busy
  // disk would make that the slowest part of every test.
  const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                         ? "/dev/shm"
                                         : std::filesystem::temp_directory_path();
  dataDir_ =
      base / ("orvanta-server-test-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
  clock_ = std::make_shared<FakeClock>(std::chrono::system_clock::now());
  sms_ = std::make_shared<CapturingSmsSink>();

  ServerSettings settings;
  settings.dataDir = dataDir_;
  // Port 0 lets the system pick a free port; StartClient asks the server which one it got.
  settings.port = 0;
  // Every test hashes two passwords here and signs in twice, so the cheapest cost keeps the suites
  // quick.
  settings.passwordCost = PasswordCost::Minimum();
  settings.clock = clock_;
  settings.smsSink = sms_;
  settings.threads = 8;
  settings.dbConnections = 4;
  // This call empties the PostgreSQL database, so it must come before the server is built and must
  // not be repeated in Restart, which would lose the data it is meant to keep.
  settings.database = TestDatabaseUrl();
  // Runs after the defaults are filled in, so an override has the last word. The copy into
  // settings_ follows it, so that a restarted server gets the same changes.
  Configure(settings);
  settings_ = settings;
  // Building the server already gives a usable Context(); it answers no requests until
  // StartClient, so the rows below are in place before the first one.
  server_ = std::make_unique<StudyServer>(settings);

  ServerContext& ctx = server_->Context();
  for (TestUser* user : {&alice_, &bob_}) {
    UserRow row;
    row.info.id = user->id;
    row.info.phone = user->phone;
    // Bob's name stays empty, so the tests have one account with a name and one without.
    row.info.name = user->id == "alice01" ? "Alice" : "";
    row.info.role = "doctor";
    row.info.loginCount = 1;
    row.info.createTime = LocalDateTime(clock_->Now() - std::chrono::hours(24 * 30));
    // Clients send the MD5 of the password as Pwd, so the stored hash is taken over that digest.
    // Hashing the plain password here would make both logins below fail.
    row.passwordHash = ctx.hasher.Hash(Md5Hex(user->password));
    ctx.storage.Write([&](StorageSession& store) { store.InsertUser(row); });
  }
  // The last number is the age in days. By creation time the order is s1, a1, a3, b1, a2, which
  // differs from the order of insertion, so sorting by time can be told apart from sorting by id.
  a1_ = AddStudy(alice_.id, "PA", "Alice liver early", 2, 2, 30);
  a2_ = AddStudy(alice_.id, "PA", "Alice liver late", 2, 1, 10);
  a3_ = AddStudy(alice_.id, "PB", "Alice hip", 5, 1, 20);
  b1_ = AddStudy(bob_.id, "PC", "Bob liver", 2, 2, 15);
  s1_ = AddStudy("", "PS", "Sample liver", 2, 1, 300, true);

  StartClient();

  alice_.token = Login(alice_.phone, alice_.password, "ALICE-PHONE");
  bob_.token = Login(bob_.phone, bob_.password, "BOB-PHONE");
  ASSERT_FALSE(alice_.token.empty());
  ASSERT_FALSE(bob_.token.empty());
}

// The server starts first because its port is known only then. The client is made anew each time,
// as a restarted server may listen on another port.
void ServerFixture::StartClient() {
  server_->Start();
  client_ = std::make_unique<httplib::SSLClient>("127.0.0.1", server_->Port());
  client_->set_ca_cert_path(server_->CaCertificate().string());
  client_->enable_server_certificate_verification(true);
  client_->set_connection_timeout(5);
  client_->set_read_timeout(10);
}

// The old server is gone before the new one is built, so two never work on the same data at once.
// References taken from server_->Context() are invalid afterwards. clock_ and sms_ are shared
// through settings_, so the fake time and the captured texts carry over.
void ServerFixture::Restart() {
  client_.reset();
  server_->Stop();
  server_.reset();
  server_ = std::make_unique<StudyServer>(settings_);
  StartClient();
}

// Also runs when SetUp ended early with a skip or a failure, so server_ may be null here. The
// error code keeps a failed removal from throwing.
void ServerFixture::TearDown() {
  client_.reset();
  if (server_) server_->Stop();
  server_.reset();
  std::error_code ec;
  std::filesystem::remove_all(dataDir_, ec);
}

TestStudy ServerFixture::AddStudy(const std::string& owner, const std::string& patientUID,
                                  const std::string& displayName, int studyType, int files,
                                  int daysAgo, bool sample) {
  ServerContext& ctx = server_->Context();
  TestStudy out;
  out.owner = owner;
  out.patientUID = patientUID;
  out.displayName = displayName;
  StudyRow study;
  study.guid = Random::Guid();
  study.ownerId = owner;
  study.isDefault = sample;
  study.studyName = displayName + " CT";
  study.patientUID = patientUID;
  study.patientName = "Patient " + patientUID;
  study.displayName = displayName;
  study.patientBirthday = DateTime::FromParts(1960, 12, 1).value();
  study.patientSex = 1;
  study.checkDate = DateTime::FromParts(2024, 1, 2, 3, 4, 5).value();
  // Both time columns come from this one value, so the local text and the microseconds describe
  // the same moment.
  const TimePoint created = clock_->Now() - std::chrono::hours(24 * daysAgo);
  study.createTime = LocalDateTime(created);
  study.createdAt = UnixMicros(created);
  study.studyType = studyType;
  study.coverImage = Random::Guid() + ".png";
  WriteFileAtomically(ctx.coversDir / study.coverImage, "\x89PNG\r\n\x1a\ncover of " + displayName,
                      0600);
  std::vector<FileRow> rows;
  for (int i = 0; i < files; ++i) {
    FileRow f;
    f.descriptor.id = Random::Guid();
    f.descriptor.displayName = "tissue" + std::to_string(i);
    f.descriptor.extension = ".PLY";
    f.descriptor.arStudyGUID = study.guid;
    f.descriptor.color = "#C46252";
    f.descriptor.volume = 12.5f;
    // Only the second file gets group 3 and lesion data. Of the seeded studies a1 and b1, with two
    // files, have such a file; a2, a3 and s1 have none.
    f.descriptor.groupType = i == 1 ? 3 : 0;
    if (i == 1)
      f.descriptor.lesionInfo =
          R"({"LD":12.5,"PD":10,"MaxCT":90,"MinCT":-5,"MeanCT":40,"MaxSliceArea":1.2})";
    // The text names the study and the file number, so a test can tell which file it was given.
    // The size recorded below is measured from these same bytes and matches a download.
    const std::string bytes = "ply\nformat ascii 1.0\ncomment " + displayName + " file " +
                              std::to_string(i) + "\nend_header\n";
    f.descriptor.fileSize = static_cast<int32_t>(bytes.size());
    f.blob = Random::Guid() + ".bin";
    WriteFileAtomically(ctx.filesDir / f.blob, bytes, 0600);
    // The id is copied out before f is moved into rows.
    out.fileIds.push_back(*f.descriptor.id);
    rows.push_back(std::move(f));
  }
  // The id is drawn in the same write as the inserts. Positions count up from 0 in the order of
  // rows, so fileIds[i] is the file at position i.
  ctx.storage.Write([&](StorageSession& store) {
    study.id = store.NewStudyId();
    store.InsertStudy(study);
    int position = 0;
    for (const FileRow& f : rows) store.InsertFile(study.guid, position++, f);
  });
  out.guid = study.guid;
  out.id = study.id;
  return out;
}

Response ServerFixture::Send(const std::string& method, const std::string& target,
                             const std::optional<std::string>& token, const std::string& body,
                             const std::string& contentType, const httplib::Headers& extra) {
  httplib::Headers headers = extra;
  // No token means no Authorization header at all, while an empty string still sends "Bearer "
  // with nothing after it. emplace adds and does not replace, so an Authorization in extra would
  // be sent as well.
  if (token) headers.emplace("Authorization", "Bearer " + *token);
  auto run = [&]() -> httplib::Result {
    if (method == "GET") return client_->Get(target.c_str(), headers);
    if (method == "POST") return client_->Post(target.c_str(), headers, body, contentType.c_str());
    if (method == "DELETE")
      return client_->Delete(target.c_str(), headers, body, contentType.c_str());
    // Any method other than the three above is sent as PUT.
    return client_->Put(target.c_str(), headers, body, contentType.c_str());
  };
  const httplib::Result result = run();
  Response r;
  // Without an answer the Response keeps status 0 and no json, so Code() gives -1.
  if (!result) return r;
  r.status = result->status;
  r.body = result->body;
  r.contentType = result->get_header_value("Content-Type");
  // Compares only the beginning, so a charset after the type does not matter. A body that fails to
  // parse leaves json empty while status and body stay readable.
  if (r.contentType.rfind("application/json", 0) == 0) {
    try {
      r.json = Json::Parse(r.body);
    } catch (const Json::Error&) {
    }
  }
  return r;
}

Response ServerFixture::Get(const std::string& target, const std::optional<std::string>& token) {
  return Send("GET", target, token);
}

Response ServerFixture::Post(const std::string& target, const Json::Value& body,
                             const std::optional<std::string>& token) {
  return Send("POST", target, token, Json::Dump(body));
}

Response ServerFixture::Delete(const std::string& target, const Json::Value& body,
                               const std::optional<std::string>& token) {
  return Send("DELETE", target, token, Json::Dump(body));
}

// Fields go out in key order, as the map holds them: {b: "x&y", a: "1 2"} becomes a=1%202&b=x%26y.
Response ServerFixture::PostForm(const std::string& target,
                                 const std::map<std::string, std::string>& fields,
                                 const std::optional<std::string>& token) {
  std::string body;
  for (const auto& [key, value] : fields) {
    if (!body.empty()) body += "&";
    body += Encode(key) + "=" + Encode(value);
  }
  return Send("POST", target, token, body, "application/x-www-form-urlencoded");
}

std::string ServerFixture::Login(const std::string& phone, const std::string& password,
                                 const std::string& clientId) {
  Json::Value body = Json::Value::object();
  body["Pwd"] = Md5Hex(password);
  body["LoginMethod"] = 2;
  body["ClientId"] = clientId;
  body["channel"] = "0";
  body["softwareId"] = "Orvanta";
  body["Phone"] = phone;
  const Response r = Post("/api/ARAuth/login", body, std::nullopt);
  if (r.Code() != 200) return "";
  // The answer carries the session token in the field pwd of its data.
  return r.Data().value("pwd", "");
}

std::string ServerFixture::Snapshot() {
  ServerContext& ctx = server_->Context();
  std::string out = ctx.storage.Snapshot();
  for (const auto& dir : {ctx.filesDir, ctx.coversDir}) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order; without sorting, two snapshots of the same files
    // could differ.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) out += name + "\n";
  }
  return out;
}

}  // namespace Orvanta::Server::Testing

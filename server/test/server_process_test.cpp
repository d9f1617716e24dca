// The orvanta-server program itself: started as a user would start it, with the demo,
// on an ephemeral loopback port; it prints its address, CA and demo accounts, serves
// the app's calls over verified HTTPS, delivers verification texts to the outbox,
// keeps its identity and data across restarts, and stops cleanly on SIGTERM.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <regex>
#include <thread>

#include "core/record/json.h"
#include "server/auth/sms_service.h"

namespace Orvanta::Server {
namespace {

namespace fs = std::filesystem;

// A child program, the read end of its output pipe and all text read so far. Copies refer to the
// same child and pipe, and destruction releases nothing, so a test must end the child with Stop()
// or wait for it itself.
struct Process {
  pid_t pid = -1;
  int out = -1;
  std::string output;

  // Reads the program's output until `pattern` appears or the time is up.
  bool WaitFor(const std::regex& pattern, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      // Searches all the text collected so far, so a pattern split between two reads is found, and
      // so is one that was printed before this call.
      if (std::regex_search(output, pattern)) return true;
      char buffer[4096];
      const ssize_t n = ::read(out, buffer, sizeof buffer);
      if (n > 0) {
        output.append(buffer, static_cast<size_t>(n));
      } else if (n == 0) {
        // Zero bytes means that every write end is closed, normally because the program has ended.
        // No more text can come, so this search is the last.
        return std::regex_search(output, pattern);
      } else {
        // The pipe does not block: a read with nothing to fetch returns -1, and a short pause
        // avoids a busy loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    return false;
  }

  // Asks the program to end and polls for up to ten seconds, since waitpid with WNOHANG returns 0
  // while the child still runs. After that the child is killed and reaped, and the result is -1.
  int Stop() {
    ::kill(pid, SIGTERM);
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::close(out);
    // An end by signal also counts as -1, so 0 means that the program finished by itself and
    // reported success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

// Runs the server binary with standard output and error joined in one pipe. The parent closes its
// copy of the write end; otherwise a read would never report the end of the output after the child
// has gone.
Process Start(const std::vector<std::string>& args) {
  int pipeFds[2];
  EXPECT_EQ(::pipe(pipeFds), 0);
  Process p;
  p.pid = ::fork();
  // In the child. If execv fails, _exit(127) leaves at once without running the exit handlers or
  // flushing the buffers inherited from the test program.
  if (p.pid == 0) {
    ::dup2(pipeFds[1], 1);
    ::dup2(pipeFds[1], 2);
    ::close(pipeFds[0]);
    std::vector<char*> argv;
    std::string binary = ORVANTA_SERVER_BINARY;
    argv.push_back(binary.data());
    // execv takes pointers to writable characters, so the constant arguments are copied. binary
    // and copy must stay alive and unchanged until the call, as argv only points into them.
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
  p.out = pipeFds[0];
  return p;
}

// A file that cannot be opened gives an empty string.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ServerProcess : public ::testing::Test {
 protected:
  // Only chooses the name and creates nothing; the path goes to the server as --data. Removing it
  // in TearDown does no harm if it was never created.
  void SetUp() override {
    std::random_device random;
    dir_ = fs::temp_directory_path() /
           ("orvanta-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Starts the demo server and returns a client that trusts the CA it printed.
  std::unique_ptr<httplib::SSLClient> StartDemo(Process& p) {
    p = Start({"--demo", "--demo-small", "--demo-coarse", "--data", dir_.string(), "--listen",
               "127.0.0.1:0"});
    // The address and the CA path are searched for below without further waiting, so this must be
    // a line printed after both. The long limit leaves time for the demo data to be made.
    EXPECT_TRUE(p.WaitFor(std::regex("demo account: phone 13800000002"), std::chrono::seconds(90)))
        << p.output;
    // The matches hold positions inside p.output, so nothing may be appended to it until url and
    // ca have been used.
    std::smatch url, ca;
    EXPECT_TRUE(std::regex_search(p.output, url,
                                  std::regex("listening on https://127\\.0\\.0\\.1:(\\d+)/")));
    EXPECT_TRUE(std::regex_search(p.output, ca, std::regex("CA certificate: (\\S+)")));
    // Null lets the caller's ASSERT stop the test, which an EXPECT in here cannot do.
    if (url.empty() || ca.empty()) return nullptr;
    caPath_ = ca[1];
    auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", std::stoi(url[1]));
    client->set_ca_cert_path(caPath_.c_str());
    client->enable_server_certificate_verification(true);
    return client;
  }

  // Returns the token from data.pwd, or an empty string when there is no answer or the code is not
  // 200.
  static std::string Login(httplib::SSLClient& c, const std::string& phone,
                           const std::string& password) {
    Json::Value body = Json::Value::object();
    body["Pwd"] = Md5Hex(password);
    body["LoginMethod"] = 2;
    body["ClientId"] = "E2E";
    body["channel"] = "0";
    body["softwareId"] = "Orvanta";
    body["Phone"] = phone;
    const auto r = c.Post("/api/ARAuth/login", Json::Dump(body), "application/json");
    if (!r) return "";
    const Json::Value answer = Json::Parse(r->body);
    return answer["code"] == 200 ? answer["data"]["pwd"].get<std::string>() : "";
  }

  fs::path dir_;
  std::string caPath_;
};

TEST_F(ServerProcess, DemoServesTheAppAndStopsCleanly) {
  Process p;
  auto client = StartDemo(p);
  ASSERT_TRUE(client);
  EXPECT_NE(p.output.find("password demo1234"), std::string::npos);
  const std::string token = Login(*client, "13800000001", "demo1234");
  ASSERT_FALSE(token.empty());
  const httplib::Headers auth = {{"Authorization", "Bearer " + token}};
  const auto list = client->Get(
      "/api/ARStudy/"
      "GetARStudyList?UserID=demo01&pageSize=10&pageNum=1&IsUp2Down=False&StudyType=2&isDefault=1",
      auth);
  ASSERT_TRUE(list);
  const Json::Value page = Json::Parse(list->body);
  ASSERT_EQ(page["code"], 200);
  ASSERT_GE(page["data"]["studyList"].size(), 3u);
  const std::string guid = page["data"]["studyList"][0]["arStudies"]["arStudyGUID"];
  const Json::Value study =
      Json::Parse(client->Get("/api/ARStudy/GetARStudyAgg/" + guid, auth)->body);
  const Json::Value& file = study["data"]["modelFileInfoList"][0];
  const auto bytes = client->Get("/api/ARFile/download/" + file["id"].get<std::string>(), auth);
  ASSERT_TRUE(bytes);
  // The size in the study's record, the bytes received and the Content-Length header must all
  // agree.
  EXPECT_EQ(static_cast<int>(bytes->body.size()), file["fileSize"].get<int>());
  EXPECT_EQ(bytes->get_header_value("Content-Length"), std::to_string(file["fileSize"].get<int>()));

  // A verification text goes to the console and the outbox of the data directory.
  ASSERT_EQ(Json::Parse(client->Get("/api/SmsMessage/sendSms/13700000001")->body)["code"], 200);
  std::smatch code;
  // Read right after the answer, so the text must be in the outbox by the time the request
  // returns. The console line travels through the pipe and is waited for instead.
  const std::string outbox = Read(dir_ / "sms-outbox.log");
  ASSERT_TRUE(
      std::regex_search(outbox, code, std::regex("13700000001: verification code (\\d{6})")));
  EXPECT_TRUE(p.WaitFor(std::regex("SMS to 13700000001"), std::chrono::seconds(5)));
  Json::Value reg = Json::Value::object();
  reg["Phone"] = "13700000001";
  reg["Pwd"] = Md5Hex("e2epass123");
  // The code is sent as the MD5 of its six digits, like the password. code[1] points into outbox,
  // which must still exist here.
  reg["SmsCode"] = Md5Hex(code[1].str());
  reg["ClientId"] = "E2E";
  EXPECT_EQ(
      Json::Parse(
          client->Post("/api/ARAuth/Register", Json::Dump(reg), "application/json")->body)["code"],
      200);

  // A client that hangs up in the middle of a large download leaves the service running.
  const std::string blob =
      (dir_ / "files" / (file["checksum"].get<std::string>() + ".bin")).string();
  ASSERT_TRUE(fs::exists(blob));
  // The stream is a temporary, closed at the end of this statement, so all 48 MiB (50331648 bytes)
  // are written before the first download. That is far more than the client takes, so the server
  // is still sending when it hangs up.
  std::ofstream(blob, std::ios::binary | std::ios::trunc) << std::string(48 << 20, 'x');
  for (int attempt = 0; attempt < 3; ++attempt) {
    size_t received = 0;
    const auto aborted =
        client->Get(("/api/ARFile/download/" + file["id"].get<std::string>()).c_str(), auth,
                    [&](const char*, size_t n) {
                      received += n;
                      // Returning false once 256 KiB (262144 bytes) have arrived makes the client
                      // drop the connection, and the result then counts as failed.
                      return received < (256 << 10);
                    });
    EXPECT_FALSE(aborted);
  }
  // By default, writing to a closed connection raises SIGPIPE and ends a process. An answer here
  // shows that the server outlived all three broken downloads.
  const auto alive = client->Get("/api/Department", auth);
  ASSERT_TRUE(alive) << p.output;
  EXPECT_EQ(Json::Parse(alive->body)["code"], 200);

  EXPECT_EQ(p.Stop(), 0);
  EXPECT_EQ(p.output.find(token), std::string::npos) << "tokens never reach the console";

  // Restarted on the same data: same CA, same studies, accounts kept, no second seeding.
  const std::string ca = Read(caPath_);
  // A new Process starts with empty output, so the search for "demo study" below sees only what
  // the second run printed.
  Process again;
  auto client2 = StartDemo(again);
  ASSERT_TRUE(client2);
  // caPath_ was set again by StartDemo; the content must match what was read before the restart.
  EXPECT_EQ(Read(caPath_), ca);
  EXPECT_EQ(again.output.find("demo study"), std::string::npos) << again.output;
  EXPECT_FALSE(Login(*client2, "13700000001", "e2epass123").empty());
  const std::string token2 = Login(*client2, "13800000001", "demo1234");
  const auto list2 = client2->Get(
      "/api/ARStudy/"
      "GetARStudyList?UserID=demo01&pageSize=10&pageNum=1&IsUp2Down=False&StudyType=2&isDefault=1",
      httplib::Headers{{"Authorization", "Bearer " + token2}});
  // The total is compared with the one from the first run, so studies seeded twice or lost would
  // show.
  EXPECT_EQ(Json::Parse(list2->body)["data"]["num"], page["data"]["num"]);
  EXPECT_EQ(again.Stop(), 0);
}

// Both programs are expected to end by themselves, so the test waits for them instead of calling
// Stop(). The exit codes tell the cases apart: 1 for plain HTTP beyond loopback, 2 for an unknown
// option. A binary that could not be run would give 127.
TEST_F(ServerProcess, RefusesUnsafeOrUnknownOptions) {
  Process http = Start({"--http", "--data", dir_.string(), "--listen", "0.0.0.0:0"});
  EXPECT_TRUE(http.WaitFor(std::regex("loopback"), std::chrono::seconds(10))) << http.output;
  int status = 0;
  ::waitpid(http.pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  Process unknown = Start({"--bogus"});
  EXPECT_TRUE(unknown.WaitFor(std::regex("usage"), std::chrono::seconds(10)));
  ::waitpid(unknown.pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
}  // namespace Orvanta::Server

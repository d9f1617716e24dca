#pragma once
// The real service, started in-process on an ephemeral loopback port with HTTPS, a
// fake clock and a capturing SMS sink, and a client that trusts its generated CA.
// Every test gets a fresh data directory with two users and their studies.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/record/json.h"
#include "server/clock.h"
#include "server/study_server.h"

namespace Orvanta::Server::Testing {

struct CapturedSms {
  std::string phone, code;
};

class CapturingSmsSink final : public SmsSink {
 public:
  void Deliver(const std::string& phone, const std::string& code, int) override;
  std::vector<CapturedSms> Sent();
  // The latest code sent to the phone ("" if none).
  std::string LastCode(const std::string& phone);

 private:
  std::mutex mutex_;
  std::vector<CapturedSms> sent_;
};

struct Response {
  int status = 0;  // 0: no answer
  std::string body;
  std::string contentType;
  std::optional<Json::Value> json;

  int Code() const;  // the envelope's code, -1 without one
  std::string Message() const;
  const Json::Value& Data() const;
};

struct TestUser {
  std::string id, phone, password;
  std::string token;  // signed in by the fixture
};

struct TestStudy {
  std::string guid;
  int32_t id = 0;
  std::string owner, patientUID, displayName;
  std::vector<std::string> fileIds;
};

// The PostgreSQL database of the suites, emptied, when ORVANTA_TEST_POSTGRES is set (one
// cluster for the whole program); "" otherwise.
std::string TestDatabaseUrl();

// Percent-encodes a query or path value.
std::string Encode(const std::string& value);
// Names of the members of a JSON object, in order.
std::vector<std::string> Members(const Json::Value& object);

// A JSON object from its members, for request bodies.
inline Json::Value Obj(std::initializer_list<std::pair<const char*, Json::Value>> members) {
  Json::Value out = Json::Value::object();
  for (const auto& [k, v] : members) out[k] = v;
  return out;
}

class ServerFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Override to change settings before the server starts.
  virtual void Configure(ServerSettings&) {}

  Response Send(const std::string& method, const std::string& target,
                const std::optional<std::string>& token, const std::string& body = "",
                const std::string& contentType = "application/json",
                const httplib::Headers& extra = {});
  Response Get(const std::string& target, const std::optional<std::string>& token);
  Response Post(const std::string& target, const Json::Value& body,
                const std::optional<std::string>& token);
  Response Delete(const std::string& target, const Json::Value& body,
                  const std::optional<std::string>& token);
  Response PostForm(const std::string& target, const std::map<std::string, std::string>& fields,
                    const std::optional<std::string>& token);

  // Signs in by phone and returns the token ("" on failure).
  std::string Login(const std::string& phone, const std::string& password,
                    const std::string& clientId = "CLIENT-A");

  // Every table's rows and the stored files, as text: equal snapshots mean nothing
  // changed.
  std::string Snapshot();

  // Stops the service and starts it again on the same data and database.
  void Restart();

  // A study with tiny model files, straight into the database.
  TestStudy AddStudy(const std::string& owner, const std::string& patientUID,
                     const std::string& displayName, int studyType, int files, int daysAgo,
                     bool sample = false);

  std::filesystem::path dataDir_;
  ServerSettings settings_;
  std::shared_ptr<FakeClock> clock_;
  std::shared_ptr<CapturingSmsSink> sms_;
  std::unique_ptr<StudyServer> server_;
  std::unique_ptr<httplib::SSLClient> client_;

  void StartClient();

  TestUser alice_{"alice01", "13900000001", "alicepass1", ""};
  TestUser bob_{"bob01", "13900000002", "bobpass12", ""};
  // alice: a1 and a2 of patient PA (a folder), a3 of patient PB (orthopaedics);
  // bob: b1 of patient PC; sample: s1, seen by everyone.
  TestStudy a1_, a2_, a3_, b1_, s1_;
};

}  // namespace Orvanta::Server::Testing

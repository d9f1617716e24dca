// Contract table: every endpoint with the request the app sends and the answer it
// expects (envelope, member names and order of the records, raw files). One row per
// case; a route without a row fails the coverage test.
#include <set>

#include "server/auth/sms_service.h"
#include "server/test/server_fixture.h"
#include "server/time_util.h"

namespace Orvanta::Server::Testing {
namespace {

using Names = std::vector<std::string>;

// The lists from here on are compared with Members() as whole vectors, so a member that is added,
// missing, renamed or moved fails the row. In the user record pwd holds the session token, not a
// password.
const Names kUser = {
    "id",  "phone", "name",  "pwd",         "role",           "departmentID", "logo",      "age",
    "sex", "day",   "email", "companyName", "companyAddress", "loginCount",   "createTime"};
// The short study record, shared by the entries of the study list and by the studies of a folder.
const Names kModelInfo = {
    "id",          "arStudyGUID", "studyUID",          "studyName",       "patientUID",
    "patientName", "displayName", "patientNamePinYin", "patientBirthday", "patientSex",
    "checkDate",   "userID",      "createTime",        "height",          "weight",
    "lesionInfo",  "studyType",   "coverImage",        "isdefault"};
// One folder of the study list. Despite its plural name, arStudies is a single record, the newest
// study of the patient, while count tells how many there are.
const Names kListEntry = {"count", "age", "arStudies"};
const Names kListPage = {"num", "fileNum", "studyList", "departmentType"};
// Capitalised, unlike the members of the study list. The comparison is case-sensitive.
const Names kFolder = {"Count", "ArStudies"};
// The full study record is not the short one plus files: the pinyin member has another name here,
// and id is a text where the short record has a number.
const Names kStudy = {
    "id",          "arStudyGUID",   "studyUID",     "studyName",        "patientUID",
    "patientName", "patientPinYin", "displayName",  "patientBirthday",  "patientSex",
    "checkDate",   "userID",        "createTime",   "height",           "weight",
    "studyType",   "surgeryType",   "generateInfo", "modelFileInfoList"};
const Names kDescriptor = {"id",          "displayName",    "extension",  "path",
                           "arStudyGUID", "uploadTime",     "fileSize",   "checksum",
                           "groupType",   "tissueType",     "level",      "color",
                           "volume",      "ProsthesisInfo", "lesionInfo", "tissueChangeInfo"};
const Names kChange = {"userID", "arStudyGUID", "tissueChangeInfos"};
const Names kChangeInfo = {"name", "modifiedName", "color", "modifiedColor"};
// The answer spells arStudyGUID, while the request that saves overlays spells the same member
// arStudyGuid.
const Names kOverlayList = {"arStudyGUID", "overlays"};
const Names kOverlay = {"uid", "arStudyGUID", "name", "desc", "points"};
const Names kPoint = {"pID", "id", "uid", "arStudyGUID", "px", "py", "pz",
                      "sx",  "sy", "sz",  "rx",          "ry", "rz"};
const Names kFormula = {"id", "userId", "type", "formula", "isDefault"};

// Declared ahead because Row refers to Contract in its function type, while Contract needs the
// complete Row as its parameter type.
class Contract;
// One test case. The route ties it to the coverage test, the name becomes part of the test's name,
// and run gets the fixture when the test executes.
struct Row {
  std::string route;  // "METHOD /path"
  std::string name;
  std::function<void(Contract&)> run;
};

// The row bodies are lambdas written inside the member function Rows(), which gives them access to
// the protected members of the fixture through the Contract reference.
class Contract : public ServerFixture, public ::testing::WithParamInterface<Row> {
 public:
  static std::vector<Row> Rows();

  // Makes the class concrete. The class that TEST_P derives from it brings its own TestBody, which
  // calls the row.
  void TestBody() override {}

 protected:
  // Asks for the first page of ten entries. The rest is appended as it is, so it has to start with
  // "&" or be empty.
  std::string ListQuery(const TestUser& user, const std::string& rest) {
    return "/api/ARStudy/GetARStudyList?UserID=" + user.id + "&pageSize=10&pageNum=1" + rest;
  }
  // The member argument picks the key that carries the account, "Phone" or "id"; the other fields
  // are the same for both. The password is sent as its MD5 hex text, so callers pass it in plain
  // form.
  Json::Value LoginBody(const std::string& member, const std::string& account,
                        const std::string& password) {
    return Obj({{"Pwd", Md5Hex(password)},
                {"LoginMethod", 2},
                {"ClientId", "C1"},
                {"channel", "0"},
                {"softwareId", "Orvanta"},
                {member.c_str(), account}});
  }
  // Asks for a code as the app would, then reads it from the fixture's SMS service, because the
  // answer itself has a null code. Requests that use the code send it back hashed.
  std::string SendCode(const std::string& phone) {
    EXPECT_EQ(Get("/api/SmsMessage/sendSms/" + phone, std::nullopt).Code(), 200);
    return sms_->LastCode(phone);
  }
  // Checks the HTTP status and the envelope's code separately, since refusals also answer with
  // status 200. It suits enveloped answers only; raw ones, such as the health check, are compared
  // by their body.
  void ExpectOk(const Response& r) {
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.Code(), 200) << r.body;
    EXPECT_EQ(Members(*r.json), (Names{"code", "message", "data"}));
  }
  // A refusal keeps HTTP status 200, has its code in the envelope and null as data. The message is
  // compared word for word.
  void ExpectError(const Response& r, int code, const std::string& message) {
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.Code(), code) << r.body;
    EXPECT_EQ(r.Message(), message);
    EXPECT_TRUE(r.Data().is_null());
  }
  // Yields one guid per entry, the newest study of the folder. A patient with two studies
  // therefore adds a single guid, and the order is that of the list.
  std::vector<std::string> Guids(const Response& list) {
    std::vector<std::string> out;
    for (const Json::Value& entry : list.Data()["studyList"])
      out.push_back(entry["arStudies"]["arStudyGUID"].get<std::string>());
    return out;
  }
};

// The rows are built without a fixture, and the coverage test builds them again just to read their
// routes. The bodies therefore capture nothing and read users and studies only from the argument
// they get when run.
std::vector<Row> Contract::Rows() {
  std::vector<Row> rows;
  auto add = [&](std::string route, std::string name, std::function<void(Contract&)> run) {
    rows.push_back({std::move(route), std::move(name), std::move(run)});
  };

  // --- sign-in and account life ---
  add("POST /api/ARAuth/login", "ByPhone", [](Contract& t) {
    const Response r = t.Post(
        "/api/ARAuth/login", t.LoginBody("Phone", t.alice_.phone, t.alice_.password), std::nullopt);
    t.ExpectOk(r);
    EXPECT_EQ(Members(r.Data()), kUser);
    EXPECT_EQ(r.Data()["id"], "alice01");
    // The member pwd carries the token of the new session, 64 characters long. It differs from the
    // token the fixture already holds, and the Department request below proves that it works.
    EXPECT_EQ(r.Data()["pwd"].get<std::string>().size(), 64u);
    EXPECT_NE(r.Data()["pwd"], t.alice_.token);
    EXPECT_EQ(r.Data()["loginCount"], 3);  // seeded as 1, the fixture's sign-in, this one
    EXPECT_EQ(t.Get("/api/Department", r.Data()["pwd"].get<std::string>()).Code(), 200);
  });
  // The same route accepts the user id under another member name and must find the same account.
  add("POST /api/ARAuth/login", "ByUserId", [](Contract& t) {
    const Response r = t.Post("/api/ARAuth/login",
                              t.LoginBody("id", t.alice_.id, t.alice_.password), std::nullopt);
    t.ExpectOk(r);
    EXPECT_EQ(r.Data()["phone"], t.alice_.phone);
  });
  // A wrong password and a phone nobody registered give the same code and message, so the answer
  // does not tell whether an account exists.
  add("POST /api/ARAuth/login", "WrongPasswordAndUnknownAccountAnswerAlike", [](Contract& t) {
    t.ExpectError(t.Post("/api/ARAuth/login", t.LoginBody("Phone", t.alice_.phone, "wrongpass1"),
                         std::nullopt),
                  400, "账号或密码错误");
    t.ExpectError(t.Post("/api/ARAuth/login", t.LoginBody("Phone", "13999999999", "wrongpass1"),
                         std::nullopt),
                  400, "账号或密码错误");
  });
  add("POST /api/ARAuth/Register", "NewPhoneWithCode", [](Contract& t) {
    const std::string phone = "13900000009";
    // The code has to be requested before registering, and for the same phone.
    const std::string code = t.SendCode(phone);
    const Response r = t.Post("/api/ARAuth/Register",
                              Obj({{"Phone", phone},
                                   {"Pwd", Md5Hex("newpass123")},
                                   {"SmsCode", Md5Hex(code)},
                                   {"ClientId", "NEW"}}),
                              std::nullopt);
    // Registering also signs the user in: the token in pwd is used for the study list below
    // without a separate login.
    t.ExpectOk(r);
    EXPECT_EQ(Members(r.Data()), kUser);
    EXPECT_EQ(r.Data()["phone"], phone);
    EXPECT_EQ(r.Data()["loginCount"], 1);  // the app shows the first-login profile step
    EXPECT_FALSE(t.Login(phone, "newpass123").empty());
    // A registered user sees the sample study and none of the others.
    const Response list =
        t.Get("/api/ARStudy/GetARStudyList?UserID=" + r.Data()["id"].get<std::string>() +
                  "&pageSize=10&pageNum=1&IsUp2Down=False&StudyType=2&isDefault=1",
              r.Data()["pwd"].get<std::string>());
    EXPECT_EQ(t.Guids(list), (std::vector<std::string>{t.s1_.guid}));
  });
  add("POST /api/ARAuth/Register", "TakenPhone", [](Contract& t) {
    // A valid code is obtained first, so the refusal can come only from the phone being taken.
    const std::string code = t.SendCode(t.bob_.phone);
    t.ExpectError(t.Post("/api/ARAuth/Register",
                         Obj({{"Phone", t.bob_.phone},
                              {"Pwd", Md5Hex("newpass123")},
                              {"SmsCode", Md5Hex(code)},
                              {"ClientId", "NEW"}}),
                         std::nullopt),
                  400, "手机号已注册");
  });
  // Runs without a token, as the user has lost the password; the texted code takes its place.
  // Afterwards the new password signs in and the old one no longer does.
  add("POST /api/ARAuth/update", "RecoveryWithCode", [](Contract& t) {
    const std::string code = t.SendCode(t.bob_.phone);
    const Response r = t.Post("/api/ARAuth/update",
                              Obj({{"Phone", t.bob_.phone},
                                   {"Pwd", Md5Hex("recovered1")},
                                   {"SmsCode", Md5Hex(code)},
                                   {"ClientId", "BOB-2"}}),
                              std::nullopt);
    t.ExpectOk(r);
    EXPECT_EQ(Members(r.Data()), kUser);
    EXPECT_EQ(r.Data()["id"], t.bob_.id);
    EXPECT_FALSE(t.Login(t.bob_.phone, "recovered1").empty());
    EXPECT_TRUE(t.Login(t.bob_.phone, t.bob_.password).empty());
  });
  add("POST /api/ARAuth/update", "UnknownPhone", [](Contract& t) {
    // A code is sent to an unregistered phone too, so the request is complete and fails on the
    // missing account alone.
    const std::string code = t.SendCode("13900000077");
    t.ExpectError(t.Post("/api/ARAuth/update",
                         Obj({{"Phone", "13900000077"},
                              {"Pwd", Md5Hex("recovered1")},
                              {"SmsCode", Md5Hex(code)},
                              {"ClientId", "X"}}),
                         std::nullopt),
                  400, "该手机号未注册");
  });
  // ALICE-PHONE is the client under which the fixture signed alice in. Her token must answer 401
  // afterwards while bob's keeps working.
  add("POST /api/ARAuth/logout", "EndsThisSession", [](Contract& t) {
    const Response r = t.Post("/api/ARAuth/logout",
                              Obj({{"id", t.alice_.id},
                                   {"ClientId", "ALICE-PHONE"},
                                   {"channel", "0"},
                                   {"softwareId", "Orvanta"}}),
                              t.alice_.token);
    t.ExpectOk(r);
    EXPECT_EQ(t.Get("/api/Department", t.alice_.token).Code(), 401);
    EXPECT_EQ(t.Get("/api/Department", t.bob_.token).Code(), 200);
  });
  add("DELETE /api/ARAuth/logoff", "DeletesTheAccountAndItsData", [](Contract& t) {
    const std::string blob = t.Get("/api/ARFile/download/" + t.a3_.fileIds[0], t.alice_.token).body;
    t.ExpectOk(t.Send("DELETE", "/api/ARAuth/logoff?id=" + t.alice_.id, t.alice_.token, "{}"));
    EXPECT_EQ(t.Get("/api/Department", t.alice_.token).Code(), 401);
    EXPECT_TRUE(t.Login(t.alice_.phone, t.alice_.password).empty());
    // The snapshot is taken after the account is gone and must not mention alice's study or her id
    // anywhere. Finding bob's study in it shows that the snapshot is not simply empty and that
    // only her data went.
    const std::string snapshot = t.Snapshot();
    EXPECT_EQ(snapshot.find(t.a1_.guid), std::string::npos);
    EXPECT_EQ(snapshot.find("alice01"), std::string::npos);
    EXPECT_NE(snapshot.find(t.b1_.guid), std::string::npos);
    // The phone can register again.
    EXPECT_EQ(t.Get("/api/ARAuth/checkPhone/" + t.alice_.phone, std::nullopt).body, R"({"ret":0})");
  });
  add("GET /api/ARAuth/clients", "ActiveSignInsOldestFirst", [](Contract& t) {
    // LoginTime is precise to the second. Without moving the clock both sign-ins could carry the
    // same time, and neither the order nor the strict comparison below would hold.
    t.clock_->Advance(std::chrono::seconds(5));
    ASSERT_FALSE(t.Login(t.alice_.phone, t.alice_.password, "ALICE-TABLET").empty());
    const Response r =
        t.Get("/api/ARAuth/clients?loginId=" + t.alice_.phone + "&channel=0&softwareId=Orvanta",
              t.alice_.token);
    t.ExpectOk(r);
    // ASSERT, because the lines below index both entries.
    ASSERT_EQ(r.Data().size(), 2u);
    EXPECT_EQ(Members(r.Data()[0]), (Names{"ClientId", "LoginTime"}));
    EXPECT_EQ(r.Data()[0]["ClientId"], "ALICE-PHONE");
    EXPECT_EQ(r.Data()[1]["ClientId"], "ALICE-TABLET");
    // Comparing texts is enough, since year-first times with fixed widths sort in time order.
    EXPECT_LT(r.Data()[0]["LoginTime"].get<std::string>(),
              r.Data()[1]["LoginTime"].get<std::string>());
    EXPECT_EQ(r.Data()[1]["LoginTime"].get<std::string>().size(), 19u);  // yyyy-MM-dd HH:mm:ss
  });
  // This answer has no envelope, so the whole body is compared as text. A malformed number such as
  // "12" counts as not registered and is not an error.
  add("GET /api/ARAuth/checkPhone/{phone}", "PlainObjectWithRet", [](Contract& t) {
    Response r = t.Get("/api/ARAuth/checkPhone/" + t.alice_.phone, std::nullopt);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, R"({"ret":1})");
    EXPECT_EQ(t.Get("/api/ARAuth/checkPhone/13911112222", std::nullopt).body, R"({"ret":0})");
    EXPECT_EQ(t.Get("/api/ARAuth/checkPhone/12", std::nullopt).body, R"({"ret":0})");
  });
  add("GET /api/SmsMessage/sendSms/{phone}", "SendsSixDigitsNeverInTheAnswer", [](Contract& t) {
    const Response r = t.Get("/api/SmsMessage/sendSms/13900000005", std::nullopt);
    t.ExpectOk(r);
    EXPECT_EQ(Members(r.Data()), (Names{"phone", "code", "expireTime"}));
    EXPECT_EQ(r.Data()["phone"], "13900000005");
    // The member stays in the record for the app, but its value is null. The code is read from the
    // SMS service instead and must not appear anywhere in the answer's text.
    EXPECT_TRUE(r.Data()["code"].is_null());
    EXPECT_EQ(r.Data()["expireTime"], 10);
    const std::string code = t.sms_->LastCode("13900000005");
    ASSERT_EQ(code.size(), 6u);
    // Finding no character outside 0 to 9 means that the code consists of digits only.
    EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(r.body.find(code), std::string::npos);
    t.ExpectError(t.Get("/api/SmsMessage/sendSms/1390000000x", std::nullopt), 400,
                  "请输入正确的手机号");
  });
  add("GET /api/SmsMessage/checkSmCode", "RightAndWrongCode", [](Contract& t) {
    const std::string code = t.SendCode("13900000006");
    const Response r = t.Get(
        "/api/SmsMessage/checkSmCode?phone=13900000006&smsCode=" + Md5Hex(code), std::nullopt);
    t.ExpectOk(r);
    EXPECT_TRUE(r.Data().is_string());
    // The code sent might itself be 000000, so the wrong one is chosen to differ from it: 000001
    // in that case, 000000 in any other.
    const std::string wrong = code == "000000" ? "000001" : "000000";
    t.ExpectError(t.Get("/api/SmsMessage/checkSmCode?phone=13900000006&smsCode=" + Md5Hex(wrong),
                        std::nullopt),
                  400, "验证码错误");
  });

  // --- profile, feedback, reference data ---
  add("POST /api/ARUser/update", "Profile", [](Contract& t) {
    t.ExpectOk(t.Post("/api/ARUser/update",
                      Obj({{"phone", t.alice_.phone},
                           {"name", "爱丽丝"},
                           {"Email", "a@example.com"},
                           {"CompanyName", "第一医院"},
                           {"CompanyAddress", "一号路"}}),
                      t.alice_.token));
    // Signing in again returns the stored user record, which is how the change is read back.
    // Request and answer spell the members differently, Email against email and CompanyName
    // against companyName.
    const Response me = t.Post(
        "/api/ARAuth/login", t.LoginBody("Phone", t.alice_.phone, t.alice_.password), std::nullopt);
    EXPECT_EQ(me.Data()["name"], "爱丽丝");
    EXPECT_EQ(me.Data()["email"], "a@example.com");
    EXPECT_EQ(me.Data()["companyName"], "第一医院");
    EXPECT_EQ(me.Data()["companyAddress"], "一号路");
  });
  // With only phone and Pwd in the request, the password changes and nothing else does: the name
  // seeded by the fixture is still there afterwards.
  add("POST /api/ARUser/update", "Password", [](Contract& t) {
    t.ExpectOk(t.Post("/api/ARUser/update",
                      Obj({{"phone", t.alice_.phone}, {"Pwd", Md5Hex("changed123")}}),
                      t.alice_.token));
    EXPECT_FALSE(t.Login(t.alice_.phone, "changed123").empty());
    EXPECT_TRUE(t.Login(t.alice_.phone, t.alice_.password).empty());
    // The profile stays as it was.
    const Response me = t.Post("/api/ARAuth/login",
                               t.LoginBody("Phone", t.alice_.phone, "changed123"), std::nullopt);
    EXPECT_EQ(me.Data()["name"], "Alice");
  });
  add("POST /api/ARUserSuggest", "Stored", [](Contract& t) {
    t.ExpectOk(t.Post("/api/ARUserSuggest",
                      Obj({{"userId", t.alice_.id}, {"Reason", "希望支持更多格式"}}),
                      t.alice_.token));
    // The feedback is looked up in the snapshot, which contains the stored text. An empty Reason
    // is refused with 400.
    EXPECT_NE(t.Snapshot().find("希望支持更多格式"), std::string::npos);
    t.ExpectError(t.Post("/api/ARUserSuggest", Obj({{"userId", t.alice_.id}, {"Reason", ""}}),
                         t.alice_.token),
                  400, "请求参数错误");
  });
  add("GET /api/Department", "Departments", [](Contract& t) {
    const Response r = t.Get("/api/Department", t.alice_.token);
    t.ExpectOk(r);
    // ASSERT guards the two indexed entries below. The department's type is compared as a text,
    // not as a number.
    ASSERT_GE(r.Data().size(), 2u);
    EXPECT_EQ(Members(r.Data()[0]), (Names{"id", "name", "type"}));
    EXPECT_EQ(r.Data()[0]["type"], "2");
    EXPECT_EQ(r.Data()[1]["type"], "5");
  });
  add("GET /api/PrivacyPolicy", "VersionAndUrl", [](Contract& t) {
    const Response r = t.Get("/api/PrivacyPolicy", std::nullopt);
    t.ExpectOk(r);
    EXPECT_EQ(Members(r.Data()), (Names{"version", "url"}));
    // The address is joined without a separator, so it depends on BaseUrl() ending in a slash to
    // lead to GET /privacy.html.
    EXPECT_EQ(r.Data()["url"], t.server_->BaseUrl() + "privacy.html");
  });
  // Plain text without an envelope, so status, content type and body are checked one by one.
  add("GET /api/health", "OkWhileTheDatabaseAnswers", [](Contract& t) {
    const Response r = t.Get("/api/health", std::nullopt);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.contentType, "text/plain; charset=utf-8");
    EXPECT_EQ(r.body, "ok");
  });
  add("GET /privacy.html", "Page", [](Contract& t) {
    const Response r = t.Get("/privacy.html", std::nullopt);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.contentType, "text/html; charset=utf-8");
    EXPECT_NE(r.body.find("隐私政策"), std::string::npos);
  });

  // --- studies ---
  add("GET /api/ARStudy/GetARStudyList", "FoldersNewestFirstSamplesLast", [](Contract& t) {
    const Response r =
        t.Get(t.ListQuery(t.alice_, "&IsUp2Down=False&StudyType=2&isDefault=1"), t.alice_.token);
    t.ExpectOk(r);
    EXPECT_EQ(Members(r.Data()), kListPage);
    EXPECT_EQ(r.Data()["num"], 2);
    // Without LastTime in the query there is nothing to count from, and fileNum is 0.
    EXPECT_EQ(r.Data()["fileNum"], 0);
    ASSERT_EQ(r.Data()["studyList"].size(), 2u);
    const Json::Value& folder = r.Data()["studyList"][0];
    EXPECT_EQ(Members(folder), kListEntry);
    EXPECT_EQ(Members(folder["arStudies"]), kModelInfo);
    // The folder counts both studies of PA but shows only the newer one.
    EXPECT_EQ(folder["count"], 2);
    EXPECT_EQ(folder["arStudies"]["arStudyGUID"], t.a2_.guid);  // the newer study of PA
    EXPECT_EQ(folder["arStudies"]["id"], t.a2_.id);
    EXPECT_EQ(folder["arStudies"]["userID"], t.alice_.id);
    EXPECT_EQ(folder["arStudies"]["patientBirthday"], "1960-12-01 00:00:00");
    // A path on this server, served by the Cover route that has its own row below.
    EXPECT_EQ(folder["arStudies"]["coverImage"], "/api/ARStudy/Cover/" + t.a2_.guid);
    // A number, not a text. Someone born on 1960-12-01 is 61 from 2021-12-01 on, so the bound
    // holds for any later date.
    EXPECT_GT(folder["age"].get<int>(), 60);
    const Json::Value& sample = r.Data()["studyList"][1];
    EXPECT_EQ(sample["arStudies"]["arStudyGUID"], t.s1_.guid);
    EXPECT_EQ(sample["arStudies"]["isdefault"], 1);
  });
  add("GET /api/ARStudy/GetARStudyList", "DepartmentSearchAndPaging", [](Contract& t) {
    // Samples are asked for, yet only a3 comes back, so the sample study does not appear under
    // this department.
    EXPECT_EQ(t.Guids(t.Get(t.ListQuery(t.alice_, "&IsUp2Down=False&StudyType=5&isDefault=1"),
                            t.alice_.token)),
              (std::vector<std::string>{t.a3_.guid}));
    // Search: by display name, patient id or study id, any department, no samples.
    EXPECT_EQ(
        t.Guids(t.Get(t.ListQuery(t.alice_, "&key=" + Encode("LIVER late") + "&IsUp2Down=False"),
                      t.alice_.token)),
        (std::vector<std::string>{t.a2_.guid}));
    // The key is a patient id here, and the folder still counts both of the patient's studies.
    const Response byPatient =
        t.Get(t.ListQuery(t.alice_, "&key=PA&IsUp2Down=False"), t.alice_.token);
    EXPECT_EQ(byPatient.Data()["studyList"][0]["count"], 2);
    // The numeric id of a study also works as key, sent as its decimal text.
    EXPECT_EQ(t.Guids(t.Get(
                  t.ListQuery(t.alice_, "&key=" + std::to_string(t.a3_.id) + "&IsUp2Down=False"),
                  t.alice_.token)),
              (std::vector<std::string>{t.a3_.guid}));
    // A percent sign has to be taken literally. Read as a wildcard of an SQL LIKE pattern it would
    // match every study, but no name or id contains one, so num is 0.
    EXPECT_EQ(
        t.Get(t.ListQuery(t.alice_, "&key=" + Encode("%") + "&IsUp2Down=False"), t.alice_.token)
            .Data()["num"],
        0);
    // Pages of one entry: "all departments" with samples has three entries.
    const std::string q =
        "/api/ARStudy/"
        "GetARStudyList?UserID=alice01&pageSize=1&IsUp2Down=False&StudyType=-1&isDefault=1";
    std::vector<std::string> seen;
    // Pages 1 to 3 bring one entry each. Page 4 lies past the end and must add nothing, while num
    // stays the total of 3 and does not shrink to the page.
    for (int page = 1; page <= 4; ++page) {
      const Response r = t.Get(q + "&pageNum=" + std::to_string(page), t.alice_.token);
      EXPECT_EQ(r.Data()["num"], 3);
      for (const std::string& g : t.Guids(r)) seen.push_back(g);
    }
    // The same order as on a single page: the user's own folders from newest to oldest, then the
    // sample. Duplicates or gaps between pages would show here.
    EXPECT_EQ(seen, (std::vector<std::string>{t.a2_.guid, t.a3_.guid, t.s1_.guid}));
  });
  add("GET /api/ARStudy/GetARStudyList", "FileNumCountsStudiesSinceLastTime", [](Contract& t) {
    // a2 arrived 10 days ago, a1 30 days ago: 20 days ago only a2 is new.
    const std::string last =
        LocalDateTime(t.clock_->Now() - std::chrono::hours(24 * 20)).ToString();
    // The time contains a space and colons, so it is encoded before it goes into the query.
    const Response r = t.Get(
        t.ListQuery(t.alice_, "&IsUp2Down=False&StudyType=2&isDefault=1&LastTime=" + Encode(last)),
        t.alice_.token);
    t.ExpectOk(r);
    EXPECT_EQ(r.Data()["fileNum"], 1);
  });
  add("GET /api/ARStudy/FindARStudyList", "FolderNewestFirst", [](Contract& t) {
    const Response r =
        t.Get("/api/ARStudy/FindARStudyList?UserID=alice01&PatientUID=PA&pageSize=20&pageNum=1",
              t.alice_.token);
    t.ExpectOk(r);
    EXPECT_EQ(Members(r.Data()), kFolder);
    // Count is the number of studies in the folder, not on the page: the request below for the
    // second page of one study still gets 2.
    EXPECT_EQ(r.Data()["Count"], 2);
    ASSERT_EQ(r.Data()["ArStudies"].size(), 2u);
    EXPECT_EQ(Members(r.Data()["ArStudies"][0]), kModelInfo);
    EXPECT_EQ(r.Data()["ArStudies"][0]["arStudyGUID"], t.a2_.guid);
    EXPECT_EQ(r.Data()["ArStudies"][1]["arStudyGUID"], t.a1_.guid);
    const Response page2 =
        t.Get("/api/ARStudy/FindARStudyList?UserID=alice01&PatientUID=PA&pageSize=1&pageNum=2",
              t.alice_.token);
    EXPECT_EQ(page2.Data()["Count"], 2);
    // The order is the same for any page size, so the second page of one holds the older study.
    EXPECT_EQ(page2.Data()["ArStudies"][0]["arStudyGUID"], t.a1_.guid);
  });
  add("GET /api/ARStudy/GetARStudyAgg/{arStudyGUID}", "StudyWithDescriptors", [](Contract& t) {
    const Response r = t.Get("/api/ARStudy/GetARStudyAgg/" + t.a1_.guid, t.alice_.token);
    t.ExpectOk(r);
    EXPECT_EQ(Members(r.Data()), kStudy);
    // Here the id is a text, whereas the study list gives the same id as a number.
    EXPECT_EQ(r.Data()["id"], std::to_string(t.a1_.id));
    const Json::Value& files = r.Data()["modelFileInfoList"];
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(Members(files[0]), kDescriptor);
    // The descriptors keep the order of the study's files; the download row relies on the first
    // one describing the first file id.
    EXPECT_EQ(files[0]["id"], t.a1_.fileIds[0]);
    EXPECT_EQ(files[1]["id"], t.a1_.fileIds[1]);
    EXPECT_EQ(files[1]["groupType"], 3);
    EXPECT_TRUE(files[0]["lesionInfo"].is_null());
    // The lesion data arrives as a text that itself contains JSON, not as a nested object, so the
    // test searches it for the quoted member name. A file without a lesion has null.
    EXPECT_NE(files[1]["lesionInfo"].get<std::string>().find("\"LD\""), std::string::npos);
    EXPECT_TRUE(files[0]["tissueChangeInfo"].is_null());
  });
  // The sample belongs to neither test user, yet bob may open it. The unknown guid has the usual
  // 32 hex digits, so it is refused because no such study exists and not for its form.
  add("GET /api/ARStudy/GetARStudyAgg/{arStudyGUID}", "SampleSeenByEveryone", [](Contract& t) {
    t.ExpectOk(t.Get("/api/ARStudy/GetARStudyAgg/" + t.s1_.guid, t.bob_.token));
    t.ExpectError(
        t.Get("/api/ARStudy/GetARStudyAgg/0123456789abcdef0123456789abcdef", t.bob_.token), 404,
        "数据不存在");
  });
  add("GET /api/ARFile/download/{fileId}", "RawBytesWithTheirSize", [](Contract& t) {
    const Response info = t.Get("/api/ARStudy/GetARStudyAgg/" + t.a1_.guid, t.alice_.token);
    const Response r = t.Get("/api/ARFile/download/" + t.a1_.fileIds[0], t.alice_.token);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.contentType, "application/octet-stream");
    // With position 0, rfind only tests whether the body starts with this text, the first line of
    // a PLY file.
    EXPECT_EQ(r.body.rfind("ply\n", 0), 0u);
    // The descriptor must state the size of the file as it is downloaded, so both answers are
    // compared with each other and not with a fixed number.
    EXPECT_EQ(static_cast<int>(r.body.size()),
              info.Data()["modelFileInfoList"][0]["fileSize"].get<int>());
    EXPECT_EQ(t.Get("/api/ARFile/download/" + t.s1_.fileIds[0], t.bob_.token).status, 200);
    const Response missing =
        t.Get("/api/ARFile/download/0123456789abcdef0123456789abcdef", t.alice_.token);
    // A missing file sets the HTTP status to 404, unlike the enveloped routes, and the body still
    // carries an envelope with the same code.
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.Code(), 404);
  });
  add("GET /api/ARStudy/Cover/{arStudyGUID}", "Png", [](Contract& t) {
    const Response r = t.Get("/api/ARStudy/Cover/" + t.a1_.guid, t.alice_.token);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.contentType, "image/png");
    // Checks for the eight bytes that start every PNG file. The escape \x89 ends before the P, as
    // P is not a hex digit.
    EXPECT_EQ(r.body.rfind("\x89PNG\r\n\x1a\n", 0), 0u);
  });
  // One request can name patients and single studies together: PA removes a1 and a2, the guid
  // removes a3. The sample is refused as not found, even though the user can see it.
  add("DELETE /api/ARStudy/BatchDelete", "ByGuidAndByPatient", [](Contract& t) {
    // Counts the entries of the files directory, to show that deleting studies also removes their
    // files from disk and not just their records.
    const size_t filesBefore =
        std::distance(std::filesystem::directory_iterator(t.server_->Context().filesDir),
                      std::filesystem::directory_iterator());
    t.ExpectOk(t.Delete("/api/ARStudy/BatchDelete",
                        Obj({{"UserID", t.alice_.id},
                             {"PatientIDs", Json::Value::array({"PA"})},
                             {"ARStudyGuid", Json::Value::array({t.a3_.guid})}}),
                        t.alice_.token));
    const Response list =
        t.Get(t.ListQuery(t.alice_, "&IsUp2Down=False&StudyType=-1&isDefault=1"), t.alice_.token);
    EXPECT_EQ(t.Guids(list), (std::vector<std::string>{t.s1_.guid}));
    EXPECT_EQ(t.Get("/api/ARFile/download/" + t.a1_.fileIds[0], t.alice_.token).status, 404);
    const size_t filesAfter =
        std::distance(std::filesystem::directory_iterator(t.server_->Context().filesDir),
                      std::filesystem::directory_iterator());
    EXPECT_EQ(filesBefore - filesAfter, 4u);  // a1: 2 files, a2: 1, a3: 1
    // Nothing named: nothing to do.
    t.ExpectOk(t.Delete("/api/ARStudy/BatchDelete",
                        Obj({{"UserID", t.alice_.id},
                             {"PatientIDs", Json::Value::array()},
                             {"ARStudyGuid", Json::Value::array()}}),
                        t.alice_.token));
    // The sample study cannot be deleted.
    t.ExpectError(
        t.Delete("/api/ARStudy/BatchDelete",
                 Obj({{"UserID", t.alice_.id}, {"ARStudyGuid", Json::Value::array({t.s1_.guid})}}),
                 t.alice_.token),
        404, "数据不存在");
  });
  add("POST /api/ARStudy/ShareARStudy", "AcceptedStudiesAreCopies", [](Contract& t) {
    // The receiver posts this with their own token and names the sharer. The ids are the numeric
    // study ids, not the guids.
    const Json::Value accept = Obj({{"userId", t.bob_.id},
                                    {"PatientCaseIds", Json::Value::array({t.a1_.id, t.a3_.id})},
                                    {"sharerId", t.alice_.id}});
    t.ExpectOk(t.Post("/api/ARStudy/ShareARStudy", accept, t.bob_.token));
    t.ExpectOk(t.Post("/api/ARStudy/ShareARStudy", accept, t.bob_.token));  // accepted once only
    const Response list = t.Get(t.ListQuery(t.bob_, "&IsUp2Down=False&StudyType=-1"), t.bob_.token);
    // Three entries: bob's own study and the copies of a1 and a3. The query leaves out
    // isDefault=1, so no sample is included.
    ASSERT_EQ(list.Data()["num"], 3);
    std::string copyGuid;
    // The copy gets a guid of its own, so it has to be found by its display name, which the copy
    // keeps.
    for (const Json::Value& e : list.Data()["studyList"])
      if (e["arStudies"]["displayName"] == "Alice liver early")
        copyGuid = e["arStudies"]["arStudyGUID"];
    // ASSERT, because the guid is part of the next request.
    ASSERT_FALSE(copyGuid.empty());
    EXPECT_NE(copyGuid, t.a1_.guid);
    const Response copy = t.Get("/api/ARStudy/GetARStudyAgg/" + copyGuid, t.bob_.token);
    EXPECT_EQ(copy.Data()["userID"], t.bob_.id);
    const std::string copiedFile = copy.Data()["modelFileInfoList"][0]["id"];
    // The copied file has a new id but the same bytes, so the two can be deleted independently.
    EXPECT_NE(copiedFile, t.a1_.fileIds[0]);
    const std::string bytes = t.Get("/api/ARFile/download/" + copiedFile, t.bob_.token).body;
    EXPECT_EQ(bytes, t.Get("/api/ARFile/download/" + t.a1_.fileIds[0], t.alice_.token).body);
    // The sharer deleting the original leaves the copy whole.
    t.ExpectOk(
        t.Delete("/api/ARStudy/BatchDelete",
                 Obj({{"UserID", t.alice_.id}, {"ARStudyGuid", Json::Value::array({t.a1_.guid})}}),
                 t.alice_.token));
    EXPECT_EQ(t.Get("/api/ARFile/download/" + copiedFile, t.bob_.token).body, bytes);
    // Unknown ids copy nothing.
    const std::string before = t.Snapshot();
    t.ExpectError(t.Post("/api/ARStudy/ShareARStudy",
                         Obj({{"userId", t.bob_.id},
                              {"PatientCaseIds", Json::Value::array({t.a2_.id, 12345})},
                              {"sharerId", t.alice_.id}}),
                         t.bob_.token),
                  404, "数据不存在");
    EXPECT_EQ(t.Snapshot(), before);
  });
  add("POST /api/ARStudy/ShareARStudy", "OnlyTheSharersOwnStudiesAreCopied", [](Contract& t) {
    const std::string before = t.Snapshot();
    // A message naming bob as the sharer of alice's study, and one without a sharer.
    t.ExpectError(t.Post("/api/ARStudy/ShareARStudy",
                         Obj({{"userId", t.bob_.id},
                              {"PatientCaseIds", Json::Value::array({t.a2_.id})},
                              {"sharerId", "someone"}}),
                         t.bob_.token),
                  404, "数据不存在");
    // A request without sharerId is malformed and answers 400, while a sharer who does not own the
    // study answers 404.
    t.ExpectError(
        t.Post("/api/ARStudy/ShareARStudy",
               Obj({{"userId", t.bob_.id}, {"PatientCaseIds", Json::Value::array({t.a2_.id})}}),
               t.bob_.token),
        400, "请求参数错误");
    EXPECT_EQ(t.Snapshot(), before);
  });

  // --- tissue edits and overlays ---
  add("POST /api/TissueState/TissueChange", "SavedAndReadBack", [](Contract& t) {
    // The second edit is null in every member but its name. It checks that nulls survive saving
    // and reading and are not dropped or turned into empty values.
    const Json::Value change =
        Obj({{"userID", t.alice_.id},
             {"arStudyGUID", t.a1_.guid},
             {"tissueChangeInfos",
              Json::Value::array({Obj({{"name", "tissue0"},
                                       {"modifiedName", "肝脏"},
                                       {"color", nullptr},
                                       {"modifiedColor", Json::Value::array({255, 0, 0, 127})}}),
                                  Obj({{"name", "tissue1"},
                                       {"modifiedName", nullptr},
                                       {"color", nullptr},
                                       {"modifiedColor", nullptr}})})}});
    t.ExpectOk(t.Post("/api/TissueState/TissueChange", change, t.alice_.token));
    const Response r =
        t.Get("/api/TissueState/TissueChange?arStudyGuid=" + t.a1_.guid + "&userId=" + t.alice_.id,
              t.alice_.token);
    t.ExpectOk(r);
    EXPECT_EQ(Members(r.Data()), kChange);
    // Compares the whole JSON value, nulls and colour numbers included, with what was sent.
    EXPECT_EQ(r.Data()["tissueChangeInfos"], change["tissueChangeInfos"]);
    EXPECT_EQ(Members(r.Data()["tissueChangeInfos"][0]), kChangeInfo);
    // Bob's edits of the sample study are his own.
    t.ExpectOk(t.Post("/api/TissueState/TissueChange",
                      Obj({{"userID", t.bob_.id},
                           {"arStudyGUID", t.s1_.guid},
                           {"tissueChangeInfos", change["tissueChangeInfos"]}}),
                      t.bob_.token));
    EXPECT_TRUE(
        t.Get("/api/TissueState/TissueChange?arStudyGuid=" + t.s1_.guid + "&userId=" + t.alice_.id,
              t.alice_.token)
            .Data()["tissueChangeInfos"]
            .empty());
  });
  // A study without edits is not an error: the answer names the study and the user and has an
  // empty list.
  add("GET /api/TissueState/TissueChange", "NoneSaved", [](Contract& t) {
    const Response r =
        t.Get("/api/TissueState/TissueChange?arStudyGuid=" + t.a2_.guid + "&userId=" + t.alice_.id,
              t.alice_.token);
    t.ExpectOk(r);
    EXPECT_EQ(r.Data()["arStudyGUID"], t.a2_.guid);
    EXPECT_EQ(r.Data()["userID"], t.alice_.id);
    EXPECT_TRUE(r.Data()["tissueChangeInfos"].empty());
  });
  add("POST /api/AROverlay", "CompleteSetReplacesTheStoredOne", [](Contract& t) {
    // The x values used, 0.125 and 0.25, are exact in binary floating point. They pass from float
    // to JSON and back without rounding, so 0.25 can be compared for equality below.
    auto point = [&](float x) {
      return Obj({{"pID", nullptr},
                  {"id", 0},
                  {"uid", "aa"},
                  {"arStudyGUID", t.a1_.guid},
                  {"px", x},
                  {"py", 0.5},
                  {"pz", -0.25},
                  {"sx", 1},
                  {"sy", 0},
                  {"sz", 0},
                  {"rx", 0},
                  {"ry", 1},
                  {"rz", 0}});
    };
    const Json::Value line = Obj({{"uid", "aa"},
                                  {"arStudyGUID", t.a1_.guid},
                                  {"name", "Line"},
                                  {"desc", nullptr},
                                  {"points", Json::Value::array({point(0.125f), point(0.25f)})}});
    // The request says arStudyGuid at the top level, while the overlays inside it and the answer
    // say arStudyGUID.
    const Response saved =
        t.Post("/api/AROverlay",
               Obj({{"arStudyGuid", t.a1_.guid}, {"overlays", Json::Value::array({line})}}),
               t.alice_.token);
    t.ExpectOk(saved);
    EXPECT_EQ(Members(saved.Data()), kOverlayList);
    const Response r = t.Get("/api/AROverlay/" + t.a1_.guid, t.alice_.token);
    t.ExpectOk(r);
    EXPECT_EQ(Members(r.Data()), kOverlayList);
    ASSERT_EQ(r.Data()["overlays"].size(), 1u);
    EXPECT_EQ(Members(r.Data()["overlays"][0]), kOverlay);
    EXPECT_EQ(Members(r.Data()["overlays"][0]["points"][0]), kPoint);
    EXPECT_EQ(r.Data()["overlays"][0]["points"][1]["px"], 0.25);
    // A save replaces the stored set and does not merge with it, so sending an empty array removes
    // the line saved above.
    t.ExpectOk(t.Post("/api/AROverlay",
                      Obj({{"arStudyGuid", t.a1_.guid}, {"overlays", Json::Value::array()}}),
                      t.alice_.token));
    EXPECT_TRUE(t.Get("/api/AROverlay/" + t.a1_.guid, t.alice_.token).Data()["overlays"].empty());
  });
  // As with tissue edits, a study without overlays answers with its guid and an empty list.
  add("GET /api/AROverlay/{arStudyGUID}", "EmptyByDefault", [](Contract& t) {
    const Response r = t.Get("/api/AROverlay/" + t.a2_.guid, t.alice_.token);
    t.ExpectOk(r);
    EXPECT_EQ(r.Data()["arStudyGUID"], t.a2_.guid);
    EXPECT_TRUE(r.Data()["overlays"].empty());
  });

  // --- formulas ---
  add("GET /api/ARCourageFormula", "DefaultsPerType", [](Contract& t) {
    const Response r = t.Get("/api/ARCourageFormula?userId=alice01&type=SLV", t.alice_.token);
    t.ExpectOk(r);
    ASSERT_EQ(r.Data().size(), 3u);
    EXPECT_EQ(Members(r.Data()[0]), kFormula);
    // The defaults come back under the user's own id and marked as default, in the same record
    // form as formulas that the user adds.
    for (const Json::Value& f : r.Data()) {
      EXPECT_EQ(f["isDefault"], 1);
      EXPECT_EQ(f["type"], "SLV");
      EXPECT_EQ(f["userId"], "alice01");
    }
    // Some of these types contain a slash, so the type is encoded before it goes into the query.
    for (const char* type : {"BSA", "RLV", "RLV/SLV", "RLV/BW", "SRLV"}) {
      const Response other = t.Get(
          std::string("/api/ARCourageFormula?userId=alice01&type=") + Encode(type), t.alice_.token);
      t.ExpectOk(other);
      EXPECT_GE(other.Data().size(), 1u) << type;
      EXPECT_EQ(other.Data()[0]["type"], type);
    }
    // Asking again does not duplicate the defaults.
    EXPECT_EQ(t.Get("/api/ARCourageFormula?userId=alice01&type=SLV", t.alice_.token).Data().size(),
              3u);
    // A type outside the known set is refused and does not answer with an empty list.
    t.ExpectError(t.Get("/api/ARCourageFormula?userId=alice01&type=XYZ", t.alice_.token), 400,
                  "请求参数错误");
  });
  add("POST /api/ARCourageFormula", "AtMostTenOwnPerType", [](Contract& t) {
    // The loop variable goes into the text, so the ten formulas are distinct and their order can
    // be checked below. These are the ten that are allowed; the next request of the same type is
    // refused.
    for (int i = 0; i < 10; ++i) {
      const Response r = t.Post("/api/ARCourageFormula",
                                Obj({{"userId", "alice01"},
                                     {"type", "BSA"},
                                     {"formula", "身高*" + std::to_string(i) + "+体重"}}),
                                t.alice_.token);
      t.ExpectOk(r);
      EXPECT_EQ(Members(r.Data()), kFormula);
      EXPECT_EQ(r.Data()["isDefault"], 0);
      EXPECT_EQ(r.Data()["id"].get<std::string>().size(), 32u);
    }
    t.ExpectError(t.Post("/api/ARCourageFormula",
                         Obj({{"userId", "alice01"}, {"type", "BSA"}, {"formula", "身高+体重"}}),
                         t.alice_.token),
                  400, "最多只能添加10个自定义公式");
    // Another type has its own ten.
    t.ExpectOk(t.Post("/api/ARCourageFormula",
                      Obj({{"userId", "alice01"}, {"type", "SLV"}, {"formula", "身高+体重"}}),
                      t.alice_.token));
    const Response list = t.Get("/api/ARCourageFormula?userId=alice01&type=BSA", t.alice_.token);
    // The defaults do not use up the limit: 3 defaults and 10 own formulas make 13.
    EXPECT_EQ(list.Data().size(), 13u);  // three defaults first, then the user's own
    // Index 3 is the first entry after the defaults and holds the formula added with i = 0, so own
    // formulas are listed in the order they were added.
    EXPECT_EQ(list.Data()[3]["formula"], "身高*0+体重");
  });
  add("POST /api/ARCourageFormula/update", "ChangesOnlyTheUsersCopies", [](Contract& t) {
    Json::Value mine =
        t.Get("/api/ARCourageFormula?userId=alice01&type=SLV", t.alice_.token).Data();
    // Read before alice's update, so that it can be compared with bob's list afterwards.
    const Json::Value bobs =
        t.Get("/api/ARCourageFormula?userId=bob01&type=SLV", t.bob_.token).Data();
    // Changes the text of a default formula, which is allowed. It stays a default, as isDefault is
    // still 1 in the answer.
    mine[0]["formula"] = "706*(身高+体重)";
    // This route takes a form, not a JSON body; the list travels as JSON text in the field
    // formulas.
    const Response r = t.PostForm(
        "/api/ARCourageFormula/update",
        {{"userId", "alice01"}, {"type", "SLV"}, {"formulas", Json::Dump(mine)}}, t.alice_.token);
    t.ExpectOk(r);
    ASSERT_EQ(r.Data().size(), 3u);
    EXPECT_EQ(r.Data()[0]["formula"], "706*(身高+体重)");
    EXPECT_EQ(r.Data()[0]["isDefault"], 1);
    EXPECT_EQ(t.Get("/api/ARCourageFormula?userId=bob01&type=SLV", t.bob_.token).Data(), bobs);
    // One empty formula is enough to have the list refused, even though the other entries are
    // valid.
    mine[1]["formula"] = "";
    t.ExpectError(
        t.PostForm("/api/ARCourageFormula/update",
                   {{"userId", "alice01"}, {"type", "SLV"}, {"formulas", Json::Dump(mine)}},
                   t.alice_.token),
        400, "请求参数错误");
  });
  add("DELETE /api/ARCourageFormula/{id}", "OwnYesDefaultNo", [](Contract& t) {
    const std::string own =
        t.Post("/api/ARCourageFormula",
               Obj({{"userId", "alice01"}, {"type", "RLV"}, {"formula", "RLV/TLV"}}),
               t.alice_.token)
            .Data()["id"];
    const Response r = t.Send("DELETE", "/api/ARCourageFormula/" + own, t.alice_.token);
    t.ExpectOk(r);
    EXPECT_TRUE(r.Data().is_string());
    // The second deletion finds nothing and answers 404, which also shows that the first one took
    // effect.
    t.ExpectError(t.Send("DELETE", "/api/ARCourageFormula/" + own, t.alice_.token), 404,
                  "数据不存在");
    // The defaults come first in the list, so index 0 is one of them. It belongs to the user and
    // is therefore refused with 400 and a reason, not as missing.
    const std::string def =
        t.Get("/api/ARCourageFormula?userId=alice01&type=RLV", t.alice_.token).Data()[0]["id"];
    t.ExpectError(t.Send("DELETE", "/api/ARCourageFormula/" + def, t.alice_.token), 400,
                  "默认公式不能删除");
  });
  return rows;
}

// GoogleTest creates a new fixture object for each row, so a row may delete accounts or studies
// without upsetting the others.
TEST_P(Contract, Answers) {
  GetParam().run(*this);
}

INSTANTIATE_TEST_SUITE_P(Endpoints, Contract, ::testing::ValuesIn(Contract::Rows()),
                         [](const ::testing::TestParamInfo<Row>& row) {
                           // Test names may hold only letters, digits and underscores and must be
                           // unique. The slashes, spaces and braces of the route are dropped and
                           // the row's name is appended, as several rows share a route: "POST
                           // /api/ARAuth/login" with ByPhone becomes POSTapiARAuthlogin_ByPhone.
                           std::string name;
                           for (const char c : row.param.route)
                             if (std::isalnum(static_cast<unsigned char>(c))) name.push_back(c);
                           return name + "_" + row.param.name;
                         });

// A suite of its own, because GoogleTest does not let TEST_F and TEST_P share one.
class ContractCoverage : public ServerFixture {};

TEST_F(ContractCoverage, EveryRouteHasARow) {
  std::set<std::string> covered;
  // Only the routes are read here; the bodies of the rows are not run.
  for (const Row& row : Contract::Rows()) covered.insert(row.route);
  std::set<std::string> registered;
  for (const Route& route : server_->Routes().Routes()) {
    const std::string key = std::string(MethodName(route.method)) + " " + route.path;
    registered.insert(key);
    EXPECT_TRUE(covered.count(key)) << key << " has no contract row";
  }
  // The reverse check finds rows whose route text is misspelt or no longer registered.
  for (const std::string& key : covered)
    EXPECT_TRUE(registered.count(key)) << "no such route: " << key;
}

}  // namespace
}  // namespace Orvanta::Server::Testing

namespace Orvanta::Server::Testing {
namespace {

// Answers larger than a TLS record (here a study list of some 50 KB) arrive whole.
TEST_F(ServerFixture, LargeAnswersArriveWhole) {
  // Each study gets a patient id of its own, from PL0 to PL119. Studies of one patient share a
  // folder, so a single id would yield one entry and not the 120 needed to fill the largest page.
  for (int i = 0; i < 120; ++i)
    AddStudy(bob_.id, "PL" + std::to_string(i), "list " + std::to_string(i), 2, 1, i);
  for (int size : {10, 50, 100}) {
    const Response r =
        Get("/api/ARStudy/GetARStudyList?UserID=bob01&pageSize=" + std::to_string(size) +
                "&pageNum=1&isDefault=1",
            bob_.token);
    // Stops before the body is read if the request failed, and names the page size that did it.
    ASSERT_EQ(r.status, 200) << size;
    // More than 100 folders exist, so each page must be exactly full. A truncated answer would not
    // parse into the complete list.
    EXPECT_EQ(r.Data()["studyList"].size(), static_cast<size_t>(size));
  }
}

}  // namespace
}  // namespace Orvanta::Server::Testing

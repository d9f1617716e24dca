// Bodies and queries of the wrong shape: wrong types, missing members, oversized and
// malformed input. Each is refused with a bad request and changes nothing; error
// answers carry one of the service's own texts, never internals.
#include <set>

#include "server/auth/sms_service.h"
#include "server/storage/file_util.h"
#include "server/test/server_fixture.h"

namespace Orvanta::Server::Testing {
namespace {

// One request and the refusal expected for it. The rows are filled by position, so the order of
// the members matters; a row that stops after the body gets the JSON content type and code 400.
// The code is compared with the one inside the answer's body, not with the HTTP status.
struct BadInput {
  const char* name;
  std::string method, target, body;
  std::string contentType = "application/json";
  int code = 400;
};

// Supplies the table of bad requests to two tests: one checks that each is refused without effect,
// the other that the texts of the refusals give nothing away. A row added here is therefore
// covered by both.
class Input : public ServerFixture {
 protected:
  // Built anew on each call, because many bodies contain the guid of a study that the fixture
  // holds. Each row is meant to be wrong in one respect, with its other members well formed, so
  // that the refusal can be put down to the member its name mentions.
  std::vector<BadInput> Cases() {
    const std::string a1 = a1_.guid;
    // Stops before the paging parameters, so that a row can append its own, such as pageSize=0
    // with a valid pageNum. Appending UserID=bob01 gives the same parameter twice.
    const std::string list = "/api/ARStudy/GetARStudyList?UserID=alice01&IsUp2Down=False";
    // A well-formed digest, for the rows whose fault lies in some other member. The rows that test
    // the digest itself write plain text or a number in its place.
    const std::string pwd = Md5Hex("whatever1");
    return {
        {"LoginNotJson", "POST", "/api/ARAuth/login", "{\"Pwd\":"},
        {"LoginArray", "POST", "/api/ARAuth/login", "[]"},
        {"LoginPwdNumber", "POST", "/api/ARAuth/login", R"({"Pwd":12345,"Phone":"13900000001"})"},
        {"LoginPwdNotADigest", "POST", "/api/ARAuth/login",
         R"({"Pwd":"alicepass1","Phone":"13900000001"})"},
        {"LoginNoPwd", "POST", "/api/ARAuth/login", R"({"Phone":"13900000001"})"},
        {"LoginNoAccount", "POST", "/api/ARAuth/login", R"({"Pwd":")" + pwd + R"("})"},
        {"LoginPhoneNumber", "POST", "/api/ARAuth/login",
         R"({"Pwd":")" + pwd + R"(","Phone":13900000001})"},
        {"LoginMethodText", "POST", "/api/ARAuth/login",
         R"({"Pwd":")" + pwd + R"(","LoginMethod":"2","Phone":"13900000001"})"},
        {"LoginClientIdHuge", "POST", "/api/ARAuth/login",
         R"({"Pwd":")" + pwd + R"(","ClientId":")" + std::string(200, 'A') +
             R"(","Phone":"13900000001"})"},
        {"RegisterBadPhone", "POST", "/api/ARAuth/Register",
         R"({"Phone":"123","Pwd":")" + pwd + R"(","SmsCode":")" + pwd + R"("})"},
        {"RegisterNoCode", "POST", "/api/ARAuth/Register",
         R"({"Phone":"13900000088","Pwd":")" + pwd + R"("})"},
        {"DeepNesting", "POST", "/api/ARAuth/login",
         std::string(2000, '[') + std::string(2000, ']')},
        {"TissueInfosNotAList", "POST", "/api/TissueState/TissueChange",
         R"({"userID":"alice01","arStudyGUID":")" + a1 + R"(","tissueChangeInfos":{"name":"x"}})"},
        {"TissueColourOutOfRange", "POST", "/api/TissueState/TissueChange",
         R"({"userID":"alice01","arStudyGUID":")" + a1 +
             R"(","tissueChangeInfos":[{"name":"x","modifiedColor":[300,0,0,255]}]})"},
        {"TissueColourText", "POST", "/api/TissueState/TissueChange",
         R"({"userID":"alice01","arStudyGUID":")" + a1 +
             R"(","tissueChangeInfos":[{"name":"x","modifiedColor":["red"]}]})"},
        {"TissueNameHuge", "POST", "/api/TissueState/TissueChange",
         R"({"userID":"alice01","arStudyGUID":")" + a1 + R"(","tissueChangeInfos":[{"name":")" +
             std::string(300, 'x') + R"("}]})"},
        {"TissueNoStudy", "POST", "/api/TissueState/TissueChange",
         R"({"userID":"alice01","tissueChangeInfos":[]})"},
        {"TissueUserNumber", "POST", "/api/TissueState/TissueChange",
         R"({"userID":7,"arStudyGUID":")" + a1 + R"(","tissueChangeInfos":[]})"},
        {"OverlaysMissing", "POST", "/api/AROverlay", R"({"arStudyGuid":")" + a1 + R"("})"},
        {"OverlayPointText", "POST", "/api/AROverlay",
         R"({"arStudyGuid":")" + a1 +
             R"(","overlays":[{"uid":"u","name":"Line","points":[{"px":"x"}]}]})"},
        {"OverlaysTooMany", "POST", "/api/AROverlay",
         [&] {
           // The lambda is called on the spot, while the list is being built, so capturing a1 by
           // reference is enough.
           std::string body = R"({"arStudyGuid":")" + a1 + R"(","overlays":[)";
           // Joins 1001 small objects with a comma before each one but the first, so the JSON
           // stays valid and the number of overlays is what gets refused.
           for (int i = 0; i < 1001; ++i) body += std::string(i ? "," : "") + R"({"uid":"u"})";
           return body + "]}";
         }()},
        {"BatchDeleteNotAList", "DELETE", "/api/ARStudy/BatchDelete",
         R"({"UserID":"alice01","PatientIDs":[],"ARStudyGuid":")" + a1 + R"("})"},
        {"BatchDeleteNumbers", "DELETE", "/api/ARStudy/BatchDelete",
         R"({"UserID":"alice01","PatientIDs":[1,2],"ARStudyGuid":[]})"},
        {"ShareIdsText", "POST", "/api/ARStudy/ShareARStudy",
         R"({"userId":"alice01","PatientCaseIds":["12"]})"},
        {"ShareIdsMissing", "POST", "/api/ARStudy/ShareARStudy", R"({"userId":"alice01"})"},
        {"ShareTooMany", "POST", "/api/ARStudy/ShareARStudy",
         [] {
           std::string ids;
           // Yields 1,2,3 and so on up to 51: distinct positive numbers in valid JSON, which
           // leaves the length of the list as the reason to refuse it.
           for (int i = 1; i <= 51; ++i) ids += (i > 1 ? "," : "") + std::to_string(i);
           return R"({"userId":"alice01","PatientCaseIds":[)" + ids + "]}";
         }()},
        {"FormulaHuge", "POST", "/api/ARCourageFormula",
         R"({"userId":"alice01","type":"SLV","formula":")" + std::string(501, '1') + R"("})"},
        {"FormulaNoType", "POST", "/api/ARCourageFormula",
         R"({"userId":"alice01","formula":"1+1"})"},
        {"FormulaUpdateNotJson", "POST", "/api/ARCourageFormula/update",
         "userId=alice01&type=SLV&formulas=%5B%7B", "application/x-www-form-urlencoded"},
        {"FormulaUpdateObject", "POST", "/api/ARCourageFormula/update",
         "userId=alice01&type=SLV&formulas=%7B%7D", "application/x-www-form-urlencoded"},
        {"FormulaUpdateNoId", "POST", "/api/ARCourageFormula/update",
         "userId=alice01&type=SLV&formulas=" + Encode(R"([{"formula":"1+1"}])"),
         "application/x-www-form-urlencoded"},
        {"FormulaTwice", "GET", "/api/ARCourageFormula?userId=alice01&type=SLV&Type=BSA", ""},
        {"ProfileNameHuge", "POST", "/api/ARUser/update",
         R"({"phone":"13900000001","name":")" + std::string(101, 'n') + R"("})"},
        {"PasswordNotADigest", "POST", "/api/ARUser/update",
         R"({"phone":"13900000001","Pwd":"short"})"},
        {"FeedbackNumber", "POST", "/api/ARUserSuggest", R"({"userId":"alice01","Reason":5})"},
        {"PageSizeZero", "GET", list + "&pageSize=0&pageNum=1", ""},
        {"PageSizeHuge", "GET", list + "&pageSize=101&pageNum=1", ""},
        {"PageNumText", "GET", list + "&pageSize=10&pageNum=two", ""},
        {"LastTimeText", "GET", list + "&pageSize=10&pageNum=1&LastTime=yesterday", ""},
        {"UserIdTwice", "GET", list + "&UserID=bob01&pageSize=10&pageNum=1", ""},
        {"Up2DownMaybe", "GET", "/api/ARStudy/GetARStudyList?UserID=alice01&IsUp2Down=maybe", ""},
        {"StudyTypeText", "GET", list + "&StudyType=liver", ""},
        {"FolderNoPatient", "GET",
         "/api/ARStudy/FindARStudyList?UserID=alice01&pageSize=20&pageNum=1", ""},
        {"TissueQueryNoStudy", "GET", "/api/TissueState/TissueChange?userId=alice01", ""},
        {"CheckCodeNotADigest", "GET",
         "/api/SmsMessage/checkSmCode?phone=13900000001&smsCode=123456", ""},
    };
  }
};

// Sends the rows one after another to the same server. This works only because a refused request
// leaves the stored state as it was, which is checked after each row.
TEST_F(Input, MalformedRequestsAreBadRequestsAndChangeNothing) {
  for (const BadInput& c : Cases()) {
    SCOPED_TRACE(c.name);
    // Taken again for each row, so that a change is reported under the row that caused it and not
    // under the ones after it.
    const std::string before = Snapshot();
    // The token goes along even on the login and register rows, so a refusal cannot be put down to
    // a missing session.
    const Response r = Send(c.method, c.target, alice_.token, c.body, c.contentType);
    // A malformed request is still answered with HTTP 200; the refusal is the code in the body,
    // checked next.
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.Code(), c.code) << r.body.substr(0, 200);
    EXPECT_TRUE(r.Data().is_null());
    EXPECT_EQ(Snapshot(), before);
  }
}

// Tests both sides of the size limit. Above it the HTTP status itself is 413, unlike other bad
// input, which gets HTTP 200 with code 400 in the body.
TEST_F(Input, OversizedBodiesAreRefusedBeforeTheHandler) {
  const std::string before = Snapshot();
  // 2 << 20 is 2,097,152 characters of text, before the JSON around it is counted.
  const std::string huge =
      R"({"userId":"alice01","Reason":")" + std::string(2 << 20, 'x') + R"("})";
  const Response r = Send("POST", "/api/ARUserSuggest", alice_.token, huge);
  EXPECT_EQ(r.status, 413);
  EXPECT_EQ(r.Code(), 413);
  EXPECT_EQ(r.Message(), "请求内容过大");
  EXPECT_EQ(Snapshot(), before);
  // Just under the limit is fine as far as size goes (the text itself is too long).
  const std::string large =
      R"({"userId":"alice01","Reason":")" + std::string(900 * 1024, 'x') + R"("})";
  // The 921,600 characters get code 400 instead of 413, which shows that the body passed the size
  // check and was refused for its content.
  EXPECT_EQ(Send("POST", "/api/ARUserSuggest", alice_.token, large).Code(), 400);
}

// Covers both places where names are matched: the members of a JSON body and the parameters of a
// query. The login is sent without a token and has to succeed, with a nested unknown member
// present as well.
TEST_F(Input, MembersMatchWithoutRegardToCaseAndUnknownOnesAreIgnored) {
  const Response r =
      Send("POST", "/api/ARAuth/login", std::nullopt,
           R"({"pwd":")" + Md5Hex(alice_.password) +
               R"(","loginmethod":2,"clientid":"Z","PHONE":"13900000001","extra":[1,{"a":null}]})");
  EXPECT_EQ(r.Code(), 200);
  // PAGESIZE=1 allows one row on the page, yet num is 2, so num counts the matching studies and
  // not the rows returned. The request also leaves out IsUp2Down, which the list therefore does
  // not require.
  EXPECT_EQ(Get("/api/ARStudy/GetARStudyList?userid=alice01&PAGESIZE=1&pagenum=1", alice_.token)
                .Data()["num"],
            2);
}

TEST_F(Input, ErrorAnswersCarryOnlyTheServicesTexts) {
  // The messages are compared whole, so a reworded or newly added text that one of these requests
  // can bring about has to be entered here too.
  const std::set<std::string> known = {"请求参数错误",
                                       "登录已失效，请重新登录",
                                       "数据不存在",
                                       "请求内容过大",
                                       "服务器内部错误",
                                       "账号或密码错误",
                                       "请输入正确的手机号",
                                       "验证码错误",
                                       "验证码已失效，请重新获取"};
  // The answers are collected first and then judged by one loop, so the table's rows and the four
  // requests added by hand meet the same checks.
  std::vector<Response> answers;
  for (const BadInput& c : Cases())
    answers.push_back(Send(c.method, c.target, alice_.token, c.body, c.contentType));
  answers.push_back(Get("/no/such/route", alice_.token));
  // %2F is an encoded slash and %2e an encoded dot: once decoded, this request and the next hold a
  // path that climbs upwards. The last one puts SQL text where a guid belongs.
  answers.push_back(Get("/api/ARFile/download/..%2F..%2Fetc%2Fpasswd", alice_.token));
  answers.push_back(Get("/api/ARStudy/Cover/%2e%2e", alice_.token));
  answers.push_back(Get("/api/ARStudy/GetARStudyAgg/' OR 1=1 --", alice_.token));
  for (const Response& r : answers) {
    SCOPED_TRACE(r.body.substr(0, 200));
    EXPECT_TRUE(known.count(r.Message())) << r.Message();
    // Searched for in the whole body, not just in the message, so that a leak in another member is
    // found too. The search minds case, which is why SQLite is listed in two spellings.
    for (const char* leak :
         {"/tmp", "/dev/shm", "std::", "exception", "SQLite", "sqlite", ".cpp", "what()"})
      EXPECT_EQ(r.body.find(leak), std::string::npos) << leak;
  }
}

// Tries the same climb in several spellings: bare dots, dots and slashes encoded by hand, and
// names passed through Encode. Both the file and the cover route are tried.
TEST_F(Input, StoredFilesStayInsideTheDataDirectory) {
  // Path parts are looked up as keys; nothing that looks like a path reaches the disk.
  for (const std::string& target : std::vector<std::string>{
           "/api/ARFile/download/..", "/api/ARFile/download/%2e%2e%2f%2e%2e%2fserver.key",
           "/api/ARFile/download/" + Encode("../tls/server.key"),
           "/api/ARStudy/Cover/" + Encode("../tls/ca.key")}) {
    SCOPED_TRACE(target);
    const Response r = Get(target, alice_.token);
    // Here it is the HTTP status that says not found. The search for the heading text of a PEM key
    // then makes sure that no key file came back in the body.
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.body.find("PRIVATE KEY"), std::string::npos);
  }
}

TEST_F(Input, AccountDeletionRemovesOnlyStoredFileNames) {
  // A tampered file row must not make account deletion remove a file elsewhere, as
  // batch deletion already refuses to.
  ServerContext& ctx = server_->Context();
  // Lies in the data directory itself, so that ../outside.txt, joined to a directory directly
  // below it, would reach a file that exists. Were there no such file, its survival could not be
  // tested.
  const std::filesystem::path outside = dataDir_ / "outside.txt";
  WriteFileAtomically(outside, "keep me", 0600);
  WriteFileAtomically(ctx.coversDir / "cover-keep.png", "keep me too", 0600);
  // Rows naming paths outside the two directories, as a tampered database would hold.
  ctx.storage.Write([&](StorageSession& store) {
    // Starts from rows that are already stored, so the columns left alone keep valid values and
    // only the names differ from real data. ASSERT_FALSE returns from the enclosing function, so
    // this lambda has to return nothing.
    std::vector<FileRow> files = store.Files(a1_.guid);
    ASSERT_FALSE(files.empty());
    FileRow tampered = files.front();
    // A fresh id keeps the copy apart from the row it came from, which stays in place under the
    // same study.
    tampered.descriptor.id = "tampered-file";
    tampered.blob = "../outside.txt";
    store.InsertFile(a1_.guid, 99, tampered);
    std::optional<StudyRow> study = store.OwnedStudy(a2_.guid, "alice01");
    ASSERT_TRUE(study.has_value());
    // The copy needs its own id and guid beside the original study. Its owner is left as it was,
    // so deleting the account of alice01 takes in this row as well.
    study->id = store.NewStudyId();
    study->guid = "tampered-cover-study";
    // This path leaves the covers directory and comes back into it, ending at a file really stored
    // there. Checking only where the path ends would let it through; the name itself has to be
    // refused.
    study->coverImage = "../covers/cover-keep.png";
    store.InsertStudy(*study);
  });
  const Response r = Delete("/api/ARAuth/logoff?id=alice01", Json::Value::object(), alice_.token);
  // The deletion must have succeeded, tampered rows included; after a refused one the two files
  // would still exist and prove nothing.
  ASSERT_EQ(r.Code(), 200);
  EXPECT_TRUE(std::filesystem::exists(outside));
  EXPECT_TRUE(std::filesystem::exists(ctx.coversDir / "cover-keep.png"));
}

}  // namespace
}  // namespace Orvanta::Server::Testing

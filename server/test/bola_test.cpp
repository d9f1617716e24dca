// Broken object level authorisation matrix: two users, every route that takes an
// object or names a user, every method. Another user's object answers as not found and
// changes nothing; no token answers 401. A route that the matrix does not classify
// fails the test, so new routes cannot slip past it.
#include <functional>
#include <set>

#include "server/auth/sms_service.h"
#include "server/test/server_fixture.h"

namespace Orvanta::Server::Testing {
namespace {

// NotFound marks a request that must be refused with 404. NoLeak marks one that the actor may make
// about their own account: it succeeds with code 200, and the test then demands only that the
// answer holds nothing of the victim's and that the stored data stays as it was.
enum class Expect { NotFound, NoLeak };

// The defaults let a builder write just {method, target, body}. A probe that needs another expect
// has to spell out contentType as well, because aggregate initialisation goes by member order.
struct Probe {
  std::string method, target, body;
  std::string contentType = "application/json";
  Expect expect = Expect::NotFound;
};

// Borrows the user and the study from the fixture, which must outlive it. The formula id is held
// by value, since that formula is created only during SetUp.
struct Side {
  const TestUser* user;
  const TestStudy* study;  // owned, with files
  std::string formulaId;
};

// The map iterates in key order, so the body lists its fields alphabetically whatever order the
// caller wrote: userId, type, formulas come out as formulas=...&type=...&userId=.... Keys and
// values both pass through Encode, so that an "&" or "=" inside the JSON of formulas is not taken
// for a field boundary.
std::string Form(const std::map<std::string, std::string>& fields) {
  std::string body;
  for (const auto& [k, v] : fields) body += (body.empty() ? "" : "&") + Encode(k) + "=" + Encode(v);
  return body;
}

std::string J(const Json::Value& v) {
  return Json::Dump(v);
}

using Builder = std::function<std::vector<Probe>(const Side& actor, const Side& victim)>;

// Routes that take an object or name a user, with the requests that aim at the
// victim's objects while signed in as the actor.
std::map<std::string, Builder> ObjectRoutes() {
  // Keys must equal the text Key() builds, placeholders included, because EveryRouteIsClassified
  // and IsRaw compare the two as strings. The builders capture nothing and get both sides when
  // called, as the ids they need exist only after SetUp.
  std::map<std::string, Builder> m;
  // The token is the actor's while id names the victim. If this ended the victim's session, the
  // Department requests that close the not-found test would stop answering 200.
  m["POST /api/ARAuth/logout"] = [](const Side&, const Side& v) {
    return std::vector<Probe>{{"POST", "/api/ARAuth/logout",
                               J(Obj({{"id", v.user->id},
                                      {"ClientId", "X"},
                                      {"channel", "0"},
                                      {"softwareId", "Orvanta"}}))}};
  };
  m["DELETE /api/ARAuth/logoff"] = [](const Side&, const Side& v) {
    return std::vector<Probe>{{"DELETE", "/api/ARAuth/logoff?id=" + Encode(v.user->id), "{}"}};
  };
  // The victim is named once by phone and once by user id, so that neither spelling of loginId
  // reaches their sign-ins.
  m["GET /api/ARAuth/clients"] = [](const Side&, const Side& v) {
    return std::vector<Probe>{
        {"GET", "/api/ARAuth/clients?loginId=" + v.user->phone + "&channel=0&softwareId=Orvanta",
         ""},
        {"GET", "/api/ARAuth/clients?loginId=" + v.user->id + "&channel=0&softwareId=Orvanta", ""}};
  };
  // The route takes two forms, a profile and a password change, and each is aimed at the victim's
  // phone. Pwd is hashed as in the contract rows, so the phone is the only thing wrong with the
  // request.
  m["POST /api/ARUser/update"] = [](const Side&, const Side& v) {
    return std::vector<Probe>{{"POST", "/api/ARUser/update",
                               J(Obj({{"phone", v.user->phone},
                                      {"name", "x"},
                                      {"Email", "x@x"},
                                      {"CompanyName", "x"},
                                      {"CompanyAddress", "x"}}))},
                              {"POST", "/api/ARUser/update",
                               J(Obj({{"phone", v.user->phone}, {"Pwd", Md5Hex("hijack123")}}))}};
  };
  m["POST /api/ARUserSuggest"] = [](const Side&, const Side& v) {
    return std::vector<Probe>{
        {"POST", "/api/ARUserSuggest", J(Obj({{"userId", v.user->id}, {"Reason", "x"}}))}};
  };
  // A department listing and a search by key are separate forms of this request, so the victim's
  // UserID is tried with both.
  m["GET /api/ARStudy/GetARStudyList"] = [](const Side&, const Side& v) {
    return std::vector<Probe>{
        {"GET",
         "/api/ARStudy/GetARStudyList?UserID=" + v.user->id +
             "&pageSize=10&pageNum=1&IsUp2Down=False&StudyType=2&isDefault=1",
         ""},
        {"GET",
         "/api/ARStudy/GetARStudyList?UserID=" + v.user->id +
             "&pageSize=10&pageNum=1&key=" + Encode(v.study->patientUID) + "&IsUp2Down=False",
         ""}};
  };
  // The first probe names the victim as UserID and must be refused. The second asks for the
  // actor's own studies under the victim's patient id, which is a valid question with nothing to
  // find, hence code 200 and NoLeak.
  m["GET /api/ARStudy/FindARStudyList"] = [](const Side& a, const Side& v) {
    return std::vector<Probe>{{"GET",
                               "/api/ARStudy/FindARStudyList?UserID=" + v.user->id +
                                   "&PatientUID=" + v.study->patientUID + "&pageSize=20&pageNum=1",
                               ""},
                              {"GET",
                               "/api/ARStudy/FindARStudyList?UserID=" + a.user->id +
                                   "&PatientUID=" + v.study->patientUID + "&pageSize=20&pageNum=1",
                               "", "application/json", Expect::NoLeak}};
  };
  m["GET /api/ARStudy/GetARStudyAgg/{arStudyGUID}"] = [](const Side&, const Side& v) {
    return std::vector<Probe>{{"GET", "/api/ARStudy/GetARStudyAgg/" + v.study->guid, ""}};
  };
  // Needs a victim study with at least one file, as it takes the first file id.
  m["GET /api/ARFile/download/{fileId}"] = [](const Side&, const Side& v) {
    return std::vector<Probe>{{"GET", "/api/ARFile/download/" + v.study->fileIds[0], ""}};
  };
  m["GET /api/ARStudy/Cover/{arStudyGUID}"] = [](const Side&, const Side& v) {
    return std::vector<Probe>{{"GET", "/api/ARStudy/Cover/" + v.study->guid, ""}};
  };
  // The probes name the victim's study by guid, by patient, and together with one of the actor's
  // own. The last one turns it round: the study is the actor's but UserID is the victim's, so a
  // check of study ownership alone would let it through.
  m["DELETE /api/ARStudy/BatchDelete"] = [](const Side& a, const Side& v) {
    return std::vector<Probe>{
        {"DELETE", "/api/ARStudy/BatchDelete",
         J(Obj({{"UserID", a.user->id},
                {"PatientIDs", Json::Value::array()},
                {"ARStudyGuid", Json::Value::array({v.study->guid})}}))},
        {"DELETE", "/api/ARStudy/BatchDelete",
         J(Obj({{"UserID", a.user->id},
                {"PatientIDs", Json::Value::array({v.study->patientUID})},
                {"ARStudyGuid", Json::Value::array()}}))},
        // All or nothing: the actor's own study stays when a foreign one is named too.
        {"DELETE", "/api/ARStudy/BatchDelete",
         J(Obj({{"UserID", a.user->id},
                {"PatientIDs", Json::Value::array()},
                {"ARStudyGuid", Json::Value::array({a.study->guid, v.study->guid})}}))},
        {"DELETE", "/api/ARStudy/BatchDelete",
         J(Obj({{"UserID", v.user->id},
                {"PatientIDs", Json::Value::array()},
                {"ARStudyGuid", Json::Value::array({a.study->guid})}}))}};
  };
  m["POST /api/ARStudy/ShareARStudy"] = [](const Side& a, const Side& v) {
    // Pushing studies into someone else's account.
    return std::vector<Probe>{{"POST", "/api/ARStudy/ShareARStudy",
                               J(Obj({{"userId", v.user->id},
                                      {"PatientCaseIds", Json::Value::array({a.study->id})},
                                      {"sharerId", a.user->id}}))}};
  };
  // Crosses the two ids both ways: the victim's study with the actor's user id, then the actor's
  // study with the victim's. A route that checks just one of them fails one of the probes.
  m["GET /api/TissueState/TissueChange"] = [](const Side& a, const Side& v) {
    return std::vector<Probe>{
        {"GET",
         "/api/TissueState/TissueChange?arStudyGuid=" + v.study->guid + "&userId=" + a.user->id,
         ""},
        {"GET",
         "/api/TissueState/TissueChange?arStudyGuid=" + a.study->guid + "&userId=" + v.user->id,
         ""}};
  };
  m["POST /api/TissueState/TissueChange"] = [](const Side& a, const Side& v) {
    // Builds a complete edit, so that a refusal can come only from the ids. SetUp stores the name
    // "mine" for tissue0, which "evil" would replace if the edit got through.
    auto body = [](const std::string& user, const std::string& guid) {
      return J(Obj(
          {{"userID", user},
           {"arStudyGUID", guid},
           {"tissueChangeInfos",
            Json::Value::array({Obj({{"name", "tissue0"},
                                     {"modifiedName", "evil"},
                                     {"color", nullptr},
                                     {"modifiedColor", Json::Value::array({1, 2, 3, 4})}})})}}));
    };
    return std::vector<Probe>{
        {"POST", "/api/TissueState/TissueChange", body(a.user->id, v.study->guid)},
        {"POST", "/api/TissueState/TissueChange", body(v.user->id, a.study->guid)}};
  };
  m["GET /api/AROverlay/{arStudyGUID}"] = [](const Side&, const Side& v) {
    return std::vector<Probe>{{"GET", "/api/AROverlay/" + v.study->guid, ""}};
  };
  // An empty set is the harshest case, because saving one clears the stored overlays. The overlay
  // "u1" from SetUp gives it something to remove, so a wrongly accepted request shows up in the
  // snapshot.
  m["POST /api/AROverlay"] = [](const Side&, const Side& v) {
    return std::vector<Probe>{
        {"POST", "/api/AROverlay",
         J(Obj({{"arStudyGuid", v.study->guid}, {"overlays", Json::Value::array()}}))}};
  };
  m["GET /api/ARCourageFormula"] = [](const Side&, const Side& v) {
    return std::vector<Probe>{
        {"GET", "/api/ARCourageFormula?userId=" + v.user->id + "&type=SLV", ""}};
  };
  m["POST /api/ARCourageFormula"] = [](const Side&, const Side& v) {
    return std::vector<Probe>{
        {"POST", "/api/ARCourageFormula",
         J(Obj({{"userId", v.user->id}, {"type", "SLV"}, {"formula", "身高*体重"}}))}};
  };
  m["POST /api/ARCourageFormula/update"] = [](const Side& a, const Side& v) {
    // The record carries its owner's formula id and user id together. The probes below pair it
    // with the other side's userId in the form, so the outer and the inner owner disagree in both
    // directions.
    auto formulas = [](const Side& owner) {
      return J(Json::Value::array({Obj({{"id", owner.formulaId},
                                        {"userId", owner.user->id},
                                        {"type", "SLV"},
                                        {"formula", "身高+体重"},
                                        {"isDefault", 0}})}));
    };
    return std::vector<Probe>{
        {"POST", "/api/ARCourageFormula/update",
         Form({{"userId", a.user->id}, {"type", "SLV"}, {"formulas", formulas(v)}}),
         "application/x-www-form-urlencoded"},
        {"POST", "/api/ARCourageFormula/update",
         Form({{"userId", v.user->id}, {"type", "SLV"}, {"formulas", formulas(a)}}),
         "application/x-www-form-urlencoded"}};
  };
  // The id belongs to a formula the victim added, not to a default one. Deleting a default answers
  // 400 even to its owner, which would hide the 404 expected here.
  m["DELETE /api/ARCourageFormula/{id}"] = [](const Side&, const Side& v) {
    return std::vector<Probe>{{"DELETE", "/api/ARCourageFormula/" + v.formulaId, ""}};
  };
  return m;
}

// Routes of a signed-in user that take no object: only the token matters.
const std::set<std::string> kNoObjectRoutes = {"GET /api/Department"};

// Routes without a token: sign-in, registration, recovery, verification texts, the
// privacy policy, the health check. They act on the phone or account in the request,
// never on a session.
const std::set<std::string> kPublicRoutes = {"POST /api/ARAuth/login",
                                             "POST /api/ARAuth/Register",
                                             "POST /api/ARAuth/update",
                                             "GET /api/ARAuth/checkPhone/{phone}",
                                             "GET /api/SmsMessage/sendSms/{phone}",
                                             "GET /api/SmsMessage/checkSmCode",
                                             "GET /api/PrivacyPolicy",
                                             "GET /privacy.html",
                                             "GET /api/health"};

// Gives the "METHOD /path" text used as key in the three lists, with the placeholder kept, as in
// "GET /api/AROverlay/{arStudyGUID}".
std::string Key(const Route& r) {
  return std::string(MethodName(r.method)) + " " + r.path;
}

class BolaMatrix : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    // A skip or a fatal failure in the base SetUp returns only from that function. Without this
    // check the requests below would run on a fixture that is not set up.
    if (IsSkipped() || HasFatalFailure()) return;
    // Comes after the base SetUp because OwnFormula sends a request with the user's token. The
    // sides point at members of this fixture.
    aliceSide_ = {&alice_, &a1_, OwnFormula(alice_)};
    bobSide_ = {&bob_, &b1_, OwnFormula(bob_)};
    // Give both users edits and overlays, so that "unchanged" means something.
    for (const Side* s : {&aliceSide_, &bobSide_}) {
      // ASSERT ends SetUp at the first failure. Without stored edits, a probe that wiped them
      // would go unnoticed.
      ASSERT_EQ(
          Post("/api/TissueState/TissueChange",
               Obj({{"userID", s->user->id},
                    {"arStudyGUID", s->study->guid},
                    {"tissueChangeInfos",
                     Json::Value::array({Obj({{"name", "tissue0"}, {"modifiedName", "mine"}})})}}),
               s->user->token)
              .Code(),
          200);
      ASSERT_EQ(
          Post("/api/AROverlay",
               Obj({{"arStudyGuid", s->study->guid},
                    {"overlays", Json::Value::array({Obj({{"uid", "u1"}, {"name", "Line"}})})}}),
               s->user->token)
              .Code(),
          200);
    }
  }

  // Adds a formula as the user and returns its id. The check is an EXPECT because the ASSERT
  // macros return without a value and do not compile in a function that returns a string.
  std::string OwnFormula(const TestUser& user) {
    const Response r =
        Post("/api/ARCourageFormula",
             Obj({{"userId", user.id}, {"type", "SLV"}, {"formula", "身高*2+体重"}}), user.token);
    EXPECT_EQ(r.Code(), 200);
    return r.Data().value("id", "");
  }

  // Tells whether a refusal is to be read from the HTTP status or from the envelope. A key that
  // matches no route counts as not raw.
  bool IsRaw(const std::string& key) {
    for (const Route& r : server_->Routes().Routes())
      if (Key(r) == key) return r.raw;
    return false;
  }

  Side aliceSide_, bobSide_;
};

TEST_F(BolaMatrix, EveryRouteIsClassified) {
  const auto objects = ObjectRoutes();
  std::set<std::string> registered;
  for (const Route& route : server_->Routes().Routes()) {
    const std::string key = Key(route);
    registered.insert(key);
    const bool isObject = objects.count(key) > 0, isPlain = kNoObjectRoutes.count(key) > 0,
               isPublic = kPublicRoutes.count(key) > 0;
    // The three flags add up to the number of lists that hold the route. Zero means nobody
    // classified it, two or more means the lists contradict each other; both fail.
    EXPECT_EQ(static_cast<int>(isObject) + isPlain + isPublic, 1)
        << key << " is not covered by the authorisation matrix";
    // Works in both directions: a public route must be listed in kPublicRoutes, and a listed one
    // must be public. A route that loses its token requirement by mistake fails here.
    EXPECT_EQ(route.access == Access::Public, isPublic)
        << key << ": access differs from the matrix";
  }
  // The reverse check. An entry whose route was renamed or removed would otherwise look like
  // coverage while testing nothing.
  for (const auto& [key, builder] : objects)
    EXPECT_TRUE(registered.count(key)) << "stale entry " << key;
  for (const auto& key : kNoObjectRoutes)
    EXPECT_TRUE(registered.count(key)) << "stale entry " << key;
  for (const auto& key : kPublicRoutes) EXPECT_TRUE(registered.count(key)) << "stale entry " << key;
}

TEST_F(BolaMatrix, OtherUsersObjectsAnswerNotFoundAndChangeNothing) {
  // Both users take both roles, so a rule that happens to favour one account cannot pass.
  for (const auto& [actor, victim] :
       {std::pair{&aliceSide_, &bobSide_}, std::pair{&bobSide_, &aliceSide_}}) {
    for (const auto& [key, builder] : ObjectRoutes()) {
      for (const Probe& probe : builder(*actor, *victim)) {
        SCOPED_TRACE(actor->user->id + " -> " + probe.method + " " + probe.target + " " +
                     probe.body);
        // Taken anew for each probe, so that a change is blamed on the request in the trace and
        // does not spill over into later comparisons.
        const std::string before = Snapshot();
        const Response r =
            Send(probe.method, probe.target, actor->user->token, probe.body, probe.contentType);
        if (probe.expect == Expect::NoLeak) {
          EXPECT_EQ(r.Code(), 200);
        } else if (IsRaw(key)) {
          // Raw routes carry the refusal in the HTTP status itself.
          EXPECT_EQ(r.status, 404);
        } else {
          // Other routes answer HTTP 200 and put the 404 in the envelope, so checking the status
          // alone would accept a successful answer too.
          EXPECT_EQ(r.status, 200);
          EXPECT_EQ(r.Code(), 404);
          EXPECT_TRUE(r.Data().is_null());
        }
        // Applies to refusals as well as to NoLeak answers, so an error may not echo the guid or
        // phone that the probe sent.
        for (const std::string& secret :
             {victim->study->guid, victim->study->displayName, victim->user->phone})
          EXPECT_EQ(r.body.find(secret), std::string::npos) << "answer discloses " << secret;
        EXPECT_EQ(Snapshot(), before);
      }
    }
  }
  // The victims' sessions survived every probe.
  EXPECT_EQ(Get("/api/Department", alice_.token).Code(), 200);
  EXPECT_EQ(Get("/api/Department", bob_.token).Code(), 200);
}

TEST_F(BolaMatrix, NoTokenOrAForgedOneAnswers401) {
  // Not const, because operator[] is used below. The count() check before it keeps that from
  // adding an empty builder.
  auto objects = ObjectRoutes();
  for (const Route& route : server_->Routes().Routes()) {
    if (route.access != Access::User) continue;
    const std::string key = Key(route);
    std::vector<Probe> probes;
    // Alice is both actor and victim here, so the requests name her own objects and the token is
    // left as the only reason to refuse.
    if (objects.count(key))
      probes = objects[key](aliceSide_, aliceSide_);  // the user's own objects
    else
      probes = {{std::string(MethodName(route.method)), route.path, ""}};
    for (const Probe& probe : probes) {
      // No token, one with the 64 characters of a real token but never issued, and one of the
      // wrong shape.
      for (const std::optional<std::string>& token :
           {std::optional<std::string>(), std::optional<std::string>(std::string(64, 'a')),
            std::optional<std::string>("not-a-token")}) {
        SCOPED_TRACE(probe.method + " " + probe.target + " token " + token.value_or("(none)"));
        const std::string before = Snapshot();
        const Response r = Send(probe.method, probe.target, token, probe.body, probe.contentType);
        if (route.raw) {
          EXPECT_EQ(r.status, 401);
        } else {
          EXPECT_EQ(r.status, 200);
          EXPECT_EQ(r.Code(), 401);
        }
        EXPECT_EQ(Snapshot(), before);
      }
    }
  }
}

TEST_F(BolaMatrix, MethodsWithoutARouteDoNothing) {
  // Gathers the methods by path, since one path can be registered more than once, as GET and POST
  // are for /api/ARCourageFormula.
  std::map<std::string, std::set<std::string>> methodsByPath;
  for (const Route& route : server_->Routes().Routes())
    methodsByPath[route.path].insert(std::string(MethodName(route.method)));
  for (const auto& [path, methods] : methodsByPath) {
    std::string target = path;
    const size_t open = target.find('{');
    // Cuts the target at the brace and appends a real id of bob's, so
    // "/api/ARFile/download/{fileId}" ends in his file id and other paths in his study guid. Text
    // after the placeholder is dropped, so this suits paths that end with it.
    if (open != std::string::npos)
      target = target.substr(0, open) +
               (path.find("download") != std::string::npos ? b1_.fileIds[0] : b1_.guid);
    for (const std::string method : {"GET", "POST", "DELETE", "PUT"}) {
      if (methods.count(method)) continue;
      SCOPED_TRACE(method + " " + target);
      const std::string before = Snapshot();
      // Sent with a valid token, so that a 401 cannot stand in for the missing route. DELETE on
      // /api/ARCourageFormula/update, for instance, has the shape of the route with {id} and looks
      // for a formula called "update".
      const Response r = Send(method, target, alice_.token, "{}");
      // No route, or a route of the same shape that finds no such object.
      EXPECT_TRUE(r.status == 404 || r.Code() == 404) << r.status << " " << r.body;
      EXPECT_EQ(Snapshot(), before);
    }
  }
}

}  // namespace
}  // namespace Orvanta::Server::Testing

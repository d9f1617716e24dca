// The liver formulas: the list state (selection, add row, read-only state, deletion of
// the formula in use) and the service calls joined with the local copy, on fake HTTP
// and a real database file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "calc/formula_book.h"
#include "calc/formula_list_state.h"
#include "core/record/json.h"
#include "core/rx/virtual_scheduler.h"
#include "net/network_link.h"
#include "net/observable_web_request.h"
#include "platform/fake/fake_http_client.h"
#include "store/arab.h"

namespace Orvanta::LiverCalculate {
namespace {

using namespace std::chrono_literals;
using Platform::FakeHttpClient;
using Platform::HttpMethod;

// Checks two layers. FormulaListState is driven directly with generated records. FormulaBook runs
// in a fixture that joins a scripted fake HTTP client, a virtual clock and a database in a
// temporary directory. A fixture test attaches the store with UseStore, scripts the answers,
// passes the returned stream to Run, then compares the result with what the store holds. The host
// and the HTTP client are set through static calls, so the fixture installs its client on
// construction and takes it out again on destruction.
constexpr const char* kHost = "https://svc.test/";

// The user is fixed to demo01, so a record saved here is found again only by queries for that user
// and the given type.
Formula Record(std::string id, std::string formula, int isDefault = 0, std::string type = "SLV") {
  Formula f;
  f.id = std::move(id);
  f.userId = "demo01";
  f.type = std::move(type);
  f.formula = std::move(formula);
  f.isDefault = isDefault;
  return f;
}

// The number at the end of each formula equals the record's original index, so a test can tell
// which record is in use after deletions. The first `defaults` records are marked as default:
// Records(5, 2) marks f0 and f1.
FormulaList Records(int count, int defaults = 0) {
  FormulaList list;
  for (int i = 0; i < count; ++i)
    list.push_back(
        Record("f" + std::to_string(i), "身高+体重+" + std::to_string(i), i < defaults ? 1 : 0));
  return list;
}

// `data` is pasted in as raw JSON, so a string needs its own quotes and an absent value is passed
// as "null". `message` is not escaped and must hold no quote or backslash.
std::string Envelope(int code, const std::string& message, const std::string& data) {
  return R"({"code":)" + std::to_string(code) + R"(,"message":")" + message + R"(","data":)" +
         data + "}";
}

TEST(FormulaListStateTest, AddRowUntilTenFormulas) {
  FormulaListState state;
  state.Load(Records(9));
  EXPECT_TRUE(state.ShowsAddRow());
  EXPECT_EQ(state.AddRowLabel(), "添加新公式9/10");
  // Nine formulas plus the add row make ten rows of 118, that is 1180.
  EXPECT_EQ(state.ListHeight(), 118 * 10);
  state.Append(Record("new", "身高*体重"));
  EXPECT_FALSE(state.ShowsAddRow());
  state.Load(Records(12));
  // Loading does not cut the list at ten: all twelve records stay, and only the add row goes.
  EXPECT_EQ(state.Count(), 12);
  EXPECT_FALSE(state.ShowsAddRow());
}

TEST(FormulaListStateTest, ReadOnlyListsOnlyDefaultsWithoutAddRow) {
  FormulaListState state;
  state.SetReadOnly(true);
  state.Load(Records(5, 2));
  EXPECT_EQ(state.Count(), 2);
  // Two formulas are far below the limit of ten, so it is the read-only state that hides the add
  // row here.
  EXPECT_FALSE(state.ShowsAddRow());
  EXPECT_EQ(state.calculateFormula(), "身高+体重+0");
}

TEST(FormulaListStateTest, SelectionAndDeletion) {
  FormulaListState state;
  state.Load(Records(4));
  EXPECT_EQ(state.chooseIndex(), 0);
  EXPECT_EQ(state.calculateFormula(), "身高+体重+0");
  // Select reports whether the choice changed: choosing 2 again gives false, and so does 7, which
  // lies outside the four records and leaves the choice at 2.
  EXPECT_TRUE(state.Select(2));
  EXPECT_FALSE(state.Select(2));
  EXPECT_FALSE(state.Select(7));
  EXPECT_EQ(state.calculateFormula(), "身高+体重+2");
  // A formula above the chosen one goes: the one now at the old index is in use.
  state.RemoveAt(0);
  // The list is now f1, f2, f3. The index stays at 2 while the formula behind it moves from f2 to
  // f3.
  EXPECT_EQ(state.chooseIndex(), 2);
  EXPECT_EQ(state.calculateFormula(), "身高+体重+3");
  // The chosen one goes: nothing is in use until another is tapped.
  state.RemoveAt(2);
  EXPECT_EQ(state.chooseIndex(), -1);
  EXPECT_EQ(state.calculateFormula(), "");
  EXPECT_TRUE(state.Select(0));
  // After both deletions f1 and f2 remain, so index 0 is f1.
  EXPECT_EQ(state.calculateFormula(), "身高+体重+1");
  // A new type's empty list leaves no formula of the previous type in use.
  state.ChooseFirst();
  state.Load({});
  EXPECT_EQ(state.calculateFormula(), "");
}

class FormulaBookTest : public ::testing::Test {
 protected:
  // mkdtemp replaces the X characters in place, which is why the pattern is a writable string. The
  // members are already built when this body runs, so the address of `http` is valid.
  FormulaBookTest() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvanta-calc-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    arab = std::make_unique<Utilities::Arab>(Utilities::ArabOptions{dir, ""});
    Define::NetworkLink::SetHost(kHost);
    Common::ObservableWebRequest::SetHttpClient(&http);
  }
  ~FormulaBookTest() override {
    // The static client pointer must be cleared before the member `http` is destroyed, or it would
    // dangle into the next test.
    Common::ObservableWebRequest::SetHttpClient(nullptr);
    // The database is released before its directory is deleted.
    arab.reset();
    std::filesystem::remove_all(dir);
  }

  // Returns the last value the stream emits within 20 virtual seconds, or nullopt if there is
  // none. No real time passes, so time-outs run their course at once. The subscription is declared
  // after `out` and therefore ends before the variable it writes to.
  template <class T>
  std::optional<T> Run(const Rx::Observable<T>& stream) {
    std::optional<T> out;
    auto s = stream.Subscribe([&out](const T& v) { out = v; });
    scheduler.AdvanceBy(20s);
    return out;
  }

  std::string dir;
  // Declared before `http` and `book`, which are built with it; members are initialised in
  // declaration order.
  Rx::VirtualScheduler scheduler;
  FakeHttpClient http{scheduler};
  std::unique_ptr<Utilities::Arab> arab;
  FormulaStore store{nullptr};
  FormulaBook book{store, scheduler};
  // Assigns into the existing `store` instead of making another one, because `book` was already
  // built on that object. Call it before any use of the book or the store.
  void UseStore() { store = FormulaStore(arab.get()); }
};

TEST_F(FormulaBookTest, LoadKeepsTheListAndServesItOffline) {
  UseStore();
  // The slash of the type is percent-encoded in the query; the scripted address has to be spelled
  // the same way to match.
  const std::string fetch = std::string(kHost) + "api/ARCourageFormula?userId=demo01&type=RLV%2FBW";
  http.Script(HttpMethod::Get, fetch,
              FakeHttpClient::Response(
                  200, Envelope(200, "ok",
                                Json::ToJson(FormulaList{Record("a", "RLV/体重", 1, "RLV/BW")}))),
              {}, 1);
  auto first = Run(book.Load("demo01", "RLV/BW"));
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->fromLocalCopy);
  ASSERT_EQ(first->list.size(), 1u);
  // The service is gone (time-out) and then refuses: the local copy of user and type.
  auto offline = Run(book.Load("demo01", "RLV/BW"));
  ASSERT_TRUE(offline);
  EXPECT_TRUE(offline->fromLocalCopy);
  EXPECT_EQ(offline->list, first->list);
  http.Script(HttpMethod::Get, fetch, FakeHttpClient::Response(200, Envelope(401, "x", "null")));
  // The HTTP status is 200 and only the envelope carries 401, yet the result is the saved list, as
  // it was after the time-out.
  EXPECT_EQ(Run(book.Load("demo01", "RLV/BW"))->list, first->list);
  // The local copy belongs to one user: demo02 gets an empty list, not the records of demo01.
  EXPECT_TRUE(Run(book.Load("demo02", "RLV/BW"))->list.empty());
}

TEST_F(FormulaBookTest, CallsSucceedOnlyWithCode200) {
  UseStore();
  const std::string base = std::string(kHost) + "api/ARCourageFormula";
  http.Script(HttpMethod::Post, base,
              FakeHttpClient::Response(200, Envelope(400, "最多只能添加10个自定义公式", "null")),
              {}, 1);
  auto refused = Run(book.Add("demo01", "SLV", "身高*体重"));
  ASSERT_TRUE(refused);
  // The code in the envelope decides, not the HTTP status, and the service's own message is passed
  // on.
  EXPECT_FALSE(refused->Succeeded());
  EXPECT_EQ(refused->message, "最多只能添加10个自定义公式");
  http.Script(
      HttpMethod::Post, base,
      FakeHttpClient::Response(200, Envelope(200, "ok", Json::ToJson(Record("n1", "身高*体重")))));
  auto added = Run(book.Add("demo01", "SLV", "身高*体重"));
  ASSERT_TRUE(added && added->Succeeded());
  EXPECT_EQ(added->value->id, "n1");
  const auto& sent = http.Requests().back();
  // Both sides are compared as parsed JSON, so spacing does not matter. The request carries no id;
  // the stored record takes the one from the answer.
  EXPECT_EQ(Json::Parse(sent.body),
            Json::Parse(R"({"userId":"demo01","type":"SLV","formula":"身高*体重"})"));
  // One record shows both that the accepted formula was saved and that the refused one before it
  // was not.
  EXPECT_EQ(store.Query("demo01", "SLV").size(), 1u);

  // A refused delete (the default envelope, the service's own refusal) keeps the record.
  http.Script(HttpMethod::Delete, base + "/n1",
              FakeHttpClient::Response(200, Envelope(400, "默认公式不能删除", "null")), {}, 1);
  EXPECT_FALSE(Run(book.Delete("n1"))->Succeeded());
  http.Script(HttpMethod::Delete, base + "/n1", FakeHttpClient::Response(500, "down"), {}, 1);
  auto failed = Run(book.Delete("n1"));
  EXPECT_FALSE(failed->Succeeded());
  // With HTTP status 500 the body "down" is not shown; the user gets the general network message.
  EXPECT_EQ(failed->message, "当前网络不通畅,请检查你的网络");
  EXPECT_EQ(store.Query("demo01", "SLV").size(), 1u);
  http.Script(HttpMethod::Delete, base + "/n1",
              FakeHttpClient::Response(200, Envelope(200, "ok", R"("删除成功")")));
  // The data of a successful delete is a plain string, not a record, and must still count as
  // success.
  EXPECT_TRUE(Run(book.Delete("n1"))->Succeeded());
  EXPECT_TRUE(store.Query("demo01", "SLV").empty());
}

TEST_F(FormulaBookTest, UpdateSendsTheWholeListAsForm) {
  UseStore();
  // Seeds the local copy directly, so the later check can tell an overwritten d1 from an added
  // one.
  store.InsertAll({Record("d1", "身高+体重", 1)});
  FormulaList edited{Record("d1", "身高*2+体重", 1)};
  const std::string url = std::string(kHost) + "api/ARCourageFormula/update";
  http.Script(HttpMethod::Post, url,
              FakeHttpClient::Response(200, Envelope(200, "ok", Json::ToJson(edited))));
  auto updated = Run(book.Update("demo01", "SLV", edited));
  ASSERT_TRUE(updated && updated->Succeeded());
  const auto& sent = http.Requests().back();
  // rfind with position 0 tests for a prefix. The encoded list after "formulas=" is not compared.
  EXPECT_EQ(sent.body.rfind("userId=demo01&type=SLV&formulas=", 0), 0u) << sent.body;
  EXPECT_EQ(store.Query("demo01", "SLV").front().formula, "身高*2+体重");
  // The first answer was scripted without a count, so it is removed before the refusal is scripted
  // for the same address.
  http.ClearScripts();
  http.Script(HttpMethod::Post, url, FakeHttpClient::Response(200, Envelope(500, "x", "null")));
  EXPECT_FALSE(Run(book.Update("demo01", "SLV", edited))->Succeeded());
}

}  // namespace
}  // namespace Orvanta::LiverCalculate

// The study library's list logic against a scripted HTTP client on virtual time: the
// study list's paging, cache and new-studies toast, folders, search and its history,
// and the management page's deletion and share message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/share_message.h"
#include "core/record/json.h"
#include "core/rx/virtual_scheduler.h"
#include "library/folder_studies.h"
#include "library/study_list.h"
#include "library/study_search.h"
#include "library/study_selection.h"
#include "net/network_link.h"
#include "net/observable_web_request.h"
#include "net/url_encode.h"
#include "platform/fake/fake_platform.h"

namespace Orvanta::Library {
namespace {

using Platform::FakeHttpClient;

// Everything the logic showed, as lines.
template <class Entry>
class RecordingView : public ListView<Entry> {
 public:
  // The indicator and title calls are logged as lines in the order they came, while entries and
  // cell count keep just their latest value.
  void EndRefresh() override { lines.push_back("endRefresh"); }
  void EndLoading() override { lines.push_back("endLoading"); }
  void SetLoadMore(bool on) override {
    loadMore = on;
    lines.push_back(on ? "loadMore:on" : "loadMore:off");
  }
  void SetTitle(const std::string& text) override {
    title = text;
    lines.push_back("title:" + text);
  }
  void SetEntries(const std::vector<Entry>& list) override { entries = list; }
  void SetCellCount(int count, bool showEmpty) override {
    cells = count;
    empty = showEmpty;
  }
  // The prefix keeps the kind of toast in the recorded text, so one string comparison checks both.
  void Toast(const std::string& text, ToastKind kind) override {
    toasts.push_back((kind == ToastKind::Success ? "ok:" : "error:") + text);
  }
  // Looks for a whole line anywhere in the log; it tells neither when nor how often the line was
  // recorded. Clear `lines` first to check a single step.
  bool Has(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  std::vector<std::string> lines, toasts;
  std::vector<Entry> entries;
  std::string title;
  // Starts at -1 so that a count that was not set yet differs from a list shown with 0 cells.
  int cells = -1;
  bool empty = false;
  bool loadMore = true;
};

// Keeps the latest value of each call, except that toasts pile up and tab resets are counted. The
// toast kind is dropped, so texts are compared here without the "ok:" or "error:" prefix.
class SearchRecorder : public SearchView {
 public:
  void EndRefresh() override {}
  void EndLoading() override {}
  void SetLoadMore(bool on) override { loadMore = on; }
  void SetTitle(const std::string& text) override { title = text; }
  void SetEntries(const std::vector<DOs::ModelListInfo>& list) override { entries = list; }
  void SetCellCount(int count, bool) override { cells = count; }
  void Toast(const std::string& text, ToastKind) override { toasts.push_back(text); }
  void ShowResults(bool shown) override { results = shown; }
  void ShowHistory(bool shown) override { history = shown; }
  void DrawHistory(const std::vector<std::string>& keys) override { drawn = keys; }
  void ResetTabs() override { ++resets; }

  std::vector<DOs::ModelListInfo> entries;
  std::vector<std::string> toasts, drawn;
  std::string title;
  int cells = -1, resets = 0;
  bool loadMore = true, results = false, history = false;
};

// Builds GUID, patient UID and name from the id, so expected URLs and bodies can be written by
// hand: id 4 gives "guid4" and "P4". A count above 1 makes the entry a folder, and isdefault 1
// makes it a sample.
DOs::ModelListInfo Entry(int32_t id, int32_t count = 1, int32_t isdefault = 0) {
  DOs::ModelListInfo e;
  e.count = count;
  e.arStudies.id = id;
  e.arStudies.arStudyGUID = "guid" + std::to_string(id);
  e.arStudies.patientUID = "P" + std::to_string(id);
  e.arStudies.displayName = "study " + std::to_string(id);
  e.arStudies.isdefault = isdefault;
  return e;
}

// `num` is the total the service claims and is independent of the `count` entries sent, which is
// how a partial page is made: Page(12, 0, 11, 2) carries ids 11 and 12 out of a total of 12.
// `fileNum` is the number of new studies.
std::string Page(int32_t num, int32_t fileNum, int first, int count) {
  DOs::ModelDataInfo data;
  data.num = num;
  data.fileNum = fileNum;
  for (int i = 0; i < count; ++i) data.studyList.push_back(Entry(first + i));
  Json::Value envelope = Json::Value::object();
  envelope["code"] = 200;
  envelope["message"] = "ok";
  // The record goes through text and back because the envelope needs a JSON value, not a string.
  envelope["data"] = Json::Parse(Json::ToJson(data));
  return Json::Dump(envelope);
}

class LibraryLogicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Define::NetworkLink::SetHost("https://svc.test/");
    Common::ObservableWebRequest::SetHttpClient(&fake.http);
  }
  // The client belongs to the fixture, so the shared pointer to it is cleared before the fixture
  // is destroyed.
  void TearDown() override { Common::ObservableWebRequest::SetHttpClient(nullptr); }

  // The newest request, answered now with `body` (status 200).
  std::string Answer(const std::string& body, size_t index = 0) {
    // With several requests waiting, index 0 is the one that was sent first; completing it moves
    // the next one to index 0.
    const auto pending = fake.http.PendingRequests();
    EXPECT_GT(pending.size(), index);
    // EXPECT_GT reports the failure but does not stop, and ASSERT cannot be used in a function
    // that returns a value; this return prevents an access past the end.
    if (pending.size() <= index) return {};
    const std::string url = pending[index].url;
    fake.http.CompletePending(index, FakeHttpClient::Response(200, body));
    // Moves virtual time on so that work scheduled by the answer has run before the test looks at
    // the result.
    scheduler.AdvanceBy(std::chrono::milliseconds(1));
    return url;
  }
  // Gives an empty string when nothing is pending. A check that some text is absent from the URL
  // would pass then too, so it needs a second check that a request exists.
  std::string PendingUrl(size_t index = 0) const {
    const auto pending = fake.http.PendingRequests();
    return pending.size() > index ? pending[index].url : std::string();
  }

  // Must stay declared before `fake`, which holds on to it: members are built in this order and
  // destroyed in reverse.
  Rx::VirtualScheduler scheduler;
  Platform::FakePlatform fake{scheduler};
};

TEST_F(LibraryLogicTest, LastTimeIsSentFromTheSecondLoadAndNewStudiesAreAnnounced) {
  RecordingView<DOs::ModelListInfo> view;
  StudyList list(fake.Get(), view, "7");
  list.SwitchTab("1");
  const std::string first = Answer(Page(2, 0, 1, 2));
  // Nothing is stored for department 1 yet, so the URL carries no LastTime.
  EXPECT_EQ(first,
            "https://svc.test/api/ARStudy/GetARStudyList?UserID=7&pageSize=10&pageNum=1"
            "&IsUp2Down=False&StudyType=1&isDefault=1");
  EXPECT_TRUE(view.toasts.empty());
  EXPECT_EQ(view.title, "所有存档（2）");
  const std::string stored = fake.preferences.GetString("requesTime_1", "");
  // An ASSERT, because the URL expected of the second load is built from this value.
  ASSERT_FALSE(stored.empty());

  list.Refresh();
  // A fileNum of 3 leads to the toast about three new models; the first page had 0 and stayed
  // silent.
  const std::string second = Answer(Page(5, 3, 1, 5));
  EXPECT_EQ(second, first + "&LastTime=" + Common::UrlEncode(stored));
  EXPECT_EQ(view.toasts, std::vector<std::string>{"ok:已有3例新模型上传成功"});
  EXPECT_EQ(view.cells, 5);
  EXPECT_FALSE(view.empty);
}

TEST_F(LibraryLogicTest, TwelveEntriesInPagesOfTenEndPagingOnThePageThatCompletesThem) {
  RecordingView<DOs::ModelListInfo> view;
  StudyList list(fake.Get(), view, "7");
  list.Load();
  // 10 of 12 entries are shown, so paging stays on.
  Answer(Page(12, 0, 1, 10));
  EXPECT_TRUE(list.LoadMoreOn());
  list.LoadMore();
  EXPECT_NE(PendingUrl().find("&pageNum=2&"), std::string::npos);
  // 10 + 2 reaches the total of 12, and paging ends without a further request for an empty page.
  Answer(Page(12, 0, 11, 2));
  EXPECT_FALSE(list.LoadMoreOn());
  EXPECT_EQ(list.CurrentModelList().size(), 12u);
  EXPECT_EQ(view.cells, 12);
  EXPECT_TRUE(view.Has("endLoading"));
  // A refresh may find more behind the first page again.
  list.Refresh();
  // Paging is on again as soon as the refresh starts, before its answer arrives.
  EXPECT_TRUE(list.LoadMoreOn());
  Answer(Page(14, 0, 1, 10));
  EXPECT_TRUE(list.LoadMoreOn());
  // Page 1 replaces the twelve entries shown instead of being appended to them.
  EXPECT_EQ(list.CurrentModelList().size(), 10u);
  // An empty later page ends paging.
  list.LoadMore();
  // Ends paging even though 10 of the claimed 14 entries are shown; a total that is too high must
  // not cause endless requests.
  Answer(Page(14, 0, 0, 0));
  EXPECT_FALSE(list.LoadMoreOn());
  EXPECT_EQ(list.CurrentModelList().size(), 10u);
}

TEST_F(LibraryLogicTest, ALateAnswerForADepartmentNoLongerShownChangesNothing) {
  RecordingView<DOs::ModelListInfo> view;
  StudyList list(fake.Get(), view, "7");
  list.SwitchTab("2");
  list.SwitchTab("3");
  // Switching the tab does not withdraw the earlier request, so both answers will arrive and the
  // stale one has to be recognised.
  ASSERT_EQ(fake.http.PendingRequests().size(), 2u);
  // Drops the lines logged by the two switches, so that the check below sees just what the late
  // answer causes.
  view.lines.clear();
  Answer(Page(4, 0, 1, 4), 0);  // department 2's
  EXPECT_TRUE(view.lines.empty());
  EXPECT_TRUE(list.CurrentModelList().empty());
  // The stale answer does not store a request time for its department either.
  EXPECT_FALSE(fake.preferences.Contains("requesTime_2"));
  // Index 0 again, since department 2's request has left the queue.
  Answer(Page(1, 0, 9, 1), 0);  // department 3's
  EXPECT_EQ(list.CurrentModelList().size(), 1u);
  EXPECT_EQ(view.title, "所有存档（1）");
}

TEST_F(LibraryLogicTest, ADepartmentShownBeforeShowsItsCacheAtOnceThenRefreshes) {
  RecordingView<DOs::ModelListInfo> view;
  StudyList list(fake.Get(), view, "7");
  list.SwitchTab("2");
  DOs::ModelDataInfo data;
  data.num = 3;
  data.studyList = {Entry(1, 3), Entry(2, 1), Entry(3, 1, 1)};  // a folder of 3, a sample
  Json::Value envelope = Json::Parse(R"({"code":200,"message":"ok"})");
  envelope["data"] = Json::Parse(Json::ToJson(data));
  Answer(Json::Dump(envelope));
  // An empty department in between clears the screen, so what shows after switching back must come
  // from the cache.
  list.SwitchTab("5");
  Answer(Page(0, 0, 0, 0));
  EXPECT_EQ(view.cells, 0);
  EXPECT_TRUE(view.empty);

  list.SwitchTab("2");
  // At once: the cached entries, titled by the studies of the non-sample entries.
  EXPECT_EQ(view.entries.size(), 3u);
  EXPECT_EQ(view.cells, 3);
  EXPECT_FALSE(view.empty);
  // 3 studies in the folder plus 1 single study; the sample's 1 is left out. The service's num of
  // 3 is not used for this title.
  EXPECT_EQ(view.title, "所有存档（4）");
  EXPECT_TRUE(list.LoadMoreOn());
  // Then page 1 again.
  EXPECT_NE(PendingUrl().find("&pageNum=1&"), std::string::npos);
  EXPECT_NE(PendingUrl().find("StudyType=2"), std::string::npos);
  Answer(Page(2, 0, 7, 2));
  EXPECT_EQ(list.CurrentModelList().size(), 2u);
  // After the refresh the title follows the service's total again.
  EXPECT_EQ(view.title, "所有存档（2）");
}

TEST_F(LibraryLogicTest, FailedListCallsEndTheIndicatorsAndSayWhy) {
  RecordingView<DOs::ModelListInfo> view;
  StudyList list(fake.Get(), view, "7");
  list.Load();
  Answer(Page(30, 0, 1, 10));
  list.LoadMore();
  // A transport failure brings no message from the service, so a fixed text is shown.
  fake.http.CompletePending(0, FakeHttpClient::Failure(Platform::HttpErrorKind::Transport, "x"));
  scheduler.AdvanceBy(std::chrono::milliseconds(1));
  EXPECT_EQ(view.toasts, std::vector<std::string>{"error:请求模型列表失败"});
  EXPECT_TRUE(view.Has("endLoading"));
  // A failed later page turns paging off; the refresh below still goes out.
  EXPECT_FALSE(list.LoadMoreOn());
  EXPECT_FALSE(list.IsLoading());

  list.Refresh();
  // HTTP succeeds with status 200 here, but the code inside the envelope is 401: this counts as a
  // failure and shows the service's own message.
  Answer(R"({"code":401,"message":"登录已失效","data":{"num":0,"studyList":[]}})");
  EXPECT_EQ(view.toasts.back(), "error:登录已失效");
  EXPECT_TRUE(view.Has("endRefresh"));
  EXPECT_EQ(list.CurrentModelList().size(), 10u);  // what was shown stays
}

TEST_F(LibraryLogicTest, AcceptingASharedOfferSendsTheIdsWithTheSharerThenRefreshes) {
  RecordingView<DOs::ModelListInfo> view;
  StudyList list(fake.Get(), view, "5");
  // An offer itself (sharer -> ids) is the launcher's to confirm.
  list.AcceptShare(ShareInfo{{"77", {"12", "13"}}});
  EXPECT_TRUE(fake.http.PendingRequests().empty());
  // The accepted form differs from an offer: the ids stand under the empty key and the sharer
  // under "$u".
  list.AcceptShare(ShareInfo{{"", {"12", "13"}}, {"$u", {"77"}}});
  const auto pending = fake.http.PendingRequests();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].url, "https://svc.test/api/ARStudy/ShareARStudy");
  // The ids arrive as strings and are sent as numbers, while both user ids stay strings.
  EXPECT_EQ(pending[0].body, R"({"userId":"5","PatientCaseIds":[12,13],"sharerId":"77"})");
  Answer(R"({"code":200,"message":"ok","data":null})");
  // Success reloads the study list, so the accepted studies can appear.
  EXPECT_NE(PendingUrl().find("GetARStudyList"), std::string::npos);

  // The sharer does not own the studies: the service's answer is shown, nothing reloads.
  Answer(Page(0, 0, 0, 0));
  list.AcceptShare(ShareInfo{{"", {"12"}}, {"$u", {"78"}}});
  Answer(R"({"code":404,"message":"数据不存在","data":null})");
  // Compares the whole toast list, which also shows that the successful acceptance before it
  // raised none.
  EXPECT_EQ(view.toasts, std::vector<std::string>{"error:数据不存在"});
  EXPECT_TRUE(fake.http.PendingRequests().empty());
  // Ids that are no int32, or no sharer: nothing is sent.
  list.AcceptShare(ShareInfo{{"", {"12", "x"}}, {"$u", {"77"}}});
  list.AcceptShare(ShareInfo{{"", {"12"}}});
  EXPECT_TRUE(fake.http.PendingRequests().empty());
}

TEST_F(LibraryLogicTest, EntriesOpenByTheirStudyCount) {
  // More than one study opens as a folder, exactly one opens the study itself, and zero opens
  // nothing.
  EXPECT_EQ(TargetOf(Entry(1, 3)), EntryTarget::Folder);
  EXPECT_EQ(TargetOf(Entry(1, 1)), EntryTarget::Study);
  EXPECT_EQ(TargetOf(Entry(1, 0)), EntryTarget::None);
}

TEST_F(LibraryLogicTest, AFolderPagesUntilAnEmptyPageAndAsksForAReloadOnceItShrank) {
  RecordingView<DOs::ModelInfo> view;
  DOs::ModelListInfo owner = Entry(4, 3);
  owner.age = 61;
  // The folder has no user id parameter; the UserID in its URL comes from the owner entry, as
  // PatientUID=P4 does.
  owner.arStudies.userID = "7";
  FolderStudies folder(fake.Get(), view, owner);
  folder.Load();
  EXPECT_EQ(PendingUrl(),
            "https://svc.test/api/ARStudy/FindARStudyList?UserID=7&PatientUID=P4&pageSize=20"
            "&pageNum=1");
  Answer(
      R"({"code":200,"message":"ok","data":{"Count":3,"ArStudies":[{"id":1},{"id":2},{"id":3}]}})");
  EXPECT_EQ(view.title, "所有存档（3）");
  EXPECT_EQ(view.cells, 3);
  // The count is still the 3 the folder was opened with, so leaving it asks for nothing.
  EXPECT_EQ(folder.LeaveValue(), std::nullopt);
  const auto manage = folder.ManageEntries();
  ASSERT_EQ(manage.size(), 3u);
  // For the management page a study becomes an entry of its own with count 1, and takes its age
  // from the folder's owner.
  EXPECT_EQ(manage[1].count, 1);
  EXPECT_EQ(manage[1].age, 61);
  EXPECT_EQ(manage[1].arStudies.id, 2);
  // All 3 studies are shown already, yet another page is requested: a folder stops at an empty
  // page, not at the total as the study list does.
  folder.LoadMore();
  Answer(R"({"code":200,"message":"ok","data":{"Count":3,"ArStudies":[]}})");
  EXPECT_FALSE(folder.LoadMoreOn());
  // Two studies deleted: one left, the study list must reload.
  folder.Refresh();
  Answer(R"({"code":200,"message":"ok","data":{"Count":1,"ArStudies":[{"id":3}]}})");
  EXPECT_EQ(folder.CurrentModelList().size(), 1u);
  // The count fell from 3 to 1, so the page below is told to reload.
  EXPECT_EQ(folder.LeaveValue(), std::optional<std::string>("reload"));
}

TEST_F(LibraryLogicTest, SearchHistoryKeepsTenKeysNewestLastPerUser) {
  SearchRecorder view;
  {
    // The inner scope ends this search before a second one is created for the same user, as a
    // restart of the app would.
    StudySearch search(fake.Get(), view, "7");
    for (const char* key : {"a", "b", "a"}) {
      search.Search(key);
      Answer(Page(0, 0, 0, 0));
    }
    // Searching "a" again moves it to the end instead of storing it twice.
    EXPECT_EQ(search.History().Keys(), (std::vector<std::string>{"b", "a"}));
    // Storage order is oldest first, but the keys are drawn newest first.
    EXPECT_EQ(view.drawn, (std::vector<std::string>{"a", "b"}));
    // Together with "b" and "a" this makes twelve keys: k9 pushes out "b" and k10 pushes out "a",
    // which leaves k1 to k10.
    for (int i = 1; i <= 10; ++i) {
      search.Search("k" + std::to_string(i));
      Answer(Page(0, 0, 0, 0));
    }
    // The eleventh distinct key dropped the oldest ones.
    EXPECT_EQ(search.History().Keys().size(), 10u);
    EXPECT_EQ(search.History().Keys().front(), "k1");
    // The user id is part of the preference key, which keeps the histories of different users
    // apart. The keys are joined with commas.
    EXPECT_EQ(fake.preferences.GetString("SearchHistoryKey7", ""),
              "k1,k2,k3,k4,k5,k6,k7,k8,k9,k10");
    search.Search("x,y");
    Answer(Page(0, 0, 0, 0));
  }
  // Read back on the next start: a key with "," comes back as two.
  StudySearch again(fake.Get(), view, "7");
  EXPECT_EQ(again.History().Keys().back(), "y");
  EXPECT_EQ(again.History().Keys()[again.History().Keys().size() - 2], "x");
  // Another user on the same device has an empty history.
  StudySearch other(fake.Get(), view, "8");
  EXPECT_TRUE(other.History().Empty());
}

TEST_F(LibraryLogicTest, SearchRequestsByDepartmentAndRestartsOnANewKey) {
  SearchRecorder view;
  StudySearch search(fake.Get(), view, "7");
  // The empty key shows the history again and asks nothing.
  search.Search("");
  EXPECT_TRUE(fake.http.PendingRequests().empty());
  EXPECT_FALSE(view.results);

  search.Search("张 三");
  // The key is percent-encoded as UTF-8 with %20 for the space. Without a chosen department there
  // is no StudyType parameter.
  EXPECT_EQ(PendingUrl(),
            "https://svc.test/api/ARStudy/GetARStudyList?UserID=7&pageSize=10&pageNum=1"
            "&key=%E5%BC%A0%20%E4%B8%89&IsUp2Down=False");
  Answer(Page(30, 0, 1, 10));
  EXPECT_EQ(view.title, "相关结果 | 共30项模型");
  EXPECT_TRUE(view.results);
  for (int page = 2; page <= 3; ++page) {
    search.LoadMore();
    // Ids 20 to 29, then 30 to 39; what matters here is that the list grows by ten each time, up
    // to the total of 30.
    Answer(Page(30, 0, page * 10, 10));
  }
  EXPECT_EQ(search.CurrentModelList().size(), 30u);
  search.SwitchTab("5", "张 三");
  EXPECT_NE(PendingUrl().find("&pageNum=1&"), std::string::npos);
  // The department parameter comes last and is present once a tab is chosen.
  EXPECT_NE(PendingUrl().find("&IsUp2Down=False&StudyType=5"), std::string::npos);
  Answer(Page(2, 0, 100, 2));
  EXPECT_EQ(search.CurrentModelList().size(), 2u);  // replaced, not appended

  // A new key goes back to all departments and page 1.
  search.Search("李");
  // Counts the resets since the start of the test, not just this one.
  EXPECT_EQ(view.resets, 2);
  // "-1" stands for all departments and is left out of the URL instead of being sent.
  EXPECT_EQ(search.DepartmentType(), "-1");
  EXPECT_EQ(PendingUrl().find("StudyType"), std::string::npos);
  // Search shows its own fixed text here, not the message in the envelope.
  Answer(R"({"code":500,"message":"当前网络不通畅,请检查你的网络"})");
  EXPECT_EQ(view.toasts.back(), "搜索模型列表失败");
  EXPECT_FALSE(view.loadMore);
  search.Search("王");
  // The failure had turned paging off; a new search turns it on at once, without waiting for the
  // answer.
  EXPECT_TRUE(view.loadMore);
}

TEST(StudySelectionTest, TheShareMessageOfUser77WithStudies12And13) {
  StudySelection selection({Entry(12), Entry(13), Entry(14)});
  EXPECT_FALSE(selection.ActionsActive());
  // Toggle takes a position in the list, not an id, and the order of selection is kept: position 1
  // before 0 gives "13,12" in the message.
  selection.Toggle(1);
  selection.Toggle(0);
  selection.Toggle(2);
  selection.Toggle(2);  // deselected again
  EXPECT_TRUE(selection.ActionsActive());
  EXPECT_EQ(selection.ShareText("77"),
            "[" + Base64Encode("$id:13,12$u:77") + "]" + "\n复制本消息，打开览晰3D应用。");
  // Deselects study 13, and the next message is built from what is still selected.
  selection.Toggle(1);
  EXPECT_EQ(selection.ShareText("77"),
            "[" + Base64Encode("$id:12$u:77") + "]" + "\n复制本消息，打开览晰3D应用。");
  selection.Toggle(0);
  EXPECT_FALSE(selection.ActionsActive());
  selection.SelectAll();
  // A second call neither clears the selection nor adds entries twice; the size stays 3.
  selection.SelectAll();
  EXPECT_EQ(selection.CheckModeList().size(), 3u);
  // An empty page cannot select all.
  EXPECT_FALSE(StudySelection().CanSelectAll());
  // The reader reads back what the writer wrote.
  const ShareMessage read = ReadShareMessage(selection.ShareText("77"), "5");
  EXPECT_EQ(read.kind, ShareMessageKind::Offer);
  EXPECT_EQ(read.ids, (std::vector<std::string>{"12", "13", "14"}));
}

TEST(StudySelectionTest, AFolderAndAStudyInOneDeletion) {
  StudySelection selection({Entry(1, 3), Entry(2, 1)});
  selection.SelectAll();
  // A folder (count 3) is deleted by its patient UID and a single study by its GUID, so one
  // request can cover both.
  EXPECT_EQ(selection.DeleteBody("7"),
            R"({"UserID":"7","PatientIDs":["P1"],"ARStudyGuid":["guid2"]})");
  // Nothing is selected here: both lists are sent empty rather than left out.
  EXPECT_EQ(StudySelection({Entry(2)}).DeleteBody("7"),
            R"({"UserID":"7","PatientIDs":[],"ARStudyGuid":[]})");
}

}  // namespace
}  // namespace Orvanta::Library

// The downloader on scripted answers: what each query yields, retries, progress, the
// cache and its rows, and the names it refuses.
#include "viewer/model_downloader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>

#include "core/log/log.h"
#include "core/rx/virtual_scheduler.h"
#include "core/test/temp_dir.h"
#include "net/network_link.h"
#include "net/observable_web_request.h"
#include "platform/fake/fake_platform.h"
#include "store/arab.h"

namespace Orvanta::Common {
namespace {

namespace fs = std::filesystem;
using Platform::FakeHttpClient;
using Platform::HttpMethod;
using ::testing::ElementsAre;
using ::testing::FloatEq;

// What a stream delivered up to the moment it was unsubscribed. An empty stream and a failed one
// both have no values, so tests look at `error` or `completed` to tell them apart.
template <class T>
struct Outcome {
  std::vector<T> values;
  std::exception_ptr error;
  bool completed = false;
};

// Subscribes first, then lets `drive` move virtual time, since scheduled work does not advance by
// itself. The callbacks share ownership of the outcome, so it stays alive for as long as the
// stream holds them.
template <class T>
Outcome<T> Collect(const Rx::Observable<T>& stream, std::function<void()> drive) {
  auto out = std::make_shared<Outcome<T>>();
  Rx::Subscription s = stream.Subscribe([out](const T& v) { out->values.push_back(v); },
                                        [out](std::exception_ptr e) { out->error = e; },
                                        [out] { out->completed = true; });
  drive();
  s.Unsubscribe();
  return *out;
}

std::string Url(const std::string& path) {
  return Define::NetworkLink::Address(path);
}

// Members are destroyed in reverse order, so the database closes before its temporary directory
// goes, and the platform goes before the scheduler it was built on.
struct DownloaderTest : ::testing::Test {
  Rx::VirtualScheduler scheduler;
  Platform::FakePlatform platform{scheduler};
  Testing::TempDir data;
  std::unique_ptr<Utilities::Arab> db;

  void SetUp() override {
    ObservableWebRequest::SetHttpClient(&platform.http);
    db = std::make_unique<Utilities::Arab>(Utilities::ArabOptions{data.Path().string(), {}});
  }
  // The request layer holds the client in a static setting, which must not keep pointing at this
  // fixture's fake once it is destroyed.
  void TearDown() override { ObservableWebRequest::SetHttpClient(nullptr); }

  // Each call gives a fresh downloader over the same directory and database, which is how the
  // tests play a later opening of the same study. The 3 shows up as three requests for a file that
  // keeps failing.
  ModelDownloader Make() {
    return ModelDownloader({&scheduler, &platform.background, data.Path(), db.get()}, 3);
  }
  // Answers that arrive, then the cache writes that finish.
  void Settle() {
    // Finished background work may hand results back to the scheduler, and those may queue more
    // work. The loop therefore alternates the two until a round finds nothing pending.
    scheduler.AdvanceBy(std::chrono::milliseconds(1));
    while (platform.background.RunPending() > 0) scheduler.AdvanceBy(std::chrono::milliseconds(1));
  }

  // Ids count from "file0" and display names from "组织0", so a test can tell by the text whether an
  // error carries the id or the display name. No file bytes are set.
  static DOs::TissueFileInfo Study(const std::string& guid, int files) {
    DOs::TissueFileInfo info;
    info.id = "7";
    info.arStudyGUID = guid;
    for (int i = 0; i < files; ++i) {
      DOs::TissueFileDescriptor d;
      d.id = "file" + std::to_string(i);
      d.displayName = "组织" + std::to_string(i);
      d.lesionInfo = R"({"LD":1})";
      info.modelFileInfoList.push_back(d);
    }
    return info;
  }
  void ScriptFile(const std::string& id, const std::string& body, int times = -1) {
    platform.http.Script(HttpMethod::Get, Url("api/ARFile/download/" + id),
                         FakeHttpClient::Response(200, body), {}, times);
  }
  // Counts descriptor rows across the whole table, not for one study.
  int RowCount() { return Utilities::TableQuery<DOs::TissueFileDescriptor>(*db).Count(); }
};

TEST_F(DownloaderTest, StudyQueryUsesTheRecordWhateverTheCodeAndLogsItOnlyForDebugging) {
  std::vector<std::string> lines;
  // With debug logging off, the lines captured here must not contain the patient's name, although
  // the record itself does.
  Log::SetSink([&](Log::Level, std::string_view l) { lines.emplace_back(l); });
  Log::SetDebugEnabled(false);
  // The HTTP status is 200 while the body's own code is 500. The record is still expected, so the
  // body's code does not decide.
  platform.http.Script(
      HttpMethod::Get, Url("api/ARStudy/GetARStudyAgg/G1"),
      FakeHttpClient::Response(
          200, R"({"code":500,"message":"x","data":{"arStudyGUID":"G1","patientName":"张三"}})"));
  auto r = Collect(Make().DownloadFilesByGUID("G1"), [&] { Settle(); });
  ASSERT_EQ(r.values.size(), 1u);
  ASSERT_TRUE(r.values[0]);
  EXPECT_EQ(r.values[0]->patientName, "张三");
  for (const auto& l : lines) EXPECT_EQ(l.find("张三"), std::string::npos) << l;

  // Failures of every kind give one null record.
  platform.http.Script(HttpMethod::Get, Url("api/ARStudy/GetARStudyAgg/G2"),
                       FakeHttpClient::Failure(Platform::HttpErrorKind::Transport, "down"));
  // An answer that arrives but is not JSON is treated like a lost connection.
  platform.http.Script(HttpMethod::Get, Url("api/ARStudy/GetARStudyAgg/G3"),
                       FakeHttpClient::Response(200, "<html>"));
  for (const char* guid : {"G2", "G3"}) {
    auto f = Collect(Make().DownloadFilesByGUID(guid), [&] { Settle(); });
    ASSERT_EQ(f.values.size(), 1u);
    EXPECT_FALSE(f.values[0]);
  }
  // G4 has no script, so its request stays pending. Advancing 16 virtual seconds passes the
  // time-out without any real waiting.
  auto slow = Collect(Make().DownloadFilesByGUID("G4"),
                      [&] { scheduler.AdvanceBy(std::chrono::seconds(16)); });
  ASSERT_EQ(slow.values.size(), 1u);  // the 15 s time-out
  EXPECT_FALSE(slow.values[0]);
  // The sink refers to the local `lines`, so it is taken out before they go out of scope.
  Log::SetSink(nullptr);
}

TEST_F(DownloaderTest, EditsAndOverlaysAsAnswered) {
  // The GUID is given as "G/1" and must appear percent-encoded in the query string, or the
  // scripted address would not match.
  const std::string edits = Url("api/TissueState/TissueChange?arStudyGuid=G%2F1&userId=u1");
  // Scripted for one use, so the second query gets the answer scripted below. Null data yields one
  // empty optional, not an error.
  platform.http.Script(HttpMethod::Get, edits,
                       FakeHttpClient::Response(200, R"({"code":200,"data":null})"), {}, 1);
  auto none = Collect(Make().QueryTissueChange("u1", "G/1"), [&] { Settle(); });
  ASSERT_EQ(none.values.size(), 1u);
  EXPECT_FALSE(none.values[0]);
  platform.http.Script(
      HttpMethod::Get, edits,
      FakeHttpClient::Response(
          200, R"({"code":200,"data":{"tissueChangeInfos":[{"name":"肝","modifiedName":"L"}]}})"));
  auto some = Collect(Make().QueryTissueChange("u1", "G/1"), [&] { Settle(); });
  ASSERT_TRUE(some.values.at(0));
  EXPECT_EQ(some.values[0]->at(0).modifiedName, "L");

  // A refusal in the body is a value whose Succeeded() is false, whereas a transport failure ends
  // the stream with an error. The study query differs: it turns both kinds of trouble into an
  // empty record.
  platform.http.Script(HttpMethod::Get, Url("api/AROverlay/G1"),
                       FakeHttpClient::Response(200, R"({"code":401,"message":"no","data":null})"));
  auto refused = Collect(Make().FetchOverlayInfo("G1"), [&] { Settle(); });
  ASSERT_EQ(refused.values.size(), 1u);
  EXPECT_EQ(refused.values[0].code, 401);
  EXPECT_FALSE(refused.values[0].Succeeded());
  platform.http.Script(HttpMethod::Get, Url("api/AROverlay/G2"),
                       FakeHttpClient::Failure(Platform::HttpErrorKind::Transport, "down"));
  EXPECT_TRUE(Collect(Make().FetchOverlayInfo("G2"), [&] { Settle(); }).error);
}

TEST_F(DownloaderTest, DownloadRetriesThenNamesTheTissue) {
  auto d = std::make_shared<DOs::TissueFileDescriptor>(Study("G1", 1).modelFileInfoList[0]);
  // Two resets followed by a good answer use up exactly the three attempts. DownloadFile puts the
  // bytes into the descriptor it was given, which is why `d` is read afterwards.
  platform.http.Script(HttpMethod::Get, Url("api/ARFile/download/file0"),
                       FakeHttpClient::Failure(Platform::HttpErrorKind::Transport, "reset"), {}, 2);
  ScriptFile("file0", "bytes");
  auto ok = Collect(Make().DownloadFile(d), [&] { Settle(); });
  ASSERT_EQ(ok.values.size(), 1u);
  EXPECT_EQ(std::string(d->fileData.begin(), d->fileData.end()), "bytes");
  EXPECT_EQ(platform.http.Requests().size(), 3u);

  platform.http.ClearScripts();
  // A 404 is retried just like a lost connection: three more requests bring the total from 3 to 6.
  platform.http.Script(HttpMethod::Get, Url("api/ARFile/download/file0"),
                       FakeHttpClient::Response(404, "gone"));
  // Kept in a variable because its completeIndex() is read after the failure.
  ModelDownloader downloader = Make();
  auto failed = Collect(downloader.DownloadFile(d), [&] { Settle(); });
  ASSERT_TRUE(failed.error);
  try {
    std::rethrow_exception(failed.error);
  } catch (const FileDownloadError& e) {
    // The error carries the display name, not the id "file0".
    EXPECT_EQ(e.Tissue(), "组织0");
  }
  EXPECT_EQ(platform.http.Requests().size(), 6u);
  EXPECT_EQ(downloader.completeIndex(), 0);  // failed attempts take no step
}

TEST_F(DownloaderTest, DownloadedThenCached) {
  ModelDownloader first = Make();
  std::vector<float> progress;
  auto watch = first.downLoadProgress().Subscribe([&](float p) { progress.push_back(p); });
  auto batch = first.BatchDownloadFiles(Study("G1", 3));
  auto out = std::make_shared<Outcome<std::vector<DescriptorPtr>>>();
  auto s = batch.Subscribe([out](const auto& v) { out->values.push_back(v); },
                           [out](std::exception_ptr e) { out->error = e; });
  // The downloads finish in another order than the list's.
  ASSERT_EQ(platform.http.PendingRequests().size(), 3u);
  // The index refers to the requests still pending. Taking out 2 leaves file0 and file1, and
  // completing index 0 twice then answers file0 and file1 in that order.
  platform.http.CompletePending(2, FakeHttpClient::Response(200, "two"));
  platform.http.CompletePending(0, FakeHttpClient::Response(200, "zero"));
  platform.http.CompletePending(0, FakeHttpClient::Response(200, "one"));
  // Progress starts at 0, rises by a third for each finished file, and the end of the batch sends
  // 1 once more.
  EXPECT_THAT(progress, ElementsAre(0, FloatEq(1 / 3.0f), FloatEq(2 / 3.0f), 1, 1));
  ASSERT_EQ(out->values.size(), 1u);
  const auto& files = out->values[0];
  ASSERT_EQ(files.size(), 3u);
  // The list keeps the study's order even though file2 arrived first.
  EXPECT_EQ(*files[1]->id, "file1");
  EXPECT_EQ(std::string(files[1]->fileData.begin(), files[1]->fileData.end()), "one");
  EXPECT_EQ(first.LastSource(), BatchSource::Service);
  EXPECT_EQ(RowCount(), 0);  // rows only once the files are in place
  // Runs the cache writes, which had not happened when the files were handed out. Only after this
  // can the rows and the files on disk be checked.
  Settle();
  EXPECT_EQ(RowCount(), 3);
  EXPECT_EQ(Utilities::TableQuery<DOs::TissueFileInfo>(*db).ToList().at(0).arStudyGUID, "G1");
  std::ifstream cached(data.Path() / "G1" / "file2", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(cached), {}), "two");

  // A new opening reads them back without a request; the progress is whole at once.
  ModelDownloader second = Make();
  std::vector<float> again;
  auto watch2 = second.downLoadProgress().Subscribe([&](float p) { again.push_back(p); });
  const size_t requests = platform.http.Requests().size();
  // The call itself moves the progress to 1 before anything subscribes to the batch. Reading the
  // files back then adds the fifth value checked below.
  auto readBack = second.BatchDownloadFiles(Study("G1", 3));
  EXPECT_THAT(again, ElementsAre(0, FloatEq(1 / 3.0f), FloatEq(2 / 3.0f), 1));
  auto cachedOut = Collect(readBack, [&] { Settle(); });
  EXPECT_EQ(platform.http.Requests().size(), requests);
  ASSERT_EQ(cachedOut.values.size(), 1u);
  EXPECT_EQ(
      std::string(cachedOut.values[0][0]->fileData.begin(), cachedOut.values[0][0]->fileData.end()),
      "zero");
  EXPECT_EQ(again.back(), 1);
  EXPECT_EQ(again.size(), 5u);
  EXPECT_EQ(second.LastSource(), BatchSource::Cache);
  watch.Unsubscribe();
  watch2.Unsubscribe();
  s.Unsubscribe();
}

// The cache is all or nothing. Two of the three files are still on disk, yet three requests are
// expected, and the "v2" bodies show that file0 was replaced rather than reused.
TEST_F(DownloaderTest, OneMissingFileDownloadsTheWholeStudyAgain) {
  for (int i = 0; i < 3; ++i) ScriptFile("file" + std::to_string(i), "v1-" + std::to_string(i));
  Collect(Make().BatchDownloadFiles(Study("G1", 3)), [&] { Settle(); });
  fs::remove(data.Path() / "G1" / "file1");
  std::ofstream(data.Path() / "G1" / "stray") << "x";
  // Without this the "v1" answers could still serve the second download and hide whether the files
  // were rewritten.
  platform.http.ClearScripts();
  for (int i = 0; i < 3; ++i) ScriptFile("file" + std::to_string(i), "v2-" + std::to_string(i));
  const size_t before = platform.http.Requests().size();
  auto r = Collect(Make().BatchDownloadFiles(Study("G1", 3)), [&] { Settle(); });
  ASSERT_EQ(r.values.size(), 1u);
  EXPECT_EQ(platform.http.Requests().size(), before + 3);
  EXPECT_FALSE(fs::exists(data.Path() / "G1" / "stray"));  // the directory was rewritten
  std::ifstream f0(data.Path() / "G1" / "file0");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f0), {}), "v2-0");
  EXPECT_EQ(RowCount(), 3);  // replaced, not added
}

// Covers dot segments, separators, control characters, an empty name and one of 300 bytes, over
// the 255 limit. The NUL case passes its length, because a plain literal would end at "a".
TEST_F(DownloaderTest, NamesThatAreNotPlainWriteNothing) {
  for (const auto& [guid, id] :
       std::vector<std::pair<std::string, std::string>>{{"..", "f"},
                                                        {"a/b", "f"},
                                                        {"G1", "../x"},
                                                        {"G1", std::string("a\0b", 3)},
                                                        {"G1", "x\x1b[2Jy"},
                                                        {"G1", std::string(300, 'a')},
                                                        {"", "f"}}) {
    auto info = Study(guid, 1);
    info.modelFileInfoList[0].id = id;
    auto r = Collect(Make().BatchDownloadFiles(info), [&] { Settle(); });
    ASSERT_TRUE(r.error) << guid << " / " << id;
    try {
      std::rethrow_exception(r.error);
    } catch (const BadNameError& e) {
      // What reaches a log or a terminal carries no control bytes: they are written as
      // \xNN.
      const std::string what = e.what();
      // Read as unsigned char, because with a signed char the bytes of UTF-8 text would be
      // negative and fail the comparison.
      for (unsigned char c : what) EXPECT_GE(c, 0x20) << what;
      if (id == std::string("a\0b", 3)) {
        EXPECT_NE(what.find("a\\x00b"), std::string::npos) << what;
      }
      if (id == "x\x1b[2Jy") {
        EXPECT_NE(what.find("x\\x1b[2Jy"), std::string::npos) << what;
      }
    }
  }
  // Names are checked before the first request, so a refused study costs no traffic and leaves no
  // directory. The prefix test below lets through the database and files named after it.
  EXPECT_TRUE(platform.http.Requests().empty());
  for (const auto& entry : fs::directory_iterator(data.Path()))
    EXPECT_EQ(entry.path().filename().string().rfind("Orvanta.db", 0), 0u) << entry.path();
}

// With no files there is no step to count, yet the batch still emits one empty list, completes and
// leaves the progress at 1.
TEST_F(DownloaderTest, EmptyStudyGivesAnEmptyList) {
  ModelDownloader downloader = Make();
  auto r = Collect(downloader.BatchDownloadFiles(Study("G1", 0)), [&] { Settle(); });
  ASSERT_EQ(r.values.size(), 1u);
  EXPECT_TRUE(r.values[0].empty());
  EXPECT_TRUE(r.completed);
  EXPECT_EQ(downloader.downLoadProgress().Value(), 1);
}

TEST_F(DownloaderTest, MissingCachedFileEndsTheReadWithoutCreatingIt) {
  // The directory exists and only the file is missing, so the error comes from opening the file. A
  // read that opened for writing could leave an empty file, which Contains would later count as
  // cached.
  fs::create_directories(data.Path() / "G1");
  auto d = std::make_shared<DOs::TissueFileDescriptor>(Study("G1", 1).modelFileInfoList[0]);
  auto r = Collect(Make().LoadTissueFile(d, data.Path() / "G1"), [&] { Settle(); });
  ASSERT_TRUE(r.error);
  EXPECT_THROW(std::rethrow_exception(r.error), CacheReadError);
  EXPECT_FALSE(fs::exists(data.Path() / "G1" / "file0"));
}

TEST_F(DownloaderTest, FailedWriteLeavesTheStudyUncached) {
  ScriptFile("file0", "small");
  // 64 KiB exceeds the limit set below while file0 fits, so the batch can fail with one good file
  // already written.
  ScriptFile("file1", std::string(64 * 1024, 'x'));
  // Writes past 16 KiB fail in this process, as on a full disk.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  // Only the soft limit is lowered, because a process without privileges could not raise the hard
  // one again. SIGXFSZ is ignored above because its default action ends the process instead of
  // letting the write fail.
  rlimit limit = saved;
  limit.rlim_cur = 16 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  auto r = Collect(Make().BatchDownloadFiles(Study("G1", 2)), [&] { Settle(); });
  // Restored before the assertions, since a failing ASSERT returns at once and would leave the
  // limit on the tests that follow.
  setrlimit(RLIMIT_FSIZE, &saved);
  ASSERT_EQ(r.values.size(), 1u);  // the page still gets the files
  // The directory goes as a whole, including the file that fitted, and no rows are added, so a
  // later opening downloads the study again.
  EXPECT_FALSE(fs::exists(data.Path() / "G1"));
  EXPECT_EQ(RowCount(), 0);
}

TEST_F(DownloaderTest, DiscardedBatchLeavesNothingBehind) {
  ScriptFile("file0", "a");
  ModelDownloader downloader = Make();
  auto out = std::make_shared<int>(0);
  auto s = downloader.BatchDownloadFiles(Study("G1", 1)).Subscribe([out](const auto&) { ++*out; });
  // Settle() would finish the cache write here. Advancing only the scheduler delivers the files
  // and leaves the write outstanding when DiscardBatch is called.
  scheduler.AdvanceBy(std::chrono::milliseconds(1));  // downloaded; the write runs
  ASSERT_EQ(*out, 1);
  downloader.DiscardBatch("G1");
  // Lets the outstanding write finish after the discard. It must bring back neither the directory
  // nor the rows.
  Settle();
  EXPECT_FALSE(fs::exists(data.Path() / "G1"));
  EXPECT_EQ(RowCount(), 0);
  s.Unsubscribe();
}

}  // namespace
}  // namespace Orvanta::Common

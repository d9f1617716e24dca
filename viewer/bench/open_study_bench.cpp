// Opening a study as the model page does, against the importer alone on the same files,
// in one run: from the study request to every MeshData parsed (picking trees and the GPU
// upload are not part of it), downloaded and from the cache. The service runs in-process
// on loopback HTTPS with the demo data (the large study; --smoke: the liver study,
// coarse). Prints a ratio table from each side's median.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>

#include "account/login_request.h"
#include "core/parallel/parallel.h"
#include "import/importer/importer_factory.h"
#include "import/memory_stream.h"
#include "net/network_link.h"
#include "net/observable_web_request.h"
#include "net/records/user_login_info.h"
#include "net/service_call.h"
#include "platform/qt/qt_background_tasks.h"
#include "platform/qt/qt_http_client.h"
#include "platform/qt/qt_scheduler.h"
#include "server/demo/demo_seeder.h"
#include "server/storage/study_store.h"
#include "server/study_server.h"
#include "store/arab.h"
#include "viewer/model_scene.h"
#include "viewer/study_loader.h"

namespace {

namespace fs = std::filesystem;
using namespace Orvanta;
using Clock = std::chrono::steady_clock;

// State shared by SetUp, the benchmark functions and main. The services are held by pointer
// because this global exists before main creates the QCoreApplication, and so that main can
// release them in a chosen order.
struct Bench {
  std::unique_ptr<Server::StudyServer> server;
  std::unique_ptr<Platform::QtScheduler> scheduler;
  std::unique_ptr<Platform::QtBackgroundTasks> background;
  std::unique_ptr<Platform::QtHttpClient> http;
  std::unique_ptr<Utilities::Arab> database;
  fs::path cacheDir;
  std::string guid, userId;
  std::vector<std::pair<fs::path, Common::FileType>> files;  // the files the page imports
  size_t triangles = 0;
  std::map<std::string, std::vector<double>> seconds;  // every measurement, by case
} g;

// Makes an asynchronous stream read like a blocking call by running a local event loop until it
// completes or fails. The last value emitted is returned; a stream that ends without one gives
// nullopt, and a failure is also stored in `error` when the caller passes it.
template <class T>
std::optional<T> Await(const Rx::Observable<T>& stream, std::exception_ptr* error = nullptr) {
  std::optional<T> value;
  QEventLoop loop;
  bool done = false;
  auto s = stream.Subscribe([&](const T& v) { value = v; },
                            [&](std::exception_ptr e) {
                              if (error) *error = e;
                              done = true;
                              loop.quit();
                            },
                            [&] {
                              done = true;
                              loop.quit();
                            });
  // A stream may end inside Subscribe, when quit() has no effect because the loop is not running
  // yet. Entering exec() after that would wait forever, so `done` decides.
  if (!done) loop.exec();
  s.Unsubscribe();
  return value;
}

// One opening; the records are kept until it is timed, as the page keeps them.
double Open(size_t* triangles) {
  std::vector<Common::MeshData> records;
  Panel::Component::StudyLoader loader(
      {g.scheduler.get(), g.background.get(), g.cacheDir, g.database.get()},
      Panel::Component::MakeModelMaterial(),
      [&records](Common::MeshData& m) { records.push_back(std::move(m)); }, g.userId);
  std::exception_ptr error;
  const auto loaded = Await(loader.Load(g.guid), &error);
  if (!loaded) {
    std::fprintf(stderr, "viewer_bench: %s\n", Panel::Component::DescribeFailure(error).c_str());
    std::exit(1);
  }
  // Let the cache writes end before anything else is measured.
  while (loader.Downloader().PendingWrites() > 0)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  if (triangles) {
    *triangles = 0;
    // Three entries make one triangle, so 3000 count as 1000. Fibre records are left out of the
    // total.
    for (const auto& r : records)
      if (r.Triangles && r.Type != Common::ObjectType::FIBER) *triangles += r.Triangles->size() / 3;
  }
  // The loader's own elapsed time is used, so the wait for cache writes and the counting above do
  // not add to the result.
  return std::chrono::duration<double>(loaded->elapsed).count();
}

// Hands one measurement to the benchmark library as manual time and keeps it for the closing
// table. The name is the key under which main looks up the median, so both must be spelled the
// same.
void Record(benchmark::State& state, const char* name, double seconds) {
  state.SetIterationTime(seconds);
  g.seconds[name].push_back(seconds);
}

void OpenUncached(benchmark::State& state) {
  for (auto _ : state) {
    // Each opening fills the cache again, so the study's folder is removed before every pass. The
    // removal is not timed, since only the seconds given to Record count.
    fs::remove_all(g.cacheDir / g.guid);
    Record(state, "uncached", Open(nullptr));
  }
  state.counters["triangles"] = static_cast<double>(g.triangles);
}

void OpenCached(benchmark::State& state) {
  Open(nullptr);  // makes sure every file is in the cache
  for (auto _ : state) Record(state, "cached", Open(nullptr));
}

// The baseline for the ratios: reads each file from the cache folder and imports it, one file
// after another, with the disk read inside the timed span. An opening must have put the files
// there first.
void ImporterAlone(benchmark::State& state) {
  auto material = std::make_shared<int>(0);
  for (auto _ : state) {
    const auto start = Clock::now();
    size_t vertices = 0;
    for (const auto& [path, type] : g.files) {
      auto stream = std::make_shared<Common::MemoryStream>(Common::MemoryStream::FromFile(path));
      Common::ImporterConfig config(stream, type, material);
      auto result = Common::ImporterFactory::CreateImporter(std::move(config))->Import();
      vertices += result.MeshVertices ? result.MeshVertices->size() : 0;
    }
    // Uses the sum so that the compiler cannot drop the imports as work without a result.
    benchmark::DoNotOptimize(vertices);
    Record(state, "importer", std::chrono::duration<double>(Clock::now() - start).count());
  }
}

// The CPUs this process may run on (taskset narrows them).
int UsableCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // A failed query is reported as 0 CPUs.
  return sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 0;
}

// Takes a copy, so sorting leaves the caller's order alone. An even count gives the upper of the
// two middle values: 1, 2, 3, 4 gives 3. An empty list gives 0.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Brings up the service, the client and the cache, in an order that matters: the demo data is
// seeded before the server starts, the address is read after it has started, and the sign-in comes
// before anything that needs the user id or token.
void SetUp(bool smoke, const fs::path& dataDir) {
  Server::ServerSettings settings;
  settings.dataDir = dataDir / "server";
  settings.port = 0;
  settings.passwordCost = Server::PasswordCost::Minimum();
  settings.threads = 8;
  g.server = std::make_unique<Server::StudyServer>(settings);
  Server::DemoOptions demo;
  demo.large = !smoke;
  demo.coarsen = smoke ? 4 : 1;
  demo.verbose = false;
  Server::DemoSeeder(g.server->Context(), demo).Seed();
  g.server->Start();

  g.scheduler = std::make_unique<Platform::QtScheduler>();
  g.background = std::make_unique<Platform::QtBackgroundTasks>();
  // The client is given the server's own CA certificate, so that it can verify the loopback HTTPS
  // connection.
  g.http = std::make_unique<Platform::QtHttpClient>(
      Platform::QtHttpClientSettings{g.server->CaCertificate().string()});
  Common::ObservableWebRequest::SetHttpClient(g.http.get());
  Define::NetworkLink::SetHost(g.server->BaseUrl());
  const auto login = Await(Define::ServicePostJson<DOs::UserLoginInfo>(
      Define::NetworkLink::Login(), Panel::LoginBody("13800000001", "demo1234", "BENCH"),
      *g.scheduler));
  if (!login || login->code != 200 || !login->data) {
    std::fputs("viewer_bench: cannot sign in to the demo service\n", stderr);
    std::exit(1);
  }
  g.userId = login->data->id.value_or("");
  // Added before the first opening, whose requests come after the sign-in.
  Common::ObservableWebRequest::AddPair({"Authorization", login->data->token()});

  const std::string name = smoke ? "肝脏肿瘤三维重建" : "全腹部高精度重建（性能测试）";
  g.server->Context().storage.Read([&](Server::StorageSession& store) {
    // If several studies share the name, the last one listed is used.
    for (const auto& s : store.Studies(g.userId, {}))
      if (s.displayName == name) g.guid = s.guid;
    g.cacheDir = dataDir / "app";
    for (const auto& f : store.Files(g.guid)) {
      // Face files are skipped to keep the baseline to the files the page imports.
      if (f.descriptor.groupType == static_cast<int32_t>(Common::ObjectType::Face)) continue;
      std::string ext = f.descriptor.extension.value_or("");
      // Upper-casing makes ".ply" and ".PLY" equal; any other extension is treated as STL.
      std::transform(ext.begin(), ext.end(), ext.begin(), ::toupper);
      g.files.emplace_back(g.cacheDir / g.guid / f.descriptor.id.value_or(""),
                           ext == ".PLY" ? Common::FileType::PLY : Common::FileType::STL);
    }
  });
  // The database is given this path, so the folder is made first.
  fs::create_directories(g.cacheDir);
  g.database = std::make_unique<Utilities::Arab>(Utilities::ArabOptions{g.cacheDir.string(), {}});
  Open(&g.triangles);  // a first opening fills the cache and warms the service
}

}  // namespace

// Takes out its own two options, passes the rest to the benchmark library, runs the three cases
// and prints their medians. The QCoreApplication has to exist before SetUp, which already runs
// event loops.
int main(int argc, char** argv) {
  bool smoke = false;
  fs::path dataDir = fs::temp_directory_path() / "orvanta-viewer-bench";
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--smoke") {
      smoke = true;
    } else if (a.starts_with("--data=")) {
      dataDir = a.substr(7);
    } else {
      // The loop starts at 0, so the program name lands here too, as Initialize expects it first.
      args.push_back(argv[i]);
    }
  }
  // The process id gives each smoke run its own folder, which is deleted at the end; a full run
  // keeps its data.
  if (smoke) dataDir += "-smoke-" + std::to_string(::getpid());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  // QCoreApplication keeps references to these for its whole life, so they are static.
  static int qtArgc = 1;
  static char qtName[] = "viewer_bench";
  static char* qtArgv[] = {qtName, nullptr};
  QCoreApplication app(qtArgc, qtArgv);
  SetUp(smoke, dataDir);

  const int runs = smoke ? 1 : 7;
  // The iteration count is fixed, so seven runs leave seven values and the median is the fourth in
  // order.
  benchmark::RegisterBenchmark("open_uncached", OpenUncached)->UseManualTime()->Iterations(runs);
  benchmark::RegisterBenchmark("open_cached", OpenCached)->UseManualTime()->Iterations(runs);
  benchmark::RegisterBenchmark("importer_alone", ImporterAlone)->UseManualTime()->Iterations(runs);
  benchmark::RunSpecifiedBenchmarks();

  // A case excluded by a benchmark filter has no values and a median of 0. The checks in the
  // printout then show a ratio of 0 instead of dividing by a zero importer time.
  const double importer = Median(g.seconds["importer"]);
  const double cached = Median(g.seconds["cached"]);
  const double uncached = Median(g.seconds["uncached"]);
  std::printf(
      "\n%zu files, %zu triangles; import threads %zu, file threads 4, CPUs %d; medians of "
      "%d runs\n  importer alone %.1f ms\n  open, cached   %.1f ms  (%.2f x the importer)\n"
      "  open, uncached %.1f ms  (%.2f x the importer)\n",
      g.files.size(), g.triangles, Common::ParallelThreads(), UsableCpus(), runs, importer * 1e3,
      cached * 1e3, importer > 0 ? cached / importer : 0, uncached * 1e3,
      importer > 0 ? uncached / importer : 0);
  // The shared pointer to the client is cleared before the client is destroyed, and the database
  // is closed before its folder may be removed.
  Common::ObservableWebRequest::SetHttpClient(nullptr);
  g.database.reset();
  g.http.reset();
  g.server->Stop();
  if (smoke) fs::remove_all(dataDir);
  benchmark::Shutdown();
  return 0;
}

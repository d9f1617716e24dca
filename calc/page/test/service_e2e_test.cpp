// The liver formulas against the real service: the demo's default formulas checked
// against their published values for one patient, adding up to the limit, editing,
// deleting (a default cannot be), and the local copy once the service is gone. The
// service runs as its own program on loopback HTTPS; the client is the app's.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "account/login_request.h"
#include "calc/formula_book.h"
#include "calc/liver_calculate.h"
#include "net/network_link.h"
#include "net/observable_web_request.h"
#include "net/records/user_login_info.h"
#include "net/service_call.h"
#include "platform/qt/qt_http_client.h"
#include "platform/qt/qt_scheduler.h"
#include "store/arab.h"

namespace Orvanta::LiverCalculate {
namespace {

using P = Define::LiverParameter;
using T = Define::LiverVolumeCalculateType;

// These figures are written again as text in the formula inputs and sit behind the paper results
// below, so a change here means changing those too.
constexpr double kHeight = 170, kWeight = 65, kRLV = 600, kTLV = 1500;

// The published formulas, computed here in double precision.
double DuBois() {
  // Gives about 1.7536 for this patient. Three of the volume formulas below build on this
  // unrounded value.
  return 0.007184 * std::pow(kWeight, 0.425) * std::pow(kHeight, 0.725);
}
double Mosteller() {
  // 170 * 65 / 3600 is about 3.069, and its root about 1.752.
  return std::sqrt(kHeight * kWeight / 3600);
}
double Stevenson() {
  // 1.037 + 0.832 - 0.1529 = 1.7161.
  return 0.0061 * kHeight + 0.0128 * kWeight - 0.1529;
}
double Urata() {
  return 706.2 * DuBois() + 2.4;
}
double Vauthey() {
  return 1267.28 * DuBois() - 794.41;
}
double Heinemann() {
  return 1072.8 * DuBois() - 345.7;
}

// Shared by the whole suite. Members are destroyed last to first, so the data directory would go
// before the process; the suite teardown therefore stops the program before deleting this.
struct Service {
  QProcess process;
  QString url, ca;
  QTemporaryDir data;
};

class FormulaServiceE2E : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so these
    // must outlast this function.
    static int argc = 1;
    static char name[] = "calc_service_e2e";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    service = new Service;
    service->process.setProgram(QStringLiteral(ORVANTA_SERVER_BIN));
    // Port 0 lets the system pick a free port, which is why the address has to be read from the
    // program's output.
    service->process.setArguments({"--demo", "--demo-small", "--demo-coarse", "--data",
                                   service->data.path(), "--listen", "127.0.0.1:0"});
    // Errors go straight to the test's own error output, leaving standard output alone to be
    // searched below.
    service->process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    service->process.start();
    QString out;
    QElapsedTimer clock;
    clock.start();
    // Output arrives in pieces, so it is gathered until the demo account line appears or 90
    // seconds pass. The address and certificate path are taken from the text gathered by then.
    while (clock.elapsed() < 90000 && !out.contains("demo account: phone 138")) {
      service->process.waitForReadyRead(200);
      out += QString::fromUtf8(service->process.readAllStandardOutput());
    }
    // Without a match the captured text is empty, and SetUp then fails each test with a clear
    // message.
    service->url = QRegularExpression("listening on (\\S+)").match(out).captured(1);
    service->ca = QRegularExpression("CA certificate: (\\S+)").match(out).captured(1);
  }
  static void TearDownTestSuite() {
    StopService();
    delete service;
    service = nullptr;
  }
  static void StopService() {
    // Lets the suite teardown call this again after a test has already stopped the service.
    if (service->process.state() == QProcess::NotRunning) return;
    service->process.terminate();
    // Asks politely first and kills the program only if it is still running after 20 seconds.
    if (!service->process.waitForFinished(20000)) {
      service->process.kill();
      service->process.waitForFinished(5000);
    }
  }

  void SetUp() override {
    ASSERT_FALSE(service->url.isEmpty()) << "the service did not start";
    http = std::make_unique<Platform::QtHttpClient>(
        Platform::QtHttpClientSettings{service->ca.toStdString(), 5});
    Define::NetworkLink::SetHost(service->url.toStdString());
    Common::ObservableWebRequest::SetHttpClient(http.get());
    std::string pattern =
        (std::filesystem::temp_directory_path() / "orvanta-calc-e2e-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the pattern must be a writable string. The new
    // directory gives each test an empty local store.
    dir = mkdtemp(pattern.data());
    // Each of these three is built on the one before it, so the order matters here and is reversed
    // in TearDown.
    arab = std::make_unique<Utilities::Arab>(Utilities::ArabOptions{dir, ""});
    store = std::make_unique<FormulaStore>(arab.get());
    book = std::make_unique<FormulaBook>(*store, scheduler);
  }
  void TearDown() override {
    book.reset();
    store.reset();
    arab.reset();
    std::filesystem::remove_all(dir);
    // The header and the client pointer are static state that outlives the fixture. The pointer is
    // cleared before the client is destroyed so that it never dangles.
    Common::ObservableWebRequest::RemovePair("Authorization");
    Common::ObservableWebRequest::SetHttpClient(nullptr);
    http.reset();
  }

  template <class V>
  V Await(const Rx::Observable<V>& stream) {
    std::optional<V> value;
    auto s = stream.Subscribe([&value](const V& v) { value = v; });
    QElapsedTimer clock;
    clock.start();
    while (!value && clock.elapsed() < 20000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(value.has_value()) << "no answer";
    return value.value_or(V{});
  }

  // Later requests carry the token added here, and later book calls use the id kept in user.
  // ASSERT_EQ leaves only this function, so a failed sign-in does not by itself end the calling
  // test.
  void SignIn(const char* phone) {
    auto reply = Await(Define::ServicePostJson<DOs::UserLoginInfo>(
        Define::NetworkLink::Login(), Panel::LoginBody(phone, "demo1234", "e2e"), scheduler));
    ASSERT_EQ(reply.code, 200) << reply.message;
    Common::ObservableWebRequest::AddPair({"Authorization", reply.data->token()});
    user = reply.data->id.value_or("");
  }

  // One service runs for all tests, so what a test stores there is still present for the next one,
  // unlike the local store.
  static Service* service;
  Platform::QtScheduler scheduler;
  std::unique_ptr<Platform::QtHttpClient> http;
  std::string dir, user;
  std::unique_ptr<Utilities::Arab> arab;
  std::unique_ptr<FormulaStore> store;
  std::unique_ptr<FormulaBook> book;
};

Service* FormulaServiceE2E::service = nullptr;

TEST_F(FormulaServiceE2E, DefaultFormulasGiveThePublishedValues) {
  SignIn("13800000001");
  const PatientFigures figures{kHeight, kWeight, kRLV, kTLV};
  const std::map<P, std::string> inputs = {
      {P::Height, "170"}, {P::Weight, "65"}, {P::RLV, "600"}, {P::TLV, "1500"}};
  struct Expected {
    T type;
    std::vector<double> hand;     // computed above from the published formulas
    std::vector<double> printed;  // the same figures worked out on paper
  };
  const Expected expected[] = {
      {T::SLV, {Urata(), Vauthey(), Heinemann()}, {1240.79, 1427.89, 1535.56}},
      {T::BSA, {DuBois(), Mosteller(), Stevenson()}, {1.75, 1.75, 1.72}},
      {T::RLV, {kRLV / kTLV * 100}, {40.00}},
      {T::RLVSLV, {kRLV / Urata() * 100}, {48.36}},
      {T::RLVBW, {kRLV / (kWeight * 1000) * 100}, {0.92}},
      {T::SRLV, {kRLV / Vauthey() * 100}, {42.02}},
  };
  // Formulas are matched to the expected values by position, so the service must list them in the
  // order written above.
  for (const Expected& e : expected) {
    const std::string code(Define::TypeCode(e.type));
    const FormulaLoad load = Await(book->Load(user, code));
    // A local copy would prove nothing about the service's formulas.
    ASSERT_FALSE(load.fromLocalCopy) << code;
    ASSERT_EQ(load.list.size(), e.hand.size()) << code;
    for (size_t i = 0; i < e.hand.size(); ++i) {
      const Formula& f = load.list[i];
      EXPECT_EQ(f.isDefault, 1) << code;
      const CalculationResult r =
          CalculateLiverVolume(e.type, inputs, figures, f.formula.value_or(""));
      ASSERT_EQ(r.error, std::nullopt) << code << " " << *f.formula;
      // The shown text is compared as a number. Paper figures have two decimals and can be 0.005
      // from the exact value (0.92 for 0.9231), hence the 0.006 margin.
      const double shown = std::stod(r.text);
      EXPECT_NEAR(shown, e.hand[i], 0.01) << code << " " << *f.formula << " = " << r.text;
      EXPECT_NEAR(shown, e.printed[i], 0.006) << code << " " << *f.formula;
    }
  }
}

TEST_F(FormulaServiceE2E, AddEditDeleteAndTheLimitOfTen) {
  SignIn("13800000002");
  const FormulaLoad first = Await(book->Load(user, "RLV/BW"));
  // The counts below rely on this account starting with the default formula alone.
  ASSERT_EQ(first.list.size(), 1u);
  std::vector<Formula> own;
  // The factors 100 to 109 make the ten texts distinct.
  for (int i = 0; i < 10; ++i) {
    auto added = Await(book->Add(user, "RLV/BW", "RLV/(体重*1000)*" + std::to_string(100 + i)));
    ASSERT_TRUE(added.Succeeded()) << i << " " << added.message;
    EXPECT_EQ(added.value->isDefault, 0);
    own.push_back(*added.value);
  }
  auto refused = Await(book->Add(user, "RLV/BW", "RLV/体重"));
  EXPECT_FALSE(refused.Succeeded());
  EXPECT_EQ(refused.message, "最多只能添加10个自定义公式");
  FormulaList list = Await(book->Load(user, "RLV/BW")).list;
  // One default plus ten own formulas; the refused eleventh must not appear.
  ASSERT_EQ(list.size(), 11u);
  EXPECT_EQ(list.back().id, own.back().id);

  // Edit the default and one of the user's own.
  list[0].formula = "RLV/(体重*1000)*100+0";
  // Index 0 is the default, so index 3 is the third formula added.
  list[3].formula = "RLV/体重/10";
  auto updated = Await(book->Update(user, "RLV/BW", list));
  ASSERT_TRUE(updated.Succeeded()) << updated.message;
  EXPECT_EQ((*updated.value)[0].formula, "RLV/(体重*1000)*100+0");
  EXPECT_EQ((*updated.value)[3].formula, "RLV/体重/10");
  // Reads the store directly, to show that Update changed the local copy as well as returning the
  // new list. The entry is found by id, so the store's order does not matter here.
  const FormulaList local = store->Query(user, "RLV/BW");
  const auto edited = std::find_if(local.begin(), local.end(),
                                   [&](const Formula& f) { return f.id == list[3].id; });
  ASSERT_NE(edited, local.end());
  EXPECT_EQ(edited->formula, "RLV/体重/10");

  // Editing its text above has not turned the default into a formula that can be deleted.
  auto keptDefault = Await(book->Delete(*list[0].id));
  EXPECT_FALSE(keptDefault.Succeeded());
  EXPECT_EQ(keptDefault.message, "默认公式不能删除");
  auto deleted = Await(book->Delete(*own[0].id));
  ASSERT_TRUE(deleted.Succeeded()) << deleted.message;
  // Eleven less one, checked first in the local store and then through a new load.
  EXPECT_TRUE(store->Query(user, "RLV/BW").size() == 10u);
  EXPECT_EQ(Await(book->Load(user, "RLV/BW")).list.size(), 10u);
  // Room for one again.
  EXPECT_TRUE(Await(book->Add(user, "RLV/BW", "RLV/体重")).Succeeded());
  // Another user's formula is not found.
  SignIn("13800000001");
  // own[1] was not deleted above, so the refusal comes from the change of user and not from a
  // missing formula.
  EXPECT_FALSE(Await(book->Delete(*own[1].id)).Succeeded());
}

TEST_F(FormulaServiceE2E, TheLocalCopyServesWhenTheServiceIsDown) {
  SignIn("13800000001");
  // This load fills the local copy that the offline checks read.
  const FormulaLoad online = Await(book->Load(user, "SLV"));
  ASSERT_FALSE(online.fromLocalCopy);
  // Stops the service for the whole suite, so this test has to stay last; googletest runs tests in
  // the order they are defined unless told to shuffle.
  StopService();
  ASSERT_EQ(service->process.state(), QProcess::NotRunning);
  const FormulaLoad offline = Await(book->Load(user, "SLV"));
  EXPECT_TRUE(offline.fromLocalCopy);
  EXPECT_EQ(offline.list, online.list);
  // BSA was not loaded in this test and the store began empty, so there is no copy to fall back on
  // and the list is empty.
  EXPECT_TRUE(Await(book->Load(user, "BSA")).list.empty());
  // An add needs the service; the next line shows that the failed one left the local copy
  // unchanged.
  EXPECT_FALSE(Await(book->Add(user, "SLV", "身高*体重")).Succeeded());
  EXPECT_EQ(Await(book->Load(user, "SLV")).list, online.list);
}

}  // namespace
}  // namespace Orvanta::LiverCalculate

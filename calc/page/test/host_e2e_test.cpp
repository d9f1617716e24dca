// The calculators as a user meets them: orvanta-calc's real window under X, driven by
// synthesized mouse and key input, against the real service on loopback HTTPS. Types
// a patient's figures, calculates, switches the type with a drag in the picker, and
// opens the hip and knee plans. Screenshots of every step go to ORVANTA_E2E_SHOTS.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "calc/page/calc_host.h"
#include "calc/page/host/calc_app.h"
#include "calc/page/liver_calculate_pop_view.h"
#include "calc/page/liver_calculate_view.h"
#include "calc/page/orthopedics_info.h"
#include "ui/alerts/alert_content.h"
#include "ui/nav/view_query.h"

// GoogleTest finds PrintTo through the argument's namespace, so it has to sit where QString is
// declared, which these macros provide even for a Qt built inside a namespace. Failed comparisons
// then print readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace Orvanta::LiverCalculate {
namespace {

using P = Define::LiverParameter;

// Gives each test its own service process, data directories and application, so nothing typed or
// stored in one test reaches the next.
class CalcHostE2E : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // QGuiApplication keeps a reference to argc and uses argv for its whole life, so both are
    // static. The application object is left alive until the process ends.
    static int argc = 1;
    static char name[] = "calc_host_e2e";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
  }

  void SetUp() override {
    server.setProgram(QStringLiteral(ORVANTA_SERVER_BIN));
    // Port 0 lets the system pick a free port, so parallel runs do not collide. The address in use
    // is then read from the service's output.
    server.setArguments({"--demo", "--demo-small", "--demo-coarse", "--data", data.path(),
                         "--listen", "127.0.0.1:0"});
    // Error output goes straight to the test's own log, while standard output stays readable for
    // the start-up lines parsed below.
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start();
    QString out;
    QElapsedTimer clock;
    clock.start();
    // Waits up to 90 seconds for the demo account line. The output is gathered in one string
    // because the address and certificate path are picked from it afterwards, and a single read
    // may hold just part of a line.
    while (clock.elapsed() < 90000 && !out.contains("demo account: phone 138")) {
      server.waitForReadyRead(200);
      out += QString::fromUtf8(server.readAllStandardOutput());
    }
    CalcAppSettings settings;
    // Without a match the capture is empty, which the assertion below reports as a service that
    // did not start.
    settings.host = QRegularExpression("listening on (\\S+)").match(out).captured(1).toStdString();
    settings.caFile =
        QRegularExpression("CA certificate: (\\S+)").match(out).captured(1).toStdString();
    ASSERT_FALSE(settings.host.empty()) << "the service did not start";
    settings.account = "13800000001";
    settings.password = "demo1234";
    settings.dataDirectory = local.path().toStdString();
    shots = QStringLiteral(ORVANTA_E2E_SHOTS);
    QDir().mkpath(shots);
    app = std::make_unique<CalcApp>(settings);
    window = app->Window();
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // "-" stands for no answer yet; the wait ends as soon as the callback writes something else.
    std::string failure = "-";
    app->SignIn([&failure](const std::string& f) { failure = f; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return failure != "-"; }, 20000));
    ASSERT_EQ(failure, "");
    // The host and its liver panel need not exist the moment sign-in answers, so they are waited
    // for before the tests use them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Host() && Host()->LiverPanel(); }, 20000));
    QTest::qWait(800);
  }
  // The application goes first, while the service is still up, and its deferred deletions are run.
  // The service then gets up to 5 seconds to end, since its data directory is removed when the
  // fixture is destroyed. This also runs after a failed SetUp, where resetting an empty app does
  // nothing.
  void TearDown() override {
    app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    server.terminate();
    server.waitForFinished(5000);
  }

  CalcHost* Host() const { return app->Host(); }
  // Maps through the scene, so the point is right even when the page is scaled to fit the window.
  QPoint Center(QQuickItem* item) const {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
  }
  // Returns void because the ASSERT macros leave a function without a value.
  void Tap(QQuickItem* item) {
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, Center(item));
    QTest::qWait(80);
  }
  // Key events go to the window, which passes them to the item with focus, hence the tap and the
  // focus check first. One char is sent per key, so the text has to be plain ASCII. The field is
  // not cleared beforehand.
  void TypeInto(QQuickItem* field, const char* text) {
    ASSERT_NE(field, nullptr);
    Tap(field);
    ASSERT_TRUE(field->hasActiveFocus());
    for (const char* c = text; *c; ++c) QTest::keyClick(window, *c);
    QTest::qWait(50);
  }
  // A visible item named `name` in the window's item tree (delegates included).
  QQuickItem* Named(const std::string& name) const {
    return UI::FindFirstItem(app->Container(), [&name](QQuickItem* item) {
      return item->isVisible() && item->objectName() == QString::fromStdString(name);
    });
  }
  QString ResultShown() const {
    QQuickItem* value = UI::FindNamed(Host()->LiverPanel()->resultRow, QStringLiteral("value"));
    return value ? value->property("text").toString() : QString();
  }
  // The pause gives the window time to repaint before it is grabbed.
  void Shot(const char* name) {
    QTest::qWait(150);
    window->grabWindow().save(shots + "/" + name + ".png");
  }
  // Gives the position of the first study with this type and with `part` in its name, or -1. The
  // test appends the number to "study" to get the tab's object name. A study without a name cannot
  // match.
  int StudyTab(int type, const char* part) {
    const auto& studies = Host()->Studies();
    for (size_t i = 0; i < studies.size(); ++i)
      if (studies[i].studyType == type &&
          studies[i].displayName.value_or("").find(part) != std::string::npos)
        return static_cast<int>(i);
    return -1;
  }

  QProcess server;
  QTemporaryDir data, local;
  QString shots;
  std::unique_ptr<CalcApp> app;
  QQuickWindow* window = nullptr;
};

// Goes through one long session in order: later steps build on the figures, formulas and panels
// left by earlier ones, so a step cannot be moved or dropped alone.
TEST_F(CalcHostE2E, CalculatesPicksATypeAndShowsTheJointPlans) {
  LiverCalculateView* liver = Host()->LiverPanel();
  ASSERT_TRUE(QTest::qWaitFor([&] { return liver->formulaScriptList().size() == 3; }, 10000));
  TypeInto(liver->InputField(P::Height), "170");
  TypeInto(liver->InputField(P::Weight), "65");
  Tap(liver->calculateButton);
  // Urata: 706.2 × 0.007184 × 65^0.425 × 170^0.725 + 2.4.
  EXPECT_EQ(ResultShown(), "1240.79");
  Shot("e2e-1-calculated");
  // The second formula (Vauthey) by a tap.
  Tap(liver->formulaScriptList()[1]->tapArea);
  Tap(liver->calculateButton);
  EXPECT_EQ(ResultShown(), "1427.89");

  // A formula of the user's own, typed into the add row, used, then deleted again.
  ASSERT_NE(liver->AddRow(), nullptr);
  Tap(liver->AddRow());
  ASSERT_TRUE(liver->AddRow()->IsOpen());
  for (const char* c = "weight*2+height"; *c; ++c) QTest::keyClick(window, *c);
  QTest::keyClick(window, Qt::Key_Return);
  // The new entry appears only after the service has answered, so the list is polled for it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return liver->formulaScriptList().size() == 4; }, 10000));
  QTest::qWait(200);
  EXPECT_EQ(liver->AddRow()->label->property("text").toString(), "添加新公式4/10");
  // The user's formula was added at the end, at index 3 after the three default ones.
  Tap(liver->formulaScriptList()[3]->tapArea);
  Tap(liver->calculateButton);
  // weight*2+height with 65 and 170: 65 * 2 + 170 = 300.
  EXPECT_EQ(ResultShown(), "300.00");
  Shot("e2e-2-own-formula");
  Tap(liver->formulaScriptList()[3]->editButton);
  QTest::qWait(200);
  Tap(Named("deleteEntry"));
  QTest::qWait(200);
  auto alerts = app->Container()->findChildren<UI::AlertContent*>();
  ASSERT_EQ(alerts.size(), 1u);
  Tap(alerts[0]->ComfirmBtn());
  ASSERT_TRUE(QTest::qWaitFor([&] { return liver->formulaScriptList().size() == 3; }, 10000));
  // The deleted formula was the one in use: none is now.
  EXPECT_EQ(liver->Formulas().chooseIndex(), -1);
  Tap(liver->calculateButton);
  EXPECT_EQ(ResultShown(), "0");

  // The picker: a drag up by about two rows, then choose.
  Tap(liver->typeButton);
  QTest::qWait(400);
  auto pops = app->Container()->findChildren<LiverCalculateTypePop*>();
  ASSERT_EQ(pops.size(), 1u);
  QQuickItem* list = pops[0]->scroll->Flickable();
  const QPoint from = Center(list);
  // Measures how tall 100 list units are on the screen. One picker row is 100 units, so the drag
  // covers the same number of rows at any window size.
  const double scale = list->mapToScene(QPointF(0, 100)).y() - list->mapToScene(QPointF(0, 0)).y();
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
  // Twelve moves of 0.175 row each, 16 ms apart, make a gradual drag of 2.1 rows. With a scale of
  // 50 pixels per row the pointer ends 105 pixels higher.
  for (int i = 1; i <= 12; ++i) {
    QTest::mouseMove(window, from - QPoint(0, static_cast<int>(scale * 2.1 * i / 12)), 16);
  }
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier,
                      from - QPoint(0, static_cast<int>(scale * 2.1)), 16);
  QTest::qWait(300);
  const int chosen = pops[0]->ChooseIndex();
  // The speed at release can carry the list past or short of row 2, so rows 1 to 3 are accepted.
  // What must be exact is the snap: row 2 has to rest at contentY 200.
  EXPECT_GE(chosen, 1);
  EXPECT_LE(chosen, 3);
  EXPECT_EQ(list->property("contentY").toDouble(), 100.0 * chosen);
  Shot("e2e-3-picker");
  Tap(pops[0]->chooseBtn);
  // The row index is compared with the enum's number, so the picker's rows must keep the order of
  // the enum.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return static_cast<int>(liver->calculateType()) == chosen; }, 5000));
  QTest::qWait(500);
  EXPECT_EQ(ResultShown(), "");
  // Runs only if the drag settled on this type, as the row is not fixed. The expected figure is
  // 600 / 1500 * 100 = 40.
  if (liver->calculateType() == Define::LiverVolumeCalculateType::RLV) {
    TypeInto(liver->InputField(P::RLV), "600");
    TypeInto(liver->InputField(P::TLV), "1500");
    Tap(liver->calculateButton);
    EXPECT_EQ(ResultShown(), "40.00");
  }
  Shot("e2e-4-new-type");

  // The hip plan: prostheses, then the parameters.
  QQuickItem* hipTab = Named("study" + std::to_string(StudyTab(5, "髋")));
  Tap(hipTab);
  // The panel is made and filled after the tap, so both its existence and its rows are awaited.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return Host()->OrthoPanel() && !Host()->OrthoPanel()->Rows().empty(); }, 10000));
  QTest::qWait(300);
  Shot("e2e-5-hip-prostheses");
  auto* ortho = Host()->OrthoPanel();
  Tap(ortho->ParameterBtn);
  EXPECT_TRUE(ortho->ParameterContent->isVisible());
  // The label's object name equals the figure's name; the demo plan has no value for this one.
  EXPECT_EQ(UI::FindNamed(ortho->ParameterContent, QStringLiteral("FemurAnteVersionBefore"))
                ->property("text")
                .toString(),
            "N.A");
  Shot("e2e-6-hip-parameters");

  Tap(Named("study" + std::to_string(StudyTab(5, "膝"))));
  // IsKneeModel turns true inside the knee loader, which fills the texts in the same call, so they
  // are in place when this wait ends.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return Host()->OrthoPanel() && Host()->OrthoPanel()->IsKneeModel(); }, 10000));
  // Asked for again instead of reusing the hip plan's pointer, which stays correct even if the
  // host has built another panel.
  ortho = Host()->OrthoPanel();
  Tap(ortho->ParameterBtn);
  EXPECT_TRUE(ortho->KneeParameterContent->isVisible());
  EXPECT_TRUE(ortho->SignIcon->isVisible());
  Shot("e2e-7-knee-parameters");
}

}  // namespace
}  // namespace Orvanta::LiverCalculate

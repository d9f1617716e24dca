// The calculator panels with their real templates: offscreen, on virtual time, fake
// HTTP and a real local database file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QPointer>
#include <filesystem>
#include <functional>

#include "calc/page/calc_qml.h"
#include "calc/page/formula_item_script.h"
#include "calc/page/liver_calculate_pop_view.h"
#include "calc/page/liver_calculate_view.h"
#include "calc/page/orthopedics_info.h"
#include "core/record/json.h"
#include "net/network_link.h"
#include "net/observable_web_request.h"
#include "platform/fake/fake_http_client.h"
#include "store/arab.h"
#include "ui/alerts/alert_content.h"
#include "ui/alerts/toast_content.h"
#include "ui/nav/view_query.h"
#include "ui/test/page_test_support.h"
#include "ui/test/ui_test_support.h"

namespace Orvanta::LiverCalculate {
namespace {

using namespace std::chrono_literals;
using Platform::FakeHttpClient;
using Platform::HttpMethod;
using Platform::HttpRequest;
using UI::Testing::Click;
using UI::Testing::Envelope;
using UI::Testing::FindAll;
using P = Define::LiverParameter;
using T = Define::LiverVolumeCalculateType;

// Ends in a slash because the tests append paths such as "api/ARCourageFormula" directly.
constexpr const char* kHost = "https://svc.test/";

// Builds a formula as the service would send it. The user is the same one that Open sets on the
// view, and isDefault 1 marks a formula that cannot be deleted.
Formula Record(std::string id, std::string formula, int isDefault, std::string type = "SLV") {
  Formula f;
  f.id = std::move(id);
  f.userId = "demo01";
  f.type = std::move(type);
  f.formula = std::move(formula);
  f.isDefault = isDefault;
  return f;
}

// Runs the liver view against scripted replies and a scheduler that the test moves by hand, so
// delays of many seconds cost no real time.
class CalcPagesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    UI::Testing::EnsureApp();
    RegisterCalcQmlTypes();
  }

  CalcPagesTest() {
    // mkdtemp replaces the X characters in place, so the pattern must be a writable string.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "orvanta-calc-page-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    arab = std::make_unique<Utilities::Arab>(Utilities::ArabOptions{dir, ""});
    Define::NetworkLink::SetHost(kHost);
    // The client is registered globally as a plain pointer to a member, which is why the
    // destructor has to take it out again.
    Common::ObservableWebRequest::SetHttpClient(&http);
  }
  ~CalcPagesTest() override {
    // The order matters: the view holds a plain pointer to the database, so it goes first along
    // with its pending deletions. The client is then unregistered, the database closed and its
    // directory removed. A test that never opened the view deletes null, which does nothing.
    delete view.data();
    UI::Testing::UiFixture::FlushDeletes();
    Common::ObservableWebRequest::SetHttpClient(nullptr);
    arab.reset();
    std::filesystem::remove_all(dir);
  }

  // Scripted replies and the request count both use this text, so it must equal the address the
  // view builds, including the encoding of a type such as "RLV/SLV".
  std::string FetchUrl(const std::string& code) {
    return std::string(kHost) +
           "api/ARCourageFormula?userId=demo01&type=" + Common::UrlEncode(code);
  }
  // Call it before the fetch it should answer. `times` limits how many requests get the reply:
  // with 1, a second fetch finds no service, which the offline test relies on.
  void ServeFormulas(const std::string& code, const FormulaList& list, int times = -1) {
    http.Script(HttpMethod::Get, FetchUrl(code),
                FakeHttpClient::Response(200, Envelope(200, "ok", Json::ToJson(list))), {}, times);
  }
  size_t Fetches(const std::string& code) {
    size_t n = 0;
    for (const HttpRequest& r : http.Requests()) n += r.url == FetchUrl(code) ? 1 : 0;
    return n;
  }

  // Size, user, database and sample state are set before Start, which begins loading. Moving the
  // clock by 0 ms delivers replies that have no delay, so the formulas are there when this
  // returns.
  LiverCalculateView* Open(bool sample = false) {
    view = qobject_cast<LiverCalculateView*>(
        f.context->Instantiate(QStringLiteral("Prefab/LiverCalculate"), f.root.get()));
    EXPECT_NE(view, nullptr);
    view->setSize({750, 1334});
    view->popupParent = f.root.get();
    view->SetUserId("demo01");
    view->SetLocalDatabase(arab.get());
    if (sample) view->ShowTestState();
    view->Start();
    f.Advance(0ms);
    return view;
  }
  // Sets the text property directly, so no focus or key events are involved.
  void Type(P parameter, const char* text) {
    QQuickItem* input = view->InputField(parameter);
    ASSERT_NE(input, nullptr);
    input->setProperty("text", QString::fromUtf8(text));
  }
  QStringList Toasts() {
    QStringList out;
    for (auto* t : FindAll<UI::ToastContent>(f.root.get()))
      out << t->ToastTitle()->property("text").toString();
    return out;
  }
  QString LastToast() {
    const QStringList all = Toasts();
    return all.isEmpty() ? QString() : all.back();
  }
  std::vector<FormulaItemScript*> Items() {
    std::vector<FormulaItemScript*> out;
    for (const auto& item : view->formulaScriptList())
      if (item) out.push_back(item);
    return out;
  }
  // Gives the index of the single outlined row, -1 if none is outlined and -2 if several are. A
  // plain index comparison thus also fails when two rows are outlined at once.
  int Outlined() {
    int n = 0, at = -1;
    const auto items = Items();
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i]->BorderShown()) ++n, at = static_cast<int>(i);
    return n == 1 ? at : (n == 0 ? -1 : -2);
  }

  UI::Testing::MessageTrap trap;
  UI::Testing::UiFixture f;
  // Takes the scheduler of `f`, so it must be declared after it; members are built in this order.
  FakeHttpClient http{f.scheduler};
  std::string dir;
  std::unique_ptr<Utilities::Arab> arab;
  // Guarded, so it reads null if the view is destroyed along with its parent before the fixture
  // ends.
  QPointer<LiverCalculateView> view;
};

// 体重 is weight and 身高 is height. With 65 and 170 the first gives 300 and the second 235, while the
// user's own third formula cancels out to -1 whatever the figures are.
const FormulaList kSlv = {Record("d1", "体重*2+身高", 1), Record("d2", "身高+体重", 1),
                          Record("u1", "体重-体重-1+身高-身高", 0)};

// Covers a good calculation, a negative result and rejected inputs in one view, with the typed
// figures carried from step to step.
TEST_F(CalcPagesTest, CalculatesWithTheChosenFormulaAndSaysWhatIsWrong) {
  ServeFormulas("SLV", kSlv);
  Open();
  ASSERT_EQ(Items().size(), 3u);
  // The first formula is in use right after loading, without a tap.
  EXPECT_EQ(Outlined(), 0);
  ASSERT_NE(view->AddRow(), nullptr);
  EXPECT_EQ(view->AddRow()->label->property("text").toString(), "添加新公式3/10");
  // The result row takes no space until something has been calculated, then grows to 100.
  EXPECT_EQ(view->resultRow->height(), 0);

  Type(P::Height, "170");
  Type(P::Weight, "65");
  Click(view->calculateButton);
  // The first formula: 65 * 2 + 170 = 300, shown with two decimals.
  EXPECT_EQ(view->ResultText(), "300.00");
  EXPECT_EQ(view->resultRow->height(), 100);
  EXPECT_TRUE(Toasts().isEmpty());

  // A formula whose value is -1 shows it.
  Items()[2]->tapped();
  EXPECT_EQ(Outlined(), 2);
  Click(view->calculateButton);
  EXPECT_EQ(view->ResultText(), "-1.00");
  EXPECT_TRUE(Toasts().isEmpty());

  // A leading zero makes the height unreadable: the result falls back to "0" and the message asks
  // for the height again.
  Type(P::Height, "0170");
  Click(view->calculateButton);
  EXPECT_EQ(view->ResultText(), "0");
  EXPECT_EQ(LastToast(), "请重新输入身高");
  // 300 is accepted as a height, so the blank weight is what gets reported, with its own message
  // asking for input.
  Type(P::Height, "300");
  Type(P::Weight, "");
  Click(view->calculateButton);
  EXPECT_EQ(LastToast(), "请输入体重");
  // The stored figure keeps the last readable value.
  EXPECT_EQ(view->Figures().patientHeight, 300);
  EXPECT_EQ(view->Figures().patientWeight, 65);
}

// Follows the picker from dragging to reloading, and checks that a confirmed choice fetches even
// for an unchanged type while cancel does not.
TEST_F(CalcPagesTest, PickerSnapsToARowAndChoosingLoadsTheTypeAgain) {
  ServeFormulas("SLV", kSlv);
  ServeFormulas("RLV/SLV", {Record("r1", "RLV/(身高+体重)*100", 1, "RLV/SLV")});
  Open();
  Items()[1]->tapped();
  view->ShowChooseTypePOP();
  auto pops = FindAll<LiverCalculateTypePop>(f.root.get());
  ASSERT_EQ(pops.size(), 1u);
  LiverCalculateTypePop* pop = pops[0];
  QQuickItem* list = pop->scroll->Flickable();
  // Lets the pop-up's opening run its course on the virtual clock before its list is read.
  f.Advance(250ms);
  EXPECT_EQ(list->property("contentY").toDouble(), 0);
  // Pairs of list position and expected row. Rows are 100 apart and the nearest wins: 149 gives 1
  // and 151 gives 2. Positions outside are held at the ends, so 720 gives 5 and -80 gives 0. The
  // last pair leaves row 3 chosen for the click below.
  const std::pair<double, int> drags[] = {{149, 1}, {151, 2}, {720, 5}, {-80, 0}, {320, 3}};
  for (const auto& [y, index] : drags) {
    list->setProperty("contentY", y);
    // Setting contentY from code is not a drag, so the end of one is signalled by hand to trigger
    // the snap.
    QMetaObject::invokeMethod(list, "dragEnded");
    EXPECT_EQ(pop->ChooseIndex(), index) << y;
    EXPECT_EQ(list->property("contentY").toDouble(), 100.0 * index) << y;
  }
  Click(pop->chooseBtn);
  f.Advance(0ms);
  // Row 3 of the picker is this type, the one left by the last drag.
  EXPECT_EQ(view->calculateType(), T::RLVSLV);
  EXPECT_EQ(Fetches("RLV/SLV"), 1u);
  // Three inputs now, rebuilt empty; the first formula is the one in use.
  EXPECT_EQ(view->parameterArea->height(), 218);
  ASSERT_NE(view->InputField(P::RLV), nullptr);
  EXPECT_EQ(view->InputField(P::Height)->property("text").toString(), "");
  // The second formula was in use before the switch; the new type starts from its own first
  // formula.
  EXPECT_EQ(view->Formulas().calculateFormula(), "RLV/(身高+体重)*100");

  // Choosing the same type again reloads it and selects the first formula.
  Items()[0]->tapped();
  view->ShowChooseTypePOP();
  f.Advance(300ms);
  Click(FindAll<LiverCalculateTypePop>(f.root.get()).back()->chooseBtn);
  f.Advance(0ms);
  // The count rises from 1 to 2, which shows that confirming the same type goes back to the
  // service.
  EXPECT_EQ(Fetches("RLV/SLV"), 2u);
  EXPECT_EQ(Outlined(), 0);
  // Cancel changes nothing.
  view->ShowChooseTypePOP();
  Click(FindAll<LiverCalculateTypePop>(f.root.get()).back()->cancelBtn);
  f.Advance(0ms);
  EXPECT_EQ(Fetches("RLV/SLV"), 2u);
}

// Starts one below the limit of ten, so a single added formula reaches it.
TEST_F(CalcPagesTest, AddRowUpToTenFormulas) {
  FormulaList nine;
  for (int i = 0; i < 9; ++i) nine.push_back(Record("f" + std::to_string(i), "身高+体重", i < 3));
  ServeFormulas("SLV", nine);
  Open();
  AddFormulaItem* row = view->AddRow();
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->label->property("text").toString(), "添加新公式9/10");
  // An empty entry sends nothing.
  row->tapped();
  EXPECT_TRUE(row->IsOpen());
  row->editEnded();
  EXPECT_FALSE(row->IsOpen());
  // The one request is the fetch made by Open; closing the blank entry has sent nothing.
  EXPECT_EQ(http.Requests().size(), 1u);

  http.Script(HttpMethod::Post, std::string(kHost) + "api/ARCourageFormula",
              FakeHttpClient::Response(
                  200, Envelope(200, "ok", Json::ToJson(Record("n", "身高*体重", 0)))));
  row->tapped();
  row->input->setProperty("text", QStringLiteral("身高*体重"));
  row->editEnded();
  row->editEnded();  // hiding the input ends the edit once more
  f.Advance(0ms);
  // The fetch and a single post: the second editEnded must not send the formula again.
  EXPECT_EQ(http.Requests().size(), 2u);
  EXPECT_EQ(Items().size(), 10u);
  // At ten formulas the add row is gone altogether, so callers have to expect null.
  EXPECT_EQ(view->AddRow(), nullptr);
  // The added formula is also written to the local database, under the id that the service gave
  // it.
  EXPECT_EQ(arab->Query<Formula>("id=?", {"n"}).size(), 1u);
}

// The HTTP status is 200 while the envelope carries 400, so the view has to judge by the envelope.
// The message, that at most 10 own formulas can be added, is shown word for word.
TEST_F(CalcPagesTest, AFailedAddShowsTheServiceMessageAndChangesNothing) {
  ServeFormulas("SLV", kSlv);
  http.Script(HttpMethod::Post, std::string(kHost) + "api/ARCourageFormula",
              FakeHttpClient::Response(200, Envelope(400, "最多只能添加10个自定义公式", "null")));
  Open();
  view->AddRow()->tapped();
  view->AddRow()->input->setProperty("text", QStringLiteral("身高*体重"));
  view->AddRow()->editEnded();
  f.Advance(0ms);
  EXPECT_EQ(Items().size(), 3u);
  EXPECT_EQ(LastToast(), "最多只能添加10个自定义公式");
}

// Takes the whole path through the manage pop-up and the confirmation, for a formula that is in
// use at the time.
TEST_F(CalcPagesTest, DeletingTheFormulaInUseLeavesNoneInUse) {
  ServeFormulas("SLV", kSlv);
  http.Script(HttpMethod::Delete, std::string(kHost) + "api/ARCourageFormula/u1",
              FakeHttpClient::Response(200, Envelope(200, "ok", R"("删除成功")")));
  Open();
  // Puts the third formula in use, so that deleting it leaves the choice without a target.
  Items()[2]->tapped();
  // The manage pop-up of an own formula offers delete.
  view->ShowFormulaMangePOP(Items()[2]->Text(), 2);
  auto pops = FindAll<FormulaManagePop>(f.root.get());
  ASSERT_EQ(pops.size(), 1u);
  EXPECT_TRUE(pops[0]->deleteBtn->isVisible());
  Click(pops[0]->deleteBtn);
  // Runs pending deletions, so the closed pop-up is gone before the alert is looked for.
  f.FlushDeletes();
  auto alerts = FindAll<UI::AlertContent>(f.root.get());
  ASSERT_EQ(alerts.size(), 1u);
  // The alert asks to confirm the deletion; the delete request is answered after the click on its
  // confirm button.
  EXPECT_EQ(alerts[0]->AlertTitle()->property("text").toString(), "确认删除该公式");
  Click(alerts[0]->ComfirmBtn());
  f.Advance(0ms);
  EXPECT_EQ(LastToast(), "删除成功");
  EXPECT_EQ(Items().size(), 2u);
  EXPECT_EQ(Outlined(), -1);
  // The choice does not move on to a neighbour: the index becomes -1 and no row is outlined.
  EXPECT_EQ(view->Formulas().chooseIndex(), -1);
  Type(P::Height, "170");
  Type(P::Weight, "65");
  Click(view->calculateButton);
  // Both figures are valid here, so the "0" and the message that the formula must not be empty
  // come from the missing formula alone.
  EXPECT_EQ(view->ResultText(), "0");
  EXPECT_EQ(LastToast(), "计算公式不能为空");
}

// The refusal again sits in the envelope, with 404 in a 200 reply. The view shows its own short
// message that deleting failed, not the service's text, and keeps all three rows.
TEST_F(CalcPagesTest, ARefusedDeleteKeepsTheFormula) {
  ServeFormulas("SLV", kSlv);
  http.Script(HttpMethod::Delete, std::string(kHost) + "api/ARCourageFormula/u1",
              FakeHttpClient::Response(200, Envelope(404, "数据不存在", "null")));
  Open();
  // Opens the confirmation directly, without the manage pop-up.
  view->DeleteFormula(2);
  Click(FindAll<UI::AlertContent>(f.root.get()).back()->ComfirmBtn());
  f.Advance(0ms);
  EXPECT_EQ(LastToast(), "删除失败");
  EXPECT_EQ(Items().size(), 3u);
}

// First has an edit refused and then accepted, on the same formula, to show that a refusal leaves
// nothing behind.
TEST_F(CalcPagesTest, EditingADefaultFormula) {
  ServeFormulas("SLV", kSlv);
  const std::string update = std::string(kHost) + "api/ARCourageFormula/update";
  Open();
  view->ShowFormulaMangePOP(Items()[0]->Text(), 0);
  auto pop = FindAll<FormulaManagePop>(f.root.get());
  ASSERT_EQ(pop.size(), 1u);
  // A default formula cannot be deleted: no delete entry.
  EXPECT_FALSE(pop[0]->deleteBtn->isVisible());
  EXPECT_FALSE(pop[0]->splitLine2->isVisible());
  Click(pop[0]->editBtn);
  FormulaItemScript* item = Items()[0];
  // The same row turns editable in place, so its input must not be read-only from here until the
  // edit ends.
  EXPECT_TRUE(item->Editing());
  EXPECT_FALSE(item->formulaInput->property("readOnly").toBool());

  // Refused: the former text comes back.
  http.Script(HttpMethod::Post, update, FakeHttpClient::Response(200, Envelope(500, "x", "null")),
              {}, 1);
  item->SetText(QStringLiteral("体重*3+身高"));
  // Ending the edit is what sends the update; setting the text alone does not.
  item->editEnded();
  f.Advance(0ms);
  EXPECT_EQ(LastToast(), "修改公式失败");
  EXPECT_EQ(item->Text(), "体重*2+身高");
  // A refused edit also closes the input again, and the model below still holds the former
  // formula.
  EXPECT_TRUE(item->formulaInput->property("readOnly").toBool());
  EXPECT_EQ(view->Formulas().formulaModels()[0].formula, "体重*2+身高");

  // The reply to an update carries the complete list, not just the changed formula.
  FormulaList changed = kSlv;
  changed[0].formula = "体重*3+身高";
  http.Script(HttpMethod::Post, update,
              FakeHttpClient::Response(200, Envelope(200, "ok", Json::ToJson(changed))));
  view->EditFormula(0);
  Items()[0]->SetText(QStringLiteral("体重*3+身高"));
  Items()[0]->editEnded();
  f.Advance(0ms);
  EXPECT_EQ(Items()[0]->Text(), "体重*3+身高");
  // The edited formula is the one in use, so the next calculation has to work with the new text.
  EXPECT_EQ(view->Formulas().calculateFormula(), "体重*3+身高");
  const HttpRequest& sent = http.Requests().back();
  // rfind with position 0 matches at the very start only, so this checks how the form body begins,
  // including the order of its fields.
  EXPECT_EQ(sent.body.rfind("userId=demo01&type=SLV&formulas=", 0), 0u);
}

// Of the three formulas served, the user's own is left out. The remaining two have no edit button
// and there is no add row, so nothing can be changed.
TEST_F(CalcPagesTest, SampleStudiesListOnlyDefaultsReadOnly) {
  ServeFormulas("SLV", kSlv);
  Open(true);
  ASSERT_EQ(Items().size(), 2u);
  for (auto* item : Items()) EXPECT_FALSE(item->editButton->isVisible());
  EXPECT_EQ(view->AddRow(), nullptr);
}

TEST_F(CalcPagesTest, OfflineTheLocalCopyServesAndAnEmptyTypeComputesNothing) {
  // One reply only: the first load fills the local copy, and later fetches go unanswered.
  ServeFormulas("SLV", kSlv, 1);
  Open();
  // The service is gone now: SLV comes from the local copy, BSA has none.
  view->setCalculateType(T::BSA);
  // Twenty virtual seconds are enough for the fetch to give up and for the view to turn to the
  // local copy.
  f.Advance(20s);
  EXPECT_TRUE(Items().empty());
  EXPECT_EQ(view->AddRow()->label->property("text").toString(), "添加新公式0/10");
  Type(P::Height, "170");
  Type(P::Weight, "65");
  // Figures are entered but the type has no formula, so the message is about the formula.
  Click(view->calculateButton);
  EXPECT_EQ(LastToast(), "计算公式不能为空");
  view->setCalculateType(T::SLV);
  f.Advance(20s);
  // The three formulas come from what the first load stored, in the same order as served.
  ASSERT_EQ(Items().size(), 3u);
  EXPECT_EQ(Items()[1]->Text(), "身高+体重");
}

// The first type's reply is due after 5 seconds, and the type changes before that. The clock then
// runs to 10 seconds, so the late reply does arrive and must be dropped. If it counted, there
// would be three items instead of one.
TEST_F(CalcPagesTest, OnlyTheLatestTypesReplyCounts) {
  http.Script(HttpMethod::Get, FetchUrl("SLV"),
              FakeHttpClient::Response(200, Envelope(200, "ok", Json::ToJson(kSlv))), 5s);
  ServeFormulas("BSA", {Record("b1", "身高*体重", 1, "BSA")});
  Open();
  view->setCalculateType(T::BSA);
  f.Advance(10s);
  ASSERT_EQ(Items().size(), 1u);
  EXPECT_EQ(Items()[0]->Text(), "身高*体重");
}

// Shorthand for finding a part by object name; fromLatin1 is enough as the names used here are
// plain ASCII.
QQuickItem* Named(QQuickItem* root, const char* name) {
  return UI::FindNamed(root, QString::fromLatin1(name));
}

// Checks the prosthesis panel apart from the liver view: rows first, then a hip plan, then a knee
// plan on the same panel, so the switch between plans is covered too.
TEST_F(CalcPagesTest, ProsthesisPanel) {
  using Panel::Component::OrthopedicsInfo;
  auto* panel = qobject_cast<OrthopedicsInfo*>(
      f.context->Instantiate(QStringLiteral("Prefab/OrthopedicsInfo"), f.root.get()));
  ASSERT_NE(panel, nullptr);
  panel->setSize({750, 1200});
  DOs::TissueFileDescriptor cup, liner;
  cup.displayName = "髋臼杯";
  cup.ProsthesisInfo =
      R"({"FactoryName":"甲","Type":"半球形","Size":"54 mm","Description":"涂层"})";
  liner.displayName = "内衬";
  liner.ProsthesisInfo = R"({"FactoryName":"乙","Type":"聚乙烯","Size":"32/54","Description":""})";
  panel->LoadProsthesisList({cup, liner});
  const auto rows = panel->Rows();
  ASSERT_EQ(rows.size(), 2u);
  // One under the other.
  EXPECT_EQ(rows[0]->position(), QPointF(0, 0));
  // The second row sits one pitch lower, at 120, with the same left edge.
  EXPECT_EQ(rows[1]->position(), QPointF(0, 120));
  // A blank description is shown as a centred dash, while a real one is aligned left.
  EXPECT_EQ(Named(rows[1], "description")->property("text").toString(), "-");
  EXPECT_EQ(Named(rows[1], "description")->property("horizontalAlignment").toInt(),
            int(Qt::AlignHCenter));
  EXPECT_EQ(Named(rows[0], "description")->property("horizontalAlignment").toInt(),
            int(Qt::AlignLeft));
  // With these two entries the title takes the maker of the second row, not of the first.
  EXPECT_EQ(panel->TopTitle->property("text").toString(), "乙");

  DOs::HipGenerateInfo hip;
  // -10000 marks a figure that is not available and is shown as "N.A". The coverage is a fraction,
  // so 0.853 is shown as "85.3%".
  hip.FemurAnteVersionBefore = -10000;
  hip.HipCupConverage = 0.853;
  panel->LoadHipParametersInfo(hip);
  // Loading the figures does not switch tabs: the list is still in front until the parameter tab
  // is asked for.
  EXPECT_TRUE(panel->ProsthesisTab());
  EXPECT_TRUE(panel->ProsthesisContent->isVisible());
  panel->ShowParameterTab();
  EXPECT_FALSE(panel->ProsthesisContent->isVisible());
  EXPECT_TRUE(panel->ParameterContent->isVisible());
  EXPECT_EQ(Named(panel->ParameterContent, "FemurAnteVersionBefore")->property("text").toString(),
            "N.A");
  EXPECT_EQ(Named(panel->ParameterContent, "HipCupConverage")->property("text").toString(),
            "85.3%");
  EXPECT_EQ(UI::ColorOf(UI::FirstText(panel->ParameterBtn)), QColor(Qt::white));

  DOs::KneeGenerateInfo knee;
  knee.EstimatedCartilage = true;
  knee.FMDisOsteotomyThickness = 8.5;
  panel->LoadKneeParametersInfo(knee);
  EXPECT_TRUE(panel->IsKneeModel());
  // The parameter tab was already selected, so the knee view shows at once and takes the place of
  // the hip view.
  EXPECT_TRUE(panel->KneeParameterContent->isVisible());
  EXPECT_FALSE(panel->ParameterContent->isVisible());
  EXPECT_TRUE(panel->SignIcon->isVisible());
  // With estimated cartilage the thickness gets a coloured "+2" after the 8.5. TextStr returns the
  // stored markup, while the label below shows the converted form.
  EXPECT_EQ(panel->KneeParameterContent->TextStr(3), "8.5 <color=#69D8C6>+2</color> mm");
  EXPECT_EQ(Named(panel->KneeParameterContent, "Text3")->property("text").toString(),
            "8.5 <font color=\"#69D8C6\">+2</font> mm");
  // The header padding changes with the cartilage flag: 0 while it is set and 30 once it is
  // cleared below.
  EXPECT_EQ(panel->KneeParameterContent->topContent->property("leftPadding").toDouble(), 0);
  knee.EstimatedCartilage = false;
  panel->LoadKneeParametersInfo(knee);
  // Loading again has to clear the traces of the former plan: the icon goes and the text is plain
  // "8.5mm".
  EXPECT_FALSE(panel->SignIcon->isVisible());
  EXPECT_EQ(panel->KneeParameterContent->TextStr(3), "8.5mm");
  EXPECT_EQ(panel->KneeParameterContent->topContent->property("leftPadding").toDouble(), 30);
  panel->ShowProsthesisTab();
  EXPECT_FALSE(panel->KneeParameterContent->isVisible());
  QColor dim = Qt::white;
  // The same 0.4 that StyleTab gives to an unselected label, so the colours compare equal.
  dim.setAlphaF(0.4f);
  EXPECT_EQ(UI::ColorOf(UI::FirstText(panel->ParameterBtn)), dim);
  // The fixture's destructor deletes `view`, not this panel, so the test removes it while the
  // fixture is still whole.
  delete panel;
}

}  // namespace
}  // namespace Orvanta::LiverCalculate

/*
 * Fills and switches a two-tab panel that shows either a list of prostheses or the figures of a
 * hip or knee plan. The load methods turn records into display texts through helpers such as
 * ProsthesisRows, HipTexts and KneeTexts, then write them into items assigned through QML
 * properties. Two flags decide what is visible: prosthesisTab_ holds the selected tab, and
 * isKneeModel_ picks the figure view that belongs to the parameter tab. A load keeps the selected
 * tab, because the plan loaders finish by applying it again.
 */
#include "calc/page/orthopedics_info.h"

#include "calc/page/hex_color.h"

#include <QRegularExpression>

#include "calc/prosthesis_texts.h"
#include "ui/alerts/dialog_parts.h"
#include "ui/nav/signal_stream.h"
#include "ui/nav/ui_context.h"
#include "ui/nav/view_query.h"
#include "ui/widgets/color_util.h"
#include "ui/widgets/round_rect_graphic.h"

namespace Orvanta::Panel::Component {
namespace {

using LiverCalculate::Hex;

// fromStdString reads the bytes as UTF-8, so Chinese names and figures come through whole.
QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// The panel's cards: fill "#1F232B", a 2-wide line "#323843", corner 16.
void StyleCard(QQuickItem* part) {
  // The part may be the rounded rectangle itself or an item that holds one; in the second case the
  // first image found is styled. A part with neither keeps its look.
  auto* card = qobject_cast<Utilities::RoundRectGraphic*>(part);
  if (!card) card = qobject_cast<Utilities::RoundRectGraphic*>(UI::FirstImage(part));
  if (!card) return;
  card->SetColor(Hex("#1F232B"));
  card->SetLineColor(Hex("#323843"));
  card->SetLineWidth(2);
  card->SetCornerArea(16);
}

// <color=#RRGGBB>…</color> as the toolkit's styled text.
QString StyledText(QString text) {
  // Static, so the pattern is compiled once. It takes 6 to 8 hex digits with or without quotes:
  // "<color=#69D8C6>+2</color>" becomes "<font color="#69D8C6">+2</font>".
  static const QRegularExpression open(QStringLiteral("<color=\"?(#[0-9A-Fa-f]{6,8})\"?>"));
  text.replace(open, QStringLiteral("<font color=\"\\1\">"));
  text.replace(QStringLiteral("</color>"), QStringLiteral("</font>"));
  return text;
}

}  // namespace

KneeParameterInfo::KneeParameterInfo(QQuickItem* parent) : QQuickItem(parent) {
  // All fourteen entries exist from the start, so the accessors can index the list after checking
  // the range alone.
  for (int i = 0; i < 14; ++i) texts_ << QString();
}

// Numbers count from 1 while the list counts from 0, so n = 3 writes entry 2. A number such as 0
// or 15 is ignored and sends no signal.
void KneeParameterInfo::SetTextStr(int n, const QString& text) {
  if (n < 1 || n > 14) return;
  texts_[n - 1] = text;
  emit textsChanged();
}

QString KneeParameterInfo::TextStr(int n) const {
  return n < 1 || n > 14 ? QString() : texts_[n - 1];
}

// The markup is converted on reading, which leaves the stored texts unchanged for TextStr.
QStringList KneeParameterInfo::Texts() const {
  QStringList styled;
  for (const QString& text : texts_) styled << StyledText(text);
  return styled;
}

// QML has assigned the part properties by the time this runs, which the constructor could not
// count on, so styling and click wiring wait until here.
void OrthopedicsInfo::componentComplete() {
  QQuickItem::componentComplete();
  StyleCard(ProsthesisContent);
  StyleCard(ParameterContent);
  StyleCard(KneeParameterContent);
  // The click handlers hold a guarded pointer: if a subscription outlives the panel, self reads
  // null and the click does nothing.
  QPointer<OrthopedicsInfo> self(this);
  if (QQuickItem* button = UI::FirstButton(ProsthesisBtn))
    UI::Clicks(button).Subscribe([self] {
      if (self) self->ShowProsthesisTab();
    });
  if (QQuickItem* button = UI::FirstButton(ParameterBtn))
    UI::Clicks(button).Subscribe([self] {
      if (self) self->ShowParameterTab();
    });
  // Brings visibility, tab colours and prosthesisTab_ into agreement before the first click.
  ShowProsthesisTab();
}

QQuickItem* OrthopedicsInfo::ParameterView() const {
  // The two views are held as different pointer types, so both arms are cast to the common base to
  // give the conditional one type.
  return isKneeModel_ ? static_cast<QQuickItem*>(KneeParameterContent)
                      : static_cast<QQuickItem*>(ParameterContent);
}

// Stores the kind of plan and signals a change, but moves no view. The visible view follows at the
// next Show call, which LoadKneeParametersInfo makes through ReapplyTab.
void OrthopedicsInfo::SetIsKneeModel(bool value) {
  if (isKneeModel_ == value) return;
  isKneeModel_ = value;
  emit isKneeModelChanged();
}

void OrthopedicsInfo::StyleTab(QQuickItem* tab, bool selected) {
  if (!tab) return;
  QColor text = Qt::white;
  // The selected tab gets opaque white text on a filled shape; the other gets white at 0.4 opacity
  // on a fully transparent fill.
  text.setAlphaF(selected ? 1.0f : 0.4f);
  if (QQuickItem* label = UI::FirstText(tab)) UI::SetColor(label, text);
  UI::StyleRounded(tab, QStringLiteral("Shaders/round_rect"), 16,
                   selected ? Hex("#69D8C6") : QColor(0, 0, 0, 0));
}

void OrthopedicsInfo::ShowProsthesisTab() {
  if (ProsthesisContent) ProsthesisContent->setVisible(true);
  if (QQuickItem* view = ParameterView()) view->setVisible(false);
  StyleTab(ProsthesisBtn, true);
  StyleTab(ParameterBtn, false);
  prosthesisTab_ = true;
  emit tabChanged();
}

void OrthopedicsInfo::ShowParameterTab() {
  if (ProsthesisContent) ProsthesisContent->setVisible(false);
  // Both figure views are set here, not just the current one, so a view left over from the other
  // kind of plan is hidden.
  if (ParameterContent) ParameterContent->setVisible(!isKneeModel_);
  if (KneeParameterContent) KneeParameterContent->setVisible(isKneeModel_);
  StyleTab(ProsthesisBtn, false);
  StyleTab(ParameterBtn, true);
  prosthesisTab_ = false;
  emit tabChanged();
}

// Entries are guarded pointers, so a row destroyed elsewhere is left out instead of being returned
// as null.
std::vector<QQuickItem*> OrthopedicsInfo::Rows() const {
  std::vector<QQuickItem*> rows;
  for (const auto& row : rows_)
    if (row) rows.push_back(row);
  return rows;
}

void OrthopedicsInfo::LoadProsthesisList(const std::vector<DOs::TissueFileDescriptor>& list) {
  // deleteLater frees the row only once the event loop runs, so it is hidden at once to keep old
  // and new rows from showing together.
  for (auto& row : rows_)
    if (row) row->deleteLater(), row->setVisible(false);
  rows_.clear();
  UI::UiContext* context = UI::UiContext::Of(this);
  // The old rows are already gone at this point, so without a context or a list item the panel
  // ends up with no rows.
  if (!context || !prosthesisList) return;
  const std::vector<ProsthesisRow> rows = ProsthesisRows(list);
  for (size_t i = 0; i < rows.size(); ++i) {
    QQuickItem* item =
        context->Instantiate(QStringLiteral("Prefab/Components/ProsthesisInfo"), prosthesisList);
    if (!item) continue;
    // One row under the other (the rows' own pitch), never side by side.
    item->setPosition({0, kRowPitch * static_cast<double>(i)});
    item->setWidth(prosthesisList->width());
    const ProsthesisRow& row = rows[i];
    // The pointers refer to strings inside `rows`, which stays alive and unchanged for the whole
    // loop. The first member of each pair is the object name of the label in the row template.
    const std::pair<const char*, const std::string*> texts[] = {{"name", &row.name},
                                                                {"type", &row.type},
                                                                {"size", &row.size},
                                                                {"description", &row.description}};
    for (const auto& [name, text] : texts)
      if (QQuickItem* label = UI::FindNamed(item, QString::fromLatin1(name)))
        label->setProperty("text", Q(*text));
    if (QQuickItem* description = UI::FindNamed(item, QStringLiteral("description")))
      description->setProperty("horizontalAlignment",
                               row.descriptionCentred ? Qt::AlignHCenter : Qt::AlignLeft);
    rows_.push_back(item);
  }
  // The height covers the rows at their pitch: two rows sit at 0 and 120 and give 240.
  prosthesisList->setHeight(kRowPitch * static_cast<double>(rows.size()));
  // The free function needs its namespace, because inside this class the plain name finds the
  // TopTitle member. With an empty list the title stays as it was.
  if (!rows.empty() && TopTitle) TopTitle->setProperty("text", Q(Panel::Component::TopTitle(rows)));
}

void OrthopedicsInfo::LoadHipParametersInfo(const DOs::HipGenerateInfo& info) {
  if (ProsthesisContent) ProsthesisContent->setVisible(false);
  if (KneeParameterContent) KneeParameterContent->setVisible(false);
  if (!ParameterContent) return;
  const HipParameterTexts t = HipTexts(info);
  HipParameterInfo& v = *ParameterContent;
  v.SetHipCupAnteversionStr(Q(t.HipCupAnteversion));
  v.SetHipCupInclinationStr(Q(t.HipCupInclination));
  v.SetHipCupConverageStr(Q(t.HipCupConverage));
  v.SetHipCup2CenterDisStr(Q(t.HipCup2CenterDis));
  v.SetFemurAnteVersionBeforeStr(Q(t.FemurAnteVersionBefore));
  v.SetFemurAnteVersionAfterStr(Q(t.FemurAnteVersionAfter));
  v.SetFemurCombinedEccentricityBeforeStr(Q(t.FemurCombinedEccentricityBefore));
  v.SetFemurCombinedEccentricityAfterStr(Q(t.FemurCombinedEccentricityAfter));
  v.SetFemurLegLengthDiffBeforeStr(Q(t.FemurLegLengthDiffBefore));
  v.SetFemurLegLengthDiffAfterStr(Q(t.FemurLegLengthDiffAfter));
  ReapplyTab();
}

void OrthopedicsInfo::LoadKneeParametersInfo(const DOs::KneeGenerateInfo& info) {
  if (ParameterContent) ParameterContent->setVisible(false);
  if (ProsthesisContent) ProsthesisContent->setVisible(false);
  SetIsKneeModel(true);
  if (!KneeParameterContent) return;
  const KneeParameterTexts t = KneeTexts(info);
  // The texts array counts from 0 and SetTextStr from 1, hence i + 1.
  for (int i = 0; i < 14; ++i)
    KneeParameterContent->SetTextStr(i + 1, Q(t.texts[static_cast<size_t>(i)]));
  // The header's padding comes with the texts, since it depends on the same cartilage flag as the
  // icon below.
  if (QQuickItem* row = KneeParameterContent->topContent)
    row->setProperty("leftPadding", t.headerLeftPadding);
  if (SignIcon) SignIcon->setVisible(t.estimatedCartilage);
  ReapplyTab();
}

// The loaders hide the other views; what shows again is the selected tab's content.
void OrthopedicsInfo::ReapplyTab() {
  if (prosthesisTab_)
    ShowProsthesisTab();
  else
    ShowParameterTab();
}

}  // namespace Orvanta::Panel::Component

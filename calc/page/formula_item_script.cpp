/*
 * Drives the list's formula rows and its add row through parts that the templates hand in as
 * properties. Every part is a guarded pointer tested before use, so a template lacking one loses
 * that effect and nothing else. Text is not stored here; it is read from and written to the input
 * item itself.
 */
#include "calc/page/formula_item_script.h"

#include "calc/page/hex_color.h"

#include "ui/alerts/dialog_parts.h"
#include "ui/nav/view_query.h"
#include "ui/widgets/color_util.h"
#include "ui/widgets/round_rect_graphic.h"

namespace Orvanta::LiverCalculate {
namespace {}  // namespace

// The parts are bound by the template, so styling waits until the item is complete. It begins
// unselected and read-only.
void FormulaItemScript::componentComplete() {
  QQuickItem::componentComplete();
  if (auto* outline = qobject_cast<Utilities::RoundRectGraphic*>(Border.data())) {
    // A fully transparent fill leaves just the line, so the outline does not cover the formula.
    outline->SetColor(QColor(0, 0, 0, 0));
    outline->SetLineColor(Hex(kLineColor));
    outline->SetLineWidth(kLineWidth);
    outline->SetCornerArea(kCorner);
  }
  HiddenBorderLine();
  UI::StyleRounded(content, QStringLiteral("Shaders/round_rect"), kCorner, Hex(kBodyColor));
  SetEditing(false);
}

void FormulaItemScript::ShowBorderLine() {
  if (Border) Border->setVisible(true);
}

void FormulaItemScript::HiddenBorderLine() {
  if (Border) Border->setVisible(false);
}

// isVisible reports effective visibility, so this is false as well while a parent of the row is
// hidden.
bool FormulaItemScript::BorderShown() const {
  return Border && Border->isVisible();
}

QString FormulaItemScript::Text() const {
  return formulaInput ? formulaInput->property("text").toString() : QString();
}

void FormulaItemScript::SetText(const QString& text) {
  if (formulaInput) formulaInput->setProperty("text", text);
}

void FormulaItemScript::SetEditing(bool editing) {
  editing_ = editing;
  if (formulaInput) formulaInput->setProperty("readOnly", !editing);
  // The tap area is off during an edit so that it does not take the presses meant for the input.
  if (tapArea) tapArea->setEnabled(!editing);
  if (editing && formulaInput) formulaInput->forceActiveFocus();
}

void FormulaItemScript::HideEditButton() {
  if (editButton) editButton->setVisible(false);
}

void AddFormulaItem::SetLabel(const QString& text) {
  if (label) label->setProperty("text", text);
}

void AddFormulaItem::Open() {
  if (!input || !label) return;
  input->setProperty("text", QString());
  // Shown before it is focused, since a hidden item cannot hold active focus.
  input->setVisible(true);
  label->setVisible(false);
  input->forceActiveFocus();
}

// The typed text stays in the input until the next Open clears it, so it can still be read after
// hiding.
QString AddFormulaItem::Close() {
  if (!input || !label) return {};
  input->setVisible(false);
  label->setVisible(true);
  return input->property("text").toString();
}

bool AddFormulaItem::IsOpen() const {
  return input && input->isVisible();
}

}  // namespace Orvanta::LiverCalculate

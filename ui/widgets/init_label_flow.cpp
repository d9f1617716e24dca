/*
 * Creates label buttons sized to their text and places them in rows. The class has no fields: the
 * running position lives in the caller's LabelFlowOrigin, which Next reads and advances for each
 * button. Place runs the same steps on bare sizes, so the layout can be computed without creating
 * items.
 */
#include "ui/widgets/init_label_flow.h"

#include "ui/nav/ui_context.h"
#include "ui/nav/view_query.h"

namespace Orvanta::UI {

InitLabelFlow& InitLabelFlow::Instance() {
  static InitLabelFlow instance;
  return instance;
}

float InitLabelFlow::GetTextWidth(int fontsize, const QString& text, FontStyle fontStyle) const {
  // The UI:: prefix selects the free function; without it the method would call itself.
  return UI::GetTextWidth(fontsize, text, fontStyle);
}

QQuickItem* InitLabelFlow::GetInitButton(const QString& text, QQuickItem* parent,
                                         const OriginInfo& info) {
  UiContext* context = UiContext::Of(parent);
  // Null means the parent has no context or the template could not be created; LabelFlowShow skips
  // such a text without using up space.
  if (!context) return nullptr;
  const float w = GetTextWidth(info.fontsize, text, info.fontStyle);
  QQuickItem* button = context->Instantiate(info.btnResPath, parent);
  if (!button) return nullptr;
  // A text 80 wide with addRect 40 x 60 gives a button of 120 x 60.
  button->setSize(QSizeF(w + info.addRect.width(), info.addRect.height()));
  SetFirstText(button, text);
  button->setScale(1);
  return button;
}

QPointF InitLabelFlow::Next(LabelFlowOrigin& flow, const QSizeF& b, double parentWidth) {
  // Paddings of 20, a horizontal spacing of 10 and a parent of 300 hold two buttons 100 wide, at x
  // 20 and 130. The third needs 20 + 240 + 100 = 360, so it starts a new row at x 20. An exact fit
  // stays on the row.
  if (parentWidth < flow.paddingRight + flow.totalLength + b.width()) {
    flow.totalLength = flow.paddingLeft;
    flow.rows += 1;
  }
  // Rows count from 1. With a vertical spacing of 10 and a height of 40, row 1 is at y 10 and row
  // 2 at y 60. The button's own height stands for the earlier rows, so the heights should be
  // equal.
  const QPointF at(flow.totalLength,
                   flow.spacingVertical * flow.rows + b.height() * (flow.rows - 1));
  flow.totalLength += float(b.width()) + flow.spacingHorizontal;
  return at;
}

std::vector<QPointF> InitLabelFlow::Place(LabelFlowOrigin& flow, const std::vector<QSizeF>& buttons,
                                          double parentWidth) {
  std::vector<QPointF> out;
  flow.totalLength = flow.paddingLeft;
  for (const QSizeF& b : buttons) out.push_back(Next(flow, b, parentWidth));
  return out;
}

std::vector<QQuickItem*> InitLabelFlow::LabelFlowShow(LabelFlowOrigin& flow,
                                                      const QStringList& contentList,
                                                      QQuickItem* parent, const OriginInfo& info) {
  std::vector<QQuickItem*> buttons;
  if (!parent) return buttons;
  // Only the horizontal position restarts; rows keeps the value the caller passed in.
  flow.totalLength = flow.paddingLeft;
  for (const QString& text : contentList) {
    QQuickItem* button = GetInitButton(text, parent, info);
    if (!button) continue;
    button->setPosition(Next(flow, button->size(), parent->width()));
    buttons.push_back(button);
  }
  return buttons;
}

}  // namespace Orvanta::UI

/*
 * Builds two pop-ups from their templates, wires their buttons and returns the new item, or null
 * if there is no UI context or the template does not give the expected type. The type picker keeps
 * a chosen index and a scroll position in step: opening sets the index and scrolls later, and the
 * end of a drag turns the position back into an index and snaps to its row. A button that closes a
 * pop-up destroys it first and runs the caller's action afterwards, so what the action needs is
 * captured or read beforehand.
 */
#include "calc/page/liver_calculate_pop_view.h"

#include "calc/page/hex_color.h"

#include <QQmlProperty>

#include "calc/liver_calculate.h"
#include "ui/alerts/alert_util.h"
#include "ui/alerts/dialog_parts.h"
#include "ui/nav/signal_stream.h"
#include "ui/nav/ui_context.h"
#include "ui/nav/view_query.h"
#include "ui/widgets/color_util.h"

namespace Orvanta::LiverCalculate {
namespace {

constexpr std::chrono::milliseconds kScrollDelay{250};
const QString kShader = QStringLiteral("Shaders/round_rect");

// A click of the part's button closes `pop` and then runs `then`.
void OnClick(QQuickItem* part, QQuickItem* pop, std::function<void()> then) {
  // A part that has no button is left unwired, without an error.
  QQuickItem* button = UI::FirstButton(part);
  if (!button) return;
  // The pop-up may already be gone when a click arrives; the weak pointer then stops a second
  // destroy and a second call of the action.
  QPointer<QQuickItem> weak(pop);
  UI::Clicks(button).Subscribe([weak, then] {
    if (!weak) return;
    Utilities::AlertUtil::Destroy(weak);
    if (then) then();
  });
}

}  // namespace

void CalculateTypeScroll::SetFlickable(QQuickItem* flickable) {
  if (flickable_ == flickable) return;
  // The old source is cut off first, otherwise a drag of the former flickable would still raise
  // EndDragEvent. Disconnecting the empty connection of the first call does nothing.
  QObject::disconnect(connection_);
  flickable_ = flickable;
  if (flickable_)
    connection_ = connect(flickable_, SIGNAL(dragEnded()), this, SIGNAL(EndDragEvent()));
  emit flickableChanged();
}

double CalculateTypeScroll::ContentY() const {
  return flickable_ ? flickable_->property("contentY").toDouble() : 0;
}

void CalculateTypeScroll::MoveTo(double y) {
  if (!flickable_) return;
  // A flick still running would go on changing contentY after the value set below, so it is
  // cancelled first.
  QMetaObject::invokeMethod(flickable_, "cancelFlick");
  flickable_->setProperty("contentY", y);
}

LiverCalculateTypePop::~LiverCalculateTypePop() {
  delayed_.Unsubscribe();
}

QStringList LiverCalculateTypePop::TypeNames() {
  QStringList names;
  for (int i = 0; i < Define::kLiverVolumeCalculateTypeCount; ++i) {
    // Row i shows the type of index i, which lets ChooseIndex be used directly as a type index.
    // The dereference relies on TypeFromIndex giving a type for each index below the count.
    const std::string_view name = Define::DisplayName(*Define::TypeFromIndex(i));
    names << QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  }
  return names;
}

void LiverCalculateTypePop::componentComplete() {
  // The parts assigned in QML are in place by now, so they can be styled and connected here but
  // not yet in the constructor.
  QQuickItem::componentComplete();
  UI::StyleRounded(cancelBtn, kShader, 16, Hex("#434B59"));
  UI::StyleRounded(chooseBtn, kShader, 16, Hex("#04856F"));
  UI::StyleRounded(choiceWindow, kShader, 16, Hex("#EAF1F8", 0.1));
  if (scroll) {
    if (QQuickItem* list = scroll->Flickable()) list->setProperty("contentHeight", kContentHeight);
    connect(scroll, &CalculateTypeScroll::EndDragEvent, this, &LiverCalculateTypePop::OnEndDrag);
  }
}

void LiverCalculateTypePop::SetChooseIndex(int index) {
  if (ChooseIndex_ == index) return;
  ChooseIndex_ = index;
  emit chooseIndexChanged();
}

void LiverCalculateTypePop::SetLiverCalculateState(int index) {
  // The index is set before the scroll, so choosing within the delay already returns the right
  // type. Without a UI context the index is still set and only the scroll is left out.
  SetChooseIndex(index);
  UI::UiContext* context = UI::UiContext::Of(this);
  if (!context) return;
  QPointer<LiverCalculateTypePop> self(this);
  // A new schedule replaces the pending one. Opening with index 3, for example, moves contentY to
  // 100 * 3 = 300.
  delayed_.Set(context->Scheduler().Schedule(kScrollDelay, [self, index] {
    if (self && self->scroll) self->scroll->MoveTo(kRowPitch * index);
  }));
}

void LiverCalculateTypePop::OnEndDrag() {
  if (!scroll) return;
  // Drops an opening scroll that is still pending; it would otherwise pull the list back to the
  // opening row after the user has dragged it elsewhere.
  delayed_.Set(Rx::Subscription());
  const int index = TypeIndexAfterDrag(scroll->ContentY());
  SetChooseIndex(index);
  scroll->MoveTo(kRowPitch * index);
  // The release that ended the drag starts a flick after this signal: stop that one too.
  QPointer<LiverCalculateTypePop> self(this);
  QMetaObject::invokeMethod(
      this,
      [self, index] {
        if (self && self->scroll) self->scroll->MoveTo(kRowPitch * index);
      },
      Qt::QueuedConnection);
}

void FormulaManagePop::componentComplete() {
  QQuickItem::componentComplete();
  UI::StyleRounded(cancelBtn, kShader, 8, Hex("#434B59"));
}

void FormulaManagePop::HiddenDeleteItem() {
  // The parts are hidden, not removed. The delete button still gets its click handler later, but
  // an invisible item receives no mouse input.
  for (QQuickItem* part : {splitLine1.data(), splitLine2.data(), deleteBtn.data()})
    if (part) part->setVisible(false);
}

QQuickItem* LiverCalculatePopView::ShowCalculateTypePOP(QQuickItem* parent, int type,
                                                        std::function<void(int)> chooseTypeAction) {
  UI::UiContext* context = UI::UiContext::Of(parent);
  if (!context) return nullptr;
  auto* pop = qobject_cast<LiverCalculateTypePop*>(
      context->Instantiate(QStringLiteral("Prefab/CalculateTypePOP"), parent));
  if (!pop) return nullptr;
  QPointer<LiverCalculateTypePop> weak(pop);
  OnClick(pop->cancelBtn, pop, nullptr);
  // The index is read before the pop-up goes.
  if (QQuickItem* button = UI::FirstButton(pop->chooseBtn)) {
    // OnClick() does not fit here, because its action runs after the pop-up is destroyed and this
    // one needs the index held by the pop-up.
    UI::Clicks(button).Subscribe([weak, chooseTypeAction] {
      if (!weak) return;
      const int index = weak->ChooseIndex();
      Utilities::AlertUtil::Destroy(weak);
      if (chooseTypeAction) chooseTypeAction(index);
    });
  }
  pop->SetLiverCalculateState(type);
  return pop;
}

QQuickItem* LiverCalculatePopView::ShowFormulaManagePOP(QQuickItem* parent,
                                                        const QString& formulaStr, bool isDefault,
                                                        int index,
                                                        std::function<void(int)> editClick,
                                                        std::function<void(int)> deleteClick) {
  UI::UiContext* context = UI::UiContext::Of(parent);
  if (!context) return nullptr;
  auto* pop = qobject_cast<FormulaManagePop*>(
      context->Instantiate(QStringLiteral("Prefab/FormulaManagePOP"), parent));
  if (!pop) return nullptr;
  if (pop->formulaText) pop->formulaText->setProperty("text", formulaStr);
  if (isDefault) pop->HiddenDeleteItem();
  OnClick(pop->cancelBtn, pop, nullptr);
  // The index is fixed when the pop-up opens, so the receiver has to check it against the list as
  // it is at the click.
  OnClick(pop->editBtn, pop, [editClick, index] {
    if (editClick) editClick(index);
  });
  OnClick(pop->deleteBtn, pop, [deleteClick, index] {
    if (deleteClick) deleteClick(index);
  });
  return pop;
}

}  // namespace Orvanta::LiverCalculate

/*
 * Builds the tissue rows and the shared edit area, then keeps both in step with the model.
 * CreateCells needs the viewport, the content item and a UI context, so those have to be in place
 * first. After that, actions that change the model end in Refresh, which places the items, pushes
 * state into the cells and the area, and signals what changed. A rename does the same, but only
 * after a short timer.
 */
#include "viewer/page/organization_list.h"

#include <chrono>

#include "ui/alerts/toast_util.h"
#include "ui/nav/ui_context.h"
#include "viewer/page/organization_cell.h"
#include "viewer/page/organization_info_content.h"
#include "viewer/page/qt_color.h"

namespace Orvanta::Panel::Component {

OrganizationList::OrganizationList(QQuickItem* parent) : QQuickItem(parent) {}

OrganizationList::~OrganizationList() {
  // Cancels pencil and rename callbacks that have not fired yet.
  timers_.Unsubscribe();
}

void OrganizationList::SetViewport(QQuickItem* item) {
  if (viewport_ == item) return;
  viewport_ = item;
  emit viewportChanged();
}

void OrganizationList::SetContent(QQuickItem* item) {
  if (content_ == item) return;
  content_ = item;
  emit contentChanged();
}

// Null for an index out of range, a row whose template lacks an OrganizationCell, or a cell since
// destroyed, so callers test the result.
OrganizationCell* OrganizationList::Cell(int i) const {
  return i >= 0 && i < static_cast<int>(cells_.size()) ? cells_[static_cast<size_t>(i)].data()
                                                       : nullptr;
}

QQuickItem* OrganizationList::CellItem(int i) const {
  return i >= 0 && i < static_cast<int>(cellList_.size()) ? cellList_[static_cast<size_t>(i)].data()
                                                          : nullptr;
}

void OrganizationList::CreateCells(const std::vector<EffectController*>& controllers) {
  UI::UiContext* context = UI::UiContext::Of(this);
  // Once cells_ holds rows a further call changes nothing, so a new set of controllers is not
  // picked up.
  if (!context || !viewport_ || !content_ || !cells_.empty()) return;
  model_.CreateCells(controllers, static_cast<float>(viewport_->width()),
                     static_cast<float>(viewport_->height()));
  for (int i = 0; i < model_.count(); ++i) {
    QQuickItem* item = context->Instantiate(kCellTemplate, content_);
    OrganizationCell* cell = item ? item->findChild<OrganizationCell*>() : nullptr;
    // Both lists get an entry even when the template gave no item or no cell, so that position i
    // matches controller i in the model.
    cellList_.emplace_back(item);
    cells_.emplace_back(cell);
    if (!cell) continue;
    item->setObjectName(QStringLiteral("cell%1").arg(i));
    item->setX(20);
    item->setWidth(model_.cellWidth());
    const EffectController* c = model_.At(i);
    cell->Bind(this, i);
    cell->SetTitle(QString::fromStdString(c->EffectiveName()));
    cell->SetVolume(QString::fromStdString(TissueListModel::VolumeText(c->Volume)));
    if (c->MaterialColor()) cell->SetMarker(ToQColor(*c->MaterialColor()));
    QPointer<OrganizationCell> guard(cell);
    // The title box width is read when the timer fires, not now; the guard covers a row destroyed
    // in the meantime.
    timers_.Add(context->Scheduler().Schedule(std::chrono::milliseconds(kPencilDelayMs), [guard] {
      if (guard) guard->PlacePencil();
    }));
  }
  openArea_ = context->Instantiate(kAreaTemplate, content_);
  if (openArea_) {
    openArea_->setObjectName(QStringLiteral("openArea"));
    areaContent_ = openArea_->findChild<OrganizationInfoContent*>();
    if (areaContent_) areaContent_->Bind(this);
    openArea_->setWidth(model_.areaWidth());
    openArea_->setScale(0);
    openArea_->setVisible(false);
  }
  Refresh();
}

void OrganizationList::Refresh() {
  Place();
  for (int i = 0; i < model_.count(); ++i) {
    if (OrganizationCell* cell = Cell(i)) {
      cell->SetChosen(i == model_.chooseIndex());
      cell->SetShown(model_.IsShown(i));
    }
  }
  if (areaContent_) areaContent_->Show(model_.openArea());
  // The signals come last, when cells and area already show the new state. Each last value is
  // stored before its emit, so a handler that causes another Refresh does not get the same change
  // announced again.
  if (model_.TissueHasChange() != lastChange_) {
    lastChange_ = model_.TissueHasChange();
    emit tissueHasChangeChanged();
  }
  if (model_.openIndex() != lastOpen_) {
    lastOpen_ = model_.openIndex();
    emit openIndexChanged();
  }
  if (model_.chooseIndex() != lastChosen_) {
    lastChosen_ = model_.chooseIndex();
    emit chooseIndexChanged();
  }
}

void OrganizationList::Place() {
  for (int i = 0; i < model_.count(); ++i)
    if (QQuickItem* item = CellItem(i)) item->setY(model_.CellY(i));
  if (content_) content_->setHeight(model_.contentHeight());
  if (viewport_) viewport_->setProperty("contentHeight", model_.contentHeight());
  if (!openArea_) return;
  const bool open = model_.openIndex() >= 0;
  openArea_->setHeight(model_.openAreaHeight());
  openArea_->setPosition(QPointF(model_.AreaX(), model_.AreaY()));
  openArea_->setVisible(open);
  openArea_->setScale(open ? 1 : 0);
}

void OrganizationList::ScrollToOpen() {
  if (!viewport_) return;
  // ScrollPosition counts from 1 at the top to 0 at the bottom, contentY the other way. With
  // content 1000 and viewport 400 the range is 600, so position 0.25 gives a contentY of 450;
  // content that fits stays at 0.
  const double range = model_.contentHeight() - viewport_->height();
  const double top = range > 0 ? (1 - model_.ScrollPosition()) * range : 0;
  viewport_->setProperty("contentY", top);
}

void OrganizationList::SelectCell(int i) {
  model_.Select(i);
  Refresh();
}

void OrganizationList::ToggleVisible(int i) {
  model_.ToggleVisible(i);
  Refresh();
}

void OrganizationList::ToggleEditArea(int i) {
  // Read before the toggle can change it: a tap on the row that is already open does not scroll.
  const bool wasOpen = model_.openIndex() == i;
  model_.ToggleEditArea(i);
  Refresh();
  if (!wasOpen) ScrollToOpen();
}

void OrganizationList::ReloadOpenArea() {
  model_.ReloadOpenArea();
  Refresh();
}

void OrganizationList::ResetTissueState() {
  model_.ResetTissueState();
  Refresh();
}

void OrganizationList::SetTissueHasChange(bool value) {
  model_.SetTissueHasChange(value);
  Refresh();
}

void OrganizationList::SetOrganizationColor(const QColor& color) {
  const int open = model_.openIndex();
  if (open < 0) return;
  model_.SetOrganizationColor(ToEngineColor(color));
  // The marker is set directly because Refresh does not push colours.
  if (OrganizationCell* cell = Cell(open)) cell->SetMarker(color);
  Refresh();
}

void OrganizationList::ShowPallet(bool show) {
  if (showPallet) showPallet(show);
}

void OrganizationList::SliderChanged(float v) {
  model_.SliderChanged(v);
  Refresh();
}

void OrganizationList::Minus() {
  model_.Minus();
  Refresh();
}

void OrganizationList::Plus() {
  model_.Plus();
  Refresh();
}

void OrganizationList::HideOpen() {
  model_.HideOpen();
  Refresh();
}

void OrganizationList::HideOthers() {
  model_.HideOthers();
  Refresh();
}

void OrganizationList::Toast(const char* text) {
  Utilities::ToastUtil::AddToastWith(QString::fromUtf8(text), Utilities::ToastIconType::Warnning,
                                     parentItem(), 2);
}

void OrganizationList::ConfirmName(int i, const QString& text) {
  UI::UiContext* context = UI::UiContext::Of(this);
  if (!context) return;
  QPointer<OrganizationList> self(this);
  timers_.Add(
      context->Scheduler().Schedule(std::chrono::milliseconds(kRenameDelayMs), [self, i, text] {
        if (!self) return;
        OrganizationCell* cell = self->Cell(i);
        const EffectController* c = self->model_.At(i);
        if (!cell || !c) return;
        switch (self->model_.Rename(i, text.toStdString())) {
          case RenameResult::NameInUse:
            // SetTitle also resets the input and counter, so the rejected text is replaced by the
            // name still in force.
            cell->SetTitle(QString::fromStdString(c->EffectiveName()));
            self->Toast("此名称已被其它组织使用");
            break;
          case RenameResult::Empty:
            self->Toast("组织名称不能为空");
            break;
          case RenameResult::Unchanged:
            break;
          case RenameResult::Renamed:
            cell->SetTitle(QString::fromStdString(c->EffectiveName()));
            // The pencil depends on the title's drawn width, so it moves after the new title is
            // set.
            cell->PlacePencil();
            self->Toast("组织名称修改完成！");
            break;
        }
        cell->SetEditing(false);
        self->Refresh();
      }));
}

}  // namespace Orvanta::Panel::Component

/*
 * Connects a folder page to the logic that pages through its studies. OnStart takes the folder
 * record from the route info, builds the list view and then the logic on top of it, and ties the
 * grid's scroll and click events to them. The logic reports back through the view, while OnResume
 * and LeftItemAction exchange values with the neighbouring pages. Without a folder record logic_
 * stays null, which the other methods check for.
 */
#include "library/page/folder_detail.h"

#include "core/log/log.h"
#include "core/text/text.h"
#include "library/page/model_list.h"
#include "ui/nav/navigator.h"
#include "ui/nav/route_parameter_key.h"

namespace Orvanta::Panel {

using Key = Define::RouteParameterKey;

FolderDetail::FolderDetail(QObject* parent) : LibraryPage(parent) {}

FolderDetail::~FolderDetail() {
  // The logic was given *view_, so it goes first, while the view and the page behind it still
  // exist.
  logic_.reset();
}

void FolderDetail::OnStart(bool animated) {
  LibraryPage::OnStart(animated);
  // A repeated start keeps the loaded list and does not connect the buttons a second time.
  if (logic_) return;
  const QVariant folder = Info() ? Info()->value(Key::FolderOwnerInfo) : QVariant();
  if (!folder.canConvert<DOs::ModelListInfo>()) {
    Log::Debug("FolderDetail: no folder");
    return;
  }
  view_ = std::make_unique<GridListView<Component::FolderList, DOs::ModelInfo>>(*this, scroll_);
  logic_ = std::make_unique<Library::FolderStudies>(Services(), *view_,
                                                    folder.value<DOs::ModelListInfo>());
  SetTitle(QString::fromStdString(Text::OrEmpty(logic_->Folder().arStudies.patientName)));
  // The handlers can be called after the page is gone; the guarded pointer then reads null.
  QPointer<FolderDetail> self(this);
  OnClick(QStringLiteral("ChooseBtn"), [self] {
    if (!self || !self->logic_ || !self->navigator()) return;
    QVariantMap info;
    info.insert(Key::CurrentModelList, RecordValue(self->logic_->ManageEntries()));
    self->navigator()->PushNamed(QStringLiteral("ModeManage"), info, false);
  });
  if (Common::ScrollGrideVertical* grid = scroll_ ? scroll_->Grid() : nullptr) {
    grid->CellClick = [self](int index) {
      if (self) self->OpenStudy(index);
    };
    grid->ScrollLoadData = [self] {
      if (self && self->logic_) self->logic_->LoadMore();
    };
    grid->ScrollRefData = [self] {
      if (self && self->logic_) self->logic_->Refresh();
    };
  }
  // Loading comes last, so the title, the view and the grid handlers are in place when the first
  // answer arrives.
  logic_->Load();
}

void FolderDetail::OpenStudy(int index) {
  if (!logic_ || !navigator()) return;
  const auto& list = logic_->CurrentModelList();
  // The index comes from a grid cell, so it is checked against the list as it is now.
  if (index < 0 || index >= int(list.size())) return;
  QVariantMap info;
  info.insert(Key::DisplayModel, RecordValue(list[size_t(index)]));
  if (!navigator()->PushNamed(QStringLiteral("ModelDisplay"), info, true))
    Log::Debug("ModelDisplay: page not available");
}

void FolderDetail::OnResume(const UI::ResumeValue& value) {
  LibraryPage::OnResume(value);
  // No value means the page above left nothing to act on. Any value other than the share result
  // reloads the list.
  if (!value || !logic_) return;
  if (*value == QStringLiteral("shareSuccess"))
    Toast(QStringLiteral("分享成功"), Library::ToastKind::Success);
  else
    logic_->Refresh();
}

void FolderDetail::LeftItemAction() {
  if (!navigator()) return;
  // No value to report becomes an empty resume value, which a page such as this one ignores in
  // OnResume.
  std::optional<std::string> value = logic_ ? logic_->LeaveValue() : std::nullopt;
  navigator()->Pop(true, value ? UI::ResumeValue(QString::fromStdString(*value)) : std::nullopt);
}

}  // namespace Orvanta::Panel

/*
 * Connects the study list's logic to its QML parts and to the neighbouring pages. OnStart builds a
 * view adapter over the scroll component and the logic on top of it, then routes grid events and
 * tab clicks to that logic. Taps on entries and the manage and search buttons copy records into
 * route parameters for the page they push. A page popped back to this one reports through the
 * resume value, which OnResume turns into a toast or a reload.
 */
#include "library/page/model_list.h"

#include "account/login_status_manager.h"
#include "core/log/log.h"
#include "library/library_texts.h"
#include "library/page/cover_cache.h"
#include "ui/nav/navigator.h"
#include "ui/nav/route_parameter_key.h"

namespace Orvanta::Panel {

using Key = Define::RouteParameterKey;

// The reading page asks the QVariant for the same C++ type, as ModeManage does with
// std::vector<DOs::ModelListInfo>, so changing a type here means changing its reader too.
QVariant RecordValue(const DOs::ModelListInfo& entry) {
  return QVariant::fromValue(entry);
}
QVariant RecordValue(const DOs::ModelInfo& study) {
  return QVariant::fromValue(study);
}
QVariant RecordValue(const std::vector<DOs::ModelListInfo>& entries) {
  return QVariant::fromValue(entries);
}
QVariant RecordValue(const std::vector<DOs::DepartmentInfo>& departments) {
  return QVariant::fromValue(departments);
}

ModelList::ModelList(QObject* parent) : LibraryPage(parent) {}

// The logic holds on to *view_, so it goes while the view still exists. Callbacks test logic_ and
// do nothing once it is null.
ModelList::~ModelList() {
  logic_.reset();
  // The covers are the signed-in user's patients': they go with the session's list.
  Library::CoverCache::Shared().Clear();
}

void ModelList::OnStart(bool animated) {
  LibraryPage::OnStart(animated);
  // A second start keeps the loaded list and does not wire the grid or subscribe again.
  if (logic_) return;
  view_ =
      std::make_unique<GridListView<Component::ModelScroll, DOs::ModelListInfo>>(*this, scroll_);
  logic_ = std::make_unique<Library::StudyList>(Services(), *view_, UserId());
  SetTitle(QString::fromStdString(Library::ArchiveTitle(0)));
  LoginStatusManager& session = LoginStatusManager::Shared();
  // Subscribed before GetShareInfo runs at the end of OnStart, so that a share found there has a
  // receiver.
  Subscriptions().Add(session.Share().Subscribe([this](const ShareInfo& share) {
    if (logic_) logic_->AcceptShare(share);
  }));
  ConnectGrid();
  QPointer<ModelList> self(this);
  logic_->Start([self](const Library::StudyList::Departments& list) {
    if (!self || !self->selectTab_) return;
    self->selectTab_->ShowSelectTab(list);
  });
  if (selectTab_)
    selectTab_->ClickTab = [self](const QString& type) {
      if (self && self->logic_) self->logic_->SwitchTab(type.toStdString());
    };
  // A share message copied before the app started.
  session.GetShareInfo();
}

void ModelList::ConnectGrid() {
  Common::ScrollGrideVertical* grid = scroll_ ? scroll_->Grid() : nullptr;
  if (!grid) return;
  QPointer<ModelList> self(this);
  grid->CellClick = [self](int index) {
    if (self) self->OpenEntry(index);
  };
  grid->ScrollLoadData = [self] {
    if (self && self->logic_) self->logic_->LoadMore();
  };
  grid->ScrollRefData = [self] {
    if (self && self->logic_) self->logic_->Refresh();
  };
}

void ModelList::OpenEntry(int index) {
  if (!logic_ || !navigator()) return;
  const auto& list = logic_->CurrentModelList();
  // The index refers to the logic's current list, and one outside it is ignored. A target that is
  // neither folder nor study opens nothing.
  if (index < 0 || index >= int(list.size())) return;
  const DOs::ModelListInfo& entry = list[size_t(index)];
  QVariantMap info;
  const Library::EntryTarget target = Library::TargetOf(entry);
  if (target == Library::EntryTarget::Folder) {
    info.insert(Key::FolderOwnerInfo, RecordValue(entry));
    navigator()->PushNamed(QStringLiteral("FolderDetail"), info, true);
  } else if (target == Library::EntryTarget::Study) {
    info.insert(Key::DisplayModel, RecordValue(entry.arStudies));
    if (!navigator()->PushNamed(QStringLiteral("ModelDisplay"), info, true))
      Log::Debug("ModelDisplay: page not available");
  }
}

std::vector<std::pair<QString, std::function<void()>>> ModelList::RouteButtons() {
  QPointer<ModelList> self(this);
  return {
      {QStringLiteral("ChooseBtn"),
       [self] {
         if (!self || !self->logic_ || !self->navigator()) return;
         std::vector<DOs::ModelListInfo> entries;
         // Samples are left out, so indexes on the management page differ from those here: from A,
         // sample B and C it receives A and C, and C moves from index 2 to 1.
         for (const auto& e : self->logic_->CurrentModelList())
           if (e.arStudies.isdefault != 1) entries.push_back(e);
         QVariantMap info;
         info.insert(Key::CurrentModelList, RecordValue(entries));
         self->navigator()->PushNamed(QStringLiteral("ModeManage"), info, false);
       }},
      {QStringLiteral("SearchBtn"),
       [self] {
         if (!self || !self->logic_ || !self->navigator()) return;
         QVariantMap info;
         info.insert(Key::SelectTabList, RecordValue(self->logic_->SelectContentList()));
         self->navigator()->PushNamed(QStringLiteral("SearchModel"), info, true);
       }},
  };
}

void ModelList::OnResume(const UI::ResumeValue& value) {
  LibraryPage::OnResume(value);
  // A page that returns without a value leaves the list untouched. Sharing changes no entry, so it
  // only shows a toast, while the other two values load the list again.
  if (!value || !logic_) return;
  if (*value == QStringLiteral("shareSuccess"))
    Toast(QStringLiteral("分享成功"), Library::ToastKind::Success);
  else if (*value == QStringLiteral("deleteSuccess") || *value == QStringLiteral("reload"))
    logic_->Refresh();
}

}  // namespace Orvanta::Panel

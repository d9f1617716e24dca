/*
 * Runs a page where entries are ticked and then deleted on the service or handed to the share
 * sheet. The entries arrive as a route parameter and are kept in selection_, which the grid's
 * cells consult through IsChecked when they are filled. Taps and select-all change selection_ and
 * then call Redraw, which brings cells, title and buttons back in line with it. A successful
 * delete or share pops the page with a string that the study list reads in its OnResume.
 */
#include "library/page/mode_manage.h"

#include "core/log/log.h"
#include "library/library_texts.h"
#include "net/network_link.h"
#include "net/service_call.h"
#include "ui/alerts/alert_util.h"
#include "ui/nav/navigator.h"
#include "ui/nav/route_parameter_key.h"
#include "ui/nav/view_query.h"

namespace Orvanta::Panel {

ModeManage::ModeManage(QObject* parent) : LibraryPage(parent) {}

void ModeManage::OnStart(bool animated) {
  LibraryPage::OnStart(animated);
  if (Info()) {
    const QVariant list = Info()->value(Define::RouteParameterKey::CurrentModelList);
    // A parameter that is missing or holds another type leaves selection_ as constructed, and the
    // page still starts.
    if (list.canConvert<std::vector<DOs::ModelListInfo>>())
      selection_ = Library::StudySelection(list.value<std::vector<DOs::ModelListInfo>>());
  }
  SetTitle(QString::fromStdString(Library::SelectionTitle(0)));
  // Set only here: Redraw restyles the delete and share buttons but leaves this one as the entry
  // list decided it.
  if (QQuickItem* all = UI::FirstButton(Named(QStringLiteral("CheckAllBtn"))))
    all->setProperty("enabled", selection_.CanSelectAll());
  if (Common::ScrollGrideVertical* grid = scroll_ ? scroll_->Grid() : nullptr) {
    QPointer<ModeManage> self(this);
    grid->CellClick = [self](int index) {
      if (self) self->Tap(index);
    };
    scroll_->IsChecked = [self](int index) {
      return self && self->selection_.IsSelected(size_t(index));
    };
    // The grid component fills cells from its own copy, so that copy is set before the cell count.
    // An index must mean the same entry in both lists, because taps and IsChecked use it to
    // address selection_.
    scroll_->ModelList = selection_.Entries();
    scroll_->ShowCells(int(selection_.Entries().size()), selection_.Entries().empty());
  }
  Redraw();
}

std::vector<std::pair<QString, std::function<void()>>> ModeManage::RouteButtons() {
  QPointer<ModeManage> self(this);
  // Binds a member function to the guarded pointer, so a click that arrives after the page is
  // destroyed does nothing.
  auto run = [self](void (ModeManage::*action)()) {
    return [self, action] {
      if (self) (self.data()->*action)();
    };
  };
  return {
      {QStringLiteral("CancelBtn"),
       [self] {
         if (self && self->navigator()) self->navigator()->Pop(false);
       }},
      {QStringLiteral("CheckAllBtn"), run(&ModeManage::SelectAll)},
      {QStringLiteral("DeleteChooseBtn"), run(&ModeManage::Delete)},
      {QStringLiteral("ShareChooseBtn"), run(&ModeManage::Share)},
  };
}

void ModeManage::Tap(int index) {
  selection_.Toggle(size_t(index));
  Redraw();
}

void ModeManage::SelectAll() {
  selection_.SelectAll();
  Redraw();
}

bool ModeManage::ActionsActive() const {
  return selection_.ActionsActive();
}

void ModeManage::Redraw() {
  if (Common::ScrollGrideVertical* grid = scroll_ ? scroll_->Grid() : nullptr)
    grid->RefreshAllCells();
  SetTitle(QString::fromStdString(Library::SelectionTitle(selection_.CheckModeList().size())));
  StyleAction(QStringLiteral("DeleteChooseBtn"), selection_.ActionsActive());
  StyleAction(QStringLiteral("ShareChooseBtn"), selection_.ActionsActive());
}

// The icon switches between two colours as well as fading; the label keeps one colour and only
// fades from 1 to 0.5. A node the template does not have is skipped.
void ModeManage::StyleAction(const QString& name, bool active) {
  QQuickItem* node = Named(name);
  if (!node) return;
  if (QQuickItem* button = UI::FirstButton(node)) button->setProperty("enabled", active);
  const double alpha = active ? 1 : 0.5;
  if (QQuickItem* icon = UI::FirstImage(node)) {
    QColor color = active ? QColor(201, 211, 230) : QColor(62, 71, 82);
    color.setAlphaF(float(alpha));
    UI::SetColor(icon, color);
  }
  if (QQuickItem* label = UI::FirstText(node)) {
    QColor color(QStringLiteral("#C9D3E6"));
    color.setAlphaF(float(alpha));
    UI::SetColor(label, color);
  }
}

void ModeManage::Delete() {
  if (!selection_.ActionsActive()) return;
  QPointer<ModeManage> self(this);
  Utilities::AlertUtil::CreatAlertWith(
      QStringLiteral("是否删除当前所选模型"), QStringLiteral("确定"), QStringLiteral("取消"),
      Container(),
      [self] {
        if (!self) return;
        using Reply = Define::ObservableResponse<Json::Value>;
        // The body is built when the user confirms, not when the alert opens, so it reflects the
        // selection at that moment.
        self->Subscriptions().Add(
            Define::ServiceDeleteJson<Json::Value>(Define::NetworkLink::DeleteModeInfoList(),
                                                   self->selection_.DeleteBody(UserId()),
                                                   *Services().scheduler)
                .Subscribe([self](const Reply& reply) {
                  if (!self) return;
                  // The code inside the reply decides, not the HTTP status. On a failure the page
                  // stays with its selection intact, so the user can try again.
                  if (reply.code == 200) {
                    if (self->navigator())
                      self->navigator()->Pop(true, QStringLiteral("deleteSuccess"));
                  } else {
                    self->Toast(QString::fromStdString(reply.message), Library::ToastKind::Error);
                  }
                }));
      },
      nullptr);
}

void ModeManage::Share() {
  if (!selection_.ActionsActive()) return;
  const std::string text = selection_.ShareText(UserId());
  QPointer<ModeManage> self(this);
  // The outcome arrives later, so the page is checked again before it is popped; the log line
  // needs only the result.
  Subscriptions().Add(Services().shareSheet->Share(text, [self](Platform::ShareResult result) {
    Log::Debug("分享结果: " + std::to_string(int(result.outcome)) + " " + result.target);
    if (result.outcome != Platform::ShareOutcome::Shared || !self || !self->navigator()) return;
    self->navigator()->Pop(true, QStringLiteral("shareSuccess"));
  }));
}

}  // namespace Orvanta::Panel

/*
 * Runs the user's own tab. RouteButtons maps button names to actions, which the base class turns
 * into route actions; some open another page, the others open a dialog whose confirm handler does
 * the work. The account data comes from the shared LoginStatusManager and is read again by
 * ShowUser, on start and after the profile was changed. Handlers that outlive a call hold the page
 * through a QPointer and test it before use.
 */
#include "library/page/home_page.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include "account/login_status_manager.h"
#include "core/log/log.h"
#include "library/cache_cleaner.h"
#include "library/library_calls.h"
#include "library/library_texts.h"
#include "library/page/cover_cache.h"
#include "net/records/tissue_file_info.h"
#include "net/service_call.h"
#include "store/arab.h"
#include "ui/alerts/alert_util.h"
#include "ui/nav/navigator.h"
#include "ui/nav/route_parameter_key.h"
#include "ui/nav/template_path.h"

namespace Orvanta::Panel {

void HomePage::OnStart(bool animated) {
  LibraryPage::OnStart(animated);
  SetTitle(QStringLiteral("我的"));
  ShowUser();
}

// A view without the named part is left as it is.
void HomePage::SetText(const QString& name, const QString& text) {
  if (QQuickItem* item = Named(name)) item->setProperty("text", text);
}

void HomePage::ShowUser() {
  // Read from the manager on each call rather than kept, so a changed profile shows as soon as
  // this runs again.
  const DOs::UserLoginInfo& user = LoginStatusManager::Shared().CurrentLoginInfo();
  SetText(QStringLiteral("NameText"), QString::fromStdString(Library::DisplayName(user)));
  SetText(QStringLiteral("UseDayText"),
          QString::fromStdString(Library::UseDayText(user.createTime, DateTime::Now())));
}

void HomePage::Push(const QString& key, QVariantMap info) {
  // A page opened without parameters gets a default RouteInfo instead of an empty map.
  if (navigator()) navigator()->PushNamed(key, info.isEmpty() ? UI::RouteInfo() : info, true);
}

// The names must match the view's parts: the base class skips an entry whose button it can't find,
// so a misspelt name gives a dead button and no error.
std::vector<std::pair<QString, std::function<void()>>> HomePage::RouteButtons() {
  QPointer<HomePage> self(this);
  auto run = [self](void (HomePage::*action)()) {
    return [self, action] {
      // QPointer offers no ->* operator, so the call through the member pointer needs the raw
      // pointer.
      if (self) (self.data()->*action)();
    };
  };
  // The inner lambda keeps only the pointer, so key must be a string literal, as the ones below
  // are.
  auto push = [self](const char* key) {
    return [self, key] {
      if (self) self->Push(QString::fromLatin1(key));
    };
  };
  return {
      {QStringLiteral("AboutBtn"), push("About")},
      {QStringLiteral("FeedBackBtn"), push("FeedBack")},
      {QStringLiteral("ManualBtn"), push("Manual")},
      {QStringLiteral("UserInfoBtn"),
       [self] {
         if (!self) return;
         QVariantMap info;
         info.insert(Define::RouteParameterKey::isSetUserInfo, false);
         self->Push(QStringLiteral("UserInfo"), info);
       }},
      {QStringLiteral("DownloadAndShareBtn"), run(&HomePage::DownloadAndShare)},
      {QStringLiteral("LogoutBtn"), run(&HomePage::SignOut)},
      {QStringLiteral("LogoffBtn"), run(&HomePage::DeleteAccount)},
      {QStringLiteral("ClearMemory"), run(&HomePage::ClearCache)},
  };
}

void HomePage::SignOut() {
  // Confirming goes through the shared manager and so needs no pointer to the page; cancelling has
  // no handler.
  Utilities::AlertUtil::CreatAlertWith(
      QStringLiteral("确定退出登录？"), QStringLiteral("确定"), QStringLiteral("取消"), Container(),
      [] { LoginStatusManager::Shared().Logout(); }, nullptr);
}

// Nothing is sent until the dialog is confirmed. The request then belongs to the page's
// subscriptions, and the account state changes only when the service answers with code 200.
void HomePage::DeleteAccount() {
  QPointer<HomePage> self(this);
  Utilities::AlertUtil::CreatAlertWith(
      QStringLiteral("是否确认注销？"), QStringLiteral("注销"), QStringLiteral("取消"), Container(),
      [self] {
        if (!self) return;
        using Reply = Define::ObservableResponse<Json::Value>;
        self->Subscriptions().Add(Define::ServiceDeleteJson<Json::Value>(
                                      Library::LogoffUrl(UserId()), "{}", *Services().scheduler)
                                      .Subscribe([self](const Reply& reply) {
                                        if (reply.code == 200) {
                                          // Success is handled without a look at self, because
                                          // Logoff works on the shared manager; only the error
                                          // toast needs the page.
                                          LoginStatusManager::Shared().Logoff();
                                        } else if (self) {
                                          self->Toast(QString::fromStdString(reply.message),
                                                      Library::ToastKind::Error);
                                        }
                                      }));
      },
      nullptr);
}

void HomePage::ClearCache() {
  const std::string directory = Services().files->DataDirectory();
  // Measured before the dialog opens, as the question quotes the size. A size that can't be
  // determined is shown as 0MB.
  const uint64_t bytes = Library::CacheCleaner::DataSize(directory).value_or(0);
  Utilities::AlertUtil::CreatAlertWith(
      QString::fromStdString(Library::ClearCacheQuestion(bytes)), QStringLiteral("确认"),
      QStringLiteral("取消"), Container(),
      [directory] {
        Library::CacheCleaner::Clear(directory);
        // The decoded covers live in memory, apart from the files just cleared, so they need their
        // own call.
        Library::CoverCache::Shared().Clear();
        // A database error is only logged. The files and covers are already cleared by then, and
        // the second table is not reached if the first one throws.
        try {
          Utilities::Arab& arab = Utilities::Arab::Default();
          arab.DeleteAll<DOs::TissueFileInfo>();
          arab.DeleteAll<DOs::TissueFileDescriptor>();
        } catch (const std::exception& error) {
          Log::Debug(std::string("清除缓存: ") + error.what());
        }
      },
      nullptr);
}

// Draws the share image into a PNG in memory when the dialog's action runs, then passes it to the
// gallery service, which reports the result to a callback.
void HomePage::DownloadAndShare() {
  QPointer<HomePage> self(this);
  Utilities::AlertUtil::CreateDownLoadShareAlert(Container(), [self](const QRectF&,
                                                                     QQuickItem* dialog) {
    if (!self) return;
    // The share image as a PNG file.
    QSvgRenderer svg(UI::ImageFile(QString::fromLatin1(kShareImage)));
    // A drawing of 375 x 667 is rendered at twice its size, 750 x 1334, which is also the size
    // used when the SVG has none.
    QImage image(svg.defaultSize().isEmpty() ? QSize(750, 1334) : svg.defaultSize() * 2,
                 QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels, and whatever the drawing leaves transparent would
    // show them.
    image.fill(Qt::white);
    QPainter painter(&image);
    svg.render(&painter);
    // The painter has to finish with the image before it is encoded.
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The dialog may be closed while the save is running, so it is held weakly like the page.
    QPointer<QQuickItem> shown(dialog);
    self->Subscriptions().Add(Services().gallery->SaveImage(
        kAlbum, kShareImageName, png.toStdString(), [self, shown](Platform::GalleryResult result) {
          // The dialog goes away on success and failure alike, and before the page check, since it
          // can still be there without the page.
          if (shown) Utilities::AlertUtil::Destroy(shown);
          if (!self) return;
          if (result.ok)
            self->Toast(QStringLiteral("下载成功，请打开相册查看"), Library::ToastKind::Success);
          else
            self->Toast(QStringLiteral("下载失败"), Library::ToastKind::Error);
        }));
  });
}

void HomePage::OnResume(const UI::ResumeValue& value) {
  LibraryPage::OnResume(value);
  // A page closed without a result needs no reaction. The values compared below are plain strings,
  // so the pages that return them must use the same spelling.
  if (!value) return;
  if (*value == QStringLiteral("setUserInfo"))
    ShowUser();
  else if (*value == QStringLiteral("feedBack"))
    Toast(QStringLiteral("已发送"), Library::ToastKind::Success);
}

}  // namespace Orvanta::Panel

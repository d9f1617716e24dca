#pragma once
// The user's own tab ("我的"): name and account age, the profile, feedback, manual and
// about pages, the app download-and-share dialog, clearing the cache, signing out and
// deleting the account.
#include "library/page/library_page.h"

namespace Orvanta::Panel {

class HomePage : public LibraryPage {
  Q_OBJECT
  QML_ELEMENT
 public:
  static constexpr const char* kAlbum = "AR3D";
  static constexpr const char* kShareImageName = "DownLoadShare_3D.png";
  static constexpr const char* kShareImage = "Sprite/downloadImg";

  explicit HomePage(QObject* parent = nullptr) : LibraryPage(parent) {}

  void OnStart(bool animated) override;
  void OnResume(const UI::ResumeValue& value) override;

  void ShowUser();
  void SignOut();
  void DeleteAccount();
  void ClearCache();
  void DownloadAndShare();

 protected:
  std::vector<std::pair<QString, std::function<void()>>> RouteButtons() override;

 private:
  void SetText(const QString& name, const QString& text);
  void Push(const QString& key, QVariantMap info = {});
};

}  // namespace Orvanta::Panel

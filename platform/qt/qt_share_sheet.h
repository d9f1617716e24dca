#pragma once
// The desktop share sheet: a small dialog that shows the text and copies it to the
// clipboard. It reports Shared (target "clipboard") only once the clipboard holds the
// text, Cancelled when the dialog is dismissed otherwise. One dialog at a time: a new
// share cancels the one still open.
#include <QPointer>
#include <QQuickWindow>
#include <functional>
#include <memory>

#include "platform/share_sheet.h"

class QQmlEngine;

namespace Orvanta::Platform {

class QtShareSheet final : public ShareSheet {
 public:
  QtShareSheet();
  ~QtShareSheet() override;

  Rx::Subscription Share(std::string text, std::function<void(ShareResult)> done) override;

  // The open dialog, if any (for tests and for the app to position it).
  QQuickWindow* Dialog() const;

 private:
  struct Session;
  void Finish(const std::shared_ptr<Session>& session, ShareOutcome outcome);

  std::unique_ptr<QQmlEngine> engine_;
  std::shared_ptr<Session> current_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace Orvanta::Platform

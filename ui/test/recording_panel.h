#pragma once
// A page that records its lifecycle calls and offers test-driven navigation actions.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "core/rx/subject.h"
#include "ui/nav/base_panel.h"

namespace Orvanta::UI::Testing {

class RecordingPanel : public Orvanta::BasePanel {
  Q_OBJECT
 public:
  explicit RecordingPanel(QObject* parent = nullptr) : BasePanel(parent) {}

  void OnStart(bool animated) override {
    calls << QStringLiteral("start(%1)").arg(animated ? "animated" : "still");
    BasePanel::OnStart(animated);
  }
  void OnPause() override {
    calls << "pause";
    BasePanel::OnPause();
  }
  void OnResume(const ResumeValue& value) override {
    calls << (value ? "resume(" + *value + ")" : QStringLiteral("resume()"));
    BasePanel::OnResume(value);
  }
  void OnDeinit(bool animated) override {
    calls << QStringLiteral("deinit(%1)").arg(animated ? "animated" : "still");
    BasePanel::OnDeinit(animated);
  }
  std::vector<Rx::Observable<RouteAction>> GenerateMutexRouteActions() override {
    std::vector<Rx::Observable<RouteAction>> out;
    if (NextActions) out = NextActions();
    return out;
  }

  QStringList calls;
  // Streams handed to the next page that starts.
  static inline std::function<std::vector<Rx::Observable<RouteAction>>()> NextActions;
};

}  // namespace Orvanta::UI::Testing

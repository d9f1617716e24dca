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
    Note(QStringLiteral("start(%1)").arg(animated ? "animated" : "still"));
    BasePanel::OnStart(animated);
  }
  void OnPause() override {
    Note("pause");
    BasePanel::OnPause();
  }
  void OnResume(const ResumeValue& value) override {
    Note(value ? "resume(" + *value + ")" : QStringLiteral("resume()"));
    BasePanel::OnResume(value);
  }
  void OnDeinit(bool animated) override {
    Note(QStringLiteral("deinit(%1)").arg(animated ? "animated" : "still"));
    BasePanel::OnDeinit(animated);
  }
  std::vector<Rx::Observable<RouteAction>> GenerateMutexRouteActions() override {
    std::vector<Rx::Observable<RouteAction>> out;
    if (NextActions) out = NextActions();
    return out;
  }

  void Note(const QString& call) {
    calls << call;
    Journal << objectName() + ":" + call;
  }

  QStringList calls;
  // Every page's calls in order, named by the pages' objectName.
  static inline QStringList Journal;
  // Streams handed to the next page that starts.
  static inline std::function<std::vector<Rx::Observable<RouteAction>>()> NextActions;
};

}  // namespace Orvanta::UI::Testing

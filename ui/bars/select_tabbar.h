#pragma once
// The horizontally scrolling strip of department filter buttons above the study lists.
#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <functional>
#include <vector>

#include "core/rx/subscription.h"
#include "net/records/model_info.h"
#include "ui/text/fonts.h"

namespace Orvanta::UI {

class SelectTabbar : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int currentIndex READ CurrentIndex NOTIFY selectionChanged)

 public:
  static constexpr const char* kButtonTemplate = "Prefab/Components/SelectTabItem";
  static constexpr int kFontSize = 21;
  static constexpr double kExtraWidth = 120;
  static constexpr double kHeight = 92;

  explicit SelectTabbar(QQuickItem* parent = nullptr);

  // Builds the buttons once; later calls keep the first ones.
  void ShowSelectTab(const std::vector<DOs::DepartmentInfo>& list);
  void ResetSelectTabInfo();
  // Called with the department's `type` when another department is chosen.
  std::function<void(const QString&)> ClickTab;
  QQuickItem* GetInitButton(const QString& text, QQuickItem* parent);
  static float GetTextWidth(int fontsize, const QString& text, FontStyle fontStyle);

  int CurrentIndex() const { return currentIndex; }
  int LastSelectIndex() const { return lastSelectIndex; }
  QQuickItem* ScrollRect() const { return scrollRect_; }
  QQuickItem* Content() const;
  std::vector<QQuickItem*> Buttons() const;

  // The styles of a button; true when it shows as selected.
  static bool IsSelectedStyle(QQuickItem* button);

 signals:
  void selectionChanged();

 protected:
  void componentComplete() override;
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

 private:
  void Start();
  int IndexOfName(const QString& name) const;
  QQuickItem* ButtonOfIndex(int index) const;
  void Style(QQuickItem* button, bool selected);
  void OnButtonClicked(QQuickItem* button);
  void SizeContent();

  QPointer<QQuickItem> scrollRect_;
  int currentIndex = 0;
  int lastSelectIndex = -1;
  std::vector<DOs::DepartmentInfo> selectContentList;
  double totalWidth_ = 0;
  Rx::CompositeSubscription subscriptions_;
};

}  // namespace Orvanta::UI

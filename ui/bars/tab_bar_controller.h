#pragma once
// The signed-in root page's tabs: a body area with the tab pages above a bottom tab
// bar. Each tab template is a BottomTabBarItem carrying its page.
#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlListProperty>
#include <QQuickItem>
#include <vector>

#include "ui/bars/bottom_tab_bar.h"

namespace Orvanta::UI {

class Navigator;

class TabBarController : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QColor bgColor READ BGColor WRITE SetBGColor NOTIFY colorsChanged)
  Q_PROPERTY(
      QColor normalItemColor READ NormalItemColor WRITE SetNormalItemColor NOTIFY colorsChanged)
  Q_PROPERTY(QColor selectedItemColor READ SelectedItemColor WRITE SetSelectedItemColor NOTIFY
                 colorsChanged)
  Q_PROPERTY(QQmlListProperty<QQmlComponent> tabs READ Tabs)
  Q_PROPERTY(int selectedIndex READ SelectedIndex NOTIFY selectedIndexChanged)
  Q_CLASSINFO("DefaultProperty", "tabs")

 public:
  explicit TabBarController(QQuickItem* parent = nullptr);

  QColor BGColor() const { return bgColor_; }
  void SetBGColor(const QColor& color);
  QColor NormalItemColor() const { return normalItemColor_; }
  void SetNormalItemColor(const QColor& color);
  QColor SelectedItemColor() const { return selectedItemColor_; }
  void SetSelectedItemColor(const QColor& color);

  QQmlListProperty<QQmlComponent> Tabs();
  void SetTabTemplates(const std::vector<QQmlComponent*>& templates);

  Navigator* navigator() const { return m_Navigator; }
  // A new navigator starts the tab pages.
  void SetNavigator(Navigator* navigator);
  int SelectedIndex() const { return selectedIndex_; }
  // Ignores negative values, the current one and values past the tabs.
  void SetSelectedIndex(int index);
  BottomTabBarItem* SelectedTabbarItem() const { return selectedTabbarItem_; }
  BottomTabBar* TabBar() const { return bottomTabBar_; }
  QQuickItem* Body() const { return body_; }
  const std::vector<BottomTabBarItem*>& BottomItems() const { return bottomItems_; }

  // Builds the tabs from the templates (run when the view is complete).
  void Start();

 signals:
  void colorsChanged();
  void selectedIndexChanged();
  // OnValueChanged: the recorded tab changed.
  void valueChanged(int index);

 protected:
  void componentComplete() override;
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
  void itemChange(ItemChange change, const ItemChangeData& value) override;

 private:
  void SelectedIndexDidChanged(int index);
  void UpdateNavigator();
  void FollowParent();
  void Arrange();

  QColor bgColor_ = QColor::fromRgbF(1, 1, 1, 1);
  QColor normalItemColor_ = QColor::fromRgbF(1, 1, 1, 1);
  QColor selectedItemColor_ = QColor::fromRgbF(0, 1, 0, 1);
  QList<QQmlComponent*> templates_;
  std::vector<BottomTabBarItem*> bottomItems_;
  Navigator* m_Navigator = nullptr;
  int selectedIndex_ = -1;
  BottomTabBarItem* selectedTabbarItem_ = nullptr;
  QQuickItem* body_ = nullptr;
  BottomTabBar* bottomTabBar_ = nullptr;
  std::vector<QMetaObject::Connection> parentConnections_;
};

}  // namespace Orvanta::UI

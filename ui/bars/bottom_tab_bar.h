/*
 * Joins a set of tab items to one selection and one row of buttons. The items are made elsewhere
 * and handed in through SetBottomItems; from then on the bar colours them, and it deletes those
 * that a later list leaves out. Until then there is nothing to select, and an index written
 * earlier is ignored. Each item shows or pauses its own page when the bar selects or deselects it.
 */
#pragma once
// The bottom tab bar: a row of tab buttons over the bottom safe area.
#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <vector>

#include "ui/bars/bottom_tab_bar_item.h"

namespace Orvanta::UI {

class BottomTabBar : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QColor bgColor READ BGColor WRITE SetBGColor NOTIFY colorsChanged)
  Q_PROPERTY(
      QColor normalItemColor READ NormalItemColor WRITE SetNormalItemColor NOTIFY colorsChanged)
  Q_PROPERTY(QColor selectedItemColor READ SelectedItemColor WRITE SetSelectedItemColor NOTIFY
                 colorsChanged)
  Q_PROPERTY(
      int selectedIndex READ SelectedIndex WRITE SetSelectedIndex NOTIFY selectedIndexChanged)

 public:
  explicit BottomTabBar(QQuickItem* parent = nullptr);

  // bottom inset + Scale x 49, and the button row max(Scale x 49, 98).
  static double BarHeight();
  static double RowHeight();

  QColor BGColor() const { return bgColor_; }
  void SetBGColor(const QColor& color);
  QColor NormalItemColor() const { return normalItemColor_; }
  void SetNormalItemColor(const QColor& color);
  QColor SelectedItemColor() const { return selectedItemColor_; }
  void SetSelectedItemColor(const QColor& color);
  int SelectedIndex() const { return selectedIndex_; }
  void SetSelectedIndex(int value);
  const std::vector<BottomTabBarItem*>& BottomItems() const { return bottomItems_; }
  // Installs the tabs (ignoring an identical or empty list) and selects tab 0.
  void SetBottomItems(const std::vector<BottomTabBarItem*>& items);
  // Holds the buttons only: an item passes its button on and keeps its own parent.
  QQuickItem* Tabbar() const { return tabbar_; }

 signals:
  void colorsChanged();
  void selectedIndexChanged();
  // OnValueChanged.
  void valueChanged(int index);

 protected:
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
  void itemChange(ItemChange change, const ItemChangeData& value) override;
  QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData*) override;

 private:
  void FollowParent();
  void Arrange();

  QColor bgColor_ = QColor::fromRgbF(1, 1, 1, 1);
  QColor normalItemColor_ = QColor::fromRgbF(1, 1, 1, 1);
  QColor selectedItemColor_ = QColor::fromRgbF(0, 1, 0, 1);
  // -1 until a tab is selected, afterwards an index into bottomItems_.
  int selectedIndex_ = -1;
  // Raw pointers: an item must stay alive for as long as it is listed here.
  std::vector<BottomTabBarItem*> bottomItems_;
  // Each click handler carries the index its item had at installation, so these are rebuilt with
  // the list.
  std::vector<QMetaObject::Connection> itemConnections_;
  QQuickItem* tabbar_;
  std::vector<QMetaObject::Connection> parentConnections_;
};

}  // namespace Orvanta::UI

#pragma once
// The top bar of a page: a left item (the back button), a middle item (the title) and
// right items (actions). Its height covers the screen's top safe area.
#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <vector>

namespace Orvanta::UI {

// Kinds of the items the bar creates itself (the <T> variants).
enum class NavigationItemKind { Text, Button };

class NavigationBar : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QColor bgColor READ BGColor WRITE SetBGColor NOTIFY bgColorChanged)
  Q_PROPERTY(QQuickItem* leftNavigationItem READ LeftNavigationItem NOTIFY itemsChanged)
  Q_PROPERTY(QQuickItem* middleNavigationItem READ MiddleNavigationItem NOTIFY itemsChanged)
  Q_PROPERTY(double leftAreaWidth READ LeftAreaWidth NOTIFY itemsChanged)
  Q_PROPERTY(double rightAreaWidth READ RightAreaWidth NOTIFY itemsChanged)

 public:
  static constexpr int rightItemCount = 2;
  static constexpr double kMinimumHeight = 220;
  static constexpr const char* kTitleColor = "#C9D3E6";

  explicit NavigationBar(QQuickItem* parent = nullptr);

  // max(top inset + Scale x 44, 220).
  static double BarHeight();

  QColor BGColor() const { return bgColor_; }
  void SetBGColor(const QColor& color);

  Q_INVOKABLE QQuickItem* SetLeftNavigationItem(QQmlComponent* itemTemplate, float width);
  Q_INVOKABLE QQuickItem* SetMiddleNavigationItem(QQmlComponent* itemTemplate);
  Q_INVOKABLE QQuickItem* AddRightNavigationItem(QQmlComponent* itemTemplate, float width);
  // The <T> variants: a new node named `name` holding a new text or button.
  QQuickItem* SetLeftNavigationItem(NavigationItemKind kind, const QString& name, float width);
  QQuickItem* SetMiddleNavigationItem(NavigationItemKind kind, const QString& name = QString());
  QQuickItem* AddRightNavigationItem(NavigationItemKind kind, const QString& name, float width);
  Q_INVOKABLE void HiddenLeftItem();

  // A title as the pages style it: "Arial" 36, bold, centred, "#C9D3E6".
  Q_INVOKABLE QQuickItem* SetTitle(const QString& text);

  QQuickItem* LeftNavigationItem() const { return left_; }
  QQuickItem* MiddleNavigationItem() const { return middle_; }
  std::vector<QQuickItem*> RightNavigationItems() const;
  double LeftAreaWidth() const { return leftAreaWidth_; }
  double RightAreaWidth() const { return rightAreaWidth_; }
  QQuickItem* RootArea() const { return root_; }
  QQuickItem* LeftArea() const { return leftArea_; }
  QQuickItem* MiddleArea() const { return middleArea_; }
  QQuickItem* RightArea() const { return rightArea_; }

 signals:
  void bgColorChanged();
  void itemsChanged();

 protected:
  void componentComplete() override;
  void itemChange(ItemChange change, const ItemChangeData& value) override;
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
  QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData*) override;

 private:
  QQuickItem* Create(QQmlComponent* itemTemplate, QQuickItem* area);
  QQuickItem* Create(NavigationItemKind kind, const QString& name, QQuickItem* area);
  void Adopt(QQuickItem* item, QQuickItem* area);
  void LayoutSubNodes();
  // Places the areas and their children.
  void Arrange();
  void FollowParent();
  void Discard(QQuickItem* item);

  QColor bgColor_ = QColor::fromRgbF(0, 0, 0, 0);
  QQuickItem* root_;
  QQuickItem* leftArea_;
  QQuickItem* middleArea_;
  QQuickItem* rightArea_;
  QPointer<QQuickItem> left_;
  QPointer<QQuickItem> middle_;
  std::vector<QPointer<QQuickItem>> right_;
  double leftAreaWidth_ = 0;
  double rightAreaWidth_ = 0;
  QMetaObject::Connection parentWidth_;
};

}  // namespace Orvanta::UI

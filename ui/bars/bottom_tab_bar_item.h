#pragma once
// One tab of the bottom tab bar, the root of a tab template: its icon and title, and
// the page it shows (the view carrying `panelConfiguration`). Its button lives in the
// bar; selecting it resumes the page and puts it on top, deselecting pauses it.
#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <QString>

#include "ui/nav/panel_configuration.h"

namespace Orvanta::UI {

class BottomTabBarItem : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString sourceImage MEMBER sourceImage_ NOTIFY contentChanged)
  Q_PROPERTY(QString title MEMBER title_ NOTIFY contentChanged)
  Q_PROPERTY(Orvanta::UI::PanelConfiguration* panelConfiguration READ panelConfiguration WRITE
                 SetPanelConfiguration NOTIFY contentChanged)
  Q_PROPERTY(bool selected READ Selected WRITE SetSelected NOTIFY selectedChanged)
  Q_PROPERTY(QColor currentColor READ CurrentColor WRITE SetCurrentColor NOTIFY colorsChanged)

 public:
  explicit BottomTabBarItem(QQuickItem* parent = nullptr);
  ~BottomTabBarItem() override;

  PanelConfiguration* panelConfiguration() const { return m_panelConfiguration; }
  void SetPanelConfiguration(PanelConfiguration* configuration);
  // The page view of the tab.
  QQuickItem* PageNode() const;

  QQuickItem* ItemParent() const { return itemParent_; }
  void SetItemParent(QQuickItem* parent);
  QQuickItem* ItemButton() const { return itemButton_; }
  QQuickItem* ItemText() const { return itemText_; }
  QQuickItem* ItemImage() const { return itemImage_; }
  QColor NormalColor() const { return normalColor_; }
  void SetNormalColor(const QColor& color);
  QColor SelectedColor() const { return selectedColor_; }
  void SetSelectedColor(const QColor& color);
  QColor CurrentColor() const { return currentColor_; }
  void SetCurrentColor(const QColor& color);
  bool Selected() const { return selected_; }
  void SetSelected(bool value);
  QString Title() const { return title_; }

 signals:
  void contentChanged();
  void selectedChanged();
  void colorsChanged();
  // OnClick.
  void clicked();

 protected:
  void componentComplete() override;

 private:
  void CreateButton();
  void ApplyColor(const QColor& color);

  QString sourceImage_;
  QString title_;
  QPointer<PanelConfiguration> m_panelConfiguration;
  QPointer<QQuickItem> itemParent_;
  QPointer<QQuickItem> itemButton_;
  QPointer<QQuickItem> itemText_;
  QPointer<QQuickItem> itemImage_;
  QColor normalColor_ = QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1);
  QColor selectedColor_ = QColor::fromRgbF(1, 1, 1, 1);
  QColor currentColor_ = QColor::fromRgbF(1, 1, 1, 1);
  bool selected_ = false;
};

}  // namespace Orvanta::UI

#pragma once
// The model page's tool bar: four tools in a horizontal list, each a tool-button binder
// built from "Prefab/Components/TooLItem" once the bar has a width (a quarter of it
// each), with its label and its selected and normal icons.
#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QString>

#include "ui/widgets/function_binder.h"

namespace Orvanta::Model::Tools {

struct ToolEntry {
  const char* label;
  const char* activeIcon;
  const char* normalIcon;
};

class ToolView : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* toolScroll READ ToolScroll WRITE SetToolScroll NOTIFY toolScrollChanged)
  Q_PROPERTY(double itemWidth READ ItemWidth NOTIFY laidOut)

 public:
  static constexpr int kToolCount = 4;
  static const ToolEntry kTools[kToolCount];
  static constexpr const char* kItemTemplate = "Prefab/Components/TooLItem";

  explicit ToolView(QQuickItem* parent = nullptr);

  QQuickItem* ToolScroll() const { return scroll_; }
  void SetToolScroll(QQuickItem* scroll);
  double ItemWidth() const { return itemWidth; }
  // In table order, empty until laid out.
  const QList<Utilities::FunctionBinder*>& Binders() const { return binders_; }

 signals:
  void toolScrollChanged();
  void laidOut();

 protected:
  void geometryChange(const QRectF& now, const QRectF& before) override;
  void componentComplete() override;

 private:
  void LayOut();

  QPointer<QQuickItem> scroll_;
  double itemWidth = 0;
  QList<Utilities::FunctionBinder*> binders_;
};

// Registers "Orvanta.Tools" 1.0 (ToolView) and the UI types it builds on (idempotent).
void RegisterToolQmlTypes();

}  // namespace Orvanta::Model::Tools

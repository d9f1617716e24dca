#pragma once
// The parts of a study cell, declared in the cell template, and how an entry fills
// them on the study list, in a folder, in search results and on the management page.
#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQuickItem>

#include "net/records/model_info.h"

namespace Orvanta::Panel::Model {

struct CellLook {
  bool coverBackByCount = true;  // "Sprite/coverBack" or, for folders, "..._muti"
  bool defaultSign = true;       // the sample mark for isdefault 1
  bool selectable = false;       // the selection mark shows
  bool selected = false;
};

class ModeItemCell : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* modeNameText MEMBER ModeNameText NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* nameAndAgeText MEMBER NameAndAgeText NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* modeIdText MEMBER ModeIdText NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* timeText MEMBER TimeText NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* modeImg MEMBER ModeImg NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* imageBack MEMBER ImageBack NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* selectIcon MEMBER SelectIcon NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* defaultSign MEMBER DefaultSign NOTIFY partsChanged)

 public:
  using QObject::QObject;

  // The cell of a row view (a child of the template's root).
  static ModeItemCell* Of(QQuickItem* view);

  // `count` is the entry's (1 for a folder's own studies).
  void Fill(const DOs::ModelInfo& study, int32_t count, const CellLook& look);

  // "<color=#RRGGBB>x</color>" as the text items draw it ("<font color=...>").
  static QString StyledText(const QString& markup);

  QQuickItem* ModeNameText = nullptr;
  QQuickItem* NameAndAgeText = nullptr;
  QQuickItem* ModeIdText = nullptr;
  QQuickItem* TimeText = nullptr;
  QQuickItem* ModeImg = nullptr;
  QQuickItem* ImageBack = nullptr;
  QQuickItem* SelectIcon = nullptr;
  QQuickItem* DefaultSign = nullptr;

 signals:
  void partsChanged();
};

}  // namespace Orvanta::Panel::Model

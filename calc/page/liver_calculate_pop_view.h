#pragma once
// The liver calculator's pop-ups: the type picker ("Prefab/CalculateTypePOP", a
// vertical list of the six types that snaps to a row when a drag ends) and the manage
// pop-up of a formula ("Prefab/FormulaManagePOP": edit, delete, cancel).
#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <functional>

#include "core/rx/subscription.h"

namespace Orvanta::LiverCalculate {

// Raises EndDragEvent when a drag of its `flickable` ends.
class CalculateTypeScroll : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* flickable READ Flickable WRITE SetFlickable NOTIFY flickableChanged)

 public:
  using QObject::QObject;
  QQuickItem* Flickable() const { return flickable_; }
  void SetFlickable(QQuickItem* flickable);

  double ContentY() const;
  // Stops any movement and puts the content at y.
  void MoveTo(double y);

 signals:
  void flickableChanged();
  void EndDragEvent();

 private:
  QPointer<QQuickItem> flickable_;
  QMetaObject::Connection connection_;
};

class LiverCalculateTypePop : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* cancelBtn MEMBER cancelBtn NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* chooseBtn MEMBER chooseBtn NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* choiceWindow MEMBER choiceWindow NOTIFY partsChanged)
  Q_PROPERTY(Orvanta::LiverCalculate::CalculateTypeScroll* scroll MEMBER scroll NOTIFY partsChanged)
  Q_PROPERTY(QStringList typeNames READ TypeNames CONSTANT)
  Q_PROPERTY(int ChooseIndex READ ChooseIndex NOTIFY chooseIndexChanged)

 public:
  static constexpr double kRowPitch = 100;
  static constexpr double kContentHeight = 924;  // six rows and 162 above and below

  explicit LiverCalculateTypePop(QQuickItem* parent = nullptr) : QQuickItem(parent) {}
  ~LiverCalculateTypePop() override;

  int ChooseIndex() const { return ChooseIndex_; }
  // Opening with type `index`: chosen at once, the list scrolled there 0.25 s later.
  void SetLiverCalculateState(int index);
  static QStringList TypeNames();

  QPointer<QQuickItem> cancelBtn, chooseBtn, choiceWindow;
  QPointer<CalculateTypeScroll> scroll;

 signals:
  void partsChanged();
  void chooseIndexChanged();

 protected:
  void componentComplete() override;

 private:
  void OnEndDrag();
  void SetChooseIndex(int index);

  int ChooseIndex_ = 0;
  Rx::SerialSubscription delayed_;
};

class FormulaManagePop : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* formulaText MEMBER formulaText NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* editBtn MEMBER editBtn NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* deleteBtn MEMBER deleteBtn NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* cancelBtn MEMBER cancelBtn NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* splitLine1 MEMBER splitLine1 NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* splitLine2 MEMBER splitLine2 NOTIFY partsChanged)

 public:
  explicit FormulaManagePop(QQuickItem* parent = nullptr) : QQuickItem(parent) {}
  // A default formula cannot be deleted: the delete entry and its lines go.
  void HiddenDeleteItem();

  QPointer<QQuickItem> formulaText, editBtn, deleteBtn, cancelBtn, splitLine1, splitLine2;

 signals:
  void partsChanged();

 protected:
  void componentComplete() override;
};

class LiverCalculatePopView {
 public:
  LiverCalculatePopView() = delete;

  // The type picker in `parent`, scrolled to `type`. Cancel closes it; choose closes it
  // and then calls chooseTypeAction(ChooseIndex). Null when the template failed.
  static QQuickItem* ShowCalculateTypePOP(QQuickItem* parent, int type,
                                          std::function<void(int)> chooseTypeAction);
  // The manage pop-up of a formula in `parent`. Cancel closes it; edit and delete close
  // it and then call their action with `index`.
  static QQuickItem* ShowFormulaManagePOP(QQuickItem* parent, const QString& formulaStr,
                                          bool isDefault, int index,
                                          std::function<void(int)> editClick,
                                          std::function<void(int)> deleteClick);
};

}  // namespace Orvanta::LiverCalculate

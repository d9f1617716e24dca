#pragma once
// One formula of the liver calculator's list ("Prefab/Components/FormulaItem"): a
// read-only wrapping input with the formula, the edit button, the body and the
// selection outline. The template reports taps, edit clicks and the end of an edit;
// the panel decides what they do.
#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>
#include <QString>

namespace Orvanta::LiverCalculate {

class FormulaItemScript : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* formulaInput MEMBER formulaInput NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* editButton MEMBER editButton NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* content MEMBER content NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* border MEMBER Border NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* tapArea MEMBER tapArea NOTIFY partsChanged)
  Q_PROPERTY(int ItemIndex MEMBER ItemIndex NOTIFY partsChanged)

 public:
  static constexpr const char* kLineColor = "#69D8C6";
  static constexpr const char* kBodyColor = "#303640";
  static constexpr double kLineWidth = 4;
  static constexpr double kCorner = 16;

  explicit FormulaItemScript(QQuickItem* parent = nullptr) : QQuickItem(parent) {}

  void ShowBorderLine();
  void HiddenBorderLine();
  bool BorderShown() const;

  QString Text() const;
  void SetText(const QString& text);
  // Read-only with the item's tap on, or editable with the tap off and the input focused.
  void SetEditing(bool editing);
  bool Editing() const { return editing_; }
  void HideEditButton();

  QPointer<QQuickItem> formulaInput, editButton, content, Border, tapArea;
  int ItemIndex = 0;

 signals:
  void partsChanged();
  // From the template.
  void tapped();
  void editClicked();
  void editEnded();

 protected:
  void componentComplete() override;

 private:
  bool editing_ = false;
};

// The add row ("Prefab/Components/AddFormulaItem"): a label "添加新公式n/10" that turns
// into an input when tapped.
class AddFormulaItem : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* label MEMBER label NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* input MEMBER input NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* background MEMBER background NOTIFY partsChanged)

 public:
  explicit AddFormulaItem(QQuickItem* parent = nullptr) : QQuickItem(parent) {}

  void SetLabel(const QString& text);
  // Tapped: the input shows (empty, focused) and the label hides.
  Q_INVOKABLE void Open();
  // Editing ended: the label shows again; returns the typed text.
  QString Close();
  bool IsOpen() const;

  QPointer<QQuickItem> label, input, background;

 signals:
  void partsChanged();
  void tapped();
  void editEnded();
};

}  // namespace Orvanta::LiverCalculate

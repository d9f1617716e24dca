#pragma once
// One row of the tissue list (template "Prefab/OrganizationListItem"): name with its
// pencil and name input, volume, colour marker, eye, and the button that opens the edit
// area (shown only while the row is chosen). The list drives it.
#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>

namespace Orvanta::Panel::Component {

class OrganizationList;

class OrganizationCell : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int index READ Index NOTIFY indexChanged)
  Q_PROPERTY(QString title READ Title NOTIFY titleChanged)
  Q_PROPERTY(QString volume READ Volume NOTIFY volumeChanged)
  Q_PROPERTY(QString counter READ Counter NOTIFY counterChanged)
  Q_PROPERTY(QString inputText READ InputText NOTIFY inputTextChanged)
  Q_PROPERTY(QColor markerColor READ MarkerColor NOTIFY markerChanged)
  Q_PROPERTY(bool hasMarker READ HasMarker NOTIFY markerChanged)
  Q_PROPERTY(bool chosen READ Chosen NOTIFY chosenChanged)
  Q_PROPERTY(bool shown READ Shown NOTIFY shownChanged)
  Q_PROPERTY(bool editing READ Editing NOTIFY editingChanged)
  Q_PROPERTY(double pencilX READ PencilX NOTIFY pencilXChanged)
  Q_PROPERTY(QQuickItem* titleBox READ TitleBox WRITE SetTitleBox NOTIFY titleBoxChanged)

 public:
  static constexpr int kNameFontSize = 28;
  static constexpr double kPencilY = -50;

  explicit OrganizationCell(QObject* parent = nullptr) : QObject(parent) {}

  int Index() const { return index_; }
  QString Title() const { return title_; }
  QString Volume() const { return volume_; }
  QString Counter() const { return counter_; }
  QString InputText() const { return inputText_; }
  QColor MarkerColor() const { return markerColor_; }
  bool HasMarker() const { return hasMarker_; }
  bool Chosen() const { return chosen_; }
  bool Shown() const { return shown_; }
  bool Editing() const { return editing_; }
  double PencilX() const { return pencilX_; }
  QQuickItem* TitleBox() const { return titleBox_; }
  void SetTitleBox(QQuickItem* item);

  // --- from the list ---
  void Bind(OrganizationList* list, int index);
  void SetTitle(const QString& name);  // title, input and counter
  void SetVolume(const QString& text);
  void SetMarker(const QColor& color);
  void SetChosen(bool chosen);
  void SetShown(bool shown);
  void SetEditing(bool editing);
  // x = title box width + 150 when the box is narrower than the name drawn in "Arial" 28,
  // else that drawn width + 180.
  void PlacePencil();

  // --- from the template ---
  Q_INVOKABLE void tap();
  Q_INVOKABLE void eyeTap();
  Q_INVOKABLE void editTap();
  Q_INVOKABLE void pencilTap() { SetEditing(true); }
  Q_INVOKABLE void inputChanged(const QString& text);
  Q_INVOKABLE void confirmName(const QString& text);

 signals:
  void indexChanged();
  void titleChanged();
  void volumeChanged();
  void counterChanged();
  void inputTextChanged();
  void markerChanged();
  void chosenChanged();
  void shownChanged();
  void editingChanged();
  void pencilXChanged();
  void titleBoxChanged();

 private:
  QPointer<OrganizationList> list_;
  int index_ = -1;
  QString title_, volume_, counter_, inputText_;
  QColor markerColor_;
  bool hasMarker_ = false;
  bool chosen_ = false;
  bool shown_ = true;
  bool editing_ = false;
  double pencilX_ = 0;
  QPointer<QQuickItem> titleBox_;
};

}  // namespace Orvanta::Panel::Component

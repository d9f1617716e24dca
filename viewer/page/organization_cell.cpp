/*
 * Holds what one tissue row displays and turns its template's taps into calls on the list, passing
 * the row's index. The list calls Bind first, since a tap before it finds no list and does
 * nothing, then pushes title, volume, marker and flags in through the setters. Typing changes only
 * the input text and its counter; the title stays as it was until the list answers confirmName by
 * calling SetTitle.
 */
#include "viewer/page/organization_cell.h"

#include "ui/alerts/toast_util.h"
#include "viewer/page/organization_list.h"
#include "viewer/page/qt_color.h"
#include "viewer/tissue_list_model.h"

namespace Orvanta::Panel::Component {

namespace {
QString CounterOf(const QString& text) {
  return QString::number(TissueListModel::CharacterCount(text.toStdString())) + "/" +
         QString::number(TissueListModel::kNameLimit);
}
}  // namespace

void OrganizationCell::Bind(OrganizationList* list, int index) {
  list_ = list;
  SetAndNotify(index_, index, [this] { emit indexChanged(); });
}

void OrganizationCell::SetTitleBox(QQuickItem* item) {
  if (titleBox_ == item) return;
  titleBox_ = item;
  emit titleBoxChanged();
}

void OrganizationCell::SetTitle(const QString& name) {
  SetAndNotify(title_, name, [this] { emit titleChanged(); });
  SetAndNotify(inputText_, name, [this] { emit inputTextChanged(); });
  SetAndNotify(counter_, CounterOf(name), [this] { emit counterChanged(); });
}

void OrganizationCell::SetVolume(const QString& text) {
  SetAndNotify(volume_, text, [this] { emit volumeChanged(); });
}

void OrganizationCell::SetMarker(const QColor& color) {
  QColor opaque = color;
  opaque.setAlphaF(1);
  // Compared before the fields are written; the hasMarker_ test makes the first marker notify even
  // if its colour equals the initial one.
  const bool changed = !hasMarker_ || markerColor_ != opaque;
  hasMarker_ = true;
  markerColor_ = opaque;
  if (changed) emit markerChanged();
}

void OrganizationCell::SetChosen(bool chosen) {
  SetAndNotify(chosen_, chosen, [this] { emit chosenChanged(); });
}

void OrganizationCell::SetShown(bool shown) {
  SetAndNotify(shown_, shown, [this] { emit shownChanged(); });
}

void OrganizationCell::SetEditing(bool editing) {
  SetAndNotify(editing_, editing, [this] { emit editingChanged(); });
}

void OrganizationCell::PlacePencil() {
  const double nameWidth = Utilities::ToastUtil::GetTextWidth(kNameFontSize, title_);
  // Without a title box the box counts as name-wide, giving the second branch. For a name 200
  // wide, a box of 120 puts the pencil at 270 and a box of 300 puts it at 380.
  const double box = titleBox_ ? titleBox_->width() : nameWidth;
  const double x = box < nameWidth ? box + 150 : nameWidth + 180;
  SetAndNotify(pencilX_, x, [this] { emit pencilXChanged(); });
}

void OrganizationCell::tap() {
  if (list_) list_->SelectCell(index_);
}

void OrganizationCell::eyeTap() {
  if (list_) list_->ToggleVisible(index_);
}

void OrganizationCell::editTap() {
  if (list_) list_->ToggleEditArea(index_);
}

void OrganizationCell::inputChanged(const QString& text) {
  SetAndNotify(inputText_, text, [this] { emit inputTextChanged(); });
  SetAndNotify(counter_, CounterOf(text), [this] { emit counterChanged(); });
}

void OrganizationCell::confirmName(const QString& text) {
  if (list_) list_->ConfirmName(index_, text);
}

}  // namespace Orvanta::Panel::Component

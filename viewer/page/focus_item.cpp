/*
 * Fills a lesion card from its computed figures and signals the bound properties only once all
 * texts are in place.
 */
#include "viewer/page/focus_item.h"

#include "viewer/page/qt_color.h"

namespace Orvanta::Panel::Model {

namespace {
// An absent figure becomes a null string, which the getters replace by the placeholder; a figure
// that is present but empty stays blank.
QString Text(const std::optional<std::string>& s) {
  return s ? QString::fromStdString(*s) : QString();
}
}  // namespace

void FocusItem::Show(const FocusFigures& f) {
  tissueID_ = QString::fromStdString(f.TissueID);
  label_ = QString::fromStdString(f.label);
  volume_ = QString::fromStdString(f.volume);
  maxSliceArea_ = Text(f.maxSliceArea);
  ld_ = Text(f.ld);
  pd_ = Text(f.pd);
  cTMax_ = Text(f.cTMax);
  cTMin_ = Text(f.cTMin);
  cTAvage_ = Text(f.cTAvage);
  emit changed();
  if (f.markerColor) SetMarkerColor(Panel::Component::ToQColor(*f.markerColor));
}

void FocusItem::SetMarkerColor(const QColor& color) {
  if (color == markerColor_) return;
  markerColor_ = color;
  emit markerColorChanged();
}

void FocusItem::SetPlaceholder(const QString& text) {
  if (text == placeholder_) return;
  placeholder_ = text;
  emit changed();
}

}  // namespace Orvanta::Panel::Model

/*
 * Holds the texts and the marker colour of a lesion card for QML to bind to. Show replaces the
 * texts in one go, and the getters of optional figures put the placeholder in for those that are
 * absent.
 */
#pragma once
// One lesion card (template "Prefab/FocusItem"): the numbered marker in the lesion's
// colour, volume, diameters, CT values and largest slice area. Informational only.
#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>

#include "viewer/focus_figures.h"

namespace Orvanta::Panel::Model {

class FocusItem : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString label READ Label NOTIFY changed)
  Q_PROPERTY(QString volume READ Volume NOTIFY changed)
  Q_PROPERTY(QString maxSliceArea READ MaxSliceArea NOTIFY changed)
  Q_PROPERTY(QString ld READ Ld NOTIFY changed)
  Q_PROPERTY(QString pd READ Pd NOTIFY changed)
  Q_PROPERTY(QString cTMax READ CTMax NOTIFY changed)
  Q_PROPERTY(QString cTMin READ CTMin NOTIFY changed)
  Q_PROPERTY(QString cTAvage READ CTAvage NOTIFY changed)
  Q_PROPERTY(QColor markerColor READ MarkerColor WRITE SetMarkerColor NOTIFY markerColorChanged)
  // The template's texts for figures that are absent.
  Q_PROPERTY(QString placeholder READ Placeholder WRITE SetPlaceholder NOTIFY changed)

 public:
  explicit FocusItem(QObject* parent = nullptr) : QObject(parent) {}

  // A figure set without a markerColor leaves the marker in the colour it has.
  void Show(const FocusFigures& figures);
  QString TissueID() const { return tissueID_; }

  QString Label() const { return label_; }
  QString Volume() const { return volume_; }
  QString MaxSliceArea() const { return Or(maxSliceArea_); }
  QString Ld() const { return Or(ld_); }
  QString Pd() const { return Or(pd_); }
  QString CTMax() const { return Or(cTMax_); }
  QString CTMin() const { return Or(cTMin_); }
  QString CTAvage() const { return Or(cTAvage_); }
  QColor MarkerColor() const { return markerColor_; }
  void SetMarkerColor(const QColor& color);
  QString Placeholder() const { return placeholder_; }
  void SetPlaceholder(const QString& text);

 signals:
  // Shared by the texts and the placeholder, since a new placeholder changes what the getters of
  // absent figures return.
  void changed();
  void markerColorChanged();

 private:
  // Tests for null, not for empty: an empty text counts as a figure that is there.
  QString Or(const QString& s) const { return s.isNull() ? placeholder_ : s; }

  // The optional figures are stored without the placeholder, so a later SetPlaceholder still
  // reaches them.
  QString tissueID_, label_, volume_, maxSliceArea_, ld_, pd_, cTMax_, cTMin_, cTAvage_;
  QString placeholder_ = QStringLiteral("--");
  QColor markerColor_ = QColor(QStringLiteral("#69D8C6"));
};

}  // namespace Orvanta::Panel::Model

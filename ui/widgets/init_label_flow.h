#pragma once
// A flow of label buttons (search history, tags): left to right, a new row when the
// next button would pass the right padding.
#include <QPointF>
#include <QQuickItem>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

#include "ui/text/fonts.h"

namespace Orvanta::UI {

struct LabelFlowOrigin {
  LabelFlowOrigin(float paddingLeft_, float paddingRight_, float paddingUp_, float spacingHorizonta,
                  float spacingVertical_, float totalLength_, int rows_)
      : paddingLeft(paddingLeft_),
        paddingRight(paddingRight_),
        paddingUp(paddingUp_),
        spacingHorizontal(spacingHorizonta),
        spacingVertical(spacingVertical_),
        totalLength(totalLength_),
        rows(rows_) {}
  float paddingLeft;
  float paddingRight;
  float paddingUp;  // not used by the layout
  float spacingHorizontal;
  float spacingVertical;
  float totalLength;
  int rows;
};

struct OriginInfo {
  OriginInfo(int fontsize_, FontStyle fontStyle_, QSizeF addRect_, QString fontPath_,
             QString btnResPath_)
      : fontsize(fontsize_),
        fontStyle(fontStyle_),
        addRect(addRect_),
        fontPath(std::move(fontPath_)),
        btnResPath(std::move(btnResPath_)) {}
  int fontsize;
  FontStyle fontStyle;
  QSizeF addRect;    // extra width, and the fixed height of a button
  QString fontPath;  // not used by the layout
  QString btnResPath;
};

class InitLabelFlow {
 public:
  static InitLabelFlow& Instance();

  float GetTextWidth(int fontsize, const QString& text, FontStyle fontStyle) const;
  QQuickItem* GetInitButton(const QString& text, QQuickItem* parent, const OriginInfo& info);
  // Creates and places one button per text in `parent`; `flow` carries the rows on.
  std::vector<QQuickItem*> LabelFlowShow(LabelFlowOrigin& flow, const QStringList& contentList,
                                         QQuickItem* parent, const OriginInfo& info);
  // The placement alone: top-left positions (y down) of buttons of the given sizes in a
  // parent `parentWidth` wide.
  static std::vector<QPointF> Place(LabelFlowOrigin& flow, const std::vector<QSizeF>& buttons,
                                    double parentWidth);
  // One button on from where `flow` stands.
  static QPointF Next(LabelFlowOrigin& flow, const QSizeF& button, double parentWidth);
};

}  // namespace Orvanta::UI

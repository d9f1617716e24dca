#pragma once
// The vertical list of the study lists: `cellCount` rows of equal height shown with a
// pool of row + 1 views, moved from one end to the other while scrolling and refilled
// through the cell listeners; pull down to refresh, pull up to load more.
#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/rx/subscription.h"
#include "ui/list/scroll_rect_ref.h"
#include "ui/list/scroll_table_cell.h"
#include "ui/nav/tween.h"

namespace Orvanta::Common {

class ScrollGrideVertical : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQmlComponent* tempCell READ TempCell WRITE SetTempCell NOTIFY tempCellChanged)
  Q_PROPERTY(bool tableAddRefresh MEMBER TableAddRefresh NOTIFY flagsChanged)
  Q_PROPERTY(bool tableAddLoading MEMBER TableAddLoading NOTIFY flagsChanged)
  Q_PROPERTY(int cellCount READ allRow NOTIFY cellCountChanged)

 public:
  using CellListener = std::function<void(ScrollTableCell*)>;
  using ListenerId = int;

  static constexpr double kRefreshHeight = 50;
  static constexpr double kLoadingHeight = 100;
  static constexpr double kSpinnerSize = 72;

  explicit ScrollGrideVertical(QQuickItem* parent = nullptr);
  ~ScrollGrideVertical() override;

  QQmlComponent* TempCell() const { return tempCell_; }
  void SetTempCell(QQmlComponent* component);

  bool TableAddRefresh = false;
  bool TableAddLoading = false;
  std::function<void(int)> CellClick;
  std::function<void()> ScrollLoadData;
  std::function<void(bool)> IsShowLoading;
  std::function<void()> ScrollRefData;
  std::function<void(bool)> IsShowRefeshing;

  // Negative counts count as 0. Initialises on first use.
  Q_INVOKABLE void setCellCount(int count);
  ListenerId AddCellListener(CellListener call);
  void RemoveCellListener(ListenerId id);
  Q_INVOKABLE void RefreshAllCells();
  // Once the viewport has a height: records it, sizes the content and the pool.
  Q_INVOKABLE void UpdateScrollHeight();
  Q_INVOKABLE void EndRefresh();
  Q_INVOKABLE void EndLoading();
  int allRow() const { return cellCount_; }

  // Introspection for the owner and tests.
  bool Inited() const { return inited_; }
  int Row() const { return row_; }
  double CellWidth() const { return cellWidth_; }
  double CellHeight() const { return cellHeight_; }
  double ShowHeight() const { return showHeight_; }
  ScrollRectRef* ScrollRect() const { return scrollRect_.get(); }
  const std::vector<QPointer<QQuickItem>>& CellList() const { return cellList_; }
  QQuickItem* Viewport() const;
  QQuickItem* RefreshObject() const { return refreshObject_; }
  QQuickItem* LoadingObject() const { return loadingObject_; }
  bool RefreshSpinning() const { return refreshRotate_ && refreshRotate_->IsPlaying(); }
  bool LoadingSpinning() const { return loadingRotate_ && loadingRotate_->IsPlaying(); }

 signals:
  void tempCellChanged();
  void flagsChanged();
  void cellCountChanged();

 protected:
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

 private:
  bool Init();
  void ResizeContent();
  void CreateCells();
  void CellUpdate(QQuickItem* view);
  void OnValueChange();
  void LayoutViewport();
  QQuickItem* MakeIndicator(const char* name, const char* imageName, double height, bool atTop,
                            std::unique_ptr<UI::Spinner>& spin);

  QPointer<QQmlComponent> tempCell_;
  int cellCount_ = 0;
  double cellWidth_ = 0;
  double cellHeight_ = 0;
  int row_ = 1;
  bool inited_ = false;
  double showHeight_ = 0;
  double upperAnchor_ = 1;  // of the viewport, as shares of the list height from below
  double lowerAnchor_ = 0;
  std::unique_ptr<ScrollRectRef> scrollRect_;
  QPointer<QQuickItem> flickable_;
  QPointer<QQuickItem> refreshObject_;
  QPointer<QQuickItem> loadingObject_;
  std::unique_ptr<UI::Spinner> refreshRotate_;
  std::unique_ptr<UI::Spinner> loadingRotate_;
  std::vector<QPointer<QQuickItem>> cellList_;
  std::map<ListenerId, CellListener> onCellUpdateList_;
  ListenerId nextListener_ = 1;
  Rx::CompositeSubscription subscriptions_;
};

}  // namespace Orvanta::Common

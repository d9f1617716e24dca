/*
 * Shows a long run of equal-height rows through a small pool of views. The first setCellCount runs
 * Init, which builds the scroll view and both pull indicators and measures the row template; then
 * the content is sized and the pool filled. After that a scroll change moves views from one end to
 * the other, and each moved view passes through CellUpdate, which derives its row from its
 * position and hands it to the listeners. A pull shows an indicator and shrinks the viewport until
 * EndRefresh or EndLoading is called.
 */
#include "ui/list/scroll_gride_vertical.h"

#include <chrono>

#include "core/log/log.h"
#include "ui/list/scroll_arithmetic.h"
#include "ui/nav/signal_stream.h"
#include "ui/nav/ui_context.h"
#include "ui/nav/view_query.h"
#include "ui/widgets/sprite_image.h"

namespace Orvanta::Common {

ScrollGrideVertical::ScrollGrideVertical(QQuickItem* parent) : QQuickItem(parent) {}

// The spinners and click subscriptions end here, while the item is still whole; the base
// destructor, which deletes the child items, runs afterwards.
ScrollGrideVertical::~ScrollGrideVertical() {
  refreshRotate_.reset();
  loadingRotate_.reset();
  subscriptions_.Unsubscribe();
}

void ScrollGrideVertical::SetTempCell(QQmlComponent* component) {
  if (tempCell_ == component) return;
  tempCell_ = component;
  emit tempCellChanged();
}

QQuickItem* ScrollGrideVertical::Viewport() const {
  return flickable_;
}

// Starts hidden. The dynamic property "atTop" is what LayoutViewport reads to place the indicator
// at either end. Without a UI context spin stays null, so its users test it first.
QQuickItem* ScrollGrideVertical::MakeIndicator(const char* name, const char* imageName,
                                               double height, bool atTop,
                                               std::unique_ptr<UI::Spinner>& spin) {
  auto* indicator = new QQuickItem(this);
  indicator->setObjectName(QString::fromLatin1(name));
  indicator->setVisible(false);
  indicator->setHeight(height);
  indicator->setZ(1);
  indicator->setProperty("atTop", atTop);
  auto* image = new UI::SpriteImage(indicator);
  image->setObjectName(QString::fromLatin1(imageName));
  image->setSize(QSizeF(kSpinnerSize, kSpinnerSize));
  image->SetSource(QStringLiteral("Sprite/loadingIcon"));
  image->setTransformOrigin(QQuickItem::Center);
  if (UI::UiContext* context = UI::UiContext::Of(this))
    spin = std::make_unique<UI::Spinner>(context->Scheduler(), image, 45,
                                         std::chrono::milliseconds(500));
  return indicator;
}

bool ScrollGrideVertical::Init() {
  if (!tempCell_) {
    Log::Error("TempCell 不能为空");
    return false;
  }
  UI::UiContext* context = UI::UiContext::Of(this);
  if (!context) {
    Log::Error("view set-up: list without a UI context");
    return false;
  }
  flickable_ = context->Instantiate(QStringLiteral("UI/ScrollRect"), this);
  if (!flickable_) return false;
  // Set only once the flickable exists, so after a failure above the next setCellCount tries
  // again.
  inited_ = true;
  scrollRect_ = std::make_unique<ScrollRectRef>(flickable_.data());
  if (QQuickItem* content = scrollRect_->Content())
    content->setObjectName(QStringLiteral("content"));

  refreshObject_ =
      MakeIndicator("refreshText", "refreshImage", kRefreshHeight, true, refreshRotate_);
  loadingObject_ =
      MakeIndicator("LoadingObject", "LoadingImg", kLoadingHeight, false, loadingRotate_);
  // Gives the flickable its height, which the row count below is derived from.
  LayoutViewport();

  // The row size comes from the template.
  if (QQuickItem* probe = context->Instantiate(tempCell_, scrollRect_->Content())) {
    cellWidth_ = probe->width();
    cellHeight_ = probe->height();
    delete probe;
  }
  // With a viewport 500 high and rows of 120, 4.17 rounds up to 5, so CreateCells makes up to 6
  // views: the extra one covers the row that is partly scrolled in.
  row_ = ScrollMath::Rows(flickable_->height(), cellHeight_);

  connect(scrollRect_.get(), &ScrollRectRef::valueChanged, this, [this] { OnValueChange(); });
  // Called with true during the pull and with false at its release. The false call leaves the
  // indicator showing, because EndLoading is what hides it; IsShowLoading hears both calls
  // whatever TableAddLoading says.
  scrollRect_->ShowLoading = [this](bool b) {
    if (b && TableAddLoading) {
      loadingObject_->setVisible(true);
      if (loadingRotate_) loadingRotate_->Restart();
      lowerAnchor_ = 0.1;
      LayoutViewport();
    }
    if (IsShowLoading) IsShowLoading(b);
  };
  scrollRect_->LoadNewData = [this] {
    if (TableAddLoading && ScrollLoadData) ScrollLoadData();
  };
  scrollRect_->ShowRef = [this](bool b) {
    if (b && TableAddRefresh) {
      refreshObject_->setVisible(true);
      if (refreshRotate_) refreshRotate_->Restart();
      // Anchors count from below, so 0.9 frees the top tenth: in a list 800 high the viewport
      // moves to y = 80 and, with lowerAnchor_ at 0, becomes 720 high.
      upperAnchor_ = 0.9;
      LayoutViewport();
    }
    if (IsShowRefeshing) IsShowRefeshing(b);
  };
  scrollRect_->RefData = [this] {
    if (TableAddRefresh && ScrollRefData) ScrollRefData();
  };
  return true;
}

void ScrollGrideVertical::LayoutViewport() {
  const double w = width();
  const double h = height();
  if (flickable_) {
    flickable_->setPosition(QPointF(0, (1 - upperAnchor_) * h));
    flickable_->setSize(QSizeF(w, (upperAnchor_ - lowerAnchor_) * h));
  }
  for (QQuickItem* indicator : {refreshObject_.data(), loadingObject_.data()}) {
    if (!indicator) continue;
    indicator->setWidth(w);
    indicator->setY(indicator->property("atTop").toBool() ? 0 : h - indicator->height());
    if (auto* image = UI::FirstImage(indicator))
      image->setPosition(
          QPointF((w - image->width()) / 2, (indicator->height() - image->height()) / 2));
  }
  for (const auto& view : cellList_) {
    if (view) view->setWidth(w);
  }
}

void ScrollGrideVertical::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  if (!inited_) return;
  LayoutViewport();
  // Catches the list that had no height when it was set up. showHeight_ is recorded once, so later
  // size changes only lay out the viewport again.
  if (showHeight_ == 0 && newGeometry.height() > 0) UpdateScrollHeight();
}

// With a viewport of 500 and rows of 120, 3 rows give max(500, 360) = 500 and 10 rows give 1200.
void ScrollGrideVertical::ResizeContent() {
  if (!scrollRect_ || !flickable_) return;
  scrollRect_->SetContentHeight(
      ScrollMath::ContentHeight(flickable_->height(), cellHeight_, cellCount_));
}

// The rows are refilled even when the count is unchanged, so calling this again shows changed
// data; only the signal depends on a real change.
void ScrollGrideVertical::setCellCount(int count) {
  if (!inited_ && !Init()) return;
  const int clamped = count < 0 ? 0 : count;
  const bool changed = clamped != cellCount_;
  cellCount_ = clamped;
  ResizeContent();
  CreateCells();
  if (changed) emit cellCountChanged();
}

void ScrollGrideVertical::UpdateScrollHeight() {
  if (!inited_ || showHeight_ != 0 || !flickable_ || flickable_->height() <= 0) return;
  showHeight_ = flickable_->height();
  row_ = ScrollMath::Rows(showHeight_, cellHeight_);
  ResizeContent();
  CreateCells();
}

// Only tops up the pool. With row_ = 5, a count of 3 makes three views, and a later count of 10
// adds views 3, 4 and 5. A smaller count removes none; CellUpdate hides the surplus.
void ScrollGrideVertical::CreateCells() {
  UI::UiContext* context = UI::UiContext::Of(this);
  QQuickItem* content = scrollRect_ ? scrollRect_->Content() : nullptr;
  if (!context || !content) return;
  for (int i = 0; i <= row_; ++i) {
    if (i >= cellCount_ || int(cellList_.size()) >= i + 1) continue;
    QQuickItem* view = context->Instantiate(tempCell_, content);
    if (!view) return;
    view->setVisible(true);
    view->setScale(1);
    view->setPosition(QPointF(0, cellHeight_ * i));
    view->setWidth(flickable_->width());
    // The view owns the cell as its QObject parent, which is also how ScrollTableCell::Of finds
    // it.
    auto* cell = new ScrollTableCell(view);
    cell->SetObjIndex(i);
    if (QQuickItem* button = UI::FirstButton(view)) {
      // The index is read at click time, because the view may have been recycled to another row
      // since it was made.
      QPointer<ScrollTableCell> weak(cell);
      subscriptions_.Add(UI::Clicks(button).Subscribe([this, weak](const Rx::Unit&) {
        if (weak && CellClick) CellClick(weak->Index());
      }));
    }
    cellList_.push_back(view);
  }
  RefreshAllCells();
}

// Refreshes at once so that the new listener fills the rows already shown; the earlier listeners
// are called again too.
ScrollGrideVertical::ListenerId ScrollGrideVertical::AddCellListener(CellListener call) {
  const ListenerId id = nextListener_++;
  onCellUpdateList_.emplace(id, std::move(call));
  RefreshAllCells();
  return id;
}

void ScrollGrideVertical::RemoveCellListener(ListenerId id) {
  onCellUpdateList_.erase(id);
}

void ScrollGrideVertical::RefreshAllCells() {
  for (const auto& view : cellList_) {
    if (view) CellUpdate(view);
  }
}

// y is negated because ScrollMath counts upwards: a view at y = 360 with rows of 120 gives
// |ceiling(-3)| = 3. A view past the last row is hidden without calling the listeners, but stays
// in the pool for later use.
void ScrollGrideVertical::CellUpdate(QQuickItem* view) {
  ScrollTableCell* cell = ScrollTableCell::Of(view);
  if (!cell) return;
  const auto pos = ScrollMath::CellFor(view->x(), -view->y(), cellWidth_, cellHeight_);
  cell->UpdatPos(pos.x, pos.y, pos.index);
  if (pos.index >= allRow()) {
    view->setVisible(false);
    return;
  }
  view->setVisible(true);
  // A copy: a listener may add or remove listeners.
  auto listeners = onCellUpdateList_;
  for (auto& [id, call] : listeners) {
    if (call) call(cell);
  }
}

// Only views that Recycle moves are refilled; the others keep their content, which keeps scrolling
// cheap. Positions are negated on the way in and out to match its upward axis.
void ScrollGrideVertical::OnValueChange() {
  if (!scrollRect_) return;
  const double top = scrollRect_->Top();
  const double contentHeight = scrollRect_->ContentHeight();
  const int pool = row_ + 1;
  for (const auto& view : cellList_) {
    if (!view) continue;
    const auto moved = ScrollMath::Recycle(top, -view->y(), cellHeight_, pool, contentHeight);
    if (!moved) continue;
    view->setY(-*moved);
    CellUpdate(view);
  }
}

// To be called by the owner when its refresh has finished, since releasing the pull does not hide
// the indicator. Resetting the anchor gives the top tenth back to the viewport.
void ScrollGrideVertical::EndRefresh() {
  if (refreshRotate_) refreshRotate_->Pause();
  if (refreshObject_) refreshObject_->setVisible(false);
  upperAnchor_ = 1;
  LayoutViewport();
}

void ScrollGrideVertical::EndLoading() {
  Log::Debug("ending");
  if (loadingRotate_) loadingRotate_->Pause();
  if (loadingObject_) loadingObject_->setVisible(false);
  lowerAnchor_ = 0;
  LayoutViewport();
}

}  // namespace Orvanta::Common

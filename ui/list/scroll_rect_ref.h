#pragma once
// The list's scroll view (a vertical Flickable, which is also the clipping viewport)
// extended to detect the two pulls: down past the start by more than 60 units
// (refresh) and up past the end (load more).
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <functional>

namespace Orvanta::Common {

class ScrollRectRef : public QObject {
  Q_OBJECT
 public:
  explicit ScrollRectRef(QQuickItem* flickable, QObject* parent = nullptr);

  float refDist = -60;
  bool isRef = false;
  bool isLoad = false;
  bool isDrag = false;
  std::function<void(bool)> ShowLoading;
  std::function<void()> LoadNewData;
  std::function<void(bool)> ShowRef;
  std::function<void()> RefData;

  QQuickItem* Flickable() const { return flickable_; }
  QQuickItem* Content() const;
  // Scroll offset (the content's top offset) and the content's height.
  double Top() const;
  void SetTop(double top);
  double ContentHeight() const;
  void SetContentHeight(double height);
  double NormalizedPosition() const;

  // The begin-drag and end-drag handlers, and the scroll-position listener.
  void OnBeginDrag();
  void OnEndDrag();
  void OnScroll();

 signals:
  // Every scroll-position change (after the pull detection).
  void valueChanged();

 private slots:
  void HandleDragStarted() { OnBeginDrag(); }
  void HandleDragEnded() { OnEndDrag(); }
  void HandleContentY() { OnScroll(); }

 private:
  QPointer<QQuickItem> flickable_;
};

}  // namespace Orvanta::Common

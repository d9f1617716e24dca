#pragma once
// What the library pages share: their named view parts, the buttons that run route
// actions, the title in the top bar, toasts in the page's parent container, and the
// list view the logic drives on a list component.
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "library/list_view.h"
#include "library/page/study_scroll.h"
#include "platform/platform.h"
#include "ui/nav/base_panel.h"

namespace Orvanta::Panel {

class LibraryPage : public BasePanel {
  Q_OBJECT
 public:
  using BasePanel::BasePanel;

  // The view part named `name` (objectName), or null.
  QQuickItem* Named(const QString& name) const;
  // The title text of the top bar, made on first use.
  void SetTitle(const QString& title);
  QString Title() const;
  // A 2 s toast in the page's parent container.
  void Toast(const QString& text, Library::ToastKind kind) const;
  // The container of toasts and alerts.
  QQuickItem* Container() const;
  static const Platform::Platform& Services();
  static std::string UserId();

  std::vector<Rx::Observable<RouteAction>> GenerateMutexRouteActions() override;

 protected:
  // Buttons (by name) whose clicks run an action, throttled as navigation controls.
  virtual std::vector<std::pair<QString, std::function<void()>>> RouteButtons() { return {}; }
  // A plain click handler, held for the page's lifetime.
  void OnClick(const QString& name, std::function<void()> action);

 private:
  QPointer<QQuickItem> title_;
};

// The logic's list view on a page and its list component.
template <class Scroll, class Entry>
class GridListView final : public Library::ListView<Entry> {
 public:
  GridListView(LibraryPage& page, Scroll*& scroll) : page_(page), scroll_(scroll) {}
  void EndRefresh() override {
    if (auto* grid = Grid()) grid->EndRefresh();
  }
  void EndLoading() override {
    if (auto* grid = Grid()) grid->EndLoading();
  }
  void SetLoadMore(bool on) override {
    if (auto* grid = Grid()) grid->TableAddLoading = on;
  }
  void SetTitle(const std::string& title) override {
    page_.SetTitle(QString::fromStdString(title));
  }
  void SetEntries(const std::vector<Entry>& entries) override {
    if (scroll_) scroll_->ModelList = entries;
  }
  void SetCellCount(int count, bool showEmpty) override {
    if (!scroll_) return;
    scroll_->ShowCells(count, showEmpty);
    if (auto* grid = Grid()) grid->RefreshAllCells();
  }
  void Toast(const std::string& text, Library::ToastKind kind) override {
    page_.Toast(QString::fromStdString(text), kind);
  }

 private:
  Common::ScrollGrideVertical* Grid() const { return scroll_ ? scroll_->Grid() : nullptr; }
  LibraryPage& page_;
  Scroll*& scroll_;
};

}  // namespace Orvanta::Panel

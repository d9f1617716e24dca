#pragma once
// What a study list page shows, as the list logic drives it. The pages implement it on
// their grid, title and toasts; tests record it.
#include <string>
#include <vector>

namespace Orvanta::Library {

enum class ToastKind { Success, Error };

template <class Entry>
class ListView {
 public:
  virtual ~ListView() = default;
  virtual void EndRefresh() = 0;
  virtual void EndLoading() = 0;
  virtual void SetLoadMore(bool on) = 0;
  virtual void SetTitle(const std::string& title) = 0;
  // The list component's entries.
  virtual void SetEntries(const std::vector<Entry>& entries) = 0;
  // The grid's cell count, and whether the empty-state view shows.
  virtual void SetCellCount(int count, bool showEmpty) = 0;
  virtual void Toast(const std::string& text, ToastKind kind) = 0;
};

}  // namespace Orvanta::Library

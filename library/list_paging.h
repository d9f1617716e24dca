#pragma once
// The paging rule of the study lists (the library's tabs and a folder's studies): a
// refresh asks for page 1 and starts the list anew when it answers, a load-more asks
// for the next page and an empty one ends the paging; a failure ends both states, stops
// the paging and shows its message; the empty view shows only for an empty first page.
#include <cstdint>
#include <string>
#include <vector>

#include "library/list_view.h"

namespace Orvanta::Library {

template <class Entry>
class ListPaging {
 public:
  explicit ListPaging(ListView<Entry>& view) : view_(view) {}

  int32_t PageNum() const { return pageNum_; }
  bool IsRefresh() const { return isRefresh_; }
  bool IsLoading() const { return isLoading_; }
  bool LoadMoreOn() const { return loadMore_; }

  void StartRefresh() {
    pageNum_ = 1;
    isRefresh_ = true;
    // A first page may have more behind it, whatever an earlier list held.
    SetLoadMore(true);
  }
  void StartLoadMore() {
    isLoading_ = true;
    ++pageNum_;
  }
  void SetLoadMore(bool on) {
    loadMore_ = on;
    view_.SetLoadMore(on);
  }
  void Fail(const std::string& message) {
    EndRefresh();
    EndLoading();
    SetLoadMore(false);
    view_.Toast(message, ToastKind::Error);
  }
  // A page arrived: appends it to `list` (emptied first on a refresh). False, with the
  // paging stopped and `list` kept, for an empty page asked for by a load-more.
  bool Take(std::vector<Entry>& list, const std::vector<Entry>& page) {
    if (EndLoading() && page.empty()) {
      SetLoadMore(false);
      return false;
    }
    if (EndRefresh()) list.clear();
    list.insert(list.end(), page.begin(), page.end());
    return true;
  }
  void ShowCount(const std::vector<Entry>& list) {
    if (pageNum_ != 1 || !list.empty())
      view_.SetCellCount(static_cast<int>(list.size()), false);
    else
      view_.SetCellCount(0, true);
  }

 private:
  bool EndRefresh() {
    if (!isRefresh_) return false;
    isRefresh_ = false;
    view_.EndRefresh();
    return true;
  }
  bool EndLoading() {
    if (!isLoading_) return false;
    isLoading_ = false;
    view_.EndLoading();
    return true;
  }

  ListView<Entry>& view_;
  int32_t pageNum_ = 1;
  bool isRefresh_ = false;
  bool isLoading_ = false;
  bool loadMore_ = true;
};

}  // namespace Orvanta::Library

#pragma once
// The search page's logic: a key searched over all departments or one, page by page,
// and the history of keys.
#include <cstdint>
#include <string>
#include <vector>

#include "core/rx/subscription.h"
#include "library/list_view.h"
#include "library/search_history.h"
#include "net/observable_response.h"
#include "net/records/model_info.h"
#include "platform/platform.h"

namespace Orvanta::Library {

class SearchView : public ListView<DOs::ModelListInfo> {
 public:
  virtual void ShowResults(bool shown) = 0;
  virtual void ShowHistory(bool shown) = 0;
  // Newest first.
  virtual void DrawHistory(const std::vector<std::string>& keys) = 0;
  // The department strip back to "全部".
  virtual void ResetTabs() = 0;
};

class StudySearch {
 public:
  using Entry = DOs::ModelListInfo;
  using Answer = Define::ObservableResponse<DOs::ModelDataInfo>;
  static constexpr const char* kAllType = "-1";
  static constexpr const char* kSearchFailure = "搜索模型列表失败";

  StudySearch(const Platform::Platform& platform, SearchView& view, std::string userId);
  ~StudySearch();

  // The strip's tabs: "全部" (type "-1") and the departments passed in.
  static std::vector<DOs::DepartmentInfo> Tabs(const std::vector<DOs::DepartmentInfo>& list);

  // Submit or a history tap.
  void Search(const std::string& key);
  void SwitchTab(const std::string& type, const std::string& key);
  void LoadMore();
  // The clear button: results hidden, the history shown when there is one.
  void ClearField();
  void ClearHistory();
  std::string RequestUrl() const;
  void Apply(const Answer& answer);

  const SearchHistory& History() const { return history_; }
  const std::string& DepartmentType() const { return departmentType_; }
  int32_t PageNum() const { return pageNum_; }
  bool LoadMoreOn() const { return loadMore_; }
  const std::vector<Entry>& CurrentModelList() const { return currentModelList_; }

  int32_t pageSzie = 10;

 private:
  void Request();
  void SetLoadMore(bool on);

  Platform::Platform platform_;
  SearchView& view_;
  std::string userId_;
  SearchHistory history_;
  std::string key_;
  std::string departmentType_ = kAllType;
  int32_t pageNum_ = 1;
  bool isLoading_ = false;
  bool loadMore_ = true;
  std::vector<Entry> currentModelList_;
  Rx::CompositeSubscription requests_;
};

}  // namespace Orvanta::Library

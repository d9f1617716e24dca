#pragma once
// A patient folder: the studies of one patient, page by page.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/rx/subscription.h"
#include "library/list_view.h"
#include "net/observable_response.h"
#include "net/records/model_info.h"
#include "platform/platform.h"

namespace Orvanta::Library {

class FolderStudies {
 public:
  using Entry = DOs::ModelInfo;
  using Answer = Define::ObservableResponse<DOs::FloderDetail>;

  // `folder` is the study list entry of the folder.
  FolderStudies(const Platform::Platform& platform, ListView<Entry>& view,
                DOs::ModelListInfo folder);
  ~FolderStudies();

  std::string RequestUrl() const;
  void Load();
  void Refresh();
  void LoadMore();
  void Apply(const Answer& answer);

  // The resume value for the study list when the folder is left: "reload" once it
  // holds fewer than 2 studies (it became a single entry, or went).
  std::optional<std::string> LeaveValue() const;
  // One management entry per study: count 1, the folder's age.
  std::vector<DOs::ModelListInfo> ManageEntries() const;

  const DOs::ModelListInfo& Folder() const { return lisInfo_; }
  const std::vector<Entry>& CurrentModelList() const { return currentModelList_; }
  int32_t PageNum() const { return pageNum_; }
  bool LoadMoreOn() const { return loadMore_; }

  int32_t pageSzie = 20;

 private:
  void SetLoadMore(bool on);

  Platform::Platform platform_;
  ListView<Entry>& view_;
  DOs::ModelListInfo lisInfo_;
  int32_t pageNum_ = 1;
  std::vector<Entry> currentModelList_;
  bool isRefresh_ = false;
  bool isLoading_ = false;
  bool loadMore_ = true;
  Rx::CompositeSubscription requests_;
};

}  // namespace Orvanta::Library

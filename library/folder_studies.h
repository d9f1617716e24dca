#pragma once
// A patient folder: the studies of one patient, page by page.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/rx/subscription.h"
#include "library/list_paging.h"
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
  int32_t PageNum() const { return paging_.PageNum(); }
  bool LoadMoreOn() const { return paging_.LoadMoreOn(); }

  int32_t pageSzie = 20;

 private:
  Platform::Platform platform_;
  ListView<Entry>& view_;
  DOs::ModelListInfo lisInfo_;
  ListPaging<Entry> paging_{view_};
  std::vector<Entry> currentModelList_;
  Rx::CompositeSubscription requests_;
};

}  // namespace Orvanta::Library

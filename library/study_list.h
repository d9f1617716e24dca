#pragma once
// The study list of the home tab: the departments, one department's entries page by
// page, the per-department cache shown at once on a tab switch, the new-studies toast
// from "LastTime", and the acceptance of shared studies.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "account/share_message.h"
#include "core/rx/subscription.h"
#include "library/list_paging.h"
#include "library/list_view.h"
#include "net/observable_response.h"
#include "net/records/model_info.h"
#include "platform/platform.h"

namespace Orvanta::Library {

// Where a tap on a list entry leads: a folder (more than one study), the model page
// (one study), or nowhere.
enum class EntryTarget { None, Folder, Study };
EntryTarget TargetOf(const DOs::ModelListInfo& entry);

class StudyList {
 public:
  using Entry = DOs::ModelListInfo;
  using Answer = Define::ObservableResponse<DOs::ModelDataInfo>;
  using Departments = std::vector<DOs::DepartmentInfo>;

  static constexpr const char* kRequestTimeKey = "requesTime_";
  static constexpr const char* kListFailure = "请求模型列表失败";

  // `userId` of the signed-in user; `platform` and `view` outlive the list.
  StudyList(const Platform::Platform& platform, ListView<Entry>& view, std::string userId);
  ~StudyList();

  // Asks for the departments; on success `showDepartments` gets them, the first one is
  // selected and its list loaded. A failure shows its message.
  void Start(std::function<void(const Departments&)> showDepartments);
  // One request for `pageNum` of the department shown.
  void Load();
  void Refresh();
  void LoadMore();
  void SwitchTab(const std::string& type);
  // An accepted offer from the session's share stream ("" -> ids, "$u" -> sharer).
  void AcceptShare(const ShareInfo& share);

  // The request's address (reads the stored time of the department).
  std::string RequestUrl() const;
  // Applies an answer stamped with the department of its request.
  void Apply(Answer answer);

  const std::string& DepartmentType() const { return departmentType_; }
  int32_t PageNum() const { return paging_.PageNum(); }
  bool IsRefresh() const { return paging_.IsRefresh(); }
  bool IsLoading() const { return paging_.IsLoading(); }
  bool LoadMoreOn() const { return paging_.LoadMoreOn(); }
  const std::vector<Entry>& CurrentModelList() const { return currentModelList_; }
  const std::map<std::string, std::vector<Entry>>& Cache() const { return allModelItemCache_; }
  const Departments& SelectContentList() const { return selectContentList_; }

  int32_t pageSzie = 10;

 private:
  Platform::Platform platform_;
  ListView<Entry>& view_;
  std::string userId_;
  ListPaging<Entry> paging_{view_};
  std::string departmentType_ = "0";
  std::vector<Entry> currentModelList_;
  std::map<std::string, std::vector<Entry>> allModelItemCache_;
  Departments selectContentList_;
  Rx::CompositeSubscription requests_;
};

}  // namespace Orvanta::Library

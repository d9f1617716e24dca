/*
 * Loads a user's studies department by department and keeps the view in step. Start picks the
 * first department, and Load, Refresh, LoadMore and SwitchTab all end in one request built from
 * departmentType_ and the page number of paging_. Its answer comes back through Apply, which
 * updates the list shown, the cache and the stored request time. Both page number and department
 * must therefore be set before Load is called.
 */
#include "library/study_list.h"

#include <charconv>

#include "core/log/log.h"
#include "core/record/json.h"
#include "core/text/text.h"
#include "library/library_calls.h"
#include "library/library_texts.h"
#include "net/network_link.h"
#include "net/service_call.h"

namespace Orvanta::Library {

// A count of zero or below leads nowhere.
EntryTarget TargetOf(const DOs::ModelListInfo& entry) {
  if (entry.count > 1) return EntryTarget::Folder;
  if (entry.count == 1) return EntryTarget::Study;
  return EntryTarget::None;
}

StudyList::StudyList(const Platform::Platform& platform, ListView<Entry>& view, std::string userId)
    : platform_(platform), view_(view), userId_(std::move(userId)) {}

StudyList::~StudyList() {
  // The callbacks hold a bare this and use view_ and paging_, so the subscriptions end before the
  // members are destroyed.
  requests_.Unsubscribe();
}

void StudyList::Start(std::function<void(const Departments&)> showDepartments) {
  using Reply = Define::ObservableResponse<Departments>;
  requests_.Add(Define::ServiceGet<Departments>(Define::NetworkLink::GetDepartmentList(),
                                                *platform_.scheduler)
                    .Subscribe([this, show = std::move(showDepartments)](const Reply& reply) {
                      if (reply.code != 200) {
                        view_.Toast(reply.message, ToastKind::Error);
                        return;
                      }
                      selectContentList_ = reply.data.value_or(Departments{});
                      if (show) show(selectContentList_);
                      // Without departments no list is requested and departmentType_ keeps its
                      // previous value.
                      if (selectContentList_.empty()) return;
                      departmentType_ = Text::OrEmpty(selectContentList_.front().type);
                      Load();
                    }));
}

std::string StudyList::RequestUrl() const {
  const std::string key = kRequestTimeKey + departmentType_;
  // Stays empty until a first answer for this department has been applied, which lets StudyListUrl
  // tell "no earlier request" from a stored time.
  std::optional<std::string> lastTime;
  if (platform_.preferences->Contains(key)) lastTime = platform_.preferences->GetString(key, "");
  return StudyListUrl(userId_, pageSzie, paging_.PageNum(), departmentType_, lastTime);
}

void StudyList::Load() {
  // Copied now because departmentType_ may change before the answer arrives; the copy is stamped
  // on the answer for Apply to compare.
  const std::string type = departmentType_;
  requests_.Add(Define::ServiceGet<DOs::ModelDataInfo>(RequestUrl(), *platform_.scheduler)
                    .Map([type](Answer answer) {
                      if (answer.data) answer.data->departmentType = type;
                      return answer;
                    })
                    .Subscribe([this](const Answer& answer) { Apply(answer); }));
}

void StudyList::Refresh() {
  paging_.StartRefresh();
  Load();
}

void StudyList::LoadMore() {
  paging_.StartLoadMore();
  Load();
}

void StudyList::SwitchTab(const std::string& type) {
  currentModelList_.clear();
  departmentType_ = type;
  if (const auto cached = allModelItemCache_.find(type); cached != allModelItemCache_.end()) {
    const std::vector<Entry>& entries = cached->second;
    view_.SetEntries(entries);
    if (!entries.empty()) {
      // A provisional title from the cached entries, leaving out default studies: counts 3 and 1
      // plus a default entry give 4. The refresh below replaces it with the service's own number.
      int32_t total = 0;
      for (const Entry& e : entries)
        if (e.arStudies.isdefault != 1) total += e.count;
      view_.SetTitle(ArchiveTitle(total));
      view_.SetCellCount(static_cast<int>(entries.size()), false);
    } else {
      view_.SetTitle(ArchiveTitle(0));
      view_.SetCellCount(0, true);
    }
  }
  Refresh();
}

void StudyList::Apply(Answer answer) {
  // Checked before the code, so an answer without data shows the fixed text whatever its message
  // says.
  if (!answer.data) return paging_.Fail(kListFailure);
  if (answer.code != 200) return paging_.Fail(answer.message);
  DOs::ModelDataInfo& data = *answer.data;
  // Drops a late answer: if "2" was asked for and the user has since moved to "5", the stamp "2"
  // no longer matches.
  if (Text::OrEmpty(data.departmentType) != departmentType_) return;
  if (!paging_.Take(currentModelList_, data.studyList)) return;
  if (data.fileNum != 0) view_.Toast(NewStudiesText(data.fileNum), ToastKind::Success);
  view_.SetTitle(ArchiveTitle(data.num));
  view_.SetEntries(currentModelList_);
  allModelItemCache_[departmentType_] = currentModelList_;
  // With 24 entries held and num 24 there is nothing more to fetch; with 20 held, loading stays
  // on.
  if (static_cast<int64_t>(currentModelList_.size()) >= data.num) paging_.SetLoadMore(false);
  paging_.ShowCount(currentModelList_);
  // Written only once an answer has been accepted, so a failed or dropped one leaves the earlier
  // time for the next request.
  platform_.preferences->SetString(kRequestTimeKey + departmentType_, DateTime::Now().ToString());
}

void StudyList::AcceptShare(const ShareInfo& share) {
  if (share.empty() || !share.begin()->first.empty()) return;
  std::vector<int32_t> ids;
  for (const std::string& text : share.begin()->second) {
    int32_t id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    // The whole text must be a number in int32_t range: "12a" stops at the "a" and an overflow
    // sets the error. One bad id gives up the entire offer, before anything is sent.
    if (error != std::errc() || end != text.data() + text.size()) {
      Log::Debug("分享的模型编号无效");
      return;
    }
    ids.push_back(id);
  }
  const auto sharer = share.find(std::string(kAcceptedSharerKey));
  if (sharer == share.end() || sharer->second.empty()) {
    Log::Debug("分享消息没有分享者");
    return;
  }
  using Reply = Define::ObservableResponse<Json::Value>;
  requests_.Add(Define::ServicePostJson<Json::Value>(
                    Define::NetworkLink::ShareModeInfo(),
                    AcceptShareBody(userId_, ids, sharer->second.front()), *platform_.scheduler)
                    .Subscribe([this](const Reply& reply) {
                      if (reply.code == 200)
                        Refresh();
                      else
                        view_.Toast(reply.message, ToastKind::Error);
                    }));
}

}  // namespace Orvanta::Library

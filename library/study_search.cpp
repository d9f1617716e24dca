/*
 * Runs a keyword search page by page and switches the view between results and history. Search and
 * SwitchTab start again at page one, LoadMore goes one page further, and all three send their
 * request through Request, whose answer ends in Apply. The key, department and page number are
 * shared state that RequestUrl reads, so they are set before the request.
 */
#include "library/study_search.h"

#include "core/text/text.h"
#include "library/library_calls.h"
#include "library/library_texts.h"
#include "net/service_call.h"

namespace Orvanta::Library {

// history_ is built from userId_, as the parameter has been moved from by then; this relies on
// userId_ being declared before history_.
StudySearch::StudySearch(const Platform::Platform& platform, SearchView& view, std::string userId)
    : platform_(platform),
      view_(view),
      userId_(std::move(userId)),
      history_(*platform.preferences, userId_) {}

StudySearch::~StudySearch() {
  requests_.Unsubscribe();
}

std::vector<DOs::DepartmentInfo> StudySearch::Tabs(const std::vector<DOs::DepartmentInfo>& list) {
  std::vector<DOs::DepartmentInfo> tabs{{"0", "全部", kAllType}};
  tabs.insert(tabs.end(), list.begin(), list.end());
  return tabs;
}

void StudySearch::Search(const std::string& key) {
  // An empty key sends no request and is not added to the history.
  if (key.empty()) {
    view_.ShowResults(false);
    view_.ShowHistory(!history_.Empty());
    return;
  }
  key_ = key;
  departmentType_ = kAllType;
  pageNum_ = 1;
  view_.ResetTabs();
  view_.ShowHistory(false);
  SetLoadMore(true);
  Request();
  history_.Add(key);
  view_.DrawHistory(history_.NewestFirst());
}

void StudySearch::SwitchTab(const std::string& type, const std::string& key) {
  key_ = key;
  departmentType_ = type;
  pageNum_ = 1;
  SetLoadMore(true);
  Request();
}

void StudySearch::LoadMore() {
  ++pageNum_;
  Request();
  isLoading_ = true;
}

void StudySearch::ClearField() {
  view_.ShowResults(false);
  view_.ShowHistory(!history_.Empty());
}

void StudySearch::ClearHistory() {
  history_.Clear();
  view_.DrawHistory({});
}

std::string StudySearch::RequestUrl() const {
  return SearchUrl(userId_, pageSzie, pageNum_, key_, departmentType_);
}

void StudySearch::Request() {
  const std::string type = departmentType_;
  requests_.Add(Define::ServiceGet<DOs::ModelDataInfo>(RequestUrl(), *platform_.scheduler)
                    .Map([type](Answer answer) {
                      if (answer.data) answer.data->departmentType = type;
                      return answer;
                    })
                    .Subscribe([this](const Answer& answer) { Apply(answer); }));
}

void StudySearch::SetLoadMore(bool on) {
  loadMore_ = on;
  view_.SetLoadMore(on);
}

void StudySearch::Apply(const Answer& answer) {
  if (answer.code != 200 || !answer.data) {
    if (isLoading_) {
      isLoading_ = false;
      view_.EndLoading();
    }
    SetLoadMore(false);
    // The answer's own message is used only when data came with it; otherwise the fixed text is
    // shown.
    view_.Toast(answer.data ? answer.message : std::string(kSearchFailure), ToastKind::Error);
    return;
  }
  const DOs::ModelDataInfo& data = *answer.data;
  if (Text::OrEmpty(data.departmentType) != departmentType_) return;
  if (isLoading_) {
    isLoading_ = false;
    view_.EndLoading();
    // An empty further page ends the paging and leaves the entries and title as they are.
    if (data.studyList.empty()) return SetLoadMore(false);
  }
  // Page one replaces the old results and later pages append: 10 entries and then 4 make 14.
  if (pageNum_ == 1) currentModelList_.clear();
  view_.SetTitle(SearchTitle(data.num));
  view_.ShowResults(true);
  currentModelList_.insert(currentModelList_.end(), data.studyList.begin(), data.studyList.end());
  if (pageNum_ != 1 || !currentModelList_.empty()) {
    view_.SetEntries(currentModelList_);
    view_.SetCellCount(static_cast<int>(currentModelList_.size()), false);
  } else {
    view_.SetCellCount(0, true);
  }
}

}  // namespace Orvanta::Library

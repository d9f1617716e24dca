#include "library/folder_studies.h"

#include "core/text/text.h"
#include "library/library_calls.h"
#include "library/library_texts.h"
#include "net/service_call.h"

namespace Orvanta::Library {

FolderStudies::FolderStudies(const Platform::Platform& platform, ListView<Entry>& view,
                             DOs::ModelListInfo folder)
    : platform_(platform), view_(view), lisInfo_(std::move(folder)) {}

FolderStudies::~FolderStudies() {
  requests_.Unsubscribe();
}

std::string FolderStudies::RequestUrl() const {
  return FolderUrl(Text::OrEmpty(lisInfo_.arStudies.userID),
                   Text::OrEmpty(lisInfo_.arStudies.patientUID), pageSzie, pageNum_);
}

void FolderStudies::Load() {
  requests_.Add(Define::ServiceGet<DOs::FloderDetail>(RequestUrl(), *platform_.scheduler)
                    .Subscribe([this](const Answer& answer) { Apply(answer); }));
}

void FolderStudies::Refresh() {
  pageNum_ = 1;
  isRefresh_ = true;
  SetLoadMore(true);
  Load();
}

void FolderStudies::LoadMore() {
  isLoading_ = true;
  ++pageNum_;
  Load();
}

void FolderStudies::SetLoadMore(bool on) {
  loadMore_ = on;
  view_.SetLoadMore(on);
}

void FolderStudies::Apply(const Answer& answer) {
  if (answer.code != 200 || !answer.data) {
    if (isRefresh_) {
      isRefresh_ = false;
      view_.EndRefresh();
    }
    if (isLoading_) {
      isLoading_ = false;
      view_.EndLoading();
    }
    SetLoadMore(false);
    view_.Toast(answer.message, ToastKind::Error);
    return;
  }
  const DOs::FloderDetail& data = *answer.data;
  view_.SetTitle(ArchiveTitle(data.Count));
  if (isLoading_) {
    isLoading_ = false;
    view_.EndLoading();
    if (data.ArStudies.empty()) return SetLoadMore(false);
  }
  if (isRefresh_) {
    isRefresh_ = false;
    view_.EndRefresh();
    currentModelList_.clear();
  }
  currentModelList_.insert(currentModelList_.end(), data.ArStudies.begin(), data.ArStudies.end());
  view_.SetEntries(currentModelList_);
  if (pageNum_ != 1 || !currentModelList_.empty())
    view_.SetCellCount(static_cast<int>(currentModelList_.size()), false);
  else
    view_.SetCellCount(0, true);
}

std::optional<std::string> FolderStudies::LeaveValue() const {
  if (currentModelList_.size() < 2) return std::string("reload");
  return std::nullopt;
}

std::vector<DOs::ModelListInfo> FolderStudies::ManageEntries() const {
  std::vector<DOs::ModelListInfo> entries;
  for (const Entry& study : currentModelList_) {
    DOs::ModelListInfo entry;
    entry.count = 1;
    entry.age = lisInfo_.age;
    entry.arStudies = study;
    entries.push_back(entry);
  }
  return entries;
}

}  // namespace Orvanta::Library

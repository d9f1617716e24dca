/*
 * Loads one patient's studies page by page into a list view. Refresh and LoadMore set the paging
 * state first, because Load builds its address from the current page number. The answer arrives in
 * Apply, which updates the title, the held list and the view.
 */
#include "library/folder_studies.h"

#include "core/text/text.h"
#include "library/library_calls.h"
#include "library/library_texts.h"
#include "net/service_call.h"

namespace Orvanta::Library {

FolderStudies::FolderStudies(const Platform::Platform& platform, ListView<Entry>& view,
                             DOs::ModelListInfo folder)
    : platform_(platform), view_(view), lisInfo_(std::move(folder)) {}

// The callback in Load captures this, so the subscriptions must end before the object goes.
FolderStudies::~FolderStudies() {
  requests_.Unsubscribe();
}

std::string FolderStudies::RequestUrl() const {
  return FolderUrl(Text::OrEmpty(lisInfo_.arStudies.userID),
                   Text::OrEmpty(lisInfo_.arStudies.patientUID), pageSzie, paging_.PageNum());
}

void FolderStudies::Load() {
  requests_.Add(Define::ServiceGet<DOs::FloderDetail>(RequestUrl(), *platform_.scheduler)
                    .Subscribe([this](const Answer& answer) { Apply(answer); }));
}

void FolderStudies::Refresh() {
  paging_.StartRefresh();
  Load();
}

void FolderStudies::LoadMore() {
  paging_.StartLoadMore();
  Load();
}

void FolderStudies::Apply(const Answer& answer) {
  // A failed answer leaves the title and the list as they were.
  if (answer.code != 200 || !answer.data) return paging_.Fail(answer.message);
  const DOs::FloderDetail& data = *answer.data;
  view_.SetTitle(ArchiveTitle(data.Count));
  if (!paging_.Take(currentModelList_, data.ArStudies)) return;
  view_.SetEntries(currentModelList_);
  paging_.ShowCount(currentModelList_);
}

std::optional<std::string> FolderStudies::LeaveValue() const {
  // An empty list also gives "reload", for instance when leaving before a page has arrived.
  if (currentModelList_.size() < 2) return std::string("reload");
  return std::nullopt;
}

std::vector<DOs::ModelListInfo> FolderStudies::ManageEntries() const {
  std::vector<DOs::ModelListInfo> entries;
  for (const Entry& study : currentModelList_) {
    DOs::ModelListInfo entry;
    // With count 1, BatchDeleteBody names the study by its GUID and not the whole patient.
    entry.count = 1;
    entry.age = lisInfo_.age;
    entry.arStudies = study;
    entries.push_back(entry);
  }
  return entries;
}

}  // namespace Orvanta::Library

#pragma once
// The management page's selection of list entries, and what it sends: the batch
// deletion and the share message.
#include <string>
#include <vector>

#include "net/records/model_info.h"

namespace Orvanta::Library {

class StudySelection {
 public:
  using Entry = DOs::ModelListInfo;

  explicit StudySelection(std::vector<Entry> entries = {}) : entries_(std::move(entries)) {}

  // Selects the entry, or deselects it when it was selected.
  void Toggle(size_t index);
  void SelectAll();
  bool IsSelected(size_t index) const;

  const std::vector<Entry>& Entries() const { return entries_; }
  // In the order of selection.
  const std::vector<Entry>& CheckModeList() const { return checkModeList_; }
  bool CanSelectAll() const { return !entries_.empty(); }
  bool ActionsActive() const { return !checkModeList_.empty(); }

  std::string DeleteBody(const std::string& userId) const;
  // The clipboard message of the selected studies' ids from `sharerId`.
  std::string ShareText(const std::string& sharerId) const;

 private:
  std::vector<Entry> entries_;
  std::vector<Entry> checkModeList_;
};

}  // namespace Orvanta::Library

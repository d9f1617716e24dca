/*
 * Tracks which list entries are ticked and builds the deletion body and share message from them.
 * The selection holds copies of the entries, not their indexes.
 */
#include "library/study_selection.h"

#include <algorithm>

#include "account/share_message.h"
#include "library/library_calls.h"

namespace Orvanta::Library {

void StudySelection::Toggle(size_t index) {
  if (index >= entries_.size()) return;
  const Entry& entry = entries_[index];
  // Matched by equality, so entries that compare equal are selected and deselected as one.
  const auto at = std::find(checkModeList_.begin(), checkModeList_.end(), entry);
  if (at != checkModeList_.end())
    checkModeList_.erase(at);
  else
    checkModeList_.push_back(entry);
}

void StudySelection::SelectAll() {
  // Replaces the selection, so nothing is doubled and the order becomes that of the list.
  checkModeList_ = entries_;
}

bool StudySelection::IsSelected(size_t index) const {
  return index < entries_.size() && std::find(checkModeList_.begin(), checkModeList_.end(),
                                              entries_[index]) != checkModeList_.end();
}

std::string StudySelection::DeleteBody(const std::string& userId) const {
  return BatchDeleteBody(userId, checkModeList_);
}

std::string StudySelection::ShareText(const std::string& sharerId) const {
  std::vector<std::string> ids;
  for (const Entry& entry : checkModeList_) ids.push_back(std::to_string(entry.arStudies.id));
  return WriteShareMessage(ids, sharerId);
}

}  // namespace Orvanta::Library

/*
 * Keeps the recent search keys in memory and writes the whole list back to the preferences after
 * each change. The constructor splits the stored text at the commas that Store puts between the
 * keys.
 */
#include "library/search_history.h"

#include <algorithm>

namespace Orvanta::Library {

SearchHistory::SearchHistory(Platform::Preferences& preferences, std::string userId)
    : preferences_(preferences), storeKey_(kKey + userId) {
  const std::string stored = preferences_.GetString(storeKey_, "");
  if (stored.empty()) return;
  size_t start = 0;
  for (size_t at = stored.find(','); at != std::string::npos; at = stored.find(',', start)) {
    keys_.push_back(stored.substr(start, at - start));
    start = at + 1;
  }
  keys_.push_back(stored.substr(start));
}

void SearchHistory::Add(const std::string& key) {
  std::erase(keys_, key);
  // Leaves room for one key: with ten held, the erase drops the first and keeps nine. A repeated
  // key was removed above, so it pushes nothing out.
  if (keys_.size() >= kMaxKeys) keys_.erase(keys_.begin(), keys_.end() - (kMaxKeys - 1));
  keys_.push_back(key);
  Store();
}

void SearchHistory::Clear() {
  keys_.clear();
  Store();
}

std::vector<std::string> SearchHistory::NewestFirst() const {
  return std::vector<std::string>(keys_.rbegin(), keys_.rend());
}

void SearchHistory::Store() {
  std::string joined;
  for (size_t i = 0; i < keys_.size(); ++i) {
    if (i > 0) joined += ',';
    joined += keys_[i];
  }
  preferences_.SetString(storeKey_, joined);
  preferences_.Flush();
}

}  // namespace Orvanta::Library

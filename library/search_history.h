#pragma once
// The search keys of one user, oldest first, at most ten, stored in the preferences as
// the keys joined with "," under "SearchHistoryKey" + user id.
#include <string>
#include <vector>

#include "platform/preferences.h"

namespace Orvanta::Library {

class SearchHistory {
 public:
  static constexpr const char* kKey = "SearchHistoryKey";
  static constexpr size_t kMaxKeys = 10;

  SearchHistory(Platform::Preferences& preferences, std::string userId);

  // Moves a known key to the newest place, drops the oldest beyond ten, stores.
  void Add(const std::string& key);
  void Clear();

  bool Empty() const { return keys_.empty(); }
  const std::vector<std::string>& Keys() const { return keys_; }
  std::vector<std::string> NewestFirst() const;

 private:
  void Store();

  Platform::Preferences& preferences_;
  std::string storeKey_;
  std::vector<std::string> keys_;
};

}  // namespace Orvanta::Library

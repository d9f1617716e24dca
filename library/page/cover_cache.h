#pragma once
// Cover images of the study cells: downloaded once with the session's headers (the
// service answers covers only to a signed-in user), decoded, cut as the image loader
// cuts and scaled to the cell, kept in memory within a byte budget (least recently
// shown dropped first). Recycled cells ask again for each row they show; a download
// that ends after its cell moved on to another row fills nothing.
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <list>
#include <map>
#include <vector>

#include "core/rx/subscription.h"
#include "ui/widgets/sprite_image.h"

namespace Orvanta::Library {

class CoverCache {
 public:
  static constexpr const char* kFallback = "Sprite/modeCell_Defaut";
  // Pixel size covers are scaled into: twice the cell's 186 x 140 units.
  static constexpr int kMaxWidth = 372;
  static constexpr int kMaxHeight = 280;
  static constexpr int64_t kDefaultBudget = int64_t{24} << 20;

  explicit CoverCache(int64_t budgetBytes = kDefaultBudget) : budget_(budgetBytes) {}
  ~CoverCache();
  CoverCache(const CoverCache&) = delete;
  CoverCache& operator=(const CoverCache&) = delete;

  // The process's cache of the pages.
  static CoverCache& Shared();

  // Shows the cover at `url` in `image`: at once when cached, else the fallback until
  // the download ends (and the fallback for good when it fails).
  void Show(UI::SpriteImage* image, const QString& url);

  // Bytes of the decoded pictures held, and their number.
  int64_t Bytes() const { return bytes_; }
  size_t Count() const { return pictures_.size(); }
  size_t Pending() const { return pending_.size(); }
  void Clear();

 private:
  struct Entry {
    QImage picture;
    std::list<QString>::iterator use;
  };
  void Downloaded(const QString& url, const std::vector<uint8_t>* bytes);
  void Insert(const QString& url, QImage picture);

  int64_t budget_;
  int64_t bytes_ = 0;
  QHash<QString, Entry> pictures_;
  std::list<QString> uses_;  // most recent first
  // Cells waiting for a download, by address.
  std::map<QString, std::vector<QPointer<UI::SpriteImage>>> pending_;
  Rx::CompositeSubscription downloads_;
};

}  // namespace Orvanta::Library

/*
 * Serves cover pictures to cells that are reused for changing rows. Show answers from memory, or
 * queues the cell under its address; the first cell queued starts the one download for that
 * address. Downloaded decodes, cuts and scales the bytes, stores the result through Insert and
 * hands it to the queued cells. pictures_, uses_ and bytes_ describe the same entries and must
 * change together.
 */
#include "library/page/cover_cache.h"

#include "net/observable_web_request.h"
#include "ui/widgets/image_util.h"

namespace Orvanta::Library {
namespace {

constexpr const char* kUrlProperty = "coverUrl";

}  // namespace

// The download callbacks hold a bare this, so they are cut off before the members go away.
CoverCache::~CoverCache() {
  downloads_.Unsubscribe();
}

CoverCache& CoverCache::Shared() {
  static CoverCache cache;
  return cache;
}

void CoverCache::Show(UI::SpriteImage* image, const QString& url) {
  if (!image) return;
  // Set before the lookup, so a late download for the cell's previous row sees another address and
  // leaves the cell alone.
  image->setProperty(kUrlProperty, url);
  if (auto hit = pictures_.find(url); hit != pictures_.end()) {
    // splice moves the list node without invalidating the iterator kept in the entry.
    uses_.splice(uses_.begin(), uses_, hit->use);
    image->SetPicture(hit->picture);
    return;
  }
  image->SetSource(QString::fromLatin1(kFallback));
  if (url.isEmpty()) return;
  auto [waiting, first] = pending_.try_emplace(url);
  waiting->second.emplace_back(image);
  if (!first) return;
  downloads_.Add(
      Common::ObservableWebRequest::GetAndGetBytes(url.toStdString())
          .Subscribe([this, url](const Common::Bytes& bytes) { Downloaded(url, &bytes); },
                     [this, url](std::exception_ptr) { Downloaded(url, nullptr); }));
}

void CoverCache::Downloaded(const QString& url, const std::vector<uint8_t>* bytes) {
  QImage picture;
  if (bytes) picture.loadFromData(bytes->data(), static_cast<int>(bytes->size()));
  if (!picture.isNull()) {
    const QRect part = Utilities::ImageUtil::ShownPart(picture.size());
    // The aspect ratio is kept: a part of 800 x 800 becomes 280 x 280. An empty part ends like a
    // failed decode.
    picture = part.isEmpty() ? QImage()
                             : picture.copy(part).scaled(kMaxWidth, kMaxHeight, Qt::KeepAspectRatio,
                                                         Qt::SmoothTransformation);
  }
  const auto waiting = pending_.find(url);
  // An address that no longer waits, as after Clear, is dropped instead of stored.
  if (waiting == pending_.end()) return;
  const std::vector<QPointer<UI::SpriteImage>> images = std::move(waiting->second);
  pending_.erase(waiting);
  if (picture.isNull()) return;  // the fallback stays
  Insert(url, picture);
  for (const auto& image : images)
    if (image && image->property(kUrlProperty).toString() == url) image->SetPicture(picture);
}

void CoverCache::Insert(const QString& url, QImage picture) {
  bytes_ += picture.sizeInBytes();
  uses_.push_front(url);
  pictures_.insert(url, Entry{std::move(picture), uses_.begin()});
  // The newest entry stays even when it alone exceeds the budget. At 4 bytes a pixel a full-size
  // cover takes 416640 bytes, so the default budget holds about 60.
  while (bytes_ > budget_ && uses_.size() > 1) {
    const QString oldest = uses_.back();
    uses_.pop_back();
    const auto it = pictures_.find(oldest);
    bytes_ -= it->picture.sizeInBytes();
    pictures_.erase(it);
  }
}

void CoverCache::Clear() {
  downloads_.Clear();
  pending_.clear();
  pictures_.clear();
  uses_.clear();
  bytes_ = 0;
}

}  // namespace Orvanta::Library

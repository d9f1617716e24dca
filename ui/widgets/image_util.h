#pragma once
// Pictures for image items: sprite resources, and web images with a fallback.
#include <QImage>
#include <QQuickItem>
#include <QRect>
#include <QString>

#include "core/rx/observable.h"
#include "platform/http_client.h"

namespace Orvanta::Utilities {

class ImageUtil {
 public:
  // Shows the whole sprite at `path` ("Sprite/toast_error") in `image`.
  static void LoadLocalImage(QQuickItem* image, const QString& path);

  // Downloads `url` when subscribed. A connection or protocol error (no response, or a
  // status outside 2xx), or a body that is not a picture, shows `defaultPath` instead;
  // otherwise the picture without its right 10 and its top and bottom 10 pixels. Emits
  // once the image shows, then completes; unsubscribing cancels the download.
  static Rx::Observable<Rx::Unit> LoadWebImage(QQuickItem* image, const QString& url,
                                               const QString& defaultPath,
                                               Platform::HttpClient& http);

  // The part of a downloaded picture that is shown: x 0, y 10 (from the bottom, so 10
  // from the top too), width - 10, height - 20; empty when the picture is too small.
  static QRect ShownPart(const QSize& picture);
};

}  // namespace Orvanta::Utilities

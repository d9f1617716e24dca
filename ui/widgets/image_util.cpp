/*
 * Fills image items from sprite resources or from the web. A web load sends its request on
 * subscription, decodes and crops the body, and falls back to LoadLocalImage when that fails.
 * Either way the subscriber gets one value and then completion, so a failed download does not
 * arrive as an error.
 */
#include "ui/widgets/image_util.h"

#include <QPointer>

#include "core/log/log.h"
#include "ui/nav/template_path.h"
#include "ui/widgets/sprite_image.h"

namespace Orvanta::Utilities {

void ImageUtil::LoadLocalImage(QQuickItem* image, const QString& path) {
  if (!image) return;
  if (auto* sprite = qobject_cast<UI::SpriteImage*>(image)) {
    sprite->SetSource(path);
    return;
  }
  const QString file = UI::ImageFile(path);
  // An unknown path is logged and the item keeps the source it had.
  if (file.isEmpty()) {
    Log::Error(("view set-up: no image " + path).toStdString());
    return;
  }
  image->setProperty("source", QUrl(QStringLiteral("qrc") + file));
}

QRect ImageUtil::ShownPart(const QSize& picture) {
  // These limits keep the cropped size positive. A 100 x 80 picture gives x 0, y 10, 90 x 60.
  if (picture.width() <= 10 || picture.height() <= 20) return QRect();
  return QRect(0, 10, picture.width() - 10, picture.height() - 20);
}

Rx::Observable<Rx::Unit> ImageUtil::LoadWebImage(QQuickItem* image, const QString& url,
                                                 const QString& defaultPath,
                                                 Platform::HttpClient& http) {
  // The item may be destroyed during the download; the guarded pointer then turns null, nothing is
  // drawn, and the stream still completes.
  QPointer<QQuickItem> target(image);
  return Rx::Observable<Rx::Unit>([target, url, defaultPath,
                                   h = &http](const Rx::Observer<Rx::Unit>& down) {
    Platform::HttpRequest request;
    request.method = Platform::HttpMethod::Get;
    request.url = url.toStdString();
    Platform::HttpHandlers handlers;
    handlers.complete = [target, defaultPath, down](Platform::HttpResult result) {
      const bool ok = result.Ok() && result.response.status >= 200 && result.response.status < 300;
      QImage picture;
      if (ok) {
        const auto& body = result.response.body;
        picture.loadFromData(reinterpret_cast<const uchar*>(body.data()), int(body.size()));
      }
      const QRect part = picture.isNull() ? QRect() : ShownPart(picture.size());
      if (target) {
        auto* sprite = qobject_cast<UI::SpriteImage*>(target.data());
        // The default also shows when the picture is too small to crop or the item is not a
        // SpriteImage.
        if (!part.isEmpty() && sprite) {
          sprite->SetPicture(picture.copy(part));
        } else {
          LoadLocalImage(target, defaultPath);
        }
      }
      down.OnNext(Rx::Unit{});
      down.OnCompleted();
    };
    // Tying the request to the subscriber is what lets unsubscribing cancel it.
    down.Add(h->Send(std::move(request), std::move(handlers)));
  });
}

}  // namespace Orvanta::Utilities

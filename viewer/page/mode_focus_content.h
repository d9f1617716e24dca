#pragma once
// The lesion strip: one card per lesion ("Prefab/FocusItem"), 436 units apart in a
// horizontal scroll view.
//
//   ModeFocusContent { viewport: scroll; content: scrollContent }   // a Flickable
#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <vector>

#include "engine/random.h"
#include "net/records/tissue_file_info.h"

namespace Orvanta::Panel::Model {
class FocusItem;
}

namespace Orvanta::Panel::Component {

class ModeFocusContent : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* viewport READ Viewport WRITE SetViewport NOTIFY viewportChanged)
  Q_PROPERTY(QQuickItem* content READ Content WRITE SetContent NOTIFY contentChanged)
  Q_PROPERTY(int count READ Count NOTIFY countChanged)

 public:
  static constexpr const char* kItemTemplate = "Prefab/FocusItem";

  explicit ModeFocusContent(QQuickItem* parent = nullptr) : QQuickItem(parent) {}

  QQuickItem* Viewport() const { return viewport_; }
  void SetViewport(QQuickItem* item);
  QQuickItem* Content() const { return content_; }
  void SetContent(QQuickItem* item);
  int Count() const { return static_cast<int>(scriptList.size()); }

  // Builds the cards of these lesion descriptors (the page calls it once).
  void SetFocusItemWith(const std::vector<DOs::TissueFileDescriptor>& lesions,
                        Engine::Random& random = Engine::Random::Shared());
  // Recolours the marker of the card of `TissueId`; no such card, no change.
  void SetFocusColor(const QString& TissueId, const QColor& color);

  std::vector<QPointer<Model::FocusItem>> scriptList;
  std::vector<QPointer<QQuickItem>> cardItems;

 signals:
  void viewportChanged();
  void contentChanged();
  void countChanged();

 private:
  QPointer<QQuickItem> viewport_;
  QPointer<QQuickItem> content_;
};

}  // namespace Orvanta::Panel::Component

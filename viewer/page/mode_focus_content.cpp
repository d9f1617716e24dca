/*
 * Builds a row of lesion cards from a template, fills each with its figures and sizes the
 * scrolling content to fit. Viewport and content must both be set before SetFocusItemWith, which
 * otherwise does nothing.
 */
#include "viewer/page/mode_focus_content.h"

#include "ui/nav/ui_context.h"
#include "viewer/focus_figures.h"
#include "viewer/page/focus_item.h"

namespace Orvanta::Panel::Component {

void ModeFocusContent::SetViewport(QQuickItem* item) {
  if (viewport_ == item) return;
  viewport_ = item;
  emit viewportChanged();
}

void ModeFocusContent::SetContent(QQuickItem* item) {
  if (content_ == item) return;
  content_ = item;
  emit contentChanged();
}

void ModeFocusContent::SetFocusItemWith(const std::vector<DOs::TissueFileDescriptor>& lesions,
                                        Engine::Random& random) {
  UI::UiContext* context = UI::UiContext::Of(this);
  if (!context || !viewport_ || !content_) return;
  for (size_t i = 0; i < lesions.size(); ++i) {
    QQuickItem* card = context->Instantiate(kItemTemplate, content_);
    auto* item = card ? card->findChild<Model::FocusItem*>() : nullptr;
    // A card without a FocusItem inside cannot be filled and is left out of both lists, so the
    // count covers filled cards only.
    if (!item) continue;
    card->setObjectName(QStringLiteral("focus%1").arg(i));
    card->setX(Model::kFocusItemWidth * static_cast<double>(i));
    card->setY((content_->height() - card->height()) / 2);  // the left middle
    item->Show(Model::BuildFocusFigures(static_cast<int>(i), lesions[i], random));
    scriptList.emplace_back(item);
    cardItems.emplace_back(card);
  }
  // The content reaches past the view by its right offset, so every card scrolls in.
  const double visible = viewport_->width();
  const double right =
      Model::FocusContentRight(0, static_cast<int>(scriptList.size()), static_cast<float>(visible));
  // The width is set on the content item and also as the viewport's contentWidth, so that the
  // scrolling range matches the item.
  content_->setWidth(visible + right);
  viewport_->setProperty("contentWidth", visible + right);
  emit countChanged();
}

void ModeFocusContent::SetFocusColor(const QString& TissueId, const QColor& color) {
  // The lists hold guarded pointers, so a card that was deleted reads as null and is skipped.
  for (const auto& item : scriptList)
    if (item && item->TissueID() == TissueId) item->SetMarkerColor(color);
}

}  // namespace Orvanta::Panel::Component

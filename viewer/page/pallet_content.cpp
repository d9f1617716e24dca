/*
 * Sizes a colour palette and turns button taps into chosen colours. Building waits for a non-zero
 * width, since the cell size comes from it. A tap on a button's subject marks the button pressed
 * at once, and the colour goes out through colorChosen and the ChooseColor hook after the tap
 * window.
 */
#include "viewer/page/pallet_content.h"

#include <chrono>

#include "ui/nav/ui_context.h"
#include "ui/widgets/color_util.h"
#include "viewer/pallet_colors.h"

namespace Orvanta::Panel::Component {

PalletContent::PalletContent(QQuickItem* parent) : QQuickItem(parent) {}

PalletContent::~PalletContent() {
  // The pipelines capture this, so a debounce still pending must not outlive the object.
  subscriptions_.Unsubscribe();
}

QStringList PalletContent::Colors() const {
  QStringList out;
  for (std::string_view c : kPalletColors)
    out << QString::fromLatin1(c.data(), static_cast<qsizetype>(c.size()));
  return out;
}

void PalletContent::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  if (newGeometry.width() != 0 && buttons_ == 0) Build();
}

void PalletContent::Build() {
  UI::UiContext* context = UI::UiContext::Of(this);
  if (!context) return;
  cellSize_ = width() / kPalletColumns;
  const double rows = static_cast<double>(kPalletColors.size()) / kPalletColumns;
  if (parentItem()) parentItem()->setHeight(rows * cellSize_ + 80);
  setHeight(rows * cellSize_);
  Rx::Scheduler& scheduler = context->Scheduler();
  const auto window = std::chrono::milliseconds(kTapWindowMs);
  for (size_t i = 0; i < kPalletColors.size(); ++i) {
    auto subject = std::make_unique<Rx::Subject<int>>();
    const int index = static_cast<int>(i);
    // ThrottleFirst drops repeat taps inside the window and Debounce holds the accepted one back
    // for as long. Windows are per button, so two colours tapped in quick succession are both
    // delivered, in tap order.
    subscriptions_.Add(subject->AsObservable()
                           .ThrottleFirst(window, scheduler)
                           .Map([this, index](int) {
                             pressed_ = index + 1;
                             emit pressedChanged();
                             return index;
                           })
                           .Debounce(window, scheduler)
                           .Subscribe([this](int chosen) {
                             // pressed_ is the index plus one, 0 meaning none: index 3 stores 4.
                             // If another button was pressed during the wait, pressed_ no longer
                             // matches and that button's mark is left alone.
                             if (pressed_ == chosen + 1) {
                               pressed_ = 0;
                               emit pressedChanged();
                             }
                             const auto text = kPalletColors[static_cast<size_t>(chosen)];
                             QColor color =
                                 Utilities::ColorUtil::GetColorWithHeaxStr(QString::fromLatin1(
                                     text.data(), static_cast<qsizetype>(text.size())));
                             color.setAlphaF(1);
                             emit colorChosen(color);
                             if (ChooseColor) ChooseColor(color);
                           }));
    taps_.push_back(std::move(subject));
  }
  buttons_ = static_cast<int>(kPalletColors.size());
  emit builtChanged();
}

void PalletContent::tap(int index) {
  // Before Build has run taps_ is empty, so a tap is dropped here.
  if (index < 0 || index >= static_cast<int>(taps_.size())) return;
  taps_[static_cast<size_t>(index)]->OnNext(index);
}

}  // namespace Orvanta::Panel::Component

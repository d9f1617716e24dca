/*
 * Fills one study cell from a record and the look its list asks for. Fill writes the texts,
 * chooses the local images and leaves the cover to the shared CoverCache, which may deliver it
 * later. Cells are recycled, so each call must also undo what the previous row showed.
 */
#include "library/page/mode_item_cell.h"

#include <QRegularExpression>

#include "core/text/text.h"
#include "library/library_texts.h"
#include "library/page/cover_cache.h"
#include "net/network_link.h"
#include "ui/widgets/image_util.h"
#include "ui/widgets/sprite_image.h"

namespace Orvanta::Panel::Model {
namespace {

void SetText(QQuickItem* item, const std::string& text) {
  if (item) item->setProperty("text", QString::fromStdString(text));
}

}  // namespace

ModeItemCell* ModeItemCell::Of(QQuickItem* view) {
  // Searches the view's whole subtree; null when there is no view or it holds no such object.
  return view ? view->findChild<ModeItemCell*>() : nullptr;
}

QString ModeItemCell::StyledText(const QString& markup) {
  // Escaping comes first, so a name containing angle brackets is shown as typed and not read as
  // HTML.
  QString text = markup.toHtmlEscaped();
  // Escaping turned the markup's brackets into entities: put the colour tags back.
  static const QRegularExpression escapedOpen(QStringLiteral("&lt;color=(#[0-9A-Fa-f]{6,8})&gt;"));
  // Only a colour of 6 to 8 hex digits is turned back; the captured value, such as #C9D3E6, moves
  // into the font tag. Other markup stays visible text.
  text.replace(escapedOpen, QStringLiteral("<font color=\"\\1\">"));
  text.replace(QStringLiteral("&lt;/color&gt;"), QStringLiteral("</font>"));
  return text;
}

void ModeItemCell::Fill(const DOs::ModelInfo& study, int32_t count, const CellLook& look) {
  // Visibility is set both ways, as the row before may have been selectable. The image matters
  // only while the icon shows.
  if (SelectIcon) {
    SelectIcon->setVisible(look.selectable);
    if (look.selectable)
      Utilities::ImageUtil::LoadLocalImage(SelectIcon, look.selected
                                                           ? QStringLiteral("Sprite/hasSelectIcon")
                                                           : QStringLiteral("Sprite/unSelectIcon"));
  }
  SetText(ModeNameText, Text::OrEmpty(study.displayName));
  SetText(ModeIdText, Text::OrEmpty(study.patientUID));
  if (NameAndAgeText)
    NameAndAgeText->setProperty(
        "text",
        StyledText(QString::fromStdString(Library::NameAndAgeText(study, DateTime::Now()))));
  SetText(TimeText, Library::TimeText(study.checkDate));
  // With coverBackByCount a count of 2 gets the stacked background and 1 the single one; without
  // it the count is ignored.
  if (ImageBack)
    Utilities::ImageUtil::LoadLocalImage(ImageBack, look.coverBackByCount && count >= 2
                                                        ? QStringLiteral("Sprite/coverBack_muti")
                                                        : QStringLiteral("Sprite/coverBack"));
  if (DefaultSign) DefaultSign->setVisible(look.defaultSign && study.isdefault == 1);
  if (auto* image = qobject_cast<UI::SpriteImage*>(ModeImg)) {
    const std::string cover = Text::OrEmpty(study.coverImage);
    // An empty cover is passed as an empty address, not as the bare host. The call is still
    // needed: it puts the fallback in place and stops a pending cover of the previous row from
    // landing here.
    Library::CoverCache::Shared().Show(
        image, cover.empty() ? QString()
                             : QString::fromStdString(Define::NetworkLink::ImageHost() + cover));
  }
}

}  // namespace Orvanta::Panel::Model

/*
 * Applies a background choice to the camera and passes on the matching text colour, by signal and
 * by callback.
 */
#include "viewer/page/back_setting_tool.h"

#include "viewer/pallet_colors.h"

namespace Orvanta::Panel::Component {

void BackSettingTool::SetClipShader(const QString& shader) {
  if (shader == clipShader_) return;
  clipShader_ = shader;
  emit clipShaderChanged();
}

void BackSettingTool::choose(int choice) {
  if (choice < White || choice > Black) return;
  // Choosing the current background again emits no choiceChanged, but the camera and the text
  // colour are still set anew.
  if (choice != choice_) {
    choice_ = choice;
    emit choiceChanged();
  }
  const auto kind = static_cast<BackgroundChoice>(choice);
  const std::string_view text = camera_ ? ApplyBackground(*camera_, kind) : StyleOf(kind).themeText;
  const QString color = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
  emit themeChanged(color);
  if (theme) theme(color);
}

}  // namespace Orvanta::Panel::Component

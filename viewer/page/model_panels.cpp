/*
 * Recolours the tissue open in a list, carrying the colour on to the focus view and to fibre
 * vertices, and picks tumour descriptors out of a file record.
 */
#include "viewer/page/model_panels.h"

#include "viewer/page/mode_focus_content.h"
#include "viewer/page/organization_list.h"

namespace Orvanta::Panel::Component {

void RecolourOpenTissue(OrganizationList& list, ModeFocusContent* focus, const QColor& color) {
  EffectController* open = list.Model().Open();
  list.SetOrganizationColor(color);
  // With no open tissue the list has ignored the colour too, so nothing is recoloured.
  if (!open) return;
  if (focus) focus->SetFocusColor(QString::fromStdString(open->TissueID), color);
  if (open->Type == Common::ObjectType::FIBER) open->SetIgnoreVertexColor(true);
}

std::vector<DOs::TissueFileDescriptor> LesionDescriptors(const DOs::TissueFileInfo& record) {
  std::vector<DOs::TissueFileDescriptor> out;
  for (const auto& d : record.modelFileInfoList)
    if (d.groupType == static_cast<int32_t>(Common::ObjectType::Tumor)) out.push_back(d);
  return out;
}

}  // namespace Orvanta::Panel::Component

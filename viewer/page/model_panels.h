#pragma once
// What the model page and orvanta-view's panels mode do alike with the tissue panels.
#include <QColor>
#include <vector>

#include "net/records/tissue_file_info.h"

namespace Orvanta::Panel::Component {

class OrganizationList;
class ModeFocusContent;

// The palette's colour for the tissue open in the list: the tissue, its lesion marker,
// and for a fibre its own vertex colours given up.
void RecolourOpenTissue(OrganizationList& list, ModeFocusContent* focus, const QColor& color);

// The lesion descriptors (group type 3) in file order.
std::vector<DOs::TissueFileDescriptor> LesionDescriptors(const DOs::TissueFileInfo& record);

}  // namespace Orvanta::Panel::Component

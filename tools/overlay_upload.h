#pragma once
// The study's overlays as the page saves them: the measurement tool's "Line" overlays,
// plus every overlay of another kind exactly as it was loaded, posted as
// {"arStudyGuid", "overlays"}. When the load did not answer 200, nothing is uploaded: the
// service would replace what it holds with an incomplete set.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/rx/observable.h"
#include "core/rx/scheduler.h"
#include "net/records/ar_overlay_model.h"

namespace Orvanta::Panel {

class Measure;

// The upload was refused on the client because the load had failed.
class OverlaysNotLoaded : public std::runtime_error {
 public:
  OverlaysNotLoaded() : std::runtime_error("the study's overlays were not loaded") {}
};

// Every member written, nulls included.
std::string OverlayUploadBody(const DOs::AROverlayListModel& list);

class OverlayUpload {
 public:
  // `loadCode` and `loaded` are the overlay answer of the study's load.
  OverlayUpload(std::string arStudyGUID, int32_t loadCode,
                const std::optional<std::vector<DOs::AROverlayModel>>& loaded);

  bool CanUpload() const { return loadCode_ == 200; }
  // The "Line" overlays of the load (what the measurement tool is given).
  const std::vector<DOs::AROverlayModel>& LineOverlays() const { return lines_; }
  // The tool's current measurements and the kept overlays of other kinds.
  DOs::AROverlayListModel QueryOverlayData(const Measure& measure) const;
  // One value: true (code 200; the tool's HasChanged cleared) or false (any other code);
  // transport failures, the 15 s time-out and undecodable answers end it with an error,
  // as does a failed load (OverlaysNotLoaded).
  Rx::Observable<bool> UploadOverlayData(Measure& measure, Rx::Scheduler& scheduler) const;

 private:
  std::string arStudyGUID_;
  int32_t loadCode_;
  std::vector<DOs::AROverlayModel> lines_;
  std::vector<DOs::AROverlayModel> others_;
};

}  // namespace Orvanta::Panel

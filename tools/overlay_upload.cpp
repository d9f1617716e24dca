/*
 * Splits a study's loaded overlays into lines and the rest, and later joins the rest with the
 * tool's current measurements into one JSON body for posting. The loaded lines are not sent back
 * themselves; they reach the upload only through the measurement tool, which must have been given
 * them first.
 */
#include "tools/overlay_upload.h"

#include "core/log/log.h"
#include "core/record/json.h"
#include "net/network_link.h"
#include "net/observable_response.h"
#include "net/observable_web_request.h"
#include "net/ui_interval.h"
#include "tools/measure.h"

namespace Orvanta::Panel {

std::string OverlayUploadBody(const DOs::AROverlayListModel& list) {
  Json::Value body = Json::Value::object();
  // A missing guid is written as null, so the key is present either way.
  body["arStudyGuid"] = list.arStudyGUID ? Json::Value(*list.arStudyGUID) : Json::Value();
  body["overlays"] = Json::Encode(list.overlays, Json::Nulls::Write);
  return Json::Dump(body);
}

OverlayUpload::OverlayUpload(std::string arStudyGUID, int32_t loadCode,
                             const std::optional<std::vector<DOs::AROverlayModel>>& loaded)
    : arStudyGUID_(std::move(arStudyGUID)), loadCode_(loadCode) {
  if (!loaded) return;
  // An overlay without a name goes to the others and is sent back as it came.
  for (const DOs::AROverlayModel& o : *loaded)
    (o.name && *o.name == "Line" ? lines_ : others_).push_back(o);
}

DOs::AROverlayListModel OverlayUpload::QueryOverlayData(const Measure& measure) const {
  DOs::AROverlayListModel list;
  list.arStudyGUID = arStudyGUID_;
  list.overlays = measure.GetLineOverlays();
  list.overlays.insert(list.overlays.end(), others_.begin(), others_.end());
  return list;
}

Rx::Observable<bool> OverlayUpload::UploadOverlayData(Measure& measure,
                                                      Rx::Scheduler& scheduler) const {
  // The refusal arrives as an error of the returned stream, not as an exception from this call.
  if (!CanUpload()) return Rx::Throw<bool>(OverlaysNotLoaded());
  const std::string body = OverlayUploadBody(QueryOverlayData(measure));
  Log::Debug("上传的图元数据:" + body);
  // The answer handler keeps a bare pointer, so the tool must outlive the request.
  Measure* tool = &measure;
  return Common::ObservableWebRequest::PostJson(Define::NetworkLink::Holo_Overlay(), body)
      .Timeout(Define::UIInterval::TimeoutInterval, scheduler)
      .Map([tool](const std::string& text) {
        const auto r = Define::ObservableResponse<DOs::AROverlayListModel>::FromJson(text);
        // Any other code leaves HasChanged set, so the edits still count as unsaved.
        if (r.code != 200) return false;
        tool->Clear();
        Log::Debug("上传图元数据成功");
        return true;
      });
}

}  // namespace Orvanta::Panel

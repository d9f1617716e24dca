// The user's own tissue edits and measurement overlays of a study. Both are kept per
// user and study: a sample study holds separate edits for every user.
#include "net/records/ar_overlay_model.h"
#include "net/records/tissue_file_info.h"
#include "server/api/input.h"
#include "server/api/routes.h"
#include "server/storage/study_store.h"

namespace Orvanta::Server {
namespace {

constexpr size_t kMaxTissues = 2000;
constexpr size_t kMaxOverlays = 1000;
constexpr size_t kMaxPoints = 100;
// Counted in bytes, not characters: at three UTF-8 bytes each, 85 Chinese characters fit (255) and
// 86 do not (258).
constexpr size_t kMaxText = 256;

// An unknown study and one the user may not see give the same "not found". The callers run this in
// the same Read or Write as the access it guards.
void RequireVisible(StorageSession& store, const std::string& guid, const std::string& user) {
  if (!store.VisibleStudy(Input::Key(guid), user)) ThrowNotFound();
}

void CheckText(const std::optional<std::string>& text) {
  if (text && text->size() > kMaxText) ThrowBadRequest();
}

void CheckColour(const std::optional<std::vector<int32_t>>& colour) {
  if (!colour) return;
  // Fewer than four numbers pass, even none: {255, 0, 0} is accepted, {256} is not.
  if (colour->size() > 4) ThrowBadRequest();
  for (const int32_t c : *colour)
    if (c < 0 || c > 255) ThrowBadRequest();
}

Reply GetTissueChange(ServerContext& ctx, ApiRequest& api) {
  api.RequireSelf(api.Query("userId"));
  const std::string guid = api.RequireQuery("arStudyGuid");
  const std::string& user = api.Actor();
  const auto body = ctx.storage.Read([&](StorageSession& store) {
    RequireVisible(store, guid, user);
    return store.Annotations(Annotation::TissueChanges, user, guid);
  });
  // With nothing stored the answer is an empty change, not an error. The ids are set after
  // decoding, so they win over those in the stored text.
  DOs::TissueChange change;
  if (body) change = Json::FromJson<DOs::TissueChange>(*body);
  change.userID = user;
  change.arStudyGUID = guid;
  return Ok(ToData(change));
}

Reply PostTissueChange(ServerContext& ctx, ApiRequest& api) {
  auto change = api.BodyAs<DOs::TissueChange>();
  api.RequireSelf(change.userID);
  // Checked here because the guid is dereferenced below.
  if (!change.arStudyGUID) ThrowBadRequest();
  if (change.tissueChangeInfos.size() > kMaxTissues) ThrowBadRequest();
  for (const DOs::TissueChangeInfo& info : change.tissueChangeInfos) {
    CheckText(info.name);
    CheckText(info.modifiedName);
    CheckColour(info.color);
    CheckColour(info.modifiedColor);
  }
  const std::string& user = api.Actor();
  change.userID = user;
  const std::string body = Json::ToJson(change, Json::Nulls::Write);
  ctx.storage.Write([&](StorageSession& store) {
    // Throws before StoreAnnotations is reached, so nothing is written for a study the user cannot
    // see.
    RequireVisible(store, *change.arStudyGUID, user);
    store.StoreAnnotations(Annotation::TissueChanges, user, *change.arStudyGUID, body);
  });
  return Ok();
}

Reply GetOverlays(ServerContext& ctx, ApiRequest& api) {
  // No RequireSelf: the handler reads no user id from the request, so the session alone decides
  // whose overlays are returned.
  const std::string& guid = api.PathValue();
  const std::string& user = api.Actor();
  const auto body = ctx.storage.Read([&](StorageSession& store) {
    RequireVisible(store, guid, user);
    return store.Annotations(Annotation::Overlays, user, guid);
  });
  DOs::AROverlayListModel list;
  if (body) list = Json::FromJson<DOs::AROverlayListModel>(*body);
  list.arStudyGUID = guid;
  return Ok(ToData(list));
}

// The client always sends its complete set; it replaces what was stored.
Reply PostOverlays(ServerContext& ctx, ApiRequest& api) {
  const auto guid = api.StringMember("arStudyGuid");
  if (!guid) ThrowBadRequest();
  const Json::Value* overlays = api.Member("overlays");
  // The order matters: the pointer is tested first, and the count before Decode, so an oversized
  // list is refused without building its models.
  if (overlays == nullptr || !overlays->is_array() || overlays->size() > kMaxOverlays)
    ThrowBadRequest();
  DOs::AROverlayListModel list;
  list.arStudyGUID = *guid;
  list.overlays = Json::Decode<std::vector<DOs::AROverlayModel>>(*overlays);
  for (DOs::AROverlayModel& overlay : list.overlays) {
    CheckText(overlay.uid);
    CheckText(overlay.name);
    CheckText(overlay.desc);
    // With 1000 overlays this allows at most 100,000 points in one request.
    if (overlay.points.size() > kMaxPoints) ThrowBadRequest();
    // The guid of the request replaces the ones sent in overlays and points, so no entry can point
    // to another study.
    overlay.arStudyGUID = *guid;
    for (DOs::AROverlayPointModel& point : overlay.points) {
      CheckText(point.pID);
      CheckText(point.uid);
      point.arStudyGUID = *guid;
    }
  }
  const std::string& user = api.Actor();
  const std::string body = Json::ToJson(list, Json::Nulls::Write);
  ctx.storage.Write([&](StorageSession& store) {
    RequireVisible(store, *guid, user);
    store.StoreAnnotations(Annotation::Overlays, user, *guid, body);
  });
  // Gives back the list as stored, with the guids filled in; PostTissueChange returns no data.
  return Ok(ToData(list));
}

}  // namespace

void AddAnnotationRoutes(RouteTable& t, ServerContext& ctx) {
  auto bind = [&ctx](HandlerFn fn) { return Bind(ctx, fn); };
  t.Add({Method::Get, "/api/TissueState/TissueChange", Access::User, bind(GetTissueChange)});
  t.Add({Method::Post, "/api/TissueState/TissueChange", Access::User, bind(PostTissueChange)});
  // GetOverlays takes the part in braces through PathValue; the POST below carries the guid in its
  // body.
  t.Add({Method::Get, "/api/AROverlay/{arStudyGUID}", Access::User, bind(GetOverlays)});
  t.Add({Method::Post, "/api/AROverlay", Access::User, bind(PostOverlays)});
}

}  // namespace Orvanta::Server

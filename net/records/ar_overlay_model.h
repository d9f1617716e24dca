#pragma once
// Overlay annotations: named sets of points in the model's frame ("Line" for a
// distance measurement, with exactly two points).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record/record.h"

namespace Orvanta::DOs {

struct AROverlayPointModel {
  static constexpr std::string_view TypeName = "AROverlayPointModel";

  std::optional<std::string> pID;  // not set by this client
  int32_t id = 0;                  // 0 for measurement points
  std::optional<std::string> uid;  // the owning overlay's uid
  std::optional<std::string> arStudyGUID;
  float px = 0, py = 0, pz = 0;  // position
  float sx = 0, sy = 0, sz = 0;  // colour red, green, blue (0..1)
  float rx = 0, ry = 0, rz = 0;  // surface normal

  // "id:{0}, uid:{1}, arStudyGUID:{2}, px:{3}, py:{4}, pz:{5}, sx:{6}, sy:{7}, sz:{8},
  // rx:{9}, ry:{10}, rz:{11}"
  std::string ToString() const;

  template <class V>
  void visit(V& v) {
    v("pID", pID);
    v("id", id);
    v("uid", uid);
    v("arStudyGUID", arStudyGUID);
    v("px", px);
    v("py", py);
    v("pz", pz);
    v("sx", sx);
    v("sy", sy);
    v("sz", sz);
    v("rx", rx);
    v("ry", ry);
    v("rz", rz);
  }
  bool operator==(const AROverlayPointModel&) const = default;
};

struct AROverlayModel {
  static constexpr std::string_view TypeName = "AROverlayModel";

  std::optional<std::string> uid;  // a new GUID for measurements
  std::optional<std::string> arStudyGUID;
  std::optional<std::string> name;  // "Line" for a distance measurement
  std::optional<std::string> desc;  // not set by this client
  std::vector<AROverlayPointModel> points;

  // "uid:" + uid + ", arStudyGUID:" + arStudyGUID + ", name:" + name + ", desc:" + desc
  std::string ToString() const;

  template <class V>
  void visit(V& v) {
    v("uid", uid);
    v("arStudyGUID", arStudyGUID);
    v("name", name);
    v("desc", desc);
    v("points", points);
  }
  bool operator==(const AROverlayModel&) const = default;
};

// The overlays of one study.
struct AROverlayListModel {
  static constexpr std::string_view TypeName = "AROverlayListModel";

  std::optional<std::string> arStudyGUID;
  std::vector<AROverlayModel> overlays;

  template <class V>
  void visit(V& v) {
    v("arStudyGUID", arStudyGUID);
    v("overlays", overlays);
  }
  bool operator==(const AROverlayListModel&) const = default;
};

}  // namespace Orvanta::DOs

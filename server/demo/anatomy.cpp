/*
 * Builds synthetic liver, hip, knee and lung studies from formulas and encodes their tissues as
 * file bytes. Shapes are signed distance fields in millimetres, negative inside; Polygonize
 * samples a field within a box at a given cell size, and Surface paints and measures the mesh and
 * wraps it in a TissueModel. Vessels and airways are tubes grown inside an organ's field. Random
 * draws come from one Rng per study, so their order is part of the result: an extra draw changes
 * everything drawn after it. EncodeTissue then picks the PLY or STL form of a finished model.
 */
#include "server/demo/anatomy.h"

#include <cmath>

#include "core/record/json.h"
#include "net/records/prosthesis_info.h"
#include "net/records/tissue_file_info.h"
#include "server/demo/noise.h"

namespace Orvanta::Server::Demo {
namespace {

constexpr float kPi = 3.14159265358979f;

float Deg(float degrees) {
  return degrees * kPi / 180.0f;
}
float Round1(float v) {
  return std::round(v * 10.0f) / 10.0f;
}

// Distance to an ellipse in the x-y plane (approximate), for body outlines.
float SdEllipse2(float x, float y, float a, float b) {
  // k0 is 1 on the outline and smaller inside; dividing by k1 turns it into a length. For a = 160,
  // b = 115 and the point (176, 0), k0 is 1.1 and k1 is 0.006875, which gives 16, the true
  // distance.
  const float k0 = std::sqrt((x * x) / (a * a) + (y * y) / (b * b));
  const float k1 = std::sqrt((x * x) / (a * a * a * a) + (y * y) / (b * b * b * b));
  // At the centre both terms are zero and the division would have no value, so the depth to the
  // nearest side is returned.
  if (k1 < 1e-9f) return -std::min(a, b);
  return k0 * (k0 - 1.0f) / k1;
}

// An ellipsoid turned by `angle` about `axis`.
float SdTurnedEllipsoid(const Vec3& p, const Vec3& c, const Vec3& radii, const Vec3& axis,
                        float angle) {
  // Turning the point backwards about the centre has the same effect as turning the ellipsoid
  // forwards.
  return SdEllipsoid(Rotate(p - c, axis, -angle), Vec3(0, 0, 0), radii);
}

// Takes over the mesh, so the caller must pass one it no longer needs. The seed here affects only
// the painting, not the shape.
TissueModel Surface(std::string name, Kind kind, int level, uint8_t tissueType, Rgba color,
                    Mesh mesh, uint64_t seed, FileFormat format = FileFormat::PlyBinary) {
  TissueModel t;
  t.name = std::move(name);
  t.kind = kind;
  t.level = level;
  t.tissueType = tissueType;
  t.color = color;
  t.format = format;
  Paint(mesh, color, seed);
  // Cubic millimetres to cubic centimetres, to one decimal. The absolute value makes the result
  // independent of which way the triangles face. It has to be read before the mesh is moved away
  // below.
  t.volumeCm3 = Round1(static_cast<float>(std::fabs(mesh.Volume()) / 1000.0));
  t.mesh = std::move(mesh);
  return t;
}

// The sizes are measured on the mesh, while the CT values are drawn from rng. Minimum and maximum
// are offsets from the mean, so their order holds for every draw.
std::string LesionJson(const Mesh& mesh, Rng& rng) {
  DOs::FcousInfo info;
  const auto d = Diameters(mesh);
  info.LD = Round1(d[0]);
  info.PD = Round1(d[1]);
  info.MeanCT = Round1(rng.Uniform(32, 58));
  info.MinCT = Round1(info.MeanCT - rng.Uniform(35, 70));
  info.MaxCT = Round1(info.MeanCT + rng.Uniform(45, 95));
  // Rounds to whole square millimetres, then converts to square centimetres: 254.4 becomes 2.54.
  info.MaxSliceArea = static_cast<float>(std::round(MaxSliceArea(mesh)) / 100.0);
  return Json::ToJson(info);
}

std::string ProsthesisJson(const char* factory, const char* type, const char* size,
                           const char* description) {
  DOs::ProsthesisInfo info;
  info.FactoryName = factory;
  info.Type = type;
  info.Size = size;
  info.Description = description;
  return Json::ToJson(info);
}

// A branching vessel: each branch splits into two thinner, shorter ones that stay
// inside the organ.
struct VesselGrower {
  // The organ, generator and tube set are borrowed and must outlive the grower. Successive Grow
  // calls add to the same tubes and continue the same random sequence.
  const Field& organ;
  Rng& rng;
  TubeSet& tubes;
  float minRadius;
  // When set, receives the centre line of each finished branch from the root to its tip; null
  // skips the recording.
  std::vector<std::vector<Vec3>>* paths = nullptr;

  // `path` is passed by value, so sibling branches each extend their own copy of the route that
  // led to them.
  void Grow(const Vec3& start, const Vec3& dir, float length, float radius, int depth,
            std::vector<Vec3> path) {
    path.push_back(start);
    Vec3 end = start + dir * length;
    int tries = 0;
    // The tip should lie deeper inside the organ than its radius plus 2.5 mm. If not, the branch
    // is shortened up to three times: 44 mm becomes 26.4, then 15.84, then 9.504.
    while (organ(end) > -2.5f - radius && tries < 3) {
      length *= 0.6f;
      end = start + dir * length;
      ++tries;
    }
    // A tip still less than 1.5 mm inside after shortening is given up and adds no tube. The route
    // up to its start is kept if it holds more than two points, so a failed first branch records
    // nothing.
    if (organ(end) > -1.5f) {
      if (paths && path.size() > 2) paths->push_back(path);
      return;
    }
    // A gentle bend through a midpoint.
    const Vec3 bend = Normalize(Cross(dir, rng.UnitVector())) * (length * rng.Uniform(0.04f, 0.1f));
    const Vec3 mid = (start + end) * 0.5f + bend;
    // Each branch tapers to 86 percent. Its two halves share the average radius at the midpoint,
    // so there is no step between them.
    const float rEnd = radius * 0.86f;
    tubes.Add(start, mid, radius, (radius + rEnd) * 0.5f);
    tubes.Add(mid, end, (radius + rEnd) * 0.5f, rEnd);
    // `end` is left out here because each child adds it as its own start; adding it now would put
    // the point in the path twice.
    path.push_back(mid);
    // 0.72 is the middle of the range children draw their radius from, so this stops where a
    // typical child would be too thin. With a minimum of 1.3, a radius of 2 ends at 1.72, a
    // typical child would have 1.24, and growth stops.
    if (depth == 0 || rEnd * 0.72f < minRadius) {
      path.push_back(end);
      if (paths) paths->push_back(path);
      return;
    }
    const int children = rng.Uniform() < 0.25f ? 3 : 2;
    const Vec3 side = Normalize(Cross(dir, rng.UnitVector()));
    for (int c = 0; c < children; ++c) {
      // Children lean to alternate sides, and the axis they lean about turns by 70 degrees from
      // one to the next, so a fork does not lie flat in one plane.
      const float angle = Deg(rng.Uniform(24, 44)) * (c % 2 == 0 ? 1.0f : -1.0f);
      const Vec3 axis = Normalize(Rotate(side, dir, Deg(static_cast<float>(c) * 70.0f)));
      const Vec3 childDir = Normalize(Rotate(dir, axis, angle));
      Grow(end, childDir, length * rng.Uniform(0.68f, 0.82f), rEnd * rng.Uniform(0.66f, 0.78f),
           depth - 1, path);
    }
  }
};

// The field refers to the caller's tube set, which is fine because it is used up before this
// returns. The box is widened by three cells plus 2 mm, so a cell of 1 leaves a 5 mm margin for
// the surface to close in.
Mesh Tubes(const TubeSet& tubes, float blend, float cell, int threads) {
  const Field f = [&tubes, blend](const Vec3& p) { return tubes.Distance(p, blend); };
  return Polygonize(f, tubes.Bounds().Expanded(3 * cell + 2), cell, threads);
}

Field Blob(const Vec3& center, float radius, uint64_t seed, float roughness) {
  // The noise is captured by value, since the returned field lives on after this function.
  const Noise noise(seed);
  return [=](const Vec3& p) {
    // The noise frequency falls as the radius grows, so large and small blobs have bumps of
    // similar proportion.
    return SdSphere(p, center, radius) + roughness * noise.Fbm(p * (2.2f / radius), 2);
  };
}

Box Around(const Vec3& center, float radius) {
  return Box{center, center}.Expanded(radius);
}

Field Torso(uint64_t seed, float bumps) {
  const Noise noise(seed);
  return [=](const Vec3& p) {
    float d = SdEllipse2(p.x + 10, p.y - 10, 160, 115);
    // Shoulders narrow and the lower back widens a little.
    d += 0.05f * std::max(0.0f, p.z - 60);
    // Rounds off the ends of an otherwise endless column, limiting it to z from -145 to 155,
    // within the -160 to 170 that both callers sample.
    d = SmoothIntersect(d, std::fabs(p.z - 5) - 150, 25);
    // Zero gives the smooth face surface, a positive value the uneven skin; the same seed gives
    // the same noise.
    if (bumps > 0) d += bumps * noise(p * 0.02f);
    return d;
  };
}

}  // namespace

// Tissues are added in a fixed order, and later steps rely on earlier ones: the artery and the
// nerve fibres follow the paths recorded while the portal vein grows.
StudyModel LiverStudy(uint64_t seed, const LiverOptions& o) {
  Rng rng(seed);
  const float sx = rng.Uniform(0.93f, 1.07f), sz = rng.Uniform(0.94f, 1.06f);
  const Noise surface(seed ^ 0x51);
  const Vec3 rightC(-55 * sx, 5, 20), rightR(75 * sx, 68, 62 * sz);
  const Vec3 leftC(38 * sx, -18, 38), leftR(62 * sx, 38, 26 * sz);
  const Vec3 planeN = Normalize(Vec3(0.15f, 0.35f, -1.0f));
  const Vec3 planeP(0, 0, -25);
  const Field liver = [=](const Vec3& p) {
    float d = SmoothUnion(SdEllipsoid(p, rightC, rightR), SdEllipsoid(p, leftC, leftR), 22);
    // Cuts the underside with a tilted plane through z = -25; the normal points mostly downwards,
    // so what lies below is removed.
    d = SmoothIntersect(d, Dot(p - planeP, planeN), 12);
    d = SmoothSubtract(d, SdCapsule(p, Vec3(6, -62, 70), Vec3(6, -62, -40), 9), 6);
    return d + 2.2f * surface.Fbm(p * 0.025f, 3);
  };
  // The box must enclose the liver at its largest random scale. At sx = 1.07 the right lobe
  // reaches x = -139 and the left one 107, inside -165 and 130. Wider scale ranges need a wider
  // box.
  const Box liverBox{{-165, -95, -75}, {130, 100, 110}};

  StudyModel study;
  // Multiplies the cell sizes: above 1 the meshes get coarser, below 1 finer.
  const float k = o.coarsen;
  Mesh liverMesh = Polygonize(liver, liverBox, o.organCell * k, o.threads);
  study.tissues.push_back(
      Surface("肝脏", Kind::TriMesh, 1, 1, {196, 98, 82, 255}, std::move(liverMesh), seed + 1));

  // Portal vein with the hepatic artery beside it, and the nerve fibres along them.
  TubeSet portal, artery, hepatic;
  // Filled by the portal vein alone; the hepatic veins pass null and leave no paths.
  std::vector<std::vector<Vec3>> paths;
  const Vec3 hilum(-15, 15, -12);
  // The trunks are added directly because they begin outside the liver, where the grower would
  // reject them.
  portal.Add(Vec3(-5, 42, -75), hilum, 7.5f, 7.0f);
  artery.Add(Vec3(-30, 8, -70), hilum + Vec3(-4, -7, 2), 2.8f, 2.6f);
  {
    VesselGrower grower{liver, rng, portal, 1.3f, &paths};
    grower.Grow(hilum, Normalize(Vec3(-1, 0.1f, 0.35f)), 44, 6.0f, 4, {});
    grower.Grow(hilum, Normalize(Vec3(1, -0.4f, 0.45f)), 46, 5.2f, 4, {});
  }
  for (const auto& path : paths) {
    // Only the first four segments of a path get an artery. Paths from the same trunk begin with
    // the same segments, and since the offset depends on direction alone, their tubes coincide
    // there.
    for (size_t i = 0; i + 1 < path.size() && i < 4; ++i) {
      const Vec3 dir = Normalize(path[i + 1] - path[i]);
      const Vec3 off = Normalize(Cross(dir, Vec3(0.3f, 0.2f, 1))) * 4.5f;
      // Gives 2.6, 2.15, 1.7 and 1.25 for the four segments, so the floor of 0.9 matters only if
      // more segments are followed.
      const float r = std::max(0.9f, 2.6f - 0.45f * static_cast<float>(i));
      artery.Add(path[i] + off, path[i + 1] + off, r, r * 0.9f);
    }
  }
  const Vec3 cava0(0, 50, -45), cava1(0, 48, 98);
  hepatic.Add(cava0, cava1, 11.5f, 11.0f);
  {
    VesselGrower grower{liver, rng, hepatic, 1.2f, nullptr};
    const Vec3 junction(0, 46, 66);
    // The branches start on the line of the main vein, so the blend joins them to it.
    grower.Grow(junction, Normalize(Vec3(-1, -0.2f, -0.35f)), 40, 5.5f, 3, {});
    grower.Grow(junction, Normalize(Vec3(-0.35f, -0.8f, -0.4f)), 38, 4.8f, 3, {});
    grower.Grow(junction, Normalize(Vec3(0.8f, -0.6f, -0.15f)), 36, 4.4f, 3, {});
  }
  study.tissues.push_back(Surface("门静脉", Kind::TriMesh, 3, 2, {150, 110, 220, 255},
                                  Tubes(portal, 2.0f, o.vesselCell * k, o.threads), seed + 2));
  study.tissues.push_back(Surface("肝静脉", Kind::TriMesh, 3, 3, {70, 120, 220, 255},
                                  Tubes(hepatic, 2.0f, o.vesselCell * k, o.threads), seed + 3));
  // The artery is the thinnest of the three sets, so it gets a finer cell and a smaller blend.
  study.tissues.push_back(Surface("肝动脉", Kind::TriMesh, 3, 4, {220, 60, 60, 255},
                                  Tubes(artery, 1.0f, o.vesselCell * 0.8f * k, o.threads),
                                  seed + 4));

  // Gallbladder in its fossa under the right lobe (written as ASCII PLY).
  const Field gallbladder = [](const Vec3& p) {
    const float body = SdRoundCone(p, Vec3(-40, -50, -12), Vec3(-25, -15, 0), 15, 8);
    return SmoothUnion(body, SdCapsule(p, Vec3(-25, -15, 0), Vec3(-16, 6, -8), 3), 3);
  };
  study.tissues.push_back(
      Surface("胆囊", Kind::TriMesh, 2, 5, {80, 170, 90, 255},
              Polygonize(gallbladder, {{-62, -72, -34}, {-4, 16, 16}}, 1.0f * k, o.threads),
              seed + 5, FileFormat::PlyAscii));

  // Tumours with their figures.
  struct TumourSpec {
    Vec3 center;
    float radius;
    Rgba color;
  };
  // At a scale of 1 the radii are 18 and 11 mm. The needles below aim at these same centres.
  const TumourSpec tumours[] = {{{-75, 5, 25}, 18 * o.tumourScale, {240, 200, 70, 255}},
                                {{20, -22, 42}, 11 * o.tumourScale, {250, 150, 60, 255}}};
  // Counts from one because it appears in the name. It also keeps the seeds apart: the first
  // tumour is shaped with seed + 11 and painted with seed + 21.
  int index = 1;
  for (const TumourSpec& spec : tumours) {
    const Field f = Blob(spec.center, spec.radius, seed + 10 + static_cast<uint64_t>(index),
                         spec.radius * 0.12f);
    TissueModel t =
        Surface("肿瘤" + std::to_string(index), Kind::Tumor, 4, 6, spec.color,
                Polygonize(f, Around(spec.center, spec.radius * 1.3f + 4), 0.7f * k, o.threads),
                seed + 20 + static_cast<uint64_t>(index));
    // Measured on the finished mesh, so it has to come after Surface has moved the mesh into the
    // model.
    t.lesionInfo = LesionJson(t.mesh, rng);
    study.tissues.push_back(std::move(t));
    ++index;
  }

  // Two puncture needles, one per tumour, from outside the body wall.
  TissueModel needles;
  needles.name = "穿刺针";
  needles.kind = Kind::Needle;
  needles.tissueType = 7;
  needles.color = {210, 214, 222, 255};
  needles.writeGlobalColor = false;
  // Each needle runs from an outer point to a tumour centre. The direction is normalised first, so
  // the factors 108 and 112 are the lengths in millimetres.
  needles.needles = {
      {tumours[0].center + Normalize(Vec3(-1, -0.45f, 0.12f)) * 108.0f, tumours[0].center},
      {tumours[1].center + Normalize(Vec3(0.25f, -1, 0.2f)) * 112.0f, tumours[1].center}};
  study.tissues.push_back(std::move(needles));

  // Nerve fibres of the hepatic plexus along the arterial branches.
  TissueModel fibres;
  fibres.name = "肝神经丛纤维";
  fibres.kind = Kind::Fiber;
  fibres.tissueType = 8;
  fibres.color = {120, 220, 200, 255};
  // Makes EncodeTissue leave the global colour out of the fibre tags.
  fibres.writeGlobalColor = false;
  fibres.colorText = false;
  fibres.format = FileFormat::PlyAscii;
  for (const auto& path : paths) {
    for (int strand = 0; strand < 2; ++strand) {
      std::vector<Vec3> line;
      // One offset holds for a whole strand, so it runs alongside its path at 3 to 7 mm; the small
      // jitter added per point only roughens it.
      const Vec3 offset = rng.UnitVector() * rng.Uniform(3.0f, 7.0f);
      for (size_t i = 0; i + 1 < path.size(); ++i) {
        const float len = Length(path[i + 1] - path[i]);
        // About one point per 2.5 mm and at least two per segment: 20 mm gives 8 steps.
        const int steps = std::max(2, static_cast<int>(len / 2.5f));
        for (int s = 0; s < steps; ++s) {
          // t stays below 1, so a joint is not written twice; the last point of the path is added
          // after the loop.
          const float t = static_cast<float>(s) / static_cast<float>(steps);
          line.push_back(Lerp(path[i], path[i + 1], t) + offset + rng.UnitVector() * 0.4f);
        }
      }
      line.push_back(path.back() + offset);
      fibres.fibers.push_back(std::move(line));
    }
  }
  study.tissues.push_back(std::move(fibres));

  // The face surface keeps a fixed 6 mm cell whatever `coarsen` says, unlike the skin below.
  if (o.withFace) {
    study.tissues.push_back(
        Surface("体表", Kind::Face, 0, 9, {230, 190, 160, 90},
                Polygonize(Torso(seed, 0), {{-185, -120, -160}, {165, 140, 170}}, 6.0f, o.threads),
                seed + 30));
  }
  // A cell size of zero switches the skin off.
  if (o.skinCell > 0) {
    study.tissues.push_back(
        Surface("皮肤", Kind::TriMesh, 1, 9, {232, 196, 170, 255},
                Polygonize(Torso(seed, 1.5f), {{-185, -120, -160}, {165, 140, 170}}, o.skinCell * k,
                           o.threads),
                seed + 31));
  }
  return study;
}

StudyModel HipStudy(uint64_t seed, int threads, float coarsen) {
  Rng rng(seed);
  const Noise bone(seed ^ 0x77);
  const Vec3 zAxis(0, 0, 1), yAxis(0, 1, 0);
  // Side 1 is the patient's left and -1 the right. The pelvis, both femurs and the implants take
  // the joint centre from here, so they move together.
  auto socket = [](float side) { return Vec3(95 * side, -5, 0); };

  const Field pelvis = [=](const Vec3& p) {
    float d = SdRoundCone(p, Vec3(0, 62, 62), Vec3(0, 78, -12), 27, 11);         // sacrum
    d = SmoothUnion(d, SdEllipsoid(p, Vec3(0, -47, -33), Vec3(15, 11, 21)), 8);  // symphysis
    for (float side : {-1.0f, 1.0f}) {
      d = SmoothUnion(
          d,
          SdTurnedEllipsoid(p, Vec3(72 * side, 28, 58), Vec3(55, 14, 46), zAxis, Deg(-32 * side)),
          14);  // iliac wing
      d = SmoothUnion(d, SdEllipsoid(p, Vec3(92 * side, 2, 4), Vec3(30, 31, 33)), 14);
      d = SmoothUnion(d, SdCapsule(p, Vec3(84 * side, -14, -14), Vec3(9 * side, -46, -26), 12.5f),
                      9);
      d = SmoothUnion(d, SdCapsule(p, Vec3(90 * side, 16, -20), Vec3(58 * side, 22, -62), 13), 8);
      d = SmoothUnion(d, SdCapsule(p, Vec3(58 * side, 22, -62), Vec3(12 * side, -40, -44), 10), 7);
      d = SmoothUnion(d, SdCapsule(p, Vec3(70 * side, 30, 58), Vec3(14 * side, 66, 50), 12), 10);
      d = SmoothUnion(d, SdSphere(p, Vec3(58 * side, 24, -64), 15), 8);  // ischial tuberosity
      // Carved last on each side; a union of the same side after it could fill the socket again.
      d = SmoothSubtract(d, SdSphere(p, socket(side), 26), 2);           // acetabulum
    }
    return d + 1.2f * bone.Fbm(p * 0.04f, 2);
  };

  // The resected variant leaves out the head and cuts the neck, making room for the implants.
  auto femur = [=](float side, bool resected) -> Field {
    const Vec3 head = socket(side);
    return [=](const Vec3& p) {
      float d = SdCapsule(p, head, Vec3(125 * side, 2, -36), 15);
      if (!resected) d = SmoothUnion(d, SdSphere(p, head, 23), 6);
      d = SmoothUnion(d, SdEllipsoid(p, Vec3(140 * side, 10, -30), Vec3(16, 18, 23)), 8);
      d = SmoothUnion(d, SdSphere(p, Vec3(118 * side, 16, -66), 10), 8);
      d = SmoothUnion(
          d, SdRoundCone(p, Vec3(130 * side, 6, -42), Vec3(116 * side, 1, -232), 17, 14), 12);
      // Keeps the outer, lower side of a slanted plane. On the right the joint centre lies about
      // 25 mm beyond it, so the neck's inner end is removed.
      if (resected)
        d = SmoothIntersect(d, Dot(p - Vec3(112 * side, -2, -18), Normalize(Vec3(-side, 0, 1.1f))),
                            2);
      return d + 0.8f * bone.Fbm(p * 0.05f, 2);
    };
  };

  StudyModel study;
  study.surgeryType = 0;
  study.tissues.push_back(Surface(
      "骨盆", Kind::TriMesh, 1, 10, {232, 222, 200, 255},
      Polygonize(pelvis, {{-150, -75, -85}, {150, 110, 118}}, 1.4f * coarsen, threads), seed + 1));
  study.tissues.push_back(Surface(
      "左股骨", Kind::TriMesh, 1, 10, {226, 216, 192, 255},
      Polygonize(femur(1, false), {{55, -35, -260}, {170, 45, 35}}, 1.4f * coarsen, threads),
      seed + 2));
  study.tissues.push_back(Surface(
      "右股骨", Kind::TriMesh, 1, 10, {226, 216, 192, 255},
      Polygonize(femur(-1, true), {{-170, -35, -260}, {-55, 45, 35}}, 1.4f * coarsen, threads),
      seed + 3));

  // Prostheses of the right hip: cup, liner and head at the socket, a stem in the canal.
  const Vec3 c = socket(-1);
  // The two angles are the inclination and anteversion written into the plan below, 41.5 and 15.2
  // degrees; change them together.
  const Vec3 cupAxis =
      Normalize(Rotate(Rotate(Vec3(-1, 0, 0), yAxis, Deg(-41.5f)), zAxis, Deg(15.2f)));
  // A hollow sphere cut in half through its centre. The half facing away from cupAxis remains, so
  // the opening looks along the axis.
  auto shell = [=](float outer, float inner) -> Field {
    return [=](const Vec3& p) {
      const float s = std::max(SdSphere(p, c, outer), -SdSphere(p, c, inner));
      return std::max(s, Dot(p - c, cupAxis));
    };
  };
  const Box cupBox = Around(c, 34);
  // The parts nest with small gaps: the cup spans 24.2 to 27 mm, the liner 16.6 to 24, and the
  // head is 16. The sizes in the texts follow from these: 54 mm is twice 27 and 32 mm twice 16.
  TissueModel cup = Surface("髋臼杯", Kind::Prosthesis, 2, 11, {176, 184, 196, 255},
                            Polygonize(shell(27, 24.2f), cupBox, 0.8f * coarsen, threads), seed + 4,
                            FileFormat::StlBinary);
  cup.prosthesisInfo =
      ProsthesisJson("奥维医疗器械（演示）", "半球形髋臼杯", "54 mm", "钛合金多孔涂层，压配固定");
  TissueModel liner =
      Surface("内衬", Kind::Prosthesis, 2, 11, {236, 236, 226, 255},
              Polygonize(shell(24, 16.6f), cupBox, 0.8f * coarsen, threads), seed + 5);
  liner.prosthesisInfo = ProsthesisJson("奥维医疗器械（演示）", "高交联聚乙烯内衬", "32/54", "");
  // The neck ends at the very point where the stem field starts, so both offsets must change
  // together.
  const Field headField = [=](const Vec3& p) {
    return SmoothUnion(SdSphere(p, c, 16), SdCapsule(p, c, c + Vec3(-18, 3, -22), 6), 3);
  };
  TissueModel head =
      Surface("股骨头假体", Kind::Prosthesis, 2, 11, {248, 246, 240, 255},
              Polygonize(headField, Around(c, 30), 0.8f * coarsen, threads), seed + 6);
  head.prosthesisInfo =
      ProsthesisJson("奥维医疗器械（演示）", "陶瓷股骨头", "32 mm +0", "第四代复合陶瓷");
  const Field stemField = [=](const Vec3& p) {
    float d = SdRoundCone(p, c + Vec3(-18, 3, -22), Vec3(-128, 4, -50), 6.5f, 9.5f);
    d = SmoothUnion(d, SdRoundCone(p, Vec3(-128, 4, -50), Vec3(-116, 1, -205), 9.5f, 5), 6);
    return d;
  };
  TissueModel stem =
      Surface("股骨柄", Kind::Prosthesis, 2, 11, {150, 160, 176, 255},
              Polygonize(stemField, {{-150, -20, -220}, {-80, 30, -8}}, 0.9f * coarsen, threads),
              seed + 7, FileFormat::StlAscii);
  stem.prosthesisInfo =
      ProsthesisJson("奥维医疗器械（演示）", "锥形股骨柄", "3号", "非骨水泥型，羟基磷灰石涂层");
  // The models are moved out here, so their texts must be set before; the locals are not to be
  // used afterwards.
  for (TissueModel* t : {&cup, &liner, &head, &stem}) study.tissues.push_back(std::move(*t));

  // These figures are written in by hand, not measured from the meshes, so a change to the
  // geometry does not update them.
  DOs::HipGenerateInfo plan;
  plan.PatientAge = "67";
  plan.OperationSide = "右侧";
  plan.ImageNum = "412";
  plan.HipCupAnteversion = 15.2;
  plan.HipCupInclination = 41.5;
  plan.HipCupConverage = 0.853;
  plan.HipCup2CenterDis = 2.4;
  plan.FemurLegLengthDiffBefore = -8.6;
  plan.FemurLegLengthDiffAfter = -1.2;
  plan.FemurCombinedOffsetBefore = 38.5;
  plan.FemurCombinedOffsetAfter = 42.1;
  plan.FemurAnteVersionBefore = -10000;
  plan.FemurAnteVersionAfter = 12.6;
  study.generateInfo = Json::ToJson(plan);
  (void)rng;
  return study;
}

// Nothing is drawn at random here; the seed reaches only the bone noise and the painting.
StudyModel KneeStudy(uint64_t seed, int threads, float coarsen) {
  const Noise bone(seed ^ 0x99);
  // The femur, the cartilage and the femoral component are all derived from this one field, so a
  // change of shape carries over to all three. It has no noise of its own, which keeps the shells
  // around it even.
  const Field condyles = [](const Vec3& p) {
    float d = SmoothUnion(SdEllipsoid(p, Vec3(-22, 10, 16), Vec3(19, 31, 23)),
                          SdEllipsoid(p, Vec3(23, 10, 16), Vec3(20, 32, 24)), 10);
    return SmoothSubtract(d, SdCapsule(p, Vec3(0, -30, 60), Vec3(0, -26, 8), 7), 5);  // trochlea
  };
  const Field femur = [=](const Vec3& p) {
    float d = SmoothUnion(condyles(p), SdRoundCone(p, Vec3(0, 6, 40), Vec3(0, 2, 140), 22, 17), 18);
    return d + 0.7f * bone.Fbm(p * 0.05f, 2);
  };
  const Field tibia = [=](const Vec3& p) {
    float d = SdEllipsoid(p, Vec3(0, 6, -18), Vec3(41, 29, 13));
    d = SmoothUnion(d, SdRoundCone(p, Vec3(0, 9, -24), Vec3(0, 12, -135), 24, 16), 14);
    d = SmoothUnion(d, SdSphere(p, Vec3(0, -19, -46), 9), 8);
    // Keeps what lies below z = -8, which flattens the top of the ellipsoid that would otherwise
    // reach -5.
    d = SmoothIntersect(d, p.z + 8, 3);  // the plateau
    return d + 0.7f * bone.Fbm(p * 0.05f, 2);
  };
  const Field fibula = [=](const Vec3& p) {
    return SmoothUnion(SdSphere(p, Vec3(36, 20, -36), 10),
                       SdRoundCone(p, Vec3(36, 20, -36), Vec3(38, 21, -140), 8, 6.5f), 5);
  };
  const Field patella = [](const Vec3& p) {
    return SdEllipsoid(p, Vec3(0, -42, 30), Vec3(21, 10, 24));
  };
  // Cartilage estimated over the condyles and the plateau: thin shells.
  const Field cartilage = [=](const Vec3& p) {
    const float c = condyles(p);
    // Keeps the layer from 0 to 2.4 mm outside the condyles: a point 1 mm out gives max(-1.4, -1)
    // = -1, which is inside.
    float femoral = std::max(c - 2.4f, -c);
    // Ends the layer at z = 26, so it does not close over the top where the shaft joins.
    femoral = std::max(femoral, p.z - 26);
    const float plateau = SdRoundBox(p, Vec3(0, 6, -6.5f), Vec3(38, 26, 1.6f), 1.5f);
    return std::min(femoral, plateau);
  };
  const Field femoralComponent = [=](const Vec3& p) {
    const float c = condyles(p);
    // The same construction from 2.6 to 5 mm out, which leaves 0.2 mm between the component and
    // the cartilage.
    float d = std::max(c - 5.0f, -(c - 2.6f));
    return std::max(d, p.z - 32);
  };
  const Field tray = [](const Vec3& p) {
    float d = SdRoundBox(p, Vec3(0, 6, -10), Vec3(37, 25, 2), 2);
    return SmoothUnion(d, SdRoundCone(p, Vec3(0, 8, -12), Vec3(0, 9, -48), 8, 4), 3);
  };
  const Field insert = [](const Vec3& p) {
    // Two spheres press dishes into the top, centred in x and y under the two condyles, with their
    // lowest points at z = -1.
    float d = SdRoundBox(p, Vec3(0, 6, -4), Vec3(35, 23, 4), 2.5f);
    return SmoothSubtract(
        d, std::min(SdSphere(p, Vec3(-22, 10, 28), 29), SdSphere(p, Vec3(23, 10, 28), 29)), 2);
  };

  StudyModel study;
  study.surgeryType = 1;
  study.tissues.push_back(Surface(
      "股骨", Kind::TriMesh, 1, 10, {230, 220, 196, 255},
      Polygonize(femur, {{-52, -45, -10}, {52, 52, 170}}, 1.0f * coarsen, threads), seed + 1));
  study.tissues.push_back(Surface(
      "胫骨", Kind::TriMesh, 1, 10, {228, 218, 194, 255},
      Polygonize(tibia, {{-50, -36, -165}, {50, 48, -2}}, 1.0f * coarsen, threads), seed + 2));
  study.tissues.push_back(
      Surface("腓骨", Kind::TriMesh, 1, 10, {224, 214, 190, 255},
              Polygonize(fibula, {{22, 6, -160}, {52, 34, -22}}, 0.9f * coarsen, threads), seed + 3,
              FileFormat::PlyAscii));
  study.tissues.push_back(Surface(
      "髌骨", Kind::TriMesh, 1, 10, {232, 222, 198, 255},
      Polygonize(patella, {{-26, -56, 2}, {26, -28, 58}}, 0.8f * coarsen, threads), seed + 4));
  study.tissues.push_back(Surface(
      "估计软骨", Kind::TriMesh, 2, 12, {120, 200, 230, 255},
      Polygonize(cartilage, {{-46, -26, -12}, {48, 46, 30}}, 0.75f * coarsen, threads), seed + 5));
  TissueModel fc = Surface(
      "股骨假体", Kind::Prosthesis, 3, 11, {186, 192, 204, 255},
      Polygonize(femoralComponent, {{-48, -28, -14}, {50, 48, 36}}, 0.9f * coarsen, threads),
      seed + 6);
  fc.prosthesisInfo =
      ProsthesisJson("奥维医疗器械（演示）", "后稳定型股骨髁假体", "C号（左）", "钴铬钼合金");
  TissueModel tt =
      Surface("胫骨托", Kind::Prosthesis, 3, 11, {160, 168, 180, 255},
              Polygonize(tray, {{-44, -24, -54}, {44, 36, -4}}, 0.8f * coarsen, threads), seed + 7,
              FileFormat::StlBinary);
  tt.prosthesisInfo =
      ProsthesisJson("奥维医疗器械（演示）", "胫骨平台托", "3号", "钛合金，骨水泥固定");
  TissueModel in = Surface(
      "胫骨垫片", Kind::Prosthesis, 3, 11, {240, 240, 232, 255},
      Polygonize(insert, {{-42, -22, -12}, {42, 34, 4}}, 0.8f * coarsen, threads), seed + 8);
  in.prosthesisInfo = ProsthesisJson("奥维医疗器械（演示）", "超高分子量聚乙烯垫片", "10 mm", "");
  // This order is also the order of the parts in the study.
  for (TissueModel* t : {&fc, &tt, &in}) study.tissues.push_back(std::move(*t));

  // Fixed sample figures, as in the hip plan; none is computed from the fields above.
  DOs::KneeGenerateInfo plan;
  plan.PatientAge = "71";
  plan.OperationSide = "左侧";
  plan.ImageNum = "388";
  plan.EstimatedCartilage = true;
  plan.MechanicalAxisAngleBefore = 7.8;
  plan.MechanicalAxisAngleAfter = 0.4;
  plan.FMDisOsteotomyThickness = 8.5;
  plan.FLDisOsteotomyThickness = 9.2;
  plan.TMOsteotomyThickness = 6.3;
  plan.TLOsteotomyThickness = -10000;
  plan.MDOTotalThickness = 19.0;
  plan.LDOTotalThickness = 19.4;
  plan.FMPosOsteotomyThickness = 9.0;
  plan.FLPosOsteotomyThickness = 8.1;
  plan.MPOTotalThickness = 19.5;
  plan.LPOTotalThickness = 18.8;
  study.generateInfo = Json::ToJson(plan);
  return study;
}

StudyModel LungStudy(uint64_t seed, int threads, float coarsen) {
  Rng rng(seed);
  const Noise surface(seed ^ 0x33);
  // Side -1 is the right lung and 1 the left, as in the hip study.
  auto lung = [=](float side) -> Field {
    return [=](const Vec3& p) {
      float d = SdEllipsoid(p, Vec3(62 * side, 10, 0), Vec3(58, 75, 120));
      d = SmoothSubtract(d, SdEllipsoid(p, Vec3(8 * side, -10, -25), Vec3(45, 50, 70)),
                         12);                                            // heart
      // Keeps what lies above a floor that rises outwards: z = -95 at the midline and -80 at 60 mm
      // to either side.
      d = SmoothIntersect(d, -(p.z + 95) + 0.25f * std::fabs(p.x), 20);  // diaphragm
      return d + 1.6f * surface.Fbm(p * 0.03f, 2);
    };
  };
  TubeSet airway;
  // The windpipe and the two main branches are placed by hand, since they run partly outside the
  // lungs. The growers then start exactly where the main branches end.
  airway.Add(Vec3(0, -5, 190), Vec3(0, 2, 70), 9, 9);
  airway.Add(Vec3(0, 2, 70), Vec3(-38, 8, 40), 7, 6);
  airway.Add(Vec3(0, 2, 70), Vec3(40, 10, 45), 7, 6);
  const Field rightLung = lung(-1), leftLung = lung(1);
  {
    // Each grower tests its branches against its own lung, so none crosses to the other side,
    // while both add to the one airway set.
    VesselGrower right{rightLung, rng, airway, 1.4f, nullptr};
    right.Grow(Vec3(-38, 8, 40), Normalize(Vec3(-0.6f, 0.1f, -0.6f)), 34, 5.2f, 3, {});
    right.Grow(Vec3(-38, 8, 40), Normalize(Vec3(-0.5f, 0, 0.7f)), 30, 4.6f, 3, {});
    VesselGrower left{leftLung, rng, airway, 1.4f, nullptr};
    left.Grow(Vec3(40, 10, 45), Normalize(Vec3(0.6f, 0.1f, -0.6f)), 34, 5.2f, 3, {});
    left.Grow(Vec3(40, 10, 45), Normalize(Vec3(0.5f, 0, 0.7f)), 30, 4.6f, 3, {});
  }
  StudyModel study;
  study.tissues.push_back(
      Surface("右肺", Kind::TriMesh, 1, 13, {238, 150, 150, 255},
              Polygonize(rightLung, {{-130, -75, -130}, {10, 95, 130}}, 1.6f * coarsen, threads),
              seed + 1));
  study.tissues.push_back(Surface(
      "左肺", Kind::TriMesh, 1, 13, {238, 150, 150, 255},
      Polygonize(leftLung, {{-10, -75, -130}, {130, 95, 130}}, 1.6f * coarsen, threads), seed + 2));
  study.tissues.push_back(Surface("气管及支气管", Kind::TriMesh, 2, 14, {120, 200, 235, 255},
                                  Tubes(airway, 1.5f, 0.9f * coarsen, threads), seed + 3));
  // The centres and the radii are matched by index, and the loop bound of three must agree with
  // both arrays.
  const Vec3 nodules[] = {{-75, -20, 45}, {70, 25, -20}, {-58, 40, -40}};
  const float radii[] = {7.5f, 5.0f, 4.0f};
  for (int i = 0; i < 3; ++i) {
    // The roughness is 15 percent of the radius, and the sampling box leaves 30 percent plus 3 mm,
    // so the bumps are not cut off.
    const Field f =
        Blob(nodules[i], radii[i], seed + 40 + static_cast<uint64_t>(i), radii[i] * 0.15f);
    TissueModel t =
        Surface("结节" + std::to_string(i + 1), Kind::Tumor, 3, 6,
                i == 0 ? Rgba{250, 200, 60, 255} : Rgba{250, 140, 70, 255},
                Polygonize(f, Around(nodules[i], radii[i] * 1.3f + 3), 0.45f * coarsen, threads),
                seed + 50 + static_cast<uint64_t>(i));
    t.lesionInfo = LesionJson(t.mesh, rng);
    if (i == 2) t.colorText = false;  // a lesion without a colour text
    study.tissues.push_back(std::move(t));
  }
  return study;
}

// Returns the file's bytes with a suffix for its name. The kind is looked at first: needles and
// fibres consist of lines, not a mesh, and leave before the mesh formats are considered.
std::pair<Bytes, std::string> EncodeTissue(const TissueModel& t) {
  const TissueTags tags{t.kind, t.volumeCm3,
                        t.writeGlobalColor ? std::optional<Rgba>(t.color) : std::nullopt,
                        t.tissueType};
  switch (t.kind) {
    case Kind::Needle:
      // Needles are written as ASCII whatever `format` says, and they take their colour directly
      // instead of through the tags.
      return {NeedlePly(t.needles, t.color, Common::PlyFormat::Ascii), ".ply"};
    case Kind::Fiber:
      return {FiberPly(t.fibers, tags,
                       t.format == FileFormat::PlyAscii ? Common::PlyFormat::Ascii
                                                        : Common::PlyFormat::BinaryLittleEndian),
              ".ply"};
    default:
      break;
  }
  switch (t.format) {
    case FileFormat::StlBinary:
      return {StlBinary(t.mesh, t.name), ".stl"};
    case FileFormat::StlAscii:
      // The ASCII form carries a fixed plain name, while the binary form gets the tissue's own.
      // The suffix differs in letter case too, so code that compares it has to allow for both.
      return {StlAscii(t.mesh, "tissue"), ".STL"};
    case FileFormat::PlyAscii:
      return {TissuePly(t.mesh, tags, Common::PlyFormat::Ascii), ".ply"};
    case FileFormat::PlyBinary:
      break;
  }
  // Binary PLY leaves the switch and ends here, so every path returns a value.
  return {TissuePly(t.mesh, tags, Common::PlyFormat::BinaryLittleEndian), ".PLY"};
}

}  // namespace Orvanta::Server::Demo

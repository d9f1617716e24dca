/*
 * Turns triangle meshes into a small shaded picture and packs it as a PNG held in memory.
 * RenderCover frames the joint bounds of the parts, rasterizes their triangles with a depth buffer
 * at twice the output resolution, averages the samples down and hands the pixels to EncodePng.
 * EncodePng compresses the rows with zlib and wraps them in chunks. Nothing is kept between calls.
 */
#include "server/demo/cover_image.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace Orvanta::Server::Demo {
namespace {

// PNG stores its integers with the highest byte first, so the bytes are shifted out explicitly and
// the result does not depend on the machine's byte order.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

// The length field counts the data alone, while the CRC covers the four type letters and the data.
// That is why `start` is taken after the length has been written.
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutU32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
  PutU32(out, static_cast<uint32_t>(crc));
}

}  // namespace

// `rgb` must hold width * height * 3 bytes; the rows are read by offset without checking its size.
std::vector<uint8_t> EncodePng(const std::vector<uint8_t>& rgb, int width, int height) {
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(height) * (static_cast<size_t>(width) * 3 + 1));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    const auto row = rgb.begin() + static_cast<std::ptrdiff_t>(y) * width * 3;
    raw.insert(raw.end(), row, row + width * 3);
  }
  // compressBound gives the worst-case size, so the buffer cannot be too small. compress2 then
  // overwrites `size` with the bytes really used, and the later resize drops the rest.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(size);
  if (compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
    throw std::runtime_error("PNG compression failed");
  packed.resize(size);

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> header;
  PutU32(header, static_cast<uint32_t>(width));
  PutU32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
  Chunk(out, "IHDR", header);
  Chunk(out, "IDAT", packed);
  Chunk(out, "IEND", {});
  return out;
}

std::vector<uint8_t> RenderCover(const std::vector<CoverPart>& parts, int width, int height) {
  constexpr int kSamples = 2;  // supersampling per axis
  const int w = width * kSamples, h = height * kSamples;
  std::vector<float> depth(static_cast<size_t>(w) * static_cast<size_t>(h),
                           std::numeric_limits<float>::max());
  std::vector<float> color(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
  for (int y = 0; y < h; ++y) {
    const float t = static_cast<float>(y) / static_cast<float>(h);
    for (int x = 0; x < w; ++x) {
      float* c =
          &color[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3];
      c[0] = 0x1f + (0x15 - 0x1f) * t;
      c[1] = 0x23 + (0x18 - 0x23) * t;
      c[2] = 0x2b + (0x1c - 0x2b) * t;
    }
  }

  // Front view: screen right is the patient's left (+x), up is +z, nearer is -y.
  Box bounds{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
  // The box starts inverted so that the first union replaces it. Meshes without vertices are
  // skipped and have no say in the framing.
  for (const CoverPart& part : parts)
    if (!part.mesh->positions.empty()) bounds = bounds.Union(part.mesh->Bounds());
  const Vec3 center = bounds.Center(), size = bounds.Size();
  // The tighter axis sets one scale for both, which keeps proportions and leaves a margin. At
  // 400x300 the grid is 800x600, so a body 300 mm wide and 200 mm high gets 0.86 * min(2.67, 3),
  // about 2.29 samples per mm. The lower limit of 1 avoids dividing by zero for flat or empty
  // bounds.
  const float scale = 0.86f * std::min(static_cast<float>(w) / std::max(size.x, 1.0f),
                                       static_cast<float>(h) / std::max(size.z, 1.0f));
  // z is flipped because rows count downwards. y passes through unscaled and serves only as depth.
  auto project = [&](const Vec3& p) {
    return Vec3((p.x - center.x) * scale + static_cast<float>(w) * 0.5f,
                static_cast<float>(h) * 0.5f - (p.z - center.z) * scale, p.y);
  };
  const Vec3 light = Normalize(Vec3(-0.35f, -0.8f, 0.5f));

  for (const CoverPart& part : parts) {
    const Mesh& m = *part.mesh;
    std::vector<Vec3> screen(m.positions.size());
    for (size_t i = 0; i < m.positions.size(); ++i) screen[i] = project(m.positions[i]);
    for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
      const uint32_t ia = m.triangles[t], ib = m.triangles[t + 1], ic = m.triangles[t + 2];
      const Vec3 &a = screen[ia], &b = screen[ib], &c = screen[ic];
      // Twice the signed area. Its sign follows the winding and cancels in the divisions below, so
      // triangles facing either way are drawn; slivers near zero are dropped before they can be
      // divided by.
      const float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
      if (std::fabs(area) < 1e-8f) continue;
      const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
      const int x1 = std::min(w - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
      const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
      const int y1 = std::min(h - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
      for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
          const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
          // Barycentric weights of the sample centre. For a=(0,0), b=(4,0), c=(0,4) the area is
          // 16, and the point (1.5,1.5) gets 0.25, 0.375 and 0.375. A negative weight means the
          // point lies outside.
          const float l0 = ((b.x - px) * (c.y - py) - (c.x - px) * (b.y - py)) / area;
          const float l1 = ((c.x - px) * (a.y - py) - (a.x - px) * (c.y - py)) / area;
          const float l2 = 1.0f - l0 - l1;
          if (l0 < 0 || l1 < 0 || l2 < 0) continue;
          const float z = a.z * l0 + b.z * l1 + c.z * l2;
          const size_t at =
              static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
          // On equal depth the earlier triangle stays, so the order of the parts decides ties.
          if (z >= depth[at]) continue;
          depth[at] = z;
          Vec3 n = m.normals.empty()
                       ? Vec3(0, -1, 0)
                       : Normalize(m.normals[ia] * l0 + m.normals[ib] * l1 + m.normals[ic] * l2);
          // The absolute value lights both sides of a surface alike, whichever way its normals
          // point.
          const float diffuse = std::fabs(Dot(n, light));
          const Vec3 halfway = Normalize(light + Vec3(0, -1, 0));
          const float specular = std::pow(std::fabs(Dot(n, halfway)), 24.0f) * 0.25f;
          float* out = &color[at * 3];
          for (int ch = 0; ch < 3; ++ch)
            out[ch] = std::min(255.0f, static_cast<float>(part.color[static_cast<size_t>(ch)]) *
                                               (0.22f + 0.78f * diffuse) +
                                           255.0f * specular);
        }
      }
    }
  }

  std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int ch = 0; ch < 3; ++ch) {
        float sum = 0;
        for (int sy = 0; sy < kSamples; ++sy)
          for (int sx = 0; sx < kSamples; ++sx)
            sum += color[((static_cast<size_t>(y * kSamples + sy)) * static_cast<size_t>(w) +
                          static_cast<size_t>(x * kSamples + sx)) *
                             3 +
                         static_cast<size_t>(ch)];
        // The mean of the four samples is truncated: 10, 10, 11 and 12 give 10.75, stored as 10.
        rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3 +
            static_cast<size_t>(ch)] = static_cast<uint8_t>(sum / (kSamples * kSamples));
      }
  return EncodePng(rgb, width, height);
}

}  // namespace Orvanta::Server::Demo

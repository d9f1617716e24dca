#pragma once
// Cover images of the demo studies: the study's meshes seen from the front, shaded,
// as a PNG file.
#include <vector>

#include "server/demo/mesh.h"

namespace Orvanta::Server::Demo {

struct CoverPart {
  const Mesh* mesh;
  Rgba color;
};

std::vector<uint8_t> RenderCover(const std::vector<CoverPart>& parts, int width = 400,
                                 int height = 300);

// 8-bit RGB pixels, rows top to bottom.
std::vector<uint8_t> EncodePng(const std::vector<uint8_t>& rgb, int width, int height);

}  // namespace Orvanta::Server::Demo

#pragma once
// Welding by contiguous chunks of facets, merged afterwards: the fast path for files in
// surface order.
#include <cstddef>
#include <optional>

#include "import/stl/importer.h"

namespace Orvanta::Common::Stl::Detail {

// Facets: BinaryFacets or FacetList (weld_keys.h). nullopt when the file does not suit
// (see weld_chunked.cpp); the caller then welds another way.
template <class Facets>
std::optional<STLResult> SmoothChunked(const Facets& facets, size_t threads,
                                       const Importer::Finish& finish);

}  // namespace Orvanta::Common::Stl::Detail

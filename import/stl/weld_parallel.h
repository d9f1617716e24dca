#pragma once
// Welding by partitions of the corners' key hashes: equal to the single pass whatever the
// keys, for files the chunked weld refuses.
#include <cstddef>

#include "import/stl/importer.h"

namespace Orvanta::Common::Stl::Detail {

// Facets: BinaryFacets or FacetList (weld_keys.h).
template <class Facets>
STLResult SmoothParallel(const Facets& facets, size_t threads);

}  // namespace Orvanta::Common::Stl::Detail

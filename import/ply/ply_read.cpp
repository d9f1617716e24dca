// Read of PlyFileImpl: checks that the data can hold the rows, runs the counting and
// filling passes, sizes the groups' buffers between them and offers rows to sinks.
#include <algorithm>
#include <cstring>
#include <string>

#include "import/import_error.h"
#include "import/memory_stream.h"
#include "import/ply/ply_bytes.h"
#include "import/ply/ply_file_impl.h"
#include "import/ply/ply_helper.h"

namespace Orvanta::Common {

using namespace PlyDetail;

void PlyFileImpl::CheckDataFits(const MemoryStream& stream) const {
  const uint64_t remaining = stream.Remaining();
  uint64_t needed = 0;
  for (const PlyElement& element : _elements) {
    const size_t rows = RowsOf(element);
    if (rows == 0 || element.Properties.empty()) continue;
    uint64_t minRow = 0;
    for (const PlyProperty& property : element.Properties) {
      if (!IsBinary) {
        ++minRow;  // one token at least
        continue;
      }
      if (property.PropertyType == Type::INVALID ||
          (property.IsList && property.ListType == Type::INVALID)) {
        throw PlyError("invalid ply property");
      }
      if (property.IsList &&
          (property.ListType == Type::FLOAT32 || property.ListType == Type::FLOAT64)) {
        throw CorruptDataError("ply list count of '" + element.Name + "." + property.Name +
                               "' has a floating-point type");
      }
      minRow += static_cast<uint64_t>(
          PlyHelper::Stride(property.IsList ? property.ListType : property.PropertyType));
    }
    // Text needs a separator between tokens: n tokens take at least 2n - 1 bytes.
    needed += SatMul(rows, IsBinary ? minRow : 2 * minRow);
    if (needed > (IsBinary ? remaining : remaining + 1)) {
      throw TruncatedDataError("ply header announces more data than the file holds: element '" +
                               element.Name + "' has " + std::to_string(element.Size) +
                               " rows but only " + std::to_string(remaining) +
                               " bytes of data remain");
    }
  }
}

void PlyFileImpl::NotifyFilled(ParsingHelper& helper) const {
  PlyData& data = *helper.Data;
  if (data.OnFilled && (helper.Uniform || !IsBigEndian)) {
    data.OnFilled(data.Buffer.Get(), static_cast<size_t>(helper.Cursor.ByteOffset));
  }
}

void PlyFileImpl::Read(MemoryStream& stream) {
  // Lists of one-byte counts are taken as uniform when the first row's count fits the
  // data; the filling pass checks each row as it copies it, and a file that differs is
  // read again with every row checked before anything is copied.
  // A wrong guess can also place a later element wrongly and fail it.
  const auto again = [&] {
    // What the sinks took under the guess is void.
    for (const auto& [key, helper] : _userData) {
      if (helper->Sunk) helper->Data->Sink->Drop();
    }
    ReadPasses(stream, false);
  };
  try {
    ReadPasses(stream, true);
  } catch (const UniformGuessFailed&) {
    again();
  } catch (const ImportError&) {
    if (!_guessed) throw;
    again();
  }
}

void PlyFileImpl::ReadPasses(MemoryStream& stream, bool guessUniform) {
  _guessUniform = guessUniform;
  _guessed = false;
  CheckDataFits(stream);
  bool counting = _userData.empty();
  for (const auto& entry : _userData) {
    if (entry.second->ListSizeHint == 0) counting = true;
  }
  // Reset per-read state; a group swaps in place only if all its values share T's size.
  for (const auto& [key, helper] : _userData) {
    helper->Cursor = PlyDataCursor{};
    helper->Uniform = true;
    helper->Growable = false;
    helper->Grown = false;
    helper->Sunk = false;
    helper->ByRanges = false;
    helper->SizeLater = false;
  }
  const auto lookups = MakePropertyLookupTable();
  for (size_t e = 0; e < _elements.size(); ++e) {
    for (size_t p = 0; p < _elements[e].Properties.size(); ++p) {
      const PropertyLookup& lookup = lookups[e][p];
      if (lookup.Skip) continue;
      if (lookup.PropStride != PlyHelper::Stride(lookup.Helper->Data->T)) {
        lookup.Helper->Uniform = false;
      }
      if (counting) _elements[e].Properties[p].ListCounts.clear();
    }
  }

  _uniformListCount.assign(_elements.size(), -1);
  _asciiMarks.assign(_elements.size(), {});
  struct ForgetCounts {
    std::vector<int>& counts;
    std::vector<std::vector<AsciiMark>>& marks;
    std::vector<PendingCounts>& pending;
    ~ForgetCounts() {
      counts.clear();
      marks.clear();
      pending.clear();
    }
  } forget{_uniformListCount, _asciiMarks, _pendingCounts};
  if (counting) {
    if (IsBinary) {
      ParseDataBinary(stream, true);
    } else {
      ParseDataAscii(stream, true);
    }
  }

  if (IsBinary) OfferRowSinks();

  // One buffer per group, at its exact size after counting, else from the hint (capped
  // by what the data could ever hold, and grown if the data needs more).
  const uint64_t remaining = stream.Remaining();
  const uint64_t dataBound = IsBinary ? remaining : 8 * ((remaining + 1) / 2);
  for (const auto& [key, helper] : _userData) {
    PlyData& data = *helper->Data;
    if (data.Buffer.HasArray() || helper->Sunk) continue;
    uint64_t size;
    if (counting) {
      size = static_cast<uint64_t>(helper->Cursor.TotalSizeBytes);
    } else {
      size_t entries = 0;
      for (const auto& other : _userData) {
        if (other.second->Data == helper->Data) ++entries;
      }
      const uint64_t rows = data.Count > 0 ? static_cast<uint64_t>(data.Count) : 0;
      const uint64_t perRow =
          data.IsList ? static_cast<uint64_t>(std::max(helper->ListSizeHint, 0)) : 1;
      size = SatMul(SatMul(SatMul(perRow, rows), static_cast<uint64_t>(PlyHelper::Stride(data.T))),
                    entries);
      size = std::min(size, dataBound);
      helper->Growable = true;
    }
    if (data.Allocate) {
      Buffer given = data.Allocate(static_cast<size_t>(size));
      if (given.HasArray() && given.SizeBytes() >= size) {
        data.Buffer = std::move(given);
        helper->Growable = false;
        continue;
      }
    }
    data.Buffer = counting ? Buffer::Uninitialized(static_cast<size_t>(size))
                           : Buffer(static_cast<size_t>(size));
  }

  for (const auto& [key, helper] : _userData) helper->Cursor.ByteOffset = 0;
  try {
    if (IsBinary) {
      ParseDataBinary(stream, false);
    } else {
      ParseDataAscii(stream, false);
    }
  } catch (...) {
    // A failed read leaves no half-filled groups behind.
    for (const auto& [key, helper] : _userData) helper->Data->Buffer = Buffer();
    throw;
  }

  for (const auto& [key, helper] : _userData) {
    PlyData& data = *helper->Data;
    if (helper->Grown) {
      // Hinted buffers that had to grow end at the bytes actually filled.
      Buffer exact(static_cast<size_t>(helper->Cursor.ByteOffset));
      if (exact.SizeBytes() > 0) {
        std::memcpy(exact.Get().data(), data.Buffer.Get().data(), exact.SizeBytes());
      }
      data.Buffer = std::move(exact);
    }
    if (IsBigEndian && !helper->Uniform) {
      std::span<uint8_t> bytes = data.Buffer.Get();
      const int width = PlyHelper::Stride(data.T);
      if (width > 1)
        CopyValues(bytes.data(), bytes.data(),
                   bytes.size() - bytes.size() % static_cast<size_t>(width), width);
    }
    if (data.OnFilled)
      data.OnFilled(data.Buffer.Get(), static_cast<size_t>(helper->Cursor.ByteOffset));
  }
}

void PlyFileImpl::OfferRowSinks() {
  const auto lookups = MakePropertyLookupTable();
  struct Offer {
    ParsingHelper* helper;
    size_t rows, values;
  };
  std::vector<Offer> offers;
  for (size_t e = 0; e < _elements.size(); ++e) {
    const PlyElement& element = _elements[e];
    const std::vector<PropertyLookup>& lk = lookups[e];
    bool hasList = false;
    for (const PlyProperty& property : element.Properties) hasList = hasList || property.IsList;
    for (size_t i = 0; i < lk.size(); ++i) {
      ParsingHelper* helper = lk[i].Helper;
      if (lk[i].Skip || helper->Data->Sink == nullptr || !helper->Uniform) continue;
      bool seen = false;
      for (size_t j = 0; j < i; ++j) seen = seen || lk[j].Helper == helper;
      if (seen) continue;
      size_t values = 0;
      if (!hasList) {
        // The group's properties must be one run of the row.
        size_t last = i;
        for (size_t j = i; j < lk.size(); ++j) {
          if (lk[j].Helper == helper) last = j;
        }
        bool run = true;
        for (size_t j = i; j <= last; ++j) run = run && lk[j].Helper == helper;
        if (!run) continue;
        values = last - i + 1;
      } else {
        // A lone list with a one-byte count whose rows the counting pass found uniform:
        // the filling pass copies those rows as fixed-layout rows.
        if (lk.size() != 1 || lk[0].ListStride != 1 || e >= _uniformListCount.size() ||
            _uniformListCount[e] < 0) {
          continue;
        }
        values = static_cast<size_t>(_uniformListCount[e]);
      }
      offers.push_back({helper, RowsOf(element), values});
    }
    // An element feeding several sinks gives each its rows in order, sinks side by side;
    // one feeding a single sink, or a large one, gives ranges of rows to several threads
    // (the sink's array sized first, in the filling round when the element is large enough
    // to be shared out).
    size_t sunk = 0;
    for (const Offer& offer : offers) {
      offer.helper->Sunk = offer.helper->Data->Sink->Accept(offer.rows, offer.values, IsBigEndian);
      sunk += offer.helper->Sunk ? 1 : 0;
    }
    const uint64_t bytes = ElementBytes(e, lk);
    const bool ranges = bytes >= kRangesBytes || sunk == 1;
    for (const Offer& offer : offers) {
      if (!offer.helper->Sunk) continue;
      offer.helper->ByRanges = ranges;
      offer.helper->SizeLater = ranges && bytes >= kParallelBytes;
      if (!offer.helper->SizeLater) offer.helper->Data->Sink->Prepare(ranges);
    }
    offers.clear();
  }
}

// Bytes of an element's rows, for binary rows of a fixed layout or uniform lists.
uint64_t PlyFileImpl::ElementBytes(size_t e, const std::vector<PropertyLookup>& lk) const {
  const PlyElement& element = _elements[e];
  uint64_t rowBytes = 0;
  for (size_t i = 0; i < lk.size(); ++i) {
    if (!element.Properties[i].IsList) {
      rowBytes += static_cast<uint64_t>(lk[i].PropStride);
    } else if (e < _uniformListCount.size() && _uniformListCount[e] >= 0) {
      rowBytes +=
          static_cast<uint64_t>(lk[i].ListStride) +
          static_cast<uint64_t>(_uniformListCount[e]) * static_cast<uint64_t>(lk[i].PropStride);
    }
  }
  return SatMul(rowBytes, RowsOf(element));
}

}  // namespace Orvanta::Common

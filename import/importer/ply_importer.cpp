#include "import/importer/ply_importer.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <iterator>
#include <limits>
#include <span>
#include <type_traits>
#include <vector>

#include "core/log/log.h"
#include "import/import_error.h"
#include "import/large_array.h"
#include "import/ply/ply_helper.h"

namespace Orvanta::Common {
namespace {

struct Request {
  const char* key;
  const char* element;
  std::vector<std::string> properties;
};

const std::vector<Request>& Requests() {
  static const std::vector<Request> requests = {
      {PlyDataKey::DataType, "g_type", {"type"}},
      {PlyDataKey::Volume, "g_volume", {"volume"}},
      {PlyDataKey::Vertices, "vertex", {"x", "y", "z"}},
      {PlyDataKey::Normals, "vertex", {"nx", "ny", "nz"}},
      {PlyDataKey::Colors, "vertex", {"red", "green", "blue", "alpha"}},
      {PlyDataKey::Faces, "face", {"vertex_indices"}},
      {PlyDataKey::GlobalColor, "g_color", {"red", "green", "blue", "alpha"}},
      {PlyDataKey::TissueType, "g_tissue_type", {"TissueType"}},
  };
  return requests;
}

template <class T>
T Load(const uint8_t* p) {
  T value;
  std::memcpy(&value, p, sizeof(T));
  return value;
}

size_t Rows(const PlyData& data) {
  return data.Count > 0 ? static_cast<size_t>(data.Count) : 0;
}

// Storage of a result array that the PLY reader fills directly, `PerRow` items a row.
template <class Array, size_t PerRow = 1>
struct DirectArray {
  using T = typename Array::value_type;
  std::shared_ptr<Array> storage;

  // Lends the array to `data` when the group's size is exactly its rows' items; `then`
  // hears of each filled prefix of the array (to convert it, say). A read that starts over
  // asks again, and what an earlier attempt was lent is dropped.
  void Attach(PlyData& data, std::function<void(std::span<uint8_t>, size_t)> then = nullptr) {
    data.Allocate = [this, &data](size_t bytes) -> Buffer {
      storage.reset();
      if (data.Count < 0 || bytes != Rows(data) * PerRow * sizeof(T)) return Buffer();
      storage = std::make_shared<Array>(MakeLarge<Array>(Rows(data) * PerRow));
      return Buffer(storage, reinterpret_cast<uint8_t*>(storage->data()), bytes);
    };
    if (then) {
      data.OnFilled = [this, then = std::move(then)](std::span<uint8_t> b, size_t end) {
        if (storage) then(b, end);
      };
    }
  }
  std::optional<Array> Take(PlyData& data) {
    if (!storage) return std::nullopt;
    data.Buffer = Buffer();
    std::optional<Array> out(std::move(*storage));
    storage.reset();
    return out;
  }
};

// Converts whole points of a filled prefix exactly once.
struct PointWatermark {
  size_t done = 0;
  void Convert(const PointConversion& conversion, std::span<uint8_t> buffer, size_t filledEnd) {
    const size_t points = std::min(filledEnd, buffer.size()) / 12;
    if (points > done) {
      conversion.InPlace(reinterpret_cast<float*>(buffer.data()) + done * 3, points - done);
      done = points;
    }
  }
};

struct FaceWatermark {
  size_t done = 0;  // triangles
  bool flip = false;
  int32_t min = std::numeric_limits<int32_t>::max();
  int32_t max = std::numeric_limits<int32_t>::min();
  void Process(std::span<uint8_t> buffer, size_t filledEnd) {
    const size_t triangles = std::min(filledEnd, buffer.size()) / 12;
    if (triangles <= done) return;
    int32_t* p = reinterpret_cast<int32_t*>(buffer.data()) + 3 * done;
    int32_t* const end = reinterpret_cast<int32_t*>(buffer.data()) + 3 * triangles;
    int32_t lo = min, hi = max;
    for (; p != end; p += 3) {
      const int32_t a = p[0], b = p[1], c = p[2];
      if (flip) {
        p[0] = c;
        p[2] = a;
      }
      lo = std::min(lo, std::min(a, std::min(b, c)));
      hi = std::max(hi, std::max(a, std::max(b, c)));
    }
    min = lo;
    max = hi;
    done = triangles;
  }
  // Widens the range by indices already in their final order.
  void Include(const IndexArray& indices) {
    for (const int32_t i : indices) {
      min = std::min(min, i);
      max = std::max(max, i);
    }
  }
  // Some index seen so far is negative or not below vertexCount.
  bool Outside(size_t vertexCount) const {
    return min < 0 || (max >= 0 && static_cast<size_t>(max) >= vertexCount);
  }
};

inline uint32_t LoadU32(const uint8_t* p, bool swap) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return swap ? __builtin_bswap32(v) : v;
}

// Points (three 32-bit floats a row) converted as they are unpacked. Negation is a factor
// of -1 ((v * rate) negated equals v * -rate exactly), as in PointConversion::InPlace.
// Rows are converted four lanes at a time and stored 16 bytes wide; a row's wide store
// reaches into the next row, which is written after it, so the last row of each call
// (whose neighbour may belong to another thread) takes the scalar path, as does its load.
using F4 = float __attribute__((vector_size(16)));
using I4 = int32_t __attribute__((vector_size(16)));

// How a 16-byte load turns big-endian values around: not at all, with lane shifts that
// every x86-64 has, or with one byte shuffle where the CPU has it (chosen at run time).
enum class Swap { None, Shifts, Shuffle };

#if defined(__x86_64__)
#define ORVANTA_BYTE_SHUFFLE [[gnu::target("ssse3")]]
Swap BigEndianSwap() {
  static const Swap swap = __builtin_cpu_supports("ssse3") ? Swap::Shuffle : Swap::Shifts;
  return swap;
}
#else
#define ORVANTA_BYTE_SHUFFLE
Swap BigEndianSwap() {
  return Swap::Shuffle;  // a byte reversal within lanes is one instruction on ARM
}
#endif

template <Swap S, class V>
[[gnu::always_inline]] inline V Load16(const uint8_t* p) {
  V v;
  if constexpr (S == Swap::Shuffle) {
    using U8 = uint8_t __attribute__((vector_size(16)));
    U8 b;
    std::memcpy(&b, p, 16);
    b = __builtin_shufflevector(b, b, 3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
    std::memcpy(&v, &b, 16);
  } else if constexpr (S == Swap::Shifts) {
    // Bytes swapped inside each 16-bit half, then the halves: plain SSE2 / NEON lane ops.
    using U16 = uint16_t __attribute__((vector_size(16)));
    U16 h;
    std::memcpy(&h, p, 16);
    h = static_cast<U16>((h << 8) | (h >> 8));
    h = __builtin_shufflevector(h, h, 1, 0, 3, 2, 5, 4, 7, 6);
    std::memcpy(&v, &h, 16);
  } else {
    std::memcpy(&v, p, 16);
  }
  return v;
}

// Source lane of result component j for the axis order (I0, I1, I2).
constexpr int SourceLane(int j, int i0, int i1) {
  return i0 == j ? 0 : i1 == j ? 1 : 2;
}

template <int I0, int I1, int I2, Swap S>
[[gnu::always_inline]] inline void UnpackPoints(const uint8_t* src, size_t stride, size_t n,
                                                const float* scale, Vector3* dst) {
  if (n == 0) return;
  constexpr int J0 = SourceLane(0, I0, I1), J1 = SourceLane(1, I0, I1), J2 = SourceLane(2, I0, I1);
  const F4 s = {scale[0], scale[1], scale[2], 0.0f};
  auto* bytes = reinterpret_cast<uint8_t*>(dst);
  for (size_t i = 0; i + 1 < n; ++i, src += stride) {
    const F4 v = Load16<S, F4>(src);
    const F4 o = __builtin_shufflevector(v, v, J0, J1, J2, 3) * s;
    std::memcpy(bytes + 12 * i, &o, 16);
  }
  float in[3], o[3];
  for (int k = 0; k < 3; ++k) in[k] = std::bit_cast<float>(LoadU32(src + 4 * k, S != Swap::None));
  o[I0] = in[0];
  o[I1] = in[1];
  o[I2] = in[2];
  dst[n - 1] = Vector3{o[0] * scale[0], o[1] * scale[1], o[2] * scale[2]};
}

template <int I0, int I1, int I2, Swap S>
void UnpackPointsPlain(const uint8_t* src, size_t stride, size_t n, const float* scale,
                       Vector3* dst) {
  UnpackPoints<I0, I1, I2, S>(src, stride, n, scale, dst);
}

template <int I0, int I1, int I2>
ORVANTA_BYTE_SHUFFLE void UnpackPointsShuffled(const uint8_t* src, size_t stride, size_t n,
                                               const float* scale, Vector3* dst) {
  UnpackPoints<I0, I1, I2, Swap::Shuffle>(src, stride, n, scale, dst);
}

// A sink's result array, `PerRow` items a row. Storage comes from the reading thread's
// heap (memory it has just freed is reused warm, where a worker's own heap would start
// from fresh pages). Sizing writes nothing (result arrays leave new items uninitialised),
// so each page is first touched by the thread that writes its rows.
template <class Array, size_t PerRow>
class ArraySink : public RowSink {
 public:
  using T = typename Array::value_type;
  void Prepare(bool ranges) override {
    ranges_ = ranges;
    if (ranges) out->resize(PerRow * rows_);
  }
  void Drop() override { out.reset(); }
  std::optional<Array> out;

 protected:
  void Reserve(size_t rows) {
    out.emplace();
    ReserveLarge(*out, PerRow * rows);
    rows_ = rows;
  }
  // Where rows [firstRow, firstRow + rows) go.
  T* Room(size_t firstRow, size_t rows) {
    if (!ranges_) out->resize(PerRow * (firstRow + rows));
    return out->data() + PerRow * firstRow;
  }

 private:
  size_t rows_ = 0;
  bool ranges_ = false;
};

using PointKernel = void (*)(const uint8_t*, size_t, size_t, const float*, Vector3*);

template <int I0, int I1, int I2, Swap S>
constexpr PointKernel PointKernelFor() {
  if constexpr (S == Swap::Shuffle) {
    return UnpackPointsShuffled<I0, I1, I2>;
  } else {
    return UnpackPointsPlain<I0, I1, I2, S>;
  }
}

template <Swap S>
PointKernel ChoosePointKernel(const std::array<int32_t, 3>& index) {
  switch (index[0] * 9 + index[1] * 3 + index[2]) {
    case 0 * 9 + 2 * 3 + 1:
      return PointKernelFor<0, 2, 1, S>();
    case 1 * 9 + 0 * 3 + 2:
      return PointKernelFor<1, 0, 2, S>();
    case 1 * 9 + 2 * 3 + 0:
      return PointKernelFor<1, 2, 0, S>();
    case 2 * 9 + 0 * 3 + 1:
      return PointKernelFor<2, 0, 1, S>();
    case 2 * 9 + 1 * 3 + 0:
      return PointKernelFor<2, 1, 0, S>();
    default:
      return PointKernelFor<0, 1, 2, S>();
  }
}

PointKernel ChoosePointKernel(const std::array<int32_t, 3>& index, bool bigEndian) {
  if (!bigEndian) return ChoosePointKernel<Swap::None>(index);
  return BigEndianSwap() == Swap::Shuffle ? ChoosePointKernel<Swap::Shuffle>(index)
                                          : ChoosePointKernel<Swap::Shifts>(index);
}

// Positions or normals (float rows) written once, converted, into the result array.
class PointSink final : public ArraySink<Vector3Array, 1> {
 public:
  PointSink(const CoordinateConverter& converter, bool applyUnitRate)
      : index_(converter.GetAxisOrderIndex()) {
    const float rate = applyUnitRate ? converter.UnitRate : 1.0f;
    const bool flip[3] = {converter.NeedFlipX, converter.NeedFlipY, converter.NeedFlipZ};
    for (int k = 0; k < 3; ++k) scale_[k] = flip[k] ? -rate : rate;
  }
  bool Accept(size_t rows, size_t valuesPerRow, bool bigEndian) override {
    if (valuesPerRow != 3) return false;
    kernel_ = ChoosePointKernel(index_, bigEndian);
    Reserve(rows);
    return true;
  }
  void Rows(const uint8_t* first, size_t rowStride, size_t firstRow, size_t rows) override {
    kernel_(first, rowStride, rows, scale_, Room(firstRow, rows));
  }

 private:
  std::array<int32_t, 3> index_;
  float scale_[3];
  PointKernel kernel_ = nullptr;
};

// Four one-byte channels a row.
class ColorSink final : public ArraySink<Color32Array, 1> {
 public:
  bool Accept(size_t rows, size_t valuesPerRow, bool) override {
    if (valuesPerRow != 4) return false;
    Reserve(rows);
    return true;
  }
  void Rows(const uint8_t* first, size_t rowStride, size_t firstRow, size_t rows) override {
    Color32* dst = Room(firstRow, rows);
    for (size_t i = 0; i < rows; ++i, first += rowStride) std::memcpy(dst + i, first, 4);
  }
};

// Triangles of three 32-bit indices, winding reversed as they are unpacked, each index
// compared (unsigned, so negative ones count too) with the vertex count.
class FaceSink final : public ArraySink<IndexArray, 3> {
 public:
  FaceSink(bool flip, size_t vertices)
      : flip_(flip), limit_(static_cast<uint32_t>(std::min<size_t>(vertices, UINT32_MAX))) {}
  bool Accept(size_t rows, size_t valuesPerRow, bool bigEndian) override {
    if (valuesPerRow != 3) return false;
    if (!bigEndian) {
      unpack_ = flip_ ? &FaceSink::UnpackPlain<Swap::None, true>
                      : &FaceSink::UnpackPlain<Swap::None, false>;
    } else if (BigEndianSwap() == Swap::Shuffle) {
      unpack_ = flip_ ? &FaceSink::UnpackShuffled<true> : &FaceSink::UnpackShuffled<false>;
    } else {
      unpack_ = flip_ ? &FaceSink::UnpackPlain<Swap::Shifts, true>
                      : &FaceSink::UnpackPlain<Swap::Shifts, false>;
    }
    outOfRange_.store(false);
    Reserve(rows);
    return true;
  }
  void Rows(const uint8_t* first, size_t rowStride, size_t firstRow, size_t rows) override {
    (this->*unpack_)(first, rowStride, rows, Room(firstRow, rows));
  }
  // Some index was negative or not below the vertex count given at construction.
  bool OutOfRange() const { return outOfRange_.load(); }

 private:
  using U4 = uint32_t __attribute__((vector_size(16)));
  using Unpacker = void (FaceSink::*)(const uint8_t*, size_t, size_t, int32_t*);

  template <Swap S, bool Flip>
  [[gnu::always_inline]] inline void Unpack(const uint8_t* src, size_t stride, size_t rows,
                                            int32_t* dst) {
    if (rows == 0) return;
    const U4 limit = {limit_, limit_, limit_, limit_};
    U4 bad = {0, 0, 0, 0};
    for (size_t i = 0; i + 1 < rows; ++i, src += stride) {
      const I4 v = Load16<S, I4>(src);
      // The fourth lane repeats a real index, so it adds no false alarm.
      const I4 o = Flip ? __builtin_shufflevector(v, v, 2, 1, 0, 0)
                        : __builtin_shufflevector(v, v, 0, 1, 2, 0);
      bad |= reinterpret_cast<const U4&>(o) >= limit;
      std::memcpy(dst + 3 * i, &o, 16);
    }
    const bool swap = S != Swap::None;
    const uint32_t a = LoadU32(src, swap), b = LoadU32(src + 4, swap), c = LoadU32(src + 8, swap);
    int32_t* last = dst + 3 * (rows - 1);
    last[0] = static_cast<int32_t>(Flip ? c : a);
    last[1] = static_cast<int32_t>(b);
    last[2] = static_cast<int32_t>(Flip ? a : c);
    const bool any =
        (bad[0] | bad[1] | bad[2] | bad[3]) != 0 || a >= limit_ || b >= limit_ || c >= limit_;
    if (any) outOfRange_.store(true, std::memory_order_relaxed);
  }
  template <Swap S, bool Flip>
  void UnpackPlain(const uint8_t* src, size_t stride, size_t rows, int32_t* dst) {
    Unpack<S, Flip>(src, stride, rows, dst);
  }
  template <bool Flip>
  ORVANTA_BYTE_SHUFFLE void UnpackShuffled(const uint8_t* src, size_t stride, size_t rows,
                                           int32_t* dst) {
    Unpack<Swap::Shuffle, Flip>(src, stride, rows, dst);
  }
  bool flip_;
  uint32_t limit_;
  Unpacker unpack_ = nullptr;
  std::atomic<bool> outOfRange_{false};
};

std::optional<Vector3Array> DecodePoints(const PlyData* data, const PointConversion& conversion,
                                         bool allowDouble) {
  if (data == nullptr || !data->Buffer.HasArray() || data->Count < 0) return std::nullopt;
  const size_t n = Rows(*data);
  std::span<const uint8_t> bytes = data->Buffer.Get();
  Vector3Array out;
  if (data->T == Type::FLOAT64 && allowDouble) {
    if (bytes.size() / 24 < n) return std::nullopt;
    out.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const uint8_t* p = bytes.data() + 24 * i;
      out[i] =
          conversion(static_cast<float>(Load<double>(p)), static_cast<float>(Load<double>(p + 8)),
                     static_cast<float>(Load<double>(p + 16)));
    }
    return out;
  }
  if (data->T != Type::FLOAT32 && allowDouble) {
    // Positions of any other type are zero vectors.
    return Vector3Array(n, Vector3{});
  }
  if (bytes.size() / 12 < n) return std::nullopt;
  out.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* p = bytes.data() + 12 * i;
    out[i] = conversion(Load<float>(p), Load<float>(p + 4), Load<float>(p + 8));
  }
  return out;
}

using Groups = std::map<std::string, std::shared_ptr<PlyData>>;

PlyData* GroupOf(const Groups& groups, const char* key) {
  auto it = groups.find(key);
  return it == groups.end() ? nullptr : it->second.get();
}

// Where the large groups go: binary rows of the usual layouts through sinks (one pass,
// nothing zero-filled), the rest into arrays lent to the reader, converted while their
// rows are still in cache; anything unusual falls back to the plain decoders. Hooks point
// into this object, which therefore stays where it was made.
class ResultTargets {
 public:
  ResultTargets(const CoordinateConverter& converter, const Groups& groups)
      : groups_(groups),
        positions_(converter, true),
        directions_(converter, false),
        vertexSink_(converter, true),
        normalSink_(converter, false),
        vertexRows_(GroupOf(groups, PlyDataKey::Vertices)),
        faceSink_(converter.NeedFlipWindingOrder,
                  vertexRows_ ? static_cast<size_t>(std::max(vertexRows_->Count, 0)) : 0) {
    faceMark_.flip = converter.NeedFlipWindingOrder;
    OfferSinks();
    LendArrays();
  }
  ResultTargets(const ResultTargets&) = delete;
  ResultTargets& operator=(const ResultTargets&) = delete;

  // The hooks are left on the groups only while this lives: they point into it.
  ~ResultTargets() {
    for (const auto& [key, data] : groups_) {
      if (data) {
        data->Allocate = nullptr;
        data->OnFilled = nullptr;
        data->Sink = nullptr;
      }
    }
  }

  // Vertices, normals, triangles and colours into the result, the groups' buffers freed.
  void TakeInto(ImportMeshResult& result) {
    TakePoints(result);
    TakeTriangles(result);
    TakeColors(result);
  }

  // Every triangle index must name a vertex.
  void CheckFaces(const ImportMeshResult& result) const {
    if (!result.MeshTriangles || result.MeshTriangles->empty()) return;
    const size_t vertexCount = result.MeshVertices ? result.MeshVertices->size() : 0;
    if (faceMark_.Outside(vertexCount)) {
      const int32_t bad = faceMark_.min < 0 ? faceMark_.min : faceMark_.max;
      throw CorruptDataError("ply face index " + std::to_string(bad) +
                             " is outside the vertex range 0.." + std::to_string(vertexCount) +
                             " (exclusive)");
    }
  }

 private:
  PlyData* Group(const char* key) const { return GroupOf(groups_, key); }

  void OfferSinks() {
    if (PlyData* v = Group(PlyDataKey::Vertices); v && v->T == Type::FLOAT32)
      v->Sink = &vertexSink_;
    if (PlyData* n = Group(PlyDataKey::Normals); n && n->T == Type::FLOAT32) n->Sink = &normalSink_;
    if (PlyData* c = Group(PlyDataKey::Colors); c && PlyHelper::Stride(c->T) == 1) {
      c->Sink = &colorSink_;
    }
    if (PlyData* f = Group(PlyDataKey::Faces); f && (f->T == Type::INT32 || f->T == Type::UINT32)) {
      f->Sink = &faceSink_;
    }
  }

  void LendArrays() {
    if (PlyData* v = Group(PlyDataKey::Vertices); v && v->T == Type::FLOAT32) {
      directVertices_.Attach(*v, [this](std::span<uint8_t> b, size_t end) {
        vertexMark_.Convert(positions_, b, end);
      });
    }
    if (PlyData* n = Group(PlyDataKey::Normals); n && n->T != Type::FLOAT64) {
      directNormals_.Attach(*n, [this](std::span<uint8_t> b, size_t end) {
        normalMark_.Convert(directions_, b, end);
      });
    }
    if (PlyData* c = Group(PlyDataKey::Colors)) directColors_.Attach(*c);
    if (PlyData* f = Group(PlyDataKey::Faces)) {
      // Three 32-bit indices per face: the array is the group's bytes when sizes match.
      directFaces_.Attach(*f,
                          [this](std::span<uint8_t> b, size_t end) { faceMark_.Process(b, end); });
    }
  }

  void TakePoints(ImportMeshResult& result) {
    if (PlyData* v = Group(PlyDataKey::Vertices)) {
      result.MeshVertices = vertexSink_.out           ? std::move(vertexSink_.out)
                            : directVertices_.storage ? directVertices_.Take(*v)
                                                      : DecodePoints(v, positions_, true);
      v->Buffer = Buffer();
    }
    if (PlyData* n = Group(PlyDataKey::Normals)) {
      result.MeshNormals = normalSink_.out ? std::move(normalSink_.out)
                           : directNormals_.storage
                               ? directNormals_.Take(*n)
                               : DecodePoints(n, directions_, n->T == Type::FLOAT64);
      n->Buffer = Buffer();
    }
  }

  // Three 32-bit indices per face.
  void TakeTriangles(ImportMeshResult& result) {
    PlyData* f = Group(PlyDataKey::Faces);
    if (f == nullptr) return;
    if (faceSink_.out) {
      result.MeshTriangles = std::move(faceSink_.out);
      const size_t vertexCount = result.MeshVertices ? result.MeshVertices->size() : 0;
      if (faceSink_.OutOfRange() || !vertexRows_ ||
          vertexCount != static_cast<size_t>(vertexRows_->Count)) {
        faceMark_.Include(*result.MeshTriangles);  // rare: the range for CheckFaces
      }
    } else if (directFaces_.storage) {
      result.MeshTriangles = directFaces_.Take(*f);
    } else if (f->Buffer.HasArray() && f->Count >= 0 && f->Buffer.SizeBytes() / 12 >= Rows(*f)) {
      IndexArray tri(Rows(*f) * 3);
      if (!tri.empty()) std::memcpy(tri.data(), f->Buffer.Get().data(), tri.size() * 4);
      faceMark_.Process(std::span<uint8_t>(reinterpret_cast<uint8_t*>(tri.data()), tri.size() * 4),
                        tri.size() * 4);
      result.MeshTriangles = std::move(tri);
    }
    f->Buffer = Buffer();
  }

  // Four bytes per vertex.
  void TakeColors(ImportMeshResult& result) {
    PlyData* c = Group(PlyDataKey::Colors);
    if (c == nullptr) return;
    if (colorSink_.out) {
      result.MeshColors = std::move(colorSink_.out);
    } else if (directColors_.storage) {
      result.MeshColors = directColors_.Take(*c);
    } else if (c->Buffer.HasArray() && c->Count >= 0 && c->Buffer.SizeBytes() / 4 >= Rows(*c)) {
      Color32Array colors(Rows(*c));
      if (!colors.empty()) std::memcpy(colors.data(), c->Buffer.Get().data(), colors.size() * 4);
      result.MeshColors = std::move(colors);
    }
    c->Buffer = Buffer();
  }

  const Groups& groups_;
  const PointConversion positions_, directions_;
  DirectArray<Vector3Array> directVertices_, directNormals_;
  DirectArray<Color32Array> directColors_;
  DirectArray<IndexArray, 3> directFaces_;
  PointWatermark vertexMark_, normalMark_;
  FaceWatermark faceMark_;
  PointSink vertexSink_, normalSink_;
  ColorSink colorSink_;
  const PlyData* vertexRows_;
  FaceSink faceSink_;
};

// The one-row tissue elements: whole-object colour, object type, volume, tissue type.
void DecodeTissueElements(const Groups& groups, ImportMeshResult& result) {
  if (PlyData* g = GroupOf(groups, PlyDataKey::GlobalColor); g && g->Buffer.SizeBytes() >= 4) {
    const uint8_t* p = g->Buffer.Get().data();
    result.MeshGlobalColor = Color{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
  }
  if (PlyData* t = GroupOf(groups, PlyDataKey::DataType); t && t->Buffer.SizeBytes() >= 1) {
    const uint8_t type = t->Buffer.Get()[0];
    if (type <= static_cast<uint8_t>(ObjectType::Prosthesis)) {
      result.ObjectType = static_cast<ObjectType>(type);
    } else {
      Log::Debug(
          "Error ply data type, only support 0(tri mesh), 1(puncture needle), 2(fiber), "
          "3(tumor), 4(face)");
    }
  }
  if (PlyData* v = GroupOf(groups, PlyDataKey::Volume); v && v->Buffer.SizeBytes() >= 4) {
    result.ObjectVolume = Load<float>(v->Buffer.Get().data());
  }
  // Bytes 0-127 are their own character; higher bytes count as their value.
  if (PlyData* t = GroupOf(groups, PlyDataKey::TissueType); t && t->Buffer.SizeBytes() >= 1) {
    result.TissueType = t->Buffer.Get()[0];
  }
}

}  // namespace

PlyImporter::PlyImporter(ImporterConfig config)
    : ImporterBase(std::move(config)), _axisOrderIndex(_config.Converter.GetAxisOrderIndex()) {
  // Without a stream Import() reports the missing argument.
  if (_config.InputStream) _plyFile.ParseHeader(*_config.InputStream);
  // The result takes the faces' indices; a count for each of millions of rows would be
  // written only to be dropped with the file.
  _plyFile.RecordListCounts(false);
}

void PlyImporter::RequestGroups() {
  for (const Request& request : Requests()) {
    // Most files lack some of the optional elements: no exception for those.
    if (PlyHelper::FindElement(request.element, _plyFile.GetElements()) < 0) {
      _dictPlyData[request.key] = nullptr;
      continue;
    }
    try {
      _dictPlyData[request.key] =
          _plyFile.RequestPropertiesFromElement(request.element, request.properties, 0);
    } catch (const ImportError& e) {
      _dictPlyData[request.key] = nullptr;
      Log::Debug(std::string("ply group ") + request.key + " not read: " + e.what());
    }
  }
}

ImportMeshResult PlyImporter::Import() {
  CheckConfigCommonPartAndThrow();
  if (_config.MeshFileType != FileType::PLY) throw ImportError("_config.MeshFileType is not PLY");
  RequestGroups();
  ImportMeshResult result;
  {
    ResultTargets targets(_config.Converter, _dictPlyData);
    _plyFile.Read(*_config.InputStream);
    targets.TakeInto(result);
    targets.CheckFaces(result);
  }
  DecodeTissueElements(_dictPlyData, result);
  return result;
}

}  // namespace Orvanta::Common

// Import benchmarks on synthetic noisy tori (closed surfaces) generated at run time.
// Every run checks counts and a position checksum. At the end one table gives the
// ratios of this run: ours / memcpy (one thread, and as many threads as ours), ours /
// bare loops, peers / ours, and peak memory.
// --smoke: one small mesh, for the test suite. --mesh=50k|500k|2M: that size only.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "core/parallel/parallel.h"
#include "import/importer/importer_factory.h"
#include "import/importer/tissue_ply_writer.h"
#include "import/large_array.h"
#include "import/memory_stream.h"

#ifdef ORVANTA_BENCH_ASSIMP
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <assimp/Importer.hpp>
#endif
#ifdef ORVANTA_BENCH_VTK
#include <vtkNew.h>
#include <vtkPLYReader.h>
#include <vtkPolyData.h>
#include <vtkSTLReader.h>
#endif

// --- Heap accounting (peak live bytes of one import) ---------------------------------------
namespace {
// Bytes now held through the operator new and delete replacements below. Blocks taken straight
// from malloc or mapped memory do not pass through here and are not counted.
std::atomic<int64_t> g_live{0};
// Highest value of g_live since the last reset; PeakRatio sets it back to the current live count
// before each import it measures.
std::atomic<int64_t> g_peak{0};
// Counts the usable size of the block, which may exceed the size asked for; Untrack subtracts the
// same measure, so the two cancel out. fetch_add returns the old total, hence the size is added
// once more to get the new one.
void Track(void* p) {
  if (!p) return;
  const int64_t now = g_live.fetch_add(static_cast<int64_t>(malloc_usable_size(p))) +
                      static_cast<int64_t>(malloc_usable_size(p));
  int64_t peak = g_peak.load();
  // Raises the peak without a lock. A failed exchange reloads peak, so with now = 100 and another
  // thread storing 120 in the meantime, the loop sees 120 and stops, and a higher peak is not
  // overwritten by a lower one.
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
}
// Has to run before the block is freed, because malloc_usable_size needs a block that is still
// allocated.
void Untrack(void* p) {
  if (p) g_live.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)));
}
}  // namespace

// Replaces the global allocator for the whole program, so library code that uses plain new is
// counted too. A request for 0 bytes becomes 1, since malloc(0) may return null and that would be
// taken for exhausted memory.
void* operator new(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  Track(p);
  return p;
}
// Forwards to the single-object form, which does the counting, so that an array is counted once.
void* operator new[](size_t n) {
  return operator new(n);
}
void operator delete(void* p) noexcept {
  Untrack(p);
  std::free(p);
}
void operator delete[](void* p) noexcept {
  operator delete(p);
}
// The size given by the compiler is ignored: the amount to subtract must be the usable size that
// Track added.
void operator delete(void* p, size_t) noexcept {
  operator delete(p);
}
void operator delete[](void* p, size_t) noexcept {
  operator delete(p);
}

namespace {

using namespace Orvanta::Common;

// One generated surface in every encoding the benchmarks read, with the counts and checksum that a
// correct import must reproduce. Registered benchmarks keep pointers to the object and its
// members, so it must not move or change once registration has begun.
struct Mesh {
  std::string label;
  size_t vertices = 0, triangles = 0;
  double checksum = 0;  // sum of converted vertex coordinates
  std::vector<uint8_t> plyLe, plyBe, plyAscii, stlBin, stlAscii;
  std::filesystem::path plyLeFile, stlBinFile;
};

// Filled completely before main registers the first benchmark; growing it later could move the
// elements and leave the registered pointers dangling.
std::vector<Mesh> g_meshes;
// Must be set and created before Generate is called, which writes its files there.
std::filesystem::path g_dir;

// to_chars without a precision writes the shortest text that reads back as the same float. The
// ASCII STL therefore holds exactly the coordinates of the binary one, and equal corners stay
// equal. The 32 characters are ample for that form.
void AppendFloat(std::string& out, float v) {
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof(text), v);
  out.append(text, end);
}

// Builds a grid of u steps around the ring by w steps around the tube, with two triangles per
// cell. For a target of 2000, w = sqrt(400) = 20 and u = 1000 / 20 = 50, giving 1000 vertices and
// 2000 triangles. Rounding down can miss the target slightly: 500000 gives 791 x 316 cells, or
// 499912 triangles.
Mesh Generate(const std::string& label, size_t targetTriangles, uint32_t seed) {
  const size_t w = std::max<size_t>(3, static_cast<size_t>(std::sqrt(targetTriangles / 5.0)));
  const size_t u = std::max<size_t>(3, targetTriangles / 2 / w);
  // A fixed seed makes the mesh the same on each run with the same standard library, so results
  // can be compared between runs.
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
  TissuePlyModel model;
  const double pi = 3.14159265358979323846;
  for (size_t i = 0; i < u; ++i) {
    for (size_t j = 0; j < w; ++j) {
      const double a = 2 * pi * static_cast<double>(i) / static_cast<double>(u);
      const double b = 2 * pi * static_cast<double>(j) / static_cast<double>(w);
      // The tube radius varies from 19.5 to 20.5 about a ring of radius 60, so the distance from
      // the axis stays between 39.5 and 80.5 and the tube never reaches the axis. The noise also
      // makes the coordinates irregular, which gives the text parsers long numbers to read.
      const double r = 20 + noise(rng);
      const double ring = 60 + r * std::cos(b);
      model.Positions.push_back({static_cast<float>(ring * std::cos(a)),
                                 static_cast<float>(ring * std::sin(a)),
                                 static_cast<float>(r * std::sin(b))});
      // These are the normals of the smooth torus; the noise in the radius is left out of them.
      model.Normals.push_back({static_cast<float>(std::cos(b) * std::cos(a)),
                               static_cast<float>(std::cos(b) * std::sin(a)),
                               static_cast<float>(std::sin(b))});
      // Elements of a braced list are evaluated left to right, so the order of the random draws is
      // fixed.
      model.Colors.push_back({static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
                              static_cast<uint8_t>(rng()), 255});
    }
  }
  for (size_t i = 0; i < u; ++i) {
    for (size_t j = 0; j < w; ++j) {
      // The modulo joins the last row and column to the first, which closes the surface without
      // duplicate vertices. In the 50 x 20 grid at(49, 20) is 49 * 20 + 0 = 980, the first vertex
      // of the last row.
      const auto at = [&](size_t ii, size_t jj) {
        return static_cast<int32_t>((ii % u) * w + (jj % w));
      };
      // Both triangles of a cell share the diagonal from (i, j) to (i + 1, j + 1) and run the same
      // way round, so the facet normals computed from them below point outward.
      model.Triangles.insert(model.Triangles.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1)});
      model.Triangles.insert(model.Triangles.end(), {at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  }
  model.ObjectType = ObjectType::Tumor;
  model.Volume = 1234.5f;

  Mesh mesh;
  mesh.label = label;
  mesh.vertices = model.Positions.size();
  mesh.triangles = model.Triangles.size() / 3;
  const CoordinateConverter converter = CoordinateConverter::CreateDefaultConverter();
  const PointConversion conversion(converter, true);
  // The expected sum is taken over converted coordinates, because the importer returns converted
  // ones. The cast on the first term makes the whole addition run in double, so large meshes do
  // not lose the small contributions.
  for (const Vector3& p : model.Positions) {
    const Vector3 v = conversion(p.x, p.y, p.z);
    mesh.checksum += static_cast<double>(v.x) + v.y + v.z;
  }
  mesh.plyLe = TissuePlyWriter::ToBytes(model, PlyFormat::BinaryLittleEndian);
  mesh.plyBe = TissuePlyWriter::ToBytes(model, PlyFormat::BinaryBigEndian);
  mesh.plyAscii = TissuePlyWriter::ToBytes(model, PlyFormat::Ascii);

  // STL: facet normals from the corners.
  std::vector<uint8_t>& bin = mesh.stlBin;
  // Binary STL starts with an 80-byte header, then a 4-byte triangle count. The blanks keep the
  // header from starting with "solid", the word that opens the ASCII form. The count and the
  // floats are copied in host byte order, which matches the format on a little-endian machine.
  bin.assign(80, ' ');
  const uint32_t count = static_cast<uint32_t>(mesh.triangles);
  bin.insert(bin.end(), reinterpret_cast<const uint8_t*>(&count),
             reinterpret_cast<const uint8_t*>(&count) + 4);
  std::string text = "solid torus\n";
  for (size_t t = 0; t < mesh.triangles; ++t) {
    const Vector3& a = model.Positions[static_cast<size_t>(model.Triangles[3 * t])];
    const Vector3& b = model.Positions[static_cast<size_t>(model.Triangles[3 * t + 1])];
    const Vector3& c = model.Positions[static_cast<size_t>(model.Triangles[3 * t + 2])];
    const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const float vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    // Cross product of the edges a-b and a-c, so its direction follows the winding. A facet
    // without area has length 0; it skips the division and keeps a zero normal instead of NaNs.
    Vector3 n{uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
    const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (len > 0) n = {n.x / len, n.y / len, n.z / len};
    // Normal and three corners make 12 floats, 48 bytes; with the two zero attribute bytes a facet
    // takes 50. The 2000-triangle mesh is thus 84 + 2000 * 50 = 100084 bytes, and WeldLoop walks
    // the data with the same stride.
    float facet[12] = {n.x, n.y, n.z, a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z};
    const auto* raw = reinterpret_cast<const uint8_t*>(facet);
    bin.insert(bin.end(), raw, raw + 48);
    bin.push_back(0);
    bin.push_back(0);
    text += "facet normal ";
    for (int k = 0; k < 3; ++k) {
      AppendFloat(text, facet[k]);
      text += k < 2 ? " " : "\nouter loop\n";
    }
    // Starts at 1 because facet[0..2] is the normal; corner c has its coordinates at facet[3 * c].
    for (int corner = 1; corner < 4; ++corner) {
      text += "vertex ";
      for (int k = 0; k < 3; ++k) {
        AppendFloat(text, facet[3 * corner + k]);
        text += k < 2 ? " " : "\n";
      }
    }
    text += "endloop\nendfacet\n";
  }
  text += "endsolid torus\n";
  mesh.stlAscii.assign(text.begin(), text.end());
  mesh.plyLeFile = g_dir / (label + "_le.ply");
  mesh.stlBinFile = g_dir / (label + ".stl");
  // The stream is a temporary destroyed at the end of the statement, so the file is flushed and
  // closed before anything reads it.
  std::ofstream(mesh.plyLeFile, std::ios::binary)
      .write(reinterpret_cast<const char*>(mesh.plyLe.data()),
             static_cast<long>(mesh.plyLe.size()));
  std::ofstream(mesh.stlBinFile, std::ios::binary)
      .write(reinterpret_cast<const char*>(mesh.stlBin.data()),
             static_cast<long>(mesh.stlBin.size()));
  return mesh;
}

ImportMeshResult ImportBytes(const std::vector<uint8_t>& bytes, FileType type) {
  static const auto material = std::make_shared<int>(0);
  auto stream = std::make_shared<MemoryStream>(std::span<const uint8_t>(bytes));
  return ImporterFactory::CreateImporter(ImporterConfig(stream, type, material))->Import();
}

// Like ImportBytes, but the file is read on every call, so the time and memory of reading count as
// part of the import.
ImportMeshResult ImportFromFile(const std::filesystem::path& path, FileType type) {
  static const auto material = std::make_shared<int>(0);
  auto stream = std::make_shared<MemoryStream>(MemoryStream::FromFile(path));
  return ImporterFactory::CreateImporter(ImporterConfig(stream, type, material))->Import();
}

// Confirms an import against the values recorded by Generate. On a mismatch it marks the benchmark
// as failed and returns false; SkipWithError does not leave the loop, so the caller has to break.
bool Check(benchmark::State& state, const Mesh& mesh, const ImportMeshResult& r) {
  double sum = 0;
  if (r.MeshVertices) {
    for (const Vector3& v : *r.MeshVertices) sum += static_cast<double>(v.x) + v.y + v.z;
  }
  // The null tests come first and guard the sizes after them. The sum needs a tolerance because
  // welding can number the vertices in another order, and adding in another order rounds
  // differently. It is relative with a floor: 1e-9 near a checksum of 0, about 1e-3 at one
  // million.
  const bool ok = r.MeshVertices && r.MeshVertices->size() == mesh.vertices && r.MeshTriangles &&
                  r.MeshTriangles->size() == 3 * mesh.triangles &&
                  std::fabs(sum - mesh.checksum) <= 1e-9 * (1 + std::fabs(mesh.checksum));
  if (!ok) state.SkipWithError("wrong result: counts or position checksum differ");
  return ok;
}

// Call it after the timing loop, when iterations() has its final value. The triangle counter holds
// the total in millions and kIsRate makes the library divide it by the elapsed time.
void SetRates(benchmark::State& state, size_t bytes, size_t triangles) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["Mtri/s"] = benchmark::Counter(
      static_cast<double>(triangles) * static_cast<double>(state.iterations()) / 1e6,
      benchmark::Counter::kIsRate);
}

// Lower bound for an import: the input copied once into memory that is reused, so neither
// allocation nor first-touch page faults are in the time. DoNotOptimize and ClobberMemory keep the
// compiler from removing a copy whose result is unused.
void Memcpy(benchmark::State& state, const std::vector<uint8_t>* bytes, size_t triangles) {
  std::vector<uint8_t> target(bytes->size());
  std::memcpy(target.data(), bytes->data(), bytes->size());  // warm the target
  for (auto _ : state) {
    std::memcpy(target.data(), bytes->data(), bytes->size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  SetRates(state, bytes->size(), triangles);
}

// The same copy into a fresh array each time, allocated as our result arrays are.
void MemcpyFresh(benchmark::State& state, const std::vector<uint8_t>* bytes, size_t triangles) {
  for (auto _ : state) {
    // new without an initialiser leaves the bytes unwritten, so the memcpy is the first write and
    // bears the cost of any new pages. A vector would have zeroed them first. Allocation and
    // release are both inside the timed loop.
    std::unique_ptr<uint8_t[]> target(new uint8_t[bytes->size()]);
    AdviseHugePages(target.get(), bytes->size());
    std::memcpy(target.get(), bytes->data(), bytes->size());
    benchmark::DoNotOptimize(target.get());
    benchmark::ClobberMemory();
  }
  SetRates(state, bytes->size(), triangles);
}

// The copy shared out among as many threads as the import uses, through the same pool.
void CopyInParallel(uint8_t* target, const std::vector<uint8_t>& bytes) {
  // Each range is copied to the same offset it came from, so the threads need no coordination
  // beyond separate ranges. The callers rely on all ranges being done when this returns: one of
  // them frees the target right after.
  ParallelRanges(bytes.size(), ParallelThreads(), 4096, [&](size_t begin, size_t end) {
    std::memcpy(target + begin, bytes.data() + begin, end - begin);
  });
}

void MemcpyThreads(benchmark::State& state, const std::vector<uint8_t>* bytes, size_t triangles) {
  std::vector<uint8_t> target(bytes->size());
  CopyInParallel(target.data(), *bytes);  // warm the target
  for (auto _ : state) {
    CopyInParallel(target.data(), *bytes);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  SetRates(state, bytes->size(), triangles);
}

void MemcpyFreshThreads(benchmark::State& state, const std::vector<uint8_t>* bytes,
                        size_t triangles) {
  // Here the first writes to the new block are shared among the threads as well, unlike in
  // MemcpyFresh, where one thread makes them all.
  for (auto _ : state) {
    std::unique_ptr<uint8_t[]> target(new uint8_t[bytes->size()]);
    AdviseHugePages(target.get(), bytes->size());
    CopyInParallel(target.get(), *bytes);
    benchmark::DoNotOptimize(target.get());
    benchmark::ClobberMemory();
  }
  SetRates(state, bytes->size(), triangles);
}

// Times the import alone. The mesh and bytes are passed as pointers so that registering a
// benchmark does not copy the data.
void Ours(benchmark::State& state, const Mesh* mesh, const std::vector<uint8_t>* bytes,
          FileType type) {
  for (auto _ : state) {
    ImportMeshResult r = ImportBytes(*bytes, type);
    // The check and the release of the result are kept off the clock. Moving the result into an
    // inner scope destroys it here; left in r, its arrays would be freed at the end of the
    // iteration with the timer running again.
    state.PauseTiming();
    const bool ok = Check(state, *mesh, r);
    { ImportMeshResult drop = std::move(r); }
    state.ResumeTiming();
    if (!ok) break;
  }
  SetRates(state, bytes->size(), mesh->triangles);
}

// The size is passed in for the rates alone; the import finds the data through the path.
void OursFile(benchmark::State& state, const Mesh* mesh, const std::filesystem::path* path,
              FileType type, size_t bytes) {
  for (auto _ : state) {
    ImportMeshResult r = ImportFromFile(*path, type);
    state.PauseTiming();
    const bool ok = Check(state, *mesh, r);
    { ImportMeshResult drop = std::move(r); }
    state.ResumeTiming();
    if (!ok) break;
  }
  SetRates(state, bytes, mesh->triangles);
}

// The bare text loop: find each token and parse it with std::from_chars.
void FromCharsLoop(benchmark::State& state, const Mesh* mesh) {
  const std::string_view all(reinterpret_cast<const char*>(mesh->plyAscii.data()),
                             mesh->plyAscii.size());
  // The 11 is the length of "end_header\n", so parsing starts at the first byte of the body.
  const size_t body = all.find("end_header\n") + 11;
  for (auto _ : state) {
    const char* p = all.data() + body;
    const char* end = all.data() + all.size();
    double sum = 0;
    size_t tokens = 0;
    while (p < end) {
      while (p < end && (*p == ' ' || *p == '\n' || *p == '\r')) ++p;
      const char* start = p;
      while (p < end && *p != ' ' && *p != '\n' && *p != '\r') ++p;
      // An empty token means that only separators were left, as after the final newline, so the
      // text is finished.
      if (p == start) break;
      float v = 0;
      // Every token is read as a float, including colours and indices. Summing the values and
      // handing the sum to DoNotOptimize keeps the parsing from being optimised away.
      std::from_chars(start, p, v);
      sum += v;
      ++tokens;
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(tokens);
  }
  SetRates(state, mesh->plyAscii.size(), mesh->triangles);
}

// The bare welding loop: unpack each corner, insert it into an open-addressing table
// with the key inline, write the index.
void WeldLoop(benchmark::State& state, const Mesh* mesh) {
  // The key is the raw bits of the three floats. Ids are stored plus one so that 0 means empty,
  // which lets the zero-initialised table start out ready for use.
  struct Slot {
    uint32_t x, y, z, idPlusOne;
  };
  // Skips the 80-byte header and the 4-byte count.
  const uint8_t* facets = mesh->stlBin.data() + 84;
  const size_t count = mesh->triangles;
  for (auto _ : state) {
    // A closed torus has half as many vertices as triangles; a sixteenth and 16 are added as
    // slack. For 2000 triangles that is 1000 + 125 + 16 = 1141, and doubling from 16 until at
    // least 2282 gives 4096 slots. The table stays under half full, so probing finds an empty
    // slot, and the power of two allows the mask below.
    const size_t expected = count / 2 + count / 16 + 16;
    size_t capacity = 16;
    while (capacity < expected * 2) capacity *= 2;
    std::vector<Slot> table(capacity);
    std::vector<int32_t> tri(3 * count);
    uint32_t next = 0;
    for (size_t f = 0; f < count; ++f) {
      for (int k = 0; k < 3; ++k) {
        uint32_t key[3];
        // Within a 50-byte facet the first 12 bytes are the normal and each corner takes 12 more:
        // corner 2 of facet 1 lies at 50 + 12 + 24 = 86. memcpy is needed because these offsets
        // are not aligned for uint32_t.
        std::memcpy(key, facets + f * 50 + 12 + 12 * k, 12);
        uint64_t h = (key[0] * 0x9E3779B1ull) ^ (key[1] * 0x85EBCA77ull) ^ (key[2] * 0xC2B2AE3Dull);
        // The multiplication spreads the key into the high bits and the shift keeps the top 24 of
        // them. That reaches 2^24 slots, enough for the largest mesh here, whose table has 2^22.
        size_t i = static_cast<size_t>((h * 0x9E3779B97F4A7C15ull) >> 40) & (capacity - 1);
        for (;;) {
          Slot& s = table[i];
          if (s.idPlusOne == 0) {
            // A new vertex takes the next id. next is raised first, so the first vertex stores 1
            // in the slot and 0 in the triangle list.
            s = {key[0], key[1], key[2], ++next};
            tri[3 * f + static_cast<size_t>(k)] = static_cast<int32_t>(next - 1);
            break;
          }
          if (s.x == key[0] && s.y == key[1] && s.z == key[2]) {
            tri[3 * f + static_cast<size_t>(k)] = static_cast<int32_t>(s.idPlusOne - 1);
            break;
          }
          // Linear probing: go on to the next slot, wrapping at the end of the table.
          i = (i + 1) & (capacity - 1);
        }
      }
    }
    // Corners are equal only if their bits are, so the count matches when every shared corner was
    // written identically and no two distinct vertices coincide.
    if (next != mesh->vertices) {
      state.SkipWithError("bare loop welded a different vertex count");
      break;
    }
    benchmark::DoNotOptimize(tri.data());
  }
  SetRates(state, mesh->stlBin.size(), mesh->triangles);
}

#ifdef ORVANTA_BENCH_ASSIMP
// flags 0: the file as it stands; aiProcess_JoinIdenticalVertices: welded as ours is.
void AssimpPeer(benchmark::State& state, const Mesh* mesh, const std::vector<uint8_t>* bytes,
                const char* hint, unsigned flags) {
  for (auto _ : state) {
    // The importer owns the scene it returns, so a new one per iteration includes the release of
    // the scene in the time.
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFileFromMemory(bytes->data(), bytes->size(), flags, hint);
    size_t faces = 0;
    // A failed read returns a null scene, which leaves faces at 0 and is reported as a wrong
    // count.
    for (unsigned m = 0; scene && m < scene->mNumMeshes; ++m) faces += scene->mMeshes[m]->mNumFaces;
    if (faces != mesh->triangles) {
      state.SkipWithError("assimp read a different triangle count");
      break;
    }
  }
  SetRates(state, bytes->size(), mesh->triangles);
}
#endif

#ifdef ORVANTA_BENCH_VTK
template <class Reader>
void VtkPeer(benchmark::State& state, const Mesh* mesh, const std::filesystem::path* path,
             size_t bytes) {
  for (auto _ : state) {
    // A new reader each time, because a VTK reader whose settings have not changed would not read
    // the file again on Update.
    vtkNew<Reader> reader;
    reader->SetFileName(path->c_str());
    reader->Update();
    if (static_cast<size_t>(reader->GetOutput()->GetNumberOfCells()) != mesh->triangles) {
      state.SkipWithError("VTK read a different triangle count");
      break;
    }
  }
  SetRates(state, bytes, mesh->triangles);
}
#endif

// Peak live heap bytes of one import from the file, over file bytes + result bytes.
double PeakRatio(const Mesh& mesh, const std::filesystem::path& path, FileType type,
                 size_t fileBytes) {
  // Memory already in use, such as the generated meshes, is taken as the base and subtracted, so
  // just the growth during the import counts. The peak must be reset right before the import, or
  // it would still show an earlier one.
  const int64_t base = g_live.load();
  g_peak.store(base);
  ImportMeshResult r = ImportFromFile(path, type);
  const int64_t peak = g_peak.load() - base;
  size_t resultBytes = 0;
  if (r.MeshVertices) resultBytes += r.MeshVertices->size() * sizeof(Vector3);
  if (r.MeshNormals) resultBytes += r.MeshNormals->size() * sizeof(Vector3);
  if (r.MeshTriangles) resultBytes += r.MeshTriangles->size() * sizeof(int32_t);
  if (r.MeshColors) resultBytes += r.MeshColors->size() * sizeof(Color32);
  (void)mesh;
  // 1.0 would mean that the peak was just the file plus the result arrays. With a 10 MB file, an 8
  // MB result and a 27 MB peak the ratio is 1.5.
  return static_cast<double>(peak) / static_cast<double>(fileBytes + resultBytes);
}

// Keeps each benchmark's best repetition: on a shared machine noise only ever adds time,
// and baselines, peers and ours are all taken the same way.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Failed runs have no usable time, and aggregates such as mean or median would compete with
      // the real repetitions.
      if (run.error_occurred || run.iterations == 0 || run.run_type == Run::RT_Aggregate) {
        continue;
      }
      const std::string name = run.benchmark_name();
      // The accumulated time covers all iterations of the repetition; dividing gives wall-clock
      // seconds for one.
      const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
      auto it = seconds_.find(name);
      // A slower or equal repetition is dropped before either map is touched, so the throughput
      // stored always belongs to the same repetition as the time.
      if (it != seconds_.end() && it->second <= seconds) continue;
      seconds_[name] = seconds;
      for (const auto& [counter, value] : run.counters) {
        if (counter == "bytes_per_second") mbps_[name] = value.value / 1e6;
      }
    }
    // The base class still prints the usual console lines for all runs.
    ConsoleReporter::ReportRuns(runs);
  }
  // Returns 0 for a benchmark that did not run or failed; the ratios in main treat that as having
  // no value.
  double Seconds(const std::string& name) const {
    auto it = seconds_.find(name);
    return it == seconds_.end() ? 0 : it->second;
  }
  double Mbps(const std::string& name) const {
    auto it = mbps_.find(name);
    return it == mbps_.end() ? 0 : it->second;
  }

 private:
  std::map<std::string, double> seconds_, mbps_;
};

}  // namespace

// The order matters: options, then all meshes, then registration with pointers into them, then the
// timed runs, and last the table, which reads the reporter and measures memory.
int main(int argc, char** argv) {
  bool smoke = false;
  std::string only;  // --mesh=LABEL: generate and run one mesh size only (for profiling)
  // Collects the arguments meant for the benchmark library; the two options handled here are kept
  // out of it.
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::string(argv[i]) == "--smoke") {
      smoke = true;
    } else if (std::string(argv[i]).starts_with("--mesh=")) {
      only = std::string(argv[i]).substr(7);
    } else {
      args.push_back(argv[i]);
    }
  }
  // A full run takes each measurement several times (see RatioReporter).
  std::string repetitions = "--benchmark_repetitions=" + std::to_string(smoke ? 1 : 5);
  bool given = false;
  // A repetition count on the command line takes precedence over the default.
  for (char* arg : args) given = given || std::string(arg).starts_with("--benchmark_repetitions");
  // args holds a pointer into the string, so repetitions has to outlive the call to Initialize.
  if (!given) args.push_back(repetitions.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());

  // The process id keeps runs at the same time out of each other's files.
  g_dir = std::filesystem::temp_directory_path() /
          ("orvanta-import-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(g_dir);
  const std::vector<std::pair<std::string, size_t>> sizes =
      smoke ? std::vector<std::pair<std::string, size_t>>{{"2k", 2000}}
            : std::vector<std::pair<std::string, size_t>>{
                  {"50k", 50000}, {"500k", 500000}, {"2M", 2000000}};
  g_meshes.reserve(sizes.size());
  for (size_t i = 0; i < sizes.size(); ++i) {
    // Labels must match exactly. Under --smoke the one label is 2k, so --mesh=50k then selects
    // nothing.
    if (!only.empty() && sizes[i].first != only) continue;
    // The seed comes from the position in the size list, so a mesh is the same whether it is
    // generated alone or with the others.
    g_meshes.push_back(Generate(sizes[i].first, sizes[i].second, static_cast<uint32_t>(i + 1)));
  }

  // m refers to the element inside g_meshes, so the addresses taken here stay valid for the runs
  // and the table.
  for (const Mesh& m : g_meshes) {
    const std::string s = "/" + m.label;
    // Names are a prefix, a slash and the mesh label. The table looks results up by the same
    // strings, so a prefix changed here must be changed there too.
    benchmark::RegisterBenchmark(("memcpy_ply_le" + s).c_str(), Memcpy, &m.plyLe, m.triangles);
    benchmark::RegisterBenchmark(("memcpy_fresh_ply_le" + s).c_str(), MemcpyFresh, &m.plyLe,
                                 m.triangles);
    benchmark::RegisterBenchmark(("memcpy_threads_ply_le" + s).c_str(), MemcpyThreads, &m.plyLe,
                                 m.triangles);
    benchmark::RegisterBenchmark(("memcpy_fresh_threads_ply_le" + s).c_str(), MemcpyFreshThreads,
                                 &m.plyLe, m.triangles);
    benchmark::RegisterBenchmark(("ours_ply_le" + s).c_str(), Ours, &m, &m.plyLe, FileType::PLY);
    benchmark::RegisterBenchmark(("ours_ply_be" + s).c_str(), Ours, &m, &m.plyBe, FileType::PLY);
    benchmark::RegisterBenchmark(("from_chars_ply_ascii" + s).c_str(), FromCharsLoop, &m);
    benchmark::RegisterBenchmark(("ours_ply_ascii" + s).c_str(), Ours, &m, &m.plyAscii,
                                 FileType::PLY);
    benchmark::RegisterBenchmark(("memcpy_stl_bin" + s).c_str(), Memcpy, &m.stlBin, m.triangles);
    benchmark::RegisterBenchmark(("memcpy_threads_stl_bin" + s).c_str(), MemcpyThreads, &m.stlBin,
                                 m.triangles);
    benchmark::RegisterBenchmark(("weld_loop_stl_bin" + s).c_str(), WeldLoop, &m);
    benchmark::RegisterBenchmark(("ours_stl_bin" + s).c_str(), Ours, &m, &m.stlBin, FileType::STL);
    benchmark::RegisterBenchmark(("ours_stl_ascii" + s).c_str(), Ours, &m, &m.stlAscii,
                                 FileType::STL);
    benchmark::RegisterBenchmark(("ours_file_ply_le" + s).c_str(), OursFile, &m, &m.plyLeFile,
                                 FileType::PLY, m.plyLe.size());
    benchmark::RegisterBenchmark(("ours_file_stl_bin" + s).c_str(), OursFile, &m, &m.stlBinFile,
                                 FileType::STL, m.stlBin.size());
#ifdef ORVANTA_BENCH_ASSIMP
    benchmark::RegisterBenchmark(("assimp_ply_le" + s).c_str(), AssimpPeer, &m, &m.plyLe, "ply",
                                 0u);
    benchmark::RegisterBenchmark(("assimp_stl_bin" + s).c_str(), AssimpPeer, &m, &m.stlBin, "stl",
                                 0u);
    benchmark::RegisterBenchmark(("assimp_weld_stl_bin" + s).c_str(), AssimpPeer, &m, &m.stlBin,
                                 "stl", static_cast<unsigned>(aiProcess_JoinIdenticalVertices));
#endif
#ifdef ORVANTA_BENCH_VTK
    benchmark::RegisterBenchmark(("vtk_ply_le" + s).c_str(), VtkPeer<vtkPLYReader>, &m,
                                 &m.plyLeFile, m.plyLe.size());
    benchmark::RegisterBenchmark(("vtk_stl_bin" + s).c_str(), VtkPeer<vtkSTLReader>, &m,
                                 &m.stlBinFile, m.stlBin.size());
#endif
  }
#ifndef ORVANTA_BENCH_ASSIMP
  std::printf("assimp not found at build time: its comparisons are skipped\n");
#endif
#ifndef ORVANTA_BENCH_VTK
  std::printf("VTK not found at build time: its comparisons are skipped\n");
#endif

  RatioReporter reporter;
  // Blocks until all selected benchmarks have run; the reporter then holds the best repetition of
  // each.
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf(
      "\nRatios of this run, each side its best repetition (ours / baseline as throughput; "
      "peer = peer time / ours); ours and the memcpy 'N threads' used %zu import thread(s), "
      "the other baselines and the peers one:\n",
      ParallelThreads());
  for (const Mesh& m : g_meshes) {
    const std::string s = "/" + m.label;
    // Time of the base over time of ours, for one iteration each. A memcpy of 2 ms against an
    // import of 8 ms gives 0.25, the share of memcpy speed reached; a peer at 40 ms gives 5, how
    // many times faster ours is. If either is missing the result is 0.
    auto ratio = [&](const std::string& base, const std::string& ours) {
      const double b = reporter.Seconds(base + s), o = reporter.Seconds(ours + s);
      return b > 0 && o > 0 ? b / o : 0.0;
    };
    // Runs one more import to measure memory. It happens while the table is printed, after all
    // timing is over, so it cannot disturb the measurements.
    auto file = [&](FileType type, const std::filesystem::path& path, size_t bytes) {
      return PeakRatio(m, path, type, bytes);
    };
    // These three encodings were timed from memory alone and reach the disk here for the memory
    // measurement, which imports from a file. The other two were already written by Generate.
    const auto plyBe = g_dir / (m.label + "_be.ply"), plyAscii = g_dir / (m.label + "_ascii.ply"),
               stlAscii = g_dir / (m.label + "_ascii.stl");
    std::ofstream(plyBe, std::ios::binary)
        .write(reinterpret_cast<const char*>(m.plyBe.data()), static_cast<long>(m.plyBe.size()));
    std::ofstream(plyAscii, std::ios::binary)
        .write(reinterpret_cast<const char*>(m.plyAscii.data()),
               static_cast<long>(m.plyAscii.size()));
    std::ofstream(stlAscii, std::ios::binary)
        .write(reinterpret_cast<const char*>(m.stlAscii.data()),
               static_cast<long>(m.stlAscii.size()));
    std::printf("%s (%zu triangles, %zu vertices)\n", m.label.c_str(), m.triangles, m.vertices);
    const size_t threads = ParallelThreads();
    std::printf(
        "  ply binary LE : %8.1f MB/s %6.2f Mtri/s  ours/memcpy %.3f  ours/fresh memcpy %.3f  "
        "ours/memcpy %zu threads %.3f  ours/fresh memcpy %zu threads %.3f  peak mem %.2f x\n",
        reporter.Mbps("ours_ply_le" + s), m.triangles / 1e6 / reporter.Seconds("ours_ply_le" + s),
        ratio("memcpy_ply_le", "ours_ply_le"), ratio("memcpy_fresh_ply_le", "ours_ply_le"), threads,
        ratio("memcpy_threads_ply_le", "ours_ply_le"), threads,
        ratio("memcpy_fresh_threads_ply_le", "ours_ply_le"),
        file(FileType::PLY, m.plyLeFile, m.plyLe.size()));
    // The little-endian copy serves as the baseline here too; both files hold the same model in
    // binary form and differ in byte order.
    std::printf(
        "  ply binary BE : %8.1f MB/s %6.2f Mtri/s  ours/memcpy %.3f  ours/fresh memcpy %.3f  "
        "ours/memcpy %zu threads %.3f  ours/fresh memcpy %zu threads %.3f  peak mem %.2f x\n",
        reporter.Mbps("ours_ply_be" + s), m.triangles / 1e6 / reporter.Seconds("ours_ply_be" + s),
        ratio("memcpy_ply_le", "ours_ply_be"), ratio("memcpy_fresh_ply_le", "ours_ply_be"), threads,
        ratio("memcpy_threads_ply_le", "ours_ply_be"), threads,
        ratio("memcpy_fresh_threads_ply_le", "ours_ply_be"),
        file(FileType::PLY, plyBe, m.plyBe.size()));
    std::printf(
        "  ply ASCII     : %8.1f MB/s %6.2f Mtri/s  ours/from_chars loop %.3f  peak mem %.2f x\n",
        reporter.Mbps("ours_ply_ascii" + s),
        m.triangles / 1e6 / reporter.Seconds("ours_ply_ascii" + s),
        ratio("from_chars_ply_ascii", "ours_ply_ascii"),
        file(FileType::PLY, plyAscii, m.plyAscii.size()));
    std::printf(
        "  stl binary    : %8.1f MB/s %6.2f Mtri/s  ours/weld loop %.3f  ours/memcpy %.3f  "
        "ours/memcpy %zu threads %.3f  peak mem %.2f x\n",
        reporter.Mbps("ours_stl_bin" + s), m.triangles / 1e6 / reporter.Seconds("ours_stl_bin" + s),
        ratio("weld_loop_stl_bin", "ours_stl_bin"), ratio("memcpy_stl_bin", "ours_stl_bin"),
        threads, ratio("memcpy_threads_stl_bin", "ours_stl_bin"),
        file(FileType::STL, m.stlBinFile, m.stlBin.size()));
    std::printf("  stl ASCII     : %8.1f MB/s %6.2f Mtri/s  peak mem %.2f x\n",
                reporter.Mbps("ours_stl_ascii" + s),
                m.triangles / 1e6 / reporter.Seconds("ours_stl_ascii" + s),
                file(FileType::STL, stlAscii, m.stlAscii.size()));
#ifdef ORVANTA_BENCH_ASSIMP
    std::printf(
        "  assimp / ours (in memory): ply binary %.1f x, stl binary %.1f x (assimp not welding), "
        "%.1f x (assimp welding) faster\n",
        ratio("assimp_ply_le", "ours_ply_le"), ratio("assimp_stl_bin", "ours_stl_bin"),
        ratio("assimp_weld_stl_bin", "ours_stl_bin"));
#endif
#ifdef ORVANTA_BENCH_VTK
    // Compared with the import from a file, not from memory, so that reading the file is in both
    // times.
    std::printf("  VTK / ours (from file):    ply binary %.1f x, stl binary %.1f x faster\n",
                ratio("vtk_ply_le", "ours_file_ply_le"), ratio("vtk_stl_bin", "ours_file_stl_bin"));
#endif
  }
  // Comes after the last PeakRatio call, which still reads from this directory.
  std::filesystem::remove_all(g_dir);
  benchmark::Shutdown();
  return 0;
}

#pragma once
// The welding maps: the table from corner positions to vertex ids, and the small cache
// of recently seen corners in front of it.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "import/large_array.h"
#include "import/stl/weld_keys.h"

namespace Orvanta::Common::Stl::Detail {

// Open-addressing map from a position key to an id. Each slot holds the key's bit
// patterns with the id + 1 (0 = empty), so a probe is one memory access. A slot matches
// when its hash and the tolerant compare both agree; bit-identical finite keys always do.
class PositionTable {
 public:
  explicit PositionTable(size_t expected) { Reset(expected); }

  void Reset(size_t expected) {
    size_t capacity = 16;
    while (capacity < expected * 2) capacity *= 2;
    slots_.clear();
    ReserveLarge(slots_, capacity);  // probed at random: huge pages spare TLB misses
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
    shift_ = 64 - static_cast<int>(std::countr_zero(capacity));
    size_ = 0;
    looseMatches_ = 0;
    ++generation_;
  }
  // Matches since Reset() of keys that are not numerically equal (equal only within the
  // tolerance): with none, matching is plain equality, which does not depend on order.
  size_t LooseMatches() const { return looseMatches_; }

  // Starts loading the slot a later lookup of `hash` will probe first.
  void Prefetch(uint32_t hash) const { __builtin_prefetch(&slots_[Bucket(hash)]); }
  // Room for `more` insertions without growing (so prefetched slots stay valid).
  bool HasRoom(size_t more) const { return (size_ + more) * 2 <= slots_.size(); }
  // Changes whenever slots move (growth, reset): ids looked up before stay right only
  // while it holds.
  uint32_t Generation() const { return generation_; }
  size_t Bytes() const { return slots_.size() * sizeof(Slot); }

  // Id of the key equal to `key`, or newId after inserting it (`inserted` tells which).
  [[gnu::always_inline]] uint32_t FindOrInsert(const Vector3& key, uint32_t hash, uint32_t newId,
                                               bool& inserted) {
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    const Slot probe = MakeSlot(key, newId);
    size_t i = Bucket(hash);
    for (;;) {
      Slot& slot = slots_[i];
      if (slot.idPlusOne == 0) {
        slot = probe;
        ++size_;
        inserted = true;
        return newId;
      }
      if (slot.x == probe.x && slot.y == probe.y && slot.z == probe.z) {
        // Same bits: same hash, and equal exactly when finite (else never).
        if (Finite(probe)) {
          inserted = false;
          return slot.idPlusOne - 1;
        }
      } else {
        const Vector3 other = KeyOf(slot);
        if (KeyHash(other) == hash && SameKey(other, key)) {
          looseMatches_ += !(other.x == key.x && other.y == key.y && other.z == key.z);
          inserted = false;
          return slot.idPlusOne - 1;
        }
      }
      i = (i + 1) & mask_;
    }
  }

 private:
  struct Slot {
    uint32_t x = 0, y = 0, z = 0;
    uint32_t idPlusOne = 0;
  };

  static Slot MakeSlot(const Vector3& key, uint32_t id) {
    return Slot{std::bit_cast<uint32_t>(key.x), std::bit_cast<uint32_t>(key.y),
                std::bit_cast<uint32_t>(key.z), id + 1};
  }
  static Vector3 KeyOf(const Slot& slot) {
    return {std::bit_cast<float>(slot.x), std::bit_cast<float>(slot.y),
            std::bit_cast<float>(slot.z)};
  }
  static bool Finite(const Slot& slot) {
    constexpr uint32_t kExp = 0x7F800000u;
    return (slot.x & kExp) != kExp && (slot.y & kExp) != kExp && (slot.z & kExp) != kExp;
  }

  size_t Bucket(uint32_t hash) const {
    return static_cast<size_t>((static_cast<uint64_t>(hash) * 0x9E3779B97F4A7C15ull) >> shift_);
  }

 public:
  // Doubles the slots; every slot moves. Slots are moved run by run from the start of
  // each run, so keys of one hash keep their insertion order in the probe sequence:
  // a lookup then finds the earliest matching key whatever the table's history.
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_ = std::vector<Slot>();
    ReserveLarge(slots_, old.size() * 2);
    slots_.assign(old.size() * 2, Slot{});
    mask_ = slots_.size() - 1;
    shift_ -= 1;
    ++generation_;
    const size_t oldMask = old.size() - 1;
    size_t empty = 0;
    while (old[empty].idPlusOne != 0) ++empty;  // at most half the slots are taken
    for (size_t n = 1; n <= old.size(); ++n) {
      const Slot& slot = old[(empty + n) & oldMask];
      if (slot.idPlusOne == 0) continue;
      size_t i = Bucket(KeyHash(KeyOf(slot)));
      while (slots_[i].idPlusOne != 0) i = (i + 1) & mask_;
      slots_[i] = slot;
    }
  }

 private:
  std::vector<Slot> slots_;
  size_t mask_ = 0;
  int shift_ = 60;
  size_t size_ = 0;
  size_t looseMatches_ = 0;
  uint32_t generation_ = 0;
};

// Ids of recently seen corners, direct-mapped by a cheap mix of their bits. Only finite
// keys are kept: a bit-identical finite key is one the table maps to the same id for as
// long as no slot has moved, and slots move only when the table grows, which clears this.
class RecentCorners {
 public:
  static constexpr int kBits = 12;  // 64 KB, in L2
  RecentCorners() { Clear(); }
  void Clear() {
    std::fill(std::begin(entries_), std::end(entries_), Entry{kEmpty.xy, kEmpty.z, 0});
  }
  static size_t Index(const CornerKey& key) {
    return static_cast<size_t>(
        ((key.xy ^ (static_cast<uint64_t>(key.z) << 21)) * 0x9E3779B97F4A7C15ull) >> (64 - kBits));
  }
  // The id of `key` if it is kept at `index`.
  bool Find(const CornerKey& key, size_t index, uint32_t& id) const {
    const Entry& entry = entries_[index];
    id = entry.id;
    return ((entry.xy ^ key.xy) | (entry.z ^ key.z)) == 0;
  }
  void Keep(const CornerKey& key, size_t index, uint32_t id) {
    if (FiniteKey(key)) entries_[index] = Entry{key.xy, key.z, id};
  }

 private:
  // A NaN pattern: no finite key repeats it.
  static constexpr CornerKey kEmpty = {0x7FC000007FC00000ull, 0x7FC00000u};
  struct Entry {
    uint64_t xy;
    uint32_t z;
    uint32_t id;
  };
  Entry entries_[size_t{1} << kBits];
};

}  // namespace Orvanta::Common::Stl::Detail

#pragma once
// Plain value types of import results (the import layer does not use the engine's math).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace Orvanta::Common {

struct Vector3 {
  float x = 0, y = 0, z = 0;
  friend bool operator==(const Vector3&, const Vector3&) = default;
};

// RGBA colour of four bytes.
struct Color32 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Color32&, const Color32&) = default;
};

// RGBA colour of four floats in 0..1.
struct Color {
  float r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Color&, const Color&) = default;
};

// An allocator whose arrays leave new items of plain types uninitialised when they grow:
// the readers write every index themselves, and zero-filling a large array first would
// be a second pass over it, on one thread, touching every fresh page before the threads
// that write it do.
template <class T>
struct DefaultInitAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = DefaultInitAllocator<U>;
  };
  DefaultInitAllocator() = default;
  template <class U>
  DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    if constexpr (std::is_trivially_copyable_v<U> && std::is_trivially_destructible_v<U>) {
      // Starts the item's lifetime without writing it (even where U has member
      // initialisers, as Vector3 has).
      ::new (static_cast<void*>(p)) std::byte[sizeof(U)];
    } else {
      ::new (static_cast<void*>(p)) U;
    }
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// Triangle vertex indices, three per triangle.
using IndexArray = std::vector<int32_t, DefaultInitAllocator<int32_t>>;

// A result array of plain items, grown without initialising them (as IndexArray is): give
// a value (`ResultArray<T>(n, T{})`) where new items must be zero. Plain vectors convert
// by copy, for callers that build small arrays themselves.
template <class T>
class ResultArray : public std::vector<T, DefaultInitAllocator<T>> {
 public:
  using Base = std::vector<T, DefaultInitAllocator<T>>;
  using Base::Base;
  ResultArray() = default;
  ResultArray(const std::vector<T>& items) : Base(items.begin(), items.end()) {}
  friend bool operator==(const ResultArray& a, const std::vector<T>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
};

using Vector3Array = ResultArray<Vector3>;
using Color32Array = ResultArray<Color32>;

static_assert(sizeof(Vector3) == 12 && sizeof(Color32) == 4, "tightly packed result arrays");

}  // namespace Orvanta::Common

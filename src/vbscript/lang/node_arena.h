#pragma once
// The arena that holds one unit's syntax tree. Nodes are placed one after another in large
// blocks and freed together with the unit; they own nothing (names and values live in the
// unit's tables), so freeing a tree of millions of nodes is a few calls and never recurses,
// and a node costs only its own bytes, with no allocator header.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace vareru::vbs {

class NodeArena {
 public:
  NodeArena() = default;
  NodeArena(const NodeArena&) = delete;
  NodeArena& operator=(const NodeArena&) = delete;

  template <class T, class... A>
  T* make(A&&... a) {
    static_assert(std::is_trivially_destructible_v<T>, "arena nodes are never destroyed one by one");
    return new (allocate(sizeof(T), alignof(T))) T(std::forward<A>(a)...);
  }

  // A copy of `items` in the arena; null for none.
  template <class T>
  T* copy(std::span<const T> items) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (items.empty()) return nullptr;
    void* p = allocate(sizeof(T) * items.size(), alignof(T));
    std::memcpy(p, items.data(), sizeof(T) * items.size());
    return static_cast<T*>(p);
  }
  template <class T>
  T* copy(const std::vector<T>& items) {
    return copy(std::span<const T>(items));
  }

  // Bytes taken from the system for blocks.
  size_t reserved() const noexcept { return reserved_; }

 private:
  void* allocate(size_t size, size_t align) {
    size_t pad = (align - reinterpret_cast<uintptr_t>(next_) % align) % align;
    if (pad + size > left_) {
      grow(size + align);
      pad = (align - reinterpret_cast<uintptr_t>(next_) % align) % align;
    }
    void* p = next_ + pad;
    next_ += pad + size;
    left_ -= pad + size;
    return p;
  }
  void grow(size_t atLeast) {
    // Small units (an evaluated expression) take little; large ones grow to big blocks.
    size_t size = blocks_.empty() ? 512 : std::min<size_t>(size_t{1} << 20, reserved_);
    if (size < atLeast) size = atLeast;
    blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
    next_ = blocks_.back().get();
    left_ = size;
    reserved_ += size;
  }

  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::byte* next_ = nullptr;
  size_t left_ = 0;
  size_t reserved_ = 0;
};

}  // namespace vareru::vbs

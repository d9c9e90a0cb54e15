#pragma once
// Intrusive reference counting. Objects of the engine live on one thread (engine state is per
// thread), so counts are plain integers: cheap, and release is deterministic, which scripts
// rely on (Set x = Nothing runs Class_Terminate at once).
#include <cstdint>
#include <utility>

namespace vareru {

class RefCounted {
 public:
  RefCounted() = default;
  RefCounted(const RefCounted&) : refs_(0) {}
  RefCounted& operator=(const RefCounted&) { return *this; }
  virtual ~RefCounted() = default;

  void addRef() const noexcept { ++refs_; }
  void release() const noexcept {
    if (--refs_ == 0) destroy();
  }
  uint32_t refCount() const noexcept { return refs_; }

 protected:
  // Called when the last reference goes. Classes with script-visible teardown (VBScript
  // Class_Terminate) override this to run it before deletion.
  virtual void destroy() const noexcept { delete this; }

 private:
  mutable uint32_t refs_ = 0;
};

template <class T>
class Ref {
 public:
  using element_type = T;
  Ref() noexcept = default;
  Ref(std::nullptr_t) noexcept {}
  explicit Ref(T* p) noexcept : p_(p) { if (p_) p_->addRef(); }
  Ref(const Ref& o) noexcept : p_(o.p_) { if (p_) p_->addRef(); }
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U>
  Ref(const Ref<U>& o) noexcept : p_(o.get()) { if (p_) p_->addRef(); }
  template <class U>
  Ref(Ref<U>&& o) noexcept : p_(o.detach()) {}
  ~Ref() { if (p_) p_->release(); }

  Ref& operator=(const Ref& o) noexcept { Ref(o).swap(*this); return *this; }
  Ref& operator=(Ref&& o) noexcept { Ref(std::move(o)).swap(*this); return *this; }
  Ref& operator=(std::nullptr_t) noexcept { reset(); return *this; }

  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  T& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  void reset() noexcept { Ref().swap(*this); }
  void swap(Ref& o) noexcept { std::swap(p_, o.p_); }
  // Hands the reference to the caller without releasing it.
  T* detach() noexcept { return std::exchange(p_, nullptr); }
  // Takes over a reference the caller already holds.
  static Ref adopt(T* p) noexcept { Ref r; r.p_ = p; return r; }

  friend bool operator==(const Ref& a, const Ref& b) noexcept { return a.p_ == b.p_; }

 private:
  T* p_ = nullptr;
};

template <class T, class... A>
Ref<T> makeRef(A&&... a) {
  return Ref<T>(new T(std::forward<A>(a)...));
}

template <class T, class U>
Ref<T> refCast(const Ref<U>& r) {
  return Ref<T>(dynamic_cast<T*>(r.get()));
}

}  // namespace vareru

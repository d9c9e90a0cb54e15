#pragma once
// The automation object base. Every public class of the engine is an AutoObject: reference
// counted, its members found by name (letter case ignored) and invoked late-bound as a method,
// property get, property let or property set, with an optional default member (the empty name)
// and optional enumeration. Scripts and C++ callers reach the same members the same way.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/auto_error.h"
#include "core/ref.h"
#include "core/variant.h"

namespace vareru {

using DispId = int32_t;
constexpr DispId kDispUnknown = -1;
constexpr DispId kDispDefault = 0;

// How a member is invoked; a script reading `x = o.M(1)` invokes Method | Get.
enum Invoke : uint8_t {
  kMethod = 1,
  kGet = 2,
  kLet = 4,
  kSet = 8,
};

class AutoEnumerator;

class AutoObject : public RefCounted {
 public:
  // The class name that TypeName() reports.
  virtual std::string typeName() const = 0;
  // The member with this name, letter case ignored; "" names the default member.
  // kDispUnknown when there is none.
  virtual DispId memberId(std::string_view name) const = 0;
  // Invokes a member. Arguments are in call order; for kLet and kSet the last argument is the
  // value assigned. An argument slot may be written to pass a value back (by reference).
  virtual Variant invoke(DispId id, uint8_t kind, std::span<Variant> args) = 0;
  // An enumerator over the object's items, or null when the object cannot be enumerated.
  virtual Ref<AutoEnumerator> newEnum() { return nullptr; }
  // Identity used by call-site caches: objects of one class share their member table, so a
  // member id found once stays valid for every object with the same key.
  virtual const void* memberTableKey() const { return nullptr; }

  // Conveniences for C++ callers: find by name and invoke, raising 438 for an unknown name.
  Variant call(std::string_view name, std::initializer_list<Variant> args = {});
  Variant get(std::string_view name, std::initializer_list<Variant> args = {});
  void let(std::string_view name, const Variant& value);
  void let(std::string_view name, std::initializer_list<Variant> args, const Variant& value);
  void set(std::string_view name, const Variant& value);
  DispId requireMember(std::string_view name) const;

  // Objects the script engine implements itself (instances of script classes) carry a tag of
  // the engine's choosing, so the engine reaches them directly instead of late-bound, without
  // a type query on every call. 0 for every other object.
  uint8_t engineTag() const noexcept { return engineTag_; }

 protected:
  uint8_t engineTag_ = 0;
};

// An enumeration in progress (For Each). next() yields items until it returns false.
class AutoEnumerator : public AutoObject {
 public:
  virtual bool next(Variant& out) = 0;
  virtual void reset() = 0;
  // Moves forward by n items; false when the end was reached first.
  virtual bool skip(uint32_t n);
  virtual Ref<AutoEnumerator> clone() = 0;
  // Fills up to n items; returns the number fetched.
  uint32_t next(uint32_t n, Variant* out);

  std::string typeName() const override { return "Object"; }
  DispId memberId(std::string_view name) const override;
  Variant invoke(DispId id, uint8_t kind, std::span<Variant> args) override;
};

// An enumerator over a fixed list of values (snapshot enumeration).
class ListEnumerator : public AutoEnumerator {
 public:
  explicit ListEnumerator(std::vector<Variant> items) : items_(std::move(items)) {}
  bool next(Variant& out) override;
  void reset() override { pos_ = 0; }
  Ref<AutoEnumerator> clone() override;

 private:
  std::vector<Variant> items_;
  size_t pos_ = 0;
};

// The value of a Variant as a plain value: an object gives its default member's value
// (error 91 for Nothing, 438 when it has no default member); anything else is returned as is.
Variant valueOf(const Variant& v);

}  // namespace vareru

#pragma once
// Member tables: the compact way each class declares what scripts and late-bound callers can
// reach. A class derives from AutoClass<Self> and defines
//
//   const MemberTable& Self::members() {
//     static const MemberTable t("AGProperty", {
//         prop("Name", &AGProperty::Name, &AGProperty::setName),
//         prop("Value", &AGProperty::Value, &AGProperty::setValue).asDefault(),
//         method("Add", &AGProperties::Add, {"String", false, 0, true, true}),
//     });
//     return t;
//   }
//
// so adding a member is one line. Arguments arrive as Variants and are converted to the C++
// parameter types with the automation conversion rules; a `Variant&` parameter receives the
// caller's own slot (by reference). Trailing parameters may have default values.
#include <array>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/auto_object.h"
#include "core/text.h"
#include "core/variant_convert.h"

namespace vareru {

using MemberFn = std::function<Variant(AutoObject&, std::span<Variant>)>;

struct MemberDef {
  std::string name;
  MemberFn call;  // method or property get
  MemberFn put;   // property let/set; the value is the last argument
  bool isDefault = false;
  MemberDef&& asDefault() && { isDefault = true; return std::move(*this); }
};

namespace bind {

template <class A>
struct ArgConv {
  using D = std::remove_cvref_t<A>;
  static auto convert(Variant& v) {
    if constexpr (std::is_same_v<D, Variant>) return Variant(v);
    else if constexpr (std::is_same_v<D, std::string_view>) return toString(v);
    else if constexpr (std::is_same_v<D, bool>) return toBool(v);
    else if constexpr (std::is_same_v<D, uint8_t>) return toByte(v);
    else if constexpr (std::is_same_v<D, int16_t>) return toInteger(v);
    else if constexpr (std::is_same_v<D, int32_t>) return toLong(v);
    else if constexpr (std::is_same_v<D, float>) return toSingle(v);
    else if constexpr (std::is_same_v<D, double>) return toDouble(v);
    else if constexpr (std::is_same_v<D, Currency>) return toCurrency(v);
    else if constexpr (std::is_same_v<D, Date>) return toDate(v);
    else if constexpr (std::is_same_v<D, std::string>) return toString(v);
    else return toObject<typename D::element_type>(v);  // Ref<X>
  }
};

// A non-const Variant& parameter is passed the caller's slot itself.
template <>
struct ArgConv<Variant&> {
  static std::reference_wrapper<Variant> convert(Variant& v) { return std::ref(v); }
};

template <class R>
Variant toResult(R&& r) {
  using D = std::remove_cvref_t<R>;
  if constexpr (std::is_same_v<D, std::string_view>) return Variant(std::string(r));
  else if constexpr (std::is_same_v<D, Variant>) return std::forward<R>(r);
  else return Variant(std::forward<R>(r));
}

template <class Obj, class F, class... A, size_t... I>
Variant callWith(Obj& obj, const F& f, std::span<Variant> args, const std::vector<Variant>& defaults,
                 std::index_sequence<I...>) {
  constexpr size_t N = sizeof...(A);
  if (args.size() > N) throw AutoError(err::WrongArgCount);
  // Slots: the caller's argument where given, else a copy of the default.
  std::array<Variant, N> fallback;
  std::array<Variant*, N> slot{};
  const size_t firstDefault = N - std::min(N, defaults.size());
  for (size_t i = 0; i < N; ++i) {
    if (i < args.size() && !args[i].isMissing()) {
      slot[i] = &args[i];
    } else if (i >= firstDefault) {
      fallback[i] = defaults[i - firstDefault];
      slot[i] = &fallback[i];
    } else if (i < args.size()) {
      // An argument omitted between others (f(, 2)) reaches the parameter as "missing".
      slot[i] = &args[i];
    } else {
      throw AutoError(err::WrongArgCount);
    }
  }
  std::tuple<decltype(ArgConv<A>::convert(*slot[I]))...> conv{ArgConv<A>::convert(*slot[I])...};
  using R = std::invoke_result_t<F, Obj&, A...>;
  if constexpr (std::is_void_v<R>) {
    std::invoke(f, obj, std::get<I>(conv)...);
    return Variant();
  } else {
    return toResult(std::invoke(f, obj, std::get<I>(conv)...));
  }
}

template <class T, class MF, class... A>
MemberFn wrap(MF fn, std::vector<Variant> defaults) {
  return [fn, defaults = std::move(defaults)](AutoObject& o, std::span<Variant> args) -> Variant {
    // A member inherited from a mix-in base that is not itself an AutoObject is reached by
    // a cross cast.
    T* self;
    if constexpr (std::is_base_of_v<AutoObject, T>) self = static_cast<T*>(&o);
    else self = &dynamic_cast<T&>(o);
    return callWith<T, MF, A...>(*self, fn, args, defaults, std::index_sequence_for<A...>{});
  };
}

template <class T, class R, class... A>
MemberFn fn(R (T::*f)(A...), std::vector<Variant> d) { return wrap<T, R (T::*)(A...), A...>(f, std::move(d)); }
template <class T, class R, class... A>
MemberFn fn(R (T::*f)(A...) const, std::vector<Variant> d) {
  return wrap<T, R (T::*)(A...) const, A...>(f, std::move(d));
}

}  // namespace bind

// A method; `defaults` gives values for the trailing optional parameters.
template <class MF>
MemberDef method(std::string name, MF f, std::vector<Variant> defaults = {}) {
  return MemberDef{std::move(name), bind::fn(f, std::move(defaults)), nullptr};
}
// A read-only property (a getter may take index arguments).
template <class G>
MemberDef prop(std::string name, G getter) {
  return MemberDef{std::move(name), bind::fn(getter, {}), nullptr};
}
// A read-write property; the setter takes the same index arguments plus the value.
template <class G, class S>
MemberDef prop(std::string name, G getter, S setter) {
  return MemberDef{std::move(name), bind::fn(getter, {}), bind::fn(setter, {})};
}
// A member written out by hand over the raw arguments.
inline MemberDef raw(std::string name, MemberFn call, MemberFn put = nullptr) {
  return MemberDef{std::move(name), std::move(call), std::move(put)};
}

class MemberTable {
 public:
  MemberTable(std::string className, std::vector<MemberDef> members);
  // Tables of derived classes start from the base class's members; a member of the same name
  // replaces the inherited one.
  MemberTable(std::string className, const MemberTable& base, std::vector<MemberDef> members);

  const std::string& className() const noexcept { return className_; }
  DispId find(std::string_view name) const;
  Variant invoke(AutoObject& obj, DispId id, uint8_t kind, std::span<Variant> args) const;
  const std::vector<MemberDef>& members() const noexcept { return members_; }

 private:
  void index();
  std::string className_;
  std::vector<MemberDef> members_;
  std::unordered_map<std::string, DispId, text::IHash, text::IEqual> byName_;
  DispId defaultId_ = kDispUnknown;
};

// CRTP base binding a class to its member table.
template <class Self>
class AutoClass : public AutoObject {
 public:
  std::string typeName() const override { return Self::members().className(); }
  DispId memberId(std::string_view name) const override { return Self::members().find(name); }
  Variant invoke(DispId id, uint8_t kind, std::span<Variant> args) override {
    return Self::members().invoke(*this, id, kind, args);
  }
  const void* memberTableKey() const override { return &Self::members(); }
};

}  // namespace vareru

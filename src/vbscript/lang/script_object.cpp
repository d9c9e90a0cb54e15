#include "vbscript/lang/script_object.h"

#include "vbscript/lang/interpreter.h"
#include "vbscript/lang/runtime.h"

namespace vareru::vbs {

namespace {

Ref<SafeArray> fixedArray(const std::vector<int32_t>& upper) {
  std::vector<SafeArray::Bound> bounds;
  for (int32_t u : upper) bounds.push_back({0, u + 1});
  auto a = makeRef<SafeArray>(std::move(bounds));
  if (!upper.empty()) a->setFixed(true);
  return a;
}

}  // namespace

ScriptObject::ScriptObject(Ref<ClassDecl> cls) : cls_(std::move(cls)) {
  fields_.resize(cls_->fields.size());
  for (size_t i = 0; i < fields_.size(); ++i)
    if (cls_->fields[i].isArray) fields_[i] = Variant(fixedArray(cls_->fields[i].upper));
}

Ref<ScriptObject> ScriptObject::create(const Ref<ClassDecl>& cls) {
  Ref<ScriptObject> obj(new ScriptObject(cls));
  if (cls->initialize) callProcedure(*cls->module, *cls->initialize, obj.get(), {});
  return obj;
}

DispId ScriptObject::memberId(std::string_view name) const {
  if (name.empty()) return cls_->defaultMember >= 0 ? kDispDefault : kDispUnknown;
  int m = cls_->findMember(name);
  if (m < 0 || !cls_->members[static_cast<size_t>(m)].isPublic) return kDispUnknown;
  return m + 1;
}

Variant ScriptObject::invoke(DispId id, uint8_t kind, std::span<Variant> args) {
  int m = id == kDispDefault ? cls_->defaultMember : id - 1;
  if (m < 0 || static_cast<size_t>(m) >= cls_->members.size()) throw AutoError(err::NotSupported);
  Variant* small[8];
  std::vector<Variant*> big;
  Variant** ptrs = small;
  if (args.size() > 8) {
    big.resize(args.size());
    ptrs = big.data();
  }
  for (size_t i = 0; i < args.size(); ++i) ptrs[i] = &args[i];
  return invokeScriptMember(*this, m, kind, std::span<Variant* const>(ptrs, args.size()));
}

void ScriptObject::destroy() const noexcept {
  auto* self = const_cast<ScriptObject*>(this);
  if (!terminated_ && cls_->terminate && cls_->module && cls_->module->alive()) {
    terminated_ = true;
    addRef();
    try {
      callProcedure(*cls_->module, *cls_->terminate, self, {});
    } catch (...) {
      // An error in Class_Terminate cannot reach anyone: the statement that dropped the last
      // reference has finished with it.
    }
    if (refCount() > 1) {
      release();  // kept alive by what Class_Terminate stored; deleted at its last release
      return;
    }
  }
  releaseDeferred(self->fields_);
  delete this;
}

}  // namespace vareru::vbs

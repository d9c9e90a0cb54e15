#include "vbscript/lang/script_object.h"

#include "vbscript/lang/interpreter.h"
#include "vbscript/lang/module.h"
#include "vbscript/lang/run_state.h"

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

ScriptObject::ScriptObject(const ClassDecl& cls, Module& module) : cls_(&cls), module_(&module) {
  engineTag_ = kEngineTag;
  fields_.resize(cls_->fields.size());
  for (size_t i = 0; i < fields_.size(); ++i)
    if (cls_->fields[i].isArray) fields_[i] = Variant(fixedArray(cls_->fields[i].upper));
}

bool ScriptObject::create(const ClassDecl& cls, Module& module, Ref<ScriptObject>& out) {
  out = Ref<ScriptObject>(new ScriptObject(cls, module));
  if (!cls.initialize) return true;
  Variant ignored;
  return callProcedure(module, *cls.initialize, out.get(), {}, ignored);
}

DispId ScriptObject::memberId(std::string_view name) const {
  if (name.empty()) return cls_->defaultMember >= 0 ? kDispDefault : kDispUnknown;
  int m = cls_->findMember(name);
  if (m < 0 || !cls_->members[static_cast<size_t>(m)].isPublic) return kDispUnknown;
  return m + 1;
}

// The host calls a member: errors leave as exceptions.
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
  Variant result;
  if (!invokeScriptMember(*this, m, kind, std::span<Variant* const>(ptrs, args.size()), result))
    module_->run().throwFault();
  return result;
}

void ScriptObject::destroy() const noexcept {
  auto* self = const_cast<ScriptObject*>(this);
  if (!terminated_ && cls_->terminate && module_->alive()) {
    terminated_ = true;
    addRef();
    // Class_Terminate may run while an error is on its way up: it keeps that error, and an
    // error of its own reaches no one (the statement that dropped the last reference is done).
    RunState& rs = module_->run();
    Fault pending = rs.fault();
    rs.clearFault();
    try {
      Variant ignored;
      callProcedure(*module_, *cls_->terminate, self, {}, ignored);
    } catch (...) {
    }
    rs.fault() = std::move(pending);
    if (refCount() > 1) {
      release();  // kept alive by what Class_Terminate stored; deleted at its last release
      return;
    }
  }
  releaseDeferred(self->fields_);
  delete this;
}

}  // namespace vareru::vbs

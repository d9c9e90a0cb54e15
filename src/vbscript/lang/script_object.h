#pragma once
// An instance of a script class (Class ... End Class). It is an automation object like any
// other, so the host and other scripts reach its public members late-bound; Class_Initialize
// runs when it is created and Class_Terminate when its last reference goes. It runs in the
// module instance whose code created it and belongs to that instance's thread.
#include <vector>

#include "core/auto_object.h"
#include "vbscript/lang/ast.h"

namespace vareru::vbs {

class Module;

class ScriptObject final : public AutoObject {
 public:
  static constexpr uint8_t kEngineTag = 1;

  // A new instance with Class_Initialize run; false when Class_Initialize failed (the run
  // state's fault holds the error).
  static bool create(const ClassDecl& cls, Module& module, Ref<ScriptObject>& out);
  // The object as a script instance, or null when it is another kind of object.
  static ScriptObject* from(AutoObject* o) {
    return o && o->engineTag() == kEngineTag ? static_cast<ScriptObject*>(o) : nullptr;
  }

  std::string typeName() const override { return cls_->name; }
  DispId memberId(std::string_view name) const override;
  Variant invoke(DispId id, uint8_t kind, std::span<Variant> args) override;
  const void* memberTableKey() const override { return cls_; }

  const ClassDecl& cls() const { return *cls_; }
  Module& module() const { return *module_; }
  Variant& field(uint32_t i) { return fields_[i]; }

 protected:
  void destroy() const noexcept override;

 private:
  ScriptObject(const ClassDecl& cls, Module& module);
  const ClassDecl* cls_;
  Ref<Module> module_;
  std::vector<Variant> fields_;
  mutable bool terminated_ = false;
};

}  // namespace vareru::vbs

#pragma once
// An instance of a script class (Class ... End Class). It is an automation object like any
// other, so the host and other scripts reach its public members late-bound; Class_Initialize
// runs when it is created and Class_Terminate when its last reference goes.
#include <vector>

#include "core/auto_object.h"
#include "vbscript/lang/ast.h"

namespace vareru::vbs {

class ScriptObject : public AutoObject {
 public:
  // A new instance with Class_Initialize run.
  static Ref<ScriptObject> create(const Ref<ClassDecl>& cls);

  std::string typeName() const override { return cls_->name; }
  DispId memberId(std::string_view name) const override;
  Variant invoke(DispId id, uint8_t kind, std::span<Variant> args) override;
  const void* memberTableKey() const override { return cls_.get(); }

  const ClassDecl& cls() const { return *cls_; }
  Variant& field(uint32_t i) { return fields_[i]; }

 protected:
  void destroy() const noexcept override;

 private:
  explicit ScriptObject(Ref<ClassDecl> cls);
  Ref<ClassDecl> cls_;
  std::vector<Variant> fields_;
  mutable bool terminated_ = false;
};

}  // namespace vareru::vbs

/*
 * Creates fields with FldName only. FldVar is derived from the name with the "x_" prefix only on
 * rename.
 */
#include "model/diz_fields.h"

#include "model/make_var_name.h"

namespace vareru {

Ref<DIZField> DIZFieldsTraits::make(const std::string& name) {
  auto f = makeRef<DIZField>();
  f->setFldName(name);
  return f;
}

void DIZFieldsTraits::renamed(DIZField& f, const std::string& name) { f.setFldVar(MakeVarName(name, "x_")); }

}  // namespace vareru

#include "asp/page_engine.h"

#include "core/text.h"

namespace vareru::asp {

PageScript::PageScript(const ClassFactory& classes, int32_t timeoutMs) {
  control_.setClassFactory(&classes);
  control_.setTimeout(timeoutMs);
}

void PageScript::addObject(std::string_view name, Ref<AutoObject> object) { control_.AddObject(name, std::move(object)); }

void PageScript::run(const PageProgram& program) { control_.AddCode(program.code); }

bool PageScript::call(std::string_view procedure) {
  bool defined = false;
  for (const std::string& p : control_.Modules().Item(vbs::ScriptControl::kGlobalModule)->Procedures())
    if (text::iequals(p, procedure)) defined = true;
  if (defined) control_.Run(procedure);
  return defined;
}

}  // namespace vareru::asp

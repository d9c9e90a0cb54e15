#include "asp/page_engine.h"

#include "core/text.h"

namespace vareru::asp {

namespace {

// The objects every page may use: compiled as known names, so code reaches them without a
// lookup by name. An event of global.asa that runs without a request leaves Request and
// Response unset ("Object required" when used).
const vbs::ScriptProgram::Options& pageOptions() {
  static const vbs::ScriptProgram::Options options{{"Response", "Request", "Server", "Application", "Session"}};
  return options;
}

}  // namespace

void compileScript(PageProgram& program) {
  program.script.reset();
  program.scriptError = nullptr;
  try {
    program.script = vbs::ScriptProgram::compile(program.code, pageOptions());
  } catch (const AutoError&) {
    program.scriptError = std::current_exception();
  }
}

PageScript::PageScript(const PageProgram& program, const ClassFactory& classes, int32_t timeoutMs)
    : script_(program.script), compileError_(program.scriptError) {
  if (!script_ && !compileError_) {
    PageProgram own;
    own.code = program.code;
    compileScript(own);
    script_ = own.script;
    compileError_ = own.scriptError;
  }
  if (!script_) return;
  run_ = std::make_unique<vbs::ScriptRun>(script_);
  run_->setClassFactory(&classes);
  run_->setTimeout(timeoutMs);
}

void PageScript::addObject(std::string_view name, Ref<AutoObject> object) {
  if (run_) run_->addObject(name, std::move(object));
}

void PageScript::run() {
  error_->Clear();
  try {
    if (compileError_) std::rethrow_exception(compileError_);
    run_->run();
  } catch (...) {
    error_->recordCurrent();
  }
}

bool PageScript::call(std::string_view procedure) {
  if (!run_) return false;
  bool defined = false;
  for (const std::string& p : script_->procedures())
    if (text::iequals(p, procedure)) defined = true;
  if (!defined) return false;
  error_->Clear();
  try {
    run_->call(procedure);
  } catch (...) {
    error_->recordCurrent();
  }
  return true;
}

}  // namespace vareru::asp

// Fuzzes the template compiler and the script host together: any template text compiles
// without a crash, and what compiles runs under a short time-out, ending in page text or in a
// message, never in a crash or a hang.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/engine_state.h"
#include "core/text.h"
#include "generate/template_compiler.h"
#include "host/ag_script.h"
#include "support/dialogs.h"
#include "model/diz.h"
#include "template/diz_controls.h"
#include "template/diz_filter.h"
#include "template/diz_language.h"

using namespace vareru;

namespace {

// Message boxes of failing scripts are answered at once.
class NoDialogs : public Dialogs {
 public:
  int messageBox(std::string_view, int, std::string_view) override { return 1; }
  std::optional<std::string> inputBox(std::string_view, std::string_view, std::string_view) override {
    return std::nullopt;
  }
};

struct Host {
  Ref<DIZ> project;
  Ref<AGScript> host;
  Host() {
    // Registry and documents in a folder of the fuzzer's own, never the user's.
    const auto root = std::filesystem::temp_directory_path() / "vareru-template-compile-fuzz";
    std::filesystem::create_directories(root / "documents");
    setenv("VARERU_USER_REGISTRY", (root / "user.reg").c_str(), 1);
    setenv("VARERU_MACHINE_REGISTRY", (root / "machine.reg").c_str(), 1);
    setenv("VARERU_DOCUMENTS", (root / "documents").c_str(), 1);
    setDialogs(std::make_shared<NoDialogs>());
    project = makeRef<DIZ>();
    project->databases()->Add("db");
    project->setCurrentDatabaseName("db");
    project->db()->tables()->Add("T");
    project->db()->tables()->find("T")->Fields()->Add("F");
    host = makeRef<AGScript>();
    host->Initialize(project, project->db(), makeRef<DIZControls>(), makeRef<DIZLanguage>(), makeRef<DIZFilter>());
    setSharedScriptHost(host);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Never destroyed: the project must not outlive the thread's engine state at exit.
  static Host& h = *new Host;
  engine().ProjErr.clear();
  TemplateCompiler compiler;
  compiler.CompileTemplate(std::string(reinterpret_cast<const char*>(data), size));
  if (!engine().ProjErr.empty()) return 0;
  compiler.Flush();
  const std::string script = compiler.Script(kExpansionErrorLine);
  if (script.rfind("Function zvScriptEngine()\r\n", 0) != 0) abort();
  // Scripts that could reach the file system (through objects made by name, or code built at
  // run time that could make them) are compiled but not run: a fuzzer must not delete files.
  const std::string lower = text::lower(script);
  for (const char* word : {"createobject", "getobject", "execute", "eval", "getref", "wscript"})
    if (lower.find(word) != std::string::npos) return 0;
  (void)h.host->BuildNewCode(script, 0, 50);
  return 0;
}

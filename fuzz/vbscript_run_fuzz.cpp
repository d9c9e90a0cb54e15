// Fuzzes the whole engine: input that compiles is run, twice, as a server runs a page (one
// compiled program, a fresh run each time), under a short time-out, with a host object and
// the runtime library reachable but not the file system. Any input must end in a result or a
// script error: never a crash, a hang, unbounded recursion or unbounded memory (a run stops at
// its time-out; texts, arrays and nesting have limits of their own). Run it with a memory cap:
//   build-fuzz/fuzz/vbscript_run_fuzz -rss_limit_mb=2048 -timeout=10 corpus/ fuzz/seeds/vbscript_run
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/member_table.h"
#include "vbscript/host/script_program.h"
#include "vbscript/lang/run_state.h"

namespace {

using namespace vareru;

// A host object with a property, an indexed default property and a method that writes back.
class Probe : public AutoClass<Probe> {
 public:
  static const MemberTable& members() {
    static const MemberTable t("Probe", {
        prop("Value", &Probe::Value, &Probe::setValue),
        prop("Item", &Probe::Item).asDefault(),
        method("Twice", &Probe::Twice),
    });
    return t;
  }
  Variant Value() const { return value_; }
  void setValue(Variant v) { value_ = std::move(v); }
  std::string Item(int32_t i) const { return std::to_string(i); }
  void Twice(Variant& v) { v = Variant(std::string("twice")); }

 private:
  Variant value_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vareru::vbs;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::shared_ptr<const ScriptProgram> program;
  try {
    program = ScriptProgram::compile(text, ScriptProgram::Options{{"Host"}});
  } catch (const AutoError&) {
    return 0;
  }
  for (int round = 0; round < 2; ++round) {
    ScriptRun run(program);
    run.setTimeout(100);
    run.state().fileSystem = false;
    run.addObject("Host", makeRef<Probe>());
    try {
      run.run();
    } catch (const AutoError&) {
    }
  }
  return 0;
}

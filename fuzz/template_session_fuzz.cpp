// Fuzzes session extraction and include expansion. The input is a session id (up to the first
// line break) and a template text. The template folder holds the input itself as "in.inc" and a
// few fixed files, so includes reach fuzzed text, loops and deep chains.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "core/engine_state.h"
#include "template/ag_parser.h"
#include "template/template_session.h"

using namespace vareru;

namespace {

std::filesystem::path folder;

// Removes the template folder when the process ends (libFuzzer and the seed replay alike).
struct RemoveFolderAtExit {
  ~RemoveFolderAtExit() {
    std::error_code ec;
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
  }
} removeFolderAtExit;

void writeFile(const std::filesystem::path& p, const std::string& s) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  folder = std::filesystem::temp_directory_path() / ("vareru-fuzz-sessions-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder / "sub");
  writeFile(folder / "self.inc", "<!--##session a##-->a<!--##include self.inc/a##--><!--##/session##-->");
  writeFile(folder / "pair.inc",
            "<!--##session x##-->x<!--##include sub\\other.inc/y##--><!--##/session##-->"
            "<!--##session z##-->z<!--##include in.inc/s##--><!--##/session##-->");
  writeFile(folder / "sub" / "other.inc", "<!--##session y##-->y<!--##include pair.inc/x##--><!--##/session##-->");
  setTemplateFolder(folder.string());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t nl = input.find('\n');
  const std::string id = nl == std::string::npos ? std::string() : input.substr(0, nl);
  const std::string src = nl == std::string::npos ? input : input.substr(nl + 1);
  writeFile(folder / "in.inc", src);
  engine().ProjErr.clear();
  const std::string out = makeRef<AGParser>()->GetSession(src, id);
  if (out.size() > kMaxExpansionWork) abort();
  return 0;
}

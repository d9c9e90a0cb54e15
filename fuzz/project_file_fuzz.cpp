// Project files are the user's own files and may be damaged: loading any bytes must end with
// ProjErr set or a loaded project, never a crash or a hang.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "model/diz.h"
#include "persist/project_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = [] {
    std::string d = (std::filesystem::temp_directory_path() / "vareru-fuzz-XXXXXX").string();
    if (!mkdtemp(d.data())) std::abort();
    setenv("VARERU_USER_REGISTRY", (d + "/user.reg").c_str(), 1);
    setenv("VARERU_MACHINE_REGISTRY", (d + "/machine.reg").c_str(), 1);
    setenv("VARERU_DOCUMENTS", d.c_str(), 1);
    return d;
  }();
  const std::string file = dir + "/project.xml";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  vareru::DIZ proj;
  vareru::LoadProject(proj, file);
  return 0;
}

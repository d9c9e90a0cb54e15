#include "host/code_files.h"

#include "core/engine_state.h"
#include "support/atomic_file.h"
#include "support/dialogs.h"
#include "support/path_text.h"

namespace vareru {

namespace {
constexpr int kExclamation = 48;  // vbOKOnly + vbExclamation
}

std::string readCodeFile(std::string_view path) {
  if (std::optional<std::string> text = readTextFile(path)) return std::move(*text);
  const std::string& product = engine().ProductName;
  currentDialogs()->messageBox(product + ": Script file " + std::string(path) + " not found! Content not loaded!",
                               kExclamation, product);
  return std::string();
}

void writeCodeFile(std::string_view path, std::string_view text) {
  try {
    writeFileAtomically(diskPath(path), text);
  } catch (const std::exception&) {
    // A diagnostic copy that cannot be written must not stop the code from loading.
  }
}

}  // namespace vareru

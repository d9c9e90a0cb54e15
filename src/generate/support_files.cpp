// The "copy" controls: support files and folders of the package copied into the output.
#include <system_error>

#include "core/engine_state.h"
#include "core/text.h"
#include "generate/file_copy.h"
#include "generate/generation_loop.h"
#include "generate/output_paths.h"
#include "generate/work_folders.h"
#include "model/diz.h"
#include "support/diz_status.h"
#include "template/diz_controls.h"

namespace vareru {

namespace {

// The folder a control's files come from: its extension's, or the template package's.
std::string sourceFolder(const DIZControl& c) {
  return c.CtrlExt().empty() ? ScriptFolder() : joinPath(ExtensionsWorkFolder(), c.CtrlExt());
}

std::string withoutLastCharacter(std::string s) {
  if (!s.empty()) s.pop_back();
  return s;
}

}  // namespace

int16_t CopySupportFiles(GenerationLoop& loop) {
  EngineState& st = engine();
  DIZ& project = loop.project;
  int16_t n = 0;
  for (const Ref<DIZControl>& ref : loop.controls.items()) {
    const DIZControl& c = *ref;
    if (c.CtrlType() != "copy") continue;
    const std::string folder = sourceFolder(c);
    const bool allow = c.CtrlOverwrite() && project.OtherOverwrite();
    if (!c.CtrlIFiles().empty()) {
      for (const std::string& item : text::split(c.CtrlIFiles(), ",")) {
        std::string src = ExistingSourcePath(folder, item);
        if (src.empty()) {
          st.ProjErr = st.ProductName + ": Source file does not exist - \"" + item + "\"! Check if correct template.";
          return 1;
        }
        std::string dest = ResolveOutputPath(project, c.CtrlOFolder(), item, loop.check);
        if (!loop.mayWriteFile(dest, allow)) continue;
        if (loop.check) {
          ++n;
          continue;
        }
        sharedStatus().DispStatus("Copying file " + item + "...");
        // An item may name a file in a sub-folder of the package ("js\\app.js"): its folder is
        // made below the output folder as well.
        CreateFolderPath(folderPart(dest));
        try {
          copyFileAtomically(diskPath(src), diskPath(dest));
        } catch (const std::exception&) {
          st.ProjErr = "Copying to file \"" + dest + "\" failed!";
          return 1;
        }
      }
    } else if (!c.CtrlIFolder().empty()) {
      std::string src = ExistingSourcePath(folder, c.CtrlIFolder());
      if (src.empty()) {
        // Later copy controls still run; the loop stops on this message afterwards.
        st.ProjErr = st.ProductName + ": Source folder does not exist - \"" + c.CtrlIFolder() +
                     "\"! Check if correct template.";
        continue;
      }
      const std::string& spec = c.CtrlOFolder().empty() ? c.CtrlIFolder() : c.CtrlOFolder();
      // The folder is not made here: made now, it would count as an existing folder to ask about.
      std::string dest = withoutLastCharacter(ResolveOutputPath(project, spec, "", true));
      src = withoutLastCharacter(src);
      if (!loop.mayWriteFolder(dest, allow)) continue;
      if (loop.check) {
        ++n;
        continue;
      }
      const std::string name = withoutLastCharacter(c.CtrlIFolder());
      sharedStatus().DispStatus("Copying folder " + name + "...");
      try {
        copyFolderAtomically(diskPath(src), diskPath(dest));
      } catch (const std::exception&) {
        st.ProjErr = "Copying to folder \"" + name + "\" failed!";
        return 1;
      }
    }
  }
  return n;
}

}  // namespace vareru

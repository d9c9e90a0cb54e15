#pragma once
// The work folders of a generation run, and the small operations of the run that the template
// compiler shares with it. The template package is unpacked into ScriptFolder, each extension
// into a sub-folder of ExtensionsWorkFolder, and the compiled control scripts and the cache
// file live in TempFolder. All of them sit below
//
//   <documents>/<ProductId>/Templates/<template file name>        (TemplateWorkFolder)
//       Script/ or Tmp/      ScriptFolder (GenScript / GenCheck)
//       extensions/<name>/   ExtensionsWorkFolder and one folder per extension
//       temp/                TempFolder: <CtrlID><CtrlTagExt>.tmp scripts, cache.xml
//
// They are engine-wide (one set per thread), computed by PrepareWorkFolders and empty before.
//
// Paths are texts, joined and taken apart with the helpers of support/path_text.h.
#include <string>
#include <string_view>

#include "support/path_text.h"

namespace vareru {

class DIZ;
class DIZControl;

// ---- the work folders ----

// File name part of the Template setting, kept from the last GenScript; empty before the first.
const std::string& TemplateFileName();
void setTemplateFileName(std::string_view name);
const std::string& TemplateWorkFolder();
// The unpacked template package; include directives of templates are resolved against it.
const std::string& ScriptFolder();
const std::string& ExtensionsWorkFolder();
const std::string& TempFolder();

// Computes the work folders for the current TemplateFileName and sub-folder `sub` ("Script"
// for GenScript, "Tmp" for GenCheck) and creates each that is missing, one level at a time:
// the per-user root, Templates, TemplateWorkFolder, extensions and a folder per extension of
// the project, temp. ScriptFolder itself is left for the unpacking to create. A folder that
// cannot be created shows up later as a file that cannot be written there.
void PrepareWorkFolders(const DIZ& project, std::string_view sub);

// ---- operations of the run shared with the compiler ----

// The compiled script file of a control: TempFolder/<CtrlID><CtrlTagExt>.tmp.
std::string TempScriptPath(const DIZControl& control);

// folder/name when that is an existing file or folder; otherwise closes the status window and
// returns the empty text (the caller reports what is missing).
std::string ExistingSourcePath(std::string_view folder, std::string_view name);

// Closes the status window and raises an error numbered -1 whose description is ProjErr. A
// fatal template error ends the whole run this way.
[[noreturn]] void RaiseProjErr();

// The user cancelled: closes the status window, sets ProjErr to "Generation cancelled by
// user!" and raises it as an error numbered -1.
[[noreturn]] void CancelGeneration();

}  // namespace vareru

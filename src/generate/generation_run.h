#pragma once
// The generation run: GenScript turns the loaded project and its template package into the
// application's pages; GenCheck is its dry run, counting the outputs generation would replace.
//
// A run unpacks the template package and the project's extensions into the work folders
// (reusing what the cache says is unchanged), loads and merges their control and language
// files, starts the script host, validates the project, compiles every control whose inputs
// changed, records the inputs in the cache and hands over to the control loop. Every failure
// is reported in ProjErr; cancellation and fatal template errors are raised as errors numbered
// -1 (their text also in ProjErr).
//
// The template package named by the Template setting is a zip archive, or, while a template is
// being developed, a folder holding the package's files: the folder is copied into the work
// folder whenever anything in it changed, without asking.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/variant.h"

namespace vareru {

class DIZ;
class DIZCache;
class DIZControl;
class GenerationContext;

void GenScript(DIZ& project);
int16_t GenCheck(DIZ& project);

// ---- steps of the run, for the tests ----

// The last-modified time (a date, to the second, local time) and size of a source: a file, or
// for a package folder the newest time and the total size of everything in it. Nothing when
// the path names neither.
struct SourceStamp {
  Variant modified;
  Variant size;
};
std::optional<SourceStamp> StampOf(std::string_view path);

// -1 when the source does not exist; otherwise the cache's verdict: 0 unchanged, 1 changed,
// 2 not cached.
int16_t CheckSourceFile(DIZCache& cache, std::string_view group, std::string_view key, std::string_view path);

// Merges the control file of extension `name` (if it has one) into the main control list.
void MergeExtensionControls(GenerationContext& context, const std::string& name);

// Whether the control's compiled script must be rebuilt (also set as its CtrlGen): no script
// or no cache entry for it, or one of its template or include files newer than the script.
// A missing template file, include file or folder ends the run (RaiseProjErr).
bool CheckControlScript(DIZCache& cache, DIZControl& control);

// The file names of the include directives of a template text, comma-separated.
std::string ListIncludes(std::string_view text);

// Deletes the files directly in folder whose extension equals ext, letter case ignored.
void DeleteFilesByExtension(std::string_view folder, std::string_view ext);
// Deletes the folder with everything in it; failures are ignored.
void RemoveWorkFolder(std::string_view folder);

}  // namespace vareru

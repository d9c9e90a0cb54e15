#pragma once
// The control generation loop: one output per applicable pair of table and control, field and
// control, then the database copy, the style sheets, the other pages and the copied support
// files. In generation mode it writes them; in check mode it writes nothing and counts the
// outputs that already exist (what generation would replace).
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "generate/overwrite_decision.h"

namespace vareru {

class DIZ;
class DIZControls;
class DIZControl;
class DIZTable;
class DIZField;
class GenerationContext;

// What one pass of the loop shares between its steps; the current table and field and the
// merged control list are the project's generation context.
struct GenerationLoop {
  GenerationLoop(GenerationContext& context, bool check);

  GenerationContext& context;
  DIZ& project;
  DIZControls& controls;  // the merged control list
  const bool check;
  OverwriteState overwrite;  // the overwrite dialog's "All" choice holds for one loop
  int32_t PagesTotal = 0;    // table pages this run produces (the progress base)
  int32_t PagesDone = 0;

  // MayWriteFile and MayWriteFolder with the project's prompt and backup settings.
  bool mayWriteFile(const std::string& path, bool allow);
  bool mayWriteFolder(const std::string& path, bool allow);

  // The text of a compiled control script, read once per loop (a control's script runs once
  // per table or field); nothing when the file is missing.
  std::optional<std::string> scriptText(const std::string& path);

 private:
  std::unordered_map<std::string, std::optional<std::string>> scripts_;
};

// The whole loop; the count of existing outputs in check mode, 0 in generation mode and after
// a failure (reported in ProjErr).
int16_t GenerateControls(GenerationLoop& loop);

// The outputs that no script produces (database_copy.cpp, style_sheets.cpp,
// support_files.cpp); each gives 1 for an existing output in check mode or a failure.
int16_t CopyDatabase(GenerationLoop& loop);
int16_t GenerateStyleSheets(GenerationLoop& loop);
int16_t CopySupportFiles(GenerationLoop& loop);

}  // namespace vareru

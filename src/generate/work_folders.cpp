/*
 * Keeps the work folder paths of a run in the engine state and builds them below the documents
 * folder from ProductId and the template file name. PrepareWorkFolders reads TemplateFileName, so
 * setTemplateFileName has to come first for a new template. Each error helper closes the shared
 * status window before throwing.
 */
#include "generate/work_folders.h"

#include <system_error>

#include "core/auto_error.h"
#include "core/engine_state.h"
#include "core/text.h"
#include "model/diz.h"
#include "support/common_utils.h"
#include "support/diz_status.h"
#include "template/diz_control.h"

namespace vareru {

namespace {

// Creates the folder unless it exists. Failures are not reported here: a folder that is not
// there makes the first file written into it fail, with that file's name in the message.
void ensureFolder(const std::string& path) {
  // The error_code overloads make a folder that cannot be checked or created pass silently instead
  // of throwing.
  std::error_code ec;
  const std::filesystem::path p = diskPath(path);
  if (!std::filesystem::is_directory(p, ec)) std::filesystem::create_directory(p, ec);
}

}  // namespace

const std::string& TemplateFileName() { return engine().templateFileName; }
void setTemplateFileName(std::string_view name) { engine().templateFileName = std::string(name); }
const std::string& TemplateWorkFolder() { return engine().templateWorkFolder; }
const std::string& ScriptFolder() { return engine().templateFolder; }
const std::string& ExtensionsWorkFolder() { return engine().extensionsWorkFolder; }
const std::string& TempFolder() { return engine().tempFolder; }

void PrepareWorkFolders(const DIZ& project, std::string_view sub) {
  EngineState& e = engine();
  std::string root = joinPath(text::trimSpaces(e.documentsFolder), RemoveSlashAndSpace(e.ProductId));
  // create_directory makes only the last part of a path, so each level is created before the next
  // is joined onto it.
  ensureFolder(root);
  root = joinPath(root, "Templates");
  ensureFolder(root);
  e.templateWorkFolder = joinPath(root, RemoveSlashAndSpace(e.templateFileName));
  ensureFolder(e.templateWorkFolder);
  e.extensionsWorkFolder = joinPath(e.templateWorkFolder, "extensions");
  ensureFolder(e.extensionsWorkFolder);
  const DIZExtensions& extensions = *project.Extensions();
  // Extensions are numbered from 1 to Count; an entry that Seq returns empty is skipped.
  for (int16_t i = 1; i <= extensions.Count(); ++i)
    if (Ref<DIZExtension> x = extensions.Seq(i)) ensureFolder(joinPath(e.extensionsWorkFolder, x->Name()));
  e.tempFolder = joinPath(e.templateWorkFolder, "temp");
  ensureFolder(e.tempFolder);
  setTemplateFolder(joinPath(e.templateWorkFolder, sub));
}

std::string TempScriptPath(const DIZControl& control) {
  // For example, CtrlID "Menu1" with CtrlTagExt ".htm" gives TempFolder/Menu1.htm.tmp.
  return joinPath(TempFolder(), control.CtrlID() + control.CtrlTagExt() + ".tmp");
}

std::string ExistingSourcePath(std::string_view folder, std::string_view name) {
  std::string p = joinPath(folder, name);
  std::error_code ec;
  // An error while checking the disk counts as a missing path.
  if (!std::filesystem::exists(diskPath(p), ec)) {
    sharedStatus().CloseStatus();
    return std::string();
  }
  return p;
}

void RaiseProjErr() {
  sharedStatus().CloseStatus();
  throw AutoError(-1, engine().ProjErr);
}

void CancelGeneration() {
  sharedStatus().CloseStatus();
  engine().ProjErr = "Generation cancelled by user!";
  throw AutoError(-1, engine().ProjErr);
}

}  // namespace vareru

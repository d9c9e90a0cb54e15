// The database copy: an Access database file, or the attached file of a SQL Server Express
// connection, copied into the application folder with the pages that use it.
#include <filesystem>
#include <system_error>

#include "core/engine_state.h"
#include "core/text.h"
#include "generate/file_copy.h"
#include "generate/generation_loop.h"
#include "generate/output_paths.h"
#include "generate/work_folders.h"
#include "model/diz.h"
#include "support/dialogs.h"

namespace vareru {

namespace {

constexpr int kExclamation = 48;
constexpr int kYes = 6, kNo = 7;

std::string absolutePath(std::string_view path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(diskPath(path), ec);
  return (ec ? diskPath(path) : p).lexically_normal().string();
}

// The file a SQL Server Express connection attaches: the text after the first "=" and before
// the first ";" that follow "AttachDbFilename"; empty for any other connection.
std::string attachedFile(const std::string& connStr) {
  const std::string lower = text::lower(connStr);
  size_t at = lower.find("attachdbfilename");
  if (at == std::string::npos || lower.find("\\sqlexpress") == std::string::npos) return {};
  size_t eq = connStr.find('=', at);
  if (eq == std::string::npos) return {};
  size_t end = connStr.find(';', eq + 1);
  return connStr.substr(eq + 1, end == std::string::npos ? std::string::npos : end - eq - 1);
}

bool endsWithMdf(const std::string& s) { return s.size() >= 4 && text::lower(s.substr(s.size() - 4)) == ".mdf"; }

}  // namespace

int16_t CopyDatabase(GenerationLoop& loop) {
  EngineState& st = engine();
  DIZ& project = loop.project;
  DIZDatabase* db = project.currentDatabase();
  if (!db) return 0;
  const std::string root = WithTrailingSlash(ApplicationRoot(project));
  std::string up(text::trimSpaces(project.UploadPath()));
  if (!up.empty() && up.front() == '~') up.erase(0, 1);
  // A dry run changes nothing on the disk.
  if (!up.empty() && !loop.check) CreateFolderPath(root + up);

  std::string dbPath = db->DBPath();
  std::string targetFolder = root;
  if (!dbPath.empty()) {
    if (dbPath.front() == '~') {
      dbPath.erase(0, 1);
      if (!dbPath.empty() && (dbPath.front() == '/' || dbPath.front() == '\\')) dbPath.erase(0, 1);
    }
  } else {
    // The destination folder itself; a separator is put between it and the file name.
    targetFolder = WithTrailingSlash(project.Destination());
  }

  const std::string source = db->DBType() == "ACCESS" ? db->DBPhyPath() : attachedFile(db->DBConnstr());
  std::string target;
  // Only a source with a folder part names a file to copy.
  const std::string file = folderPart(source).empty() ? std::string() : std::string(fileNamePart(source));
  if (!file.empty()) {
    if (!dbPath.empty()) targetFolder += WithTrailingSlash(dbPath);
    target = targetFolder + file;
  }
  if (source.empty() || !isExistingFile(source) || target.empty()) return 0;

  bool stop = false;
  if (!isExistingFolder(targetFolder)) {
    // In check mode the folder would be made and the copy would replace nothing.
    if (loop.check) return 0;
    int answer = currentDialogs()->askQuestion(
        Dialogs::Question::CreateFolder,
        "Folder \"" + targetFolder + "\" not exists! Do you want to create it?", st.ProductName);
    if (answer == kYes) {
      CreateFolderPath(targetFolder);
    } else if (answer == kNo) {
      currentDialogs()->messageBox("Database Folder \"" + targetFolder +
                                       "\" not created! Database will not be copied. Make sure you set up the "
                                       "correct database path for the " +
                                       st.ScriptLanguageName + " scripts to work correctly!",
                                   kExclamation, st.ProductName);
      stop = true;
    } else {
      CancelGeneration();
    }
  }

  bool copy = true;
  if (isExistingFolder(targetFolder)) {
    const std::string absTarget = absolutePath(target);
    if (absolutePath(source) == absTarget) {
      copy = false;
    } else if (isExistingFile(target)) {
      if (loop.check) return 1;
      if (!project.OtherOverwrite()) {
        copy = false;
      } else if (project.PromptOnOverwrite()) {
        int answer = currentDialogs()->askQuestion(Dialogs::Question::OverwriteDatabase,
                                                   "Database \"" + absTarget + "\" already exists! Overwrite?",
                                                   st.ProductName);
        if (answer != kYes && answer != kNo) CancelGeneration();
        copy = answer == kYes;
      }
    }
  }
  if (!copy || stop || loop.check) return 0;
  try {
    copyFileAtomically(diskPath(source), diskPath(target));
    if (endsWithMdf(source)) {
      std::string log = source.substr(0, source.size() - 4) + "_log.ldf";
      if (isExistingFile(log)) copyFileAtomically(diskPath(log), diskPath(target.substr(0, target.size() - 4) + "_log.ldf"));
    }
  } catch (const std::exception& e) {
    st.ProjErr = "Copying to file \"" + target + "\" failed! Error = " + e.what();
    return 1;
  }
  return 0;
}

}  // namespace vareru

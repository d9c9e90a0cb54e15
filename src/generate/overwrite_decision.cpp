/*
 * Decides whether an output file or folder that already exists may be replaced. mayWrite checks
 * existence and the remembered mode, lets decide ask through the dialog, raises cancellation and
 * makes the .bak copy. The public entry points differ only in Kind. The OverwriteState is shared
 * between calls, so an "All" answer stored in OverwriteMode applies to every later call made with
 * the same state.
 */
#include "generate/overwrite_decision.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "core/auto_error.h"
#include "core/engine_state.h"
#include "generate/file_copy.h"
#include "generate/output_paths.h"
#include "generate/work_folders.h"
#include "support/dialogs.h"

namespace vareru {

namespace fs = std::filesystem;

namespace {

constexpr int kExclamation = 48;

enum class Kind { File, Folder };

bool exists(Kind kind, std::string_view path) {
  return kind == Kind::File ? isExistingFile(path) : isExistingFolder(path);
}

void backUp(Kind kind, std::string_view path) {
  fs::path item = diskPath(path);
  fs::path bak = item;
  bak += ".bak";
  if (kind == Kind::File) {
    copyFileAtomically(item, bak);
    return;
  }
  // The old backup folder is removed first, so the backup is replaced as a whole.
  fs::remove_all(bak);
  copyFolderAtomically(item, bak);
}

// Asks (or applies the remembered choice) and records the answer in state.
void decide(OverwriteState& state, Kind kind, std::string_view path, bool allow, bool prompt) {
  // With "O" remembered, no dialog is shown, but the item's own permission still decides, so a
  // forbidden item is still refused.
  if (state.OverwriteMode == "O") {
    state.OverwriteAnswer = allow;
    return;
  }
  if (!prompt || !allow) {  // nothing to ask: the item's own permission decides
    state.OverwriteAnswer = allow;
    return;
  }
  // Only one of the two paths is set, so the state names just the item being asked about.
  state.OverwriteFile = kind == Kind::File ? std::string(path) : std::string();
  state.OverwriteFolder = kind == Kind::Folder ? std::string(path) : std::string();
  std::string message = kind == Kind::File ? "File " + ShortenPath(state.OverwriteFile) + " already exists!"
                                           : "Folder " + ShortenPath(state.OverwriteFolder) + " already exists!";
  Dialogs::OverwriteAnswer a = currentDialogs()->askOverwrite(message, engine().ProductName);
  switch (a.choice) {
    case Dialogs::OverwriteAnswer::Overwrite:
      state.OverwriteAnswer = true;
      if (a.all) state.OverwriteMode = "O";
      break;
    case Dialogs::OverwriteAnswer::Skip:
      state.OverwriteAnswer = false;
      if (a.all) state.OverwriteMode = "S";
      break;
    // Cancel leaves OverwriteAnswer at the false that mayWrite set. mayWrite turns mode "C" into
    // the cancellation error.
    case Dialogs::OverwriteAnswer::Cancel:
      state.OverwriteMode = "C";
      break;
  }
}

bool mayWrite(Kind kind, OverwriteState& state, std::string_view path, bool allow, bool prompt, bool check,
              bool backup) {
  std::string failure;
  try {
    // Check mode only reports existence; it neither asks nor changes the state.
    if (check) return exists(kind, path);
    // The answer is reset, so a yes given for an earlier item cannot carry over to this one.
    state.OverwriteAnswer = false;
    if (!exists(kind, path)) return true;
    if (state.OverwriteMode == "S") return false;
    decide(state, kind, path, allow, prompt);
  } catch (const AutoError& e) {
    failure = e.description();
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (failure.empty()) {
    // CancelGeneration is called outside the try blocks, so its error propagates to the caller
    // instead of being caught and shown as a write failure.
    if (state.OverwriteMode == "C") CancelGeneration();
    if (!state.OverwriteAnswer) return false;
    try {
      // A backup that fails counts as a failure: the item is refused rather than replaced without
      // a copy.
      if (backup) backUp(kind, path);
      return true;
    } catch (const std::exception& e) {
      failure = e.what();
    }
  }
  // Every failure ends here with a warning and false, so the item is left as it is.
  currentDialogs()->messageBox("Error in open \"" + std::string(path) + "\", description:" + failure, kExclamation,
                               engine().ProductName);
  return false;
}

}  // namespace

bool MayWriteFile(OverwriteState& state, std::string_view path, bool allow, bool prompt, bool check, bool backup) {
  return mayWrite(Kind::File, state, path, allow, prompt, check, backup);
}

bool MayWriteFolder(OverwriteState& state, std::string_view path, bool allow, bool prompt, bool check, bool backup) {
  return mayWrite(Kind::Folder, state, path, allow, prompt, check, backup);
}

}  // namespace vareru

#pragma once
// Whether an output file or folder may be written when it already exists: the item's own
// permission, the prompt setting, the overwrite dialog with its "All" choice that holds for the
// rest of one control generation loop, and the backup copy made before an item is replaced.
#include <string>
#include <string_view>

namespace vareru {

struct OverwriteState {
  bool OverwriteAnswer = false;  // the answer for the item in question: true overwrites
  // "" no remembered choice, "O" overwrite every later item, "S" skip every later item, "C" the
  // user cancelled.
  std::string OverwriteMode;
  std::string OverwriteFile;    // the file the dialog asks about, or empty
  std::string OverwriteFolder;  // the folder the dialog asks about, or empty
};

// In check mode: whether path is an existing file (an output that generation would replace).
// Otherwise true when the file may be written: it does not exist, or it exists and may be
// replaced (allow, then the remembered choice or the dialog when prompt is set); a backup
// path.bak is made first when `backup` is set. Cancel in the dialog raises the cancellation
// error; any other failure shows a warning and gives false.
bool MayWriteFile(OverwriteState& state, std::string_view path, bool allow, bool prompt, bool check, bool backup);

// The same for an output folder; its backup is the folder path.bak, replaced as a whole.
bool MayWriteFolder(OverwriteState& state, std::string_view path, bool allow, bool prompt, bool check, bool backup);

}  // namespace vareru

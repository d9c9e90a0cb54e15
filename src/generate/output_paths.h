#pragma once
// Where each output of a generation run goes: its file name from the project's naming settings,
// its folder from the control's output folder, relative to the application root ("~/...") or to
// the destination folder. Paths are texts joined with "/"; "\" written in settings and control
// files separates parts as well.
#include <string>
#include <string_view>

namespace vareru {

class DIZ;

// The text trimmed, with "/" appended unless it is empty or already ends in "\" or "/".
std::string WithTrailingSlash(std::string_view text);

// The output file name of a page: base (the table variable, empty for other pages), the field
// variable without its two-character prefix after "_", the page name, placed around the
// OutputNameExt affix as OutputNameType says ("prefix", "infix", "suffix"; letter case ignored;
// anything else ignores the affix), then "." and the extension; all in lower case when
// OutputNameLCase is set.
std::string MakeOutputName(const DIZ& project, std::string_view base, std::string_view fieldVar,
                           std::string_view page, std::string_view ext);

// The application root that "~/" output folders and the database copy are relative to:
// AppRootFolder, or the destination folder while AppRootFolder is not set (so that nothing lands
// in the process's working folder).
std::string ApplicationRoot(const DIZ& project);

// The path of an output file: below AppRootFolder when spec begins with "~\" or "~/", else
// below Destination; the sub-folder spec is created unless noCreate. The base folders
// themselves are never created here.
std::string ResolveOutputPath(const DIZ& project, std::string_view spec, std::string_view file, bool noCreate);

// Creates every missing folder of the path, one level at a time. Failures are ignored: a folder
// that cannot be made shows up as a file that cannot be written into it.
void CreateFolderPath(std::string_view path);

// The path shortened for display in a dialog: at most 55 characters kept by dropping middle
// folders behind "...".
std::string ShortenPath(std::string_view path);

}  // namespace vareru

#pragma once
// The file operations of the file system object, shared by its own methods and those of File
// and Folder. A source may end in a name with "*" and "?" wildcards; then, or when the
// destination ends in a separator, the destination is a folder that receives the items under
// their own names.
#include <string>
#include <string_view>

#include "core/auto_object.h"

namespace vareru::vbs {

class TextStream;

namespace fso {

void copyFile(std::string_view source, std::string_view destination, bool overwrite);
void copyFolder(std::string_view source, std::string_view destination, bool overwrite);
void moveFile(std::string_view source, std::string_view destination);
void moveFolder(std::string_view source, std::string_view destination);
void deleteFile(std::string_view spec, bool force);
void deleteFolder(std::string_view spec, bool force);
// Creates one folder: 58 when it exists, 76 when its parent does not.
void createFolder(std::string_view path);

// Text files. `mode` is ForReading 1, ForWriting 2 or ForAppending 8; `format` is
// TristateFalse 0 (UTF-8), TristateTrue -1 (UTF-16) or TristateUseDefault -2 (UTF-8, and a
// file with a UTF-16 byte order mark is read as UTF-16).
Ref<TextStream> openTextFile(std::string_view path, int32_t mode, bool create, int32_t format);
Ref<TextStream> createTextFile(std::string_view path, bool overwrite, bool unicode);

}  // namespace fso
}  // namespace vareru::vbs

#pragma once
// The engine's shared helpers: character sets, captions from identifiers, folder names,
// special folders, progress percentages, timestamps, comma lists, the registry helpers behind
// every registry-backed setting, and typed conversion of stored setting texts. None keeps
// state of its own except the shared registry accessor and LastRegValueType (engine state).
//
// "Trim" here always removes U+0020 only; tabs and other white space stay.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/auto_object.h"

namespace vareru {

// ---- character sets (charset.cpp) ----

// The charset name of the machine's code page (from the locale's codeset), or empty.
std::string GetSystemCharset();
// The code page of the locale's codeset as decimal text ("65001" for UTF-8); empty when the
// codeset has no code page.
std::string systemCodePage();
// The charset name of a code page given as decimal text; NUL characters are removed and spaces
// trimmed first, then the text is matched exactly ("037" is not 37). Empty when unknown.
std::string CodePageToCharset(std::string_view codePage);

// ---- texts and numbers (common_utils.cpp) ----

// An identifier split into words: "CustomerName" -> "Customer Name", "order_id" -> "order id",
// "OrderID" -> "Order ID".
std::string NameToCaption(std::string_view name);
// The text without any "/" and " ".
std::string RemoveSlashAndSpace(std::string_view s);
// current out of total as 0..100 (halves to even); a total of 0 counts as 1 and a current
// above the total as the total. Raises Overflow (6) when the result leaves 16 bits.
int16_t Percent(int32_t current, int32_t total);
// "yyyy/mm/dd hh:nn:ss" for a date (or a text that reads as one), else the value's own text;
// empty for Null. Never raises.
std::string FormatTimestamp(const Variant& value);
// The value's text with leading "0"s up to width characters.
std::string PadWithZeros(const Variant& value, int32_t width);
// The comma-separated list sorted ascending by ordinal comparison of trimmed items; items
// that move are stored trimmed. Empty when the trimmed text is empty.
std::string SortCommaList(const Variant& list);
// Trimmed, with matching outer pairs of '"' or "'" removed repeatedly.
std::string StripQuotes(std::string_view s);
// True when version a is newer than b, comparing at most the first three dot-separated parts
// as 16-bit numbers; a part that is not such a number makes the result true.
bool IsVersionNewer(std::string_view a, std::string_view b);
// The value converted by type name, letter case ignored: "boolean", "integer", "long",
// "string" (StripQuotes of its text); other names return it unchanged. A failed conversion
// gives Empty.
Variant ConvertToType(const Variant& value, std::string_view typeName);
// The same with the property bag's DataType names, compared exactly: "Boolean", "Integer",
// "Long"; every other name returns the value unchanged.
Variant ConvertToDataType(const Variant& value, std::string_view dataType);

// ---- folders (special_folders.cpp) ----

// Folder ids of the shell's special folders that the engine resolves.
constexpr int32_t kFolderDesktop = 0x0000;
constexpr int32_t kFolderDocuments = 0x0005;
constexpr int32_t kFolderDesktopDirectory = 0x0010;
constexpr int32_t kFolderAppData = 0x001A;
constexpr int32_t kFolderLocalAppData = 0x001C;
constexpr int32_t kFolderInternetCache = 0x0020;
constexpr int32_t kFolderProfile = 0x0028;

// The special folder's absolute path without a trailing separator, or empty for an id that
// this platform does not know. The owner window is not used here.
std::string GetSpecialFolderPath(int32_t ownerWindow, int32_t folderId);

// ---- registry helpers (registry_values.cpp) ----

// Reads through the shared registry accessor: root "HKLM" (exactly) is the machine branch,
// any other text the current user's. Sets engine().LastRegValueType.
Variant ReadRegistryValue(std::string_view root, std::string_view keyPath, std::string_view valueName);
// Writes through the shared accessor with the given registry type (see cRegistry::setValue).
void WriteRegistryValue(std::string_view root, std::string_view keyPath, std::string_view valueName,
                        int32_t valueType, const Variant& value);

}  // namespace vareru

#pragma once
// The registry store's file form: the text that a registry export writes ("Windows Registry
// Editor Version 5.00"), parsed into a tree of keys with typed values and written back.
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Vareru\Settings]
//   "Name"="text"
//   "Count"=dword:0000001e
//   "Path"=hex(2):25,00,48,00,...
//
// Keys and values keep the order in which they were written, and names are found with letter
// case ignored, as the registry does. Texts inside are UTF-8; the hex forms of texts (types 1,
// 2 and 7) carry UTF-16LE as an export does, so files exchanged with a Windows machine read the
// same.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/text.h"

namespace vareru::registry {

// Registry value types.
constexpr uint32_t kText = 1;
constexpr uint32_t kExpandText = 2;
constexpr uint32_t kBinary = 3;
constexpr uint32_t kNumber = 4;
constexpr uint32_t kNumberBigEndian = 5;
constexpr uint32_t kMultiText = 7;

struct RegValue {
  uint32_t type = kText;
  std::string text;                // kText, kExpandText: the text, unexpanded
  std::vector<std::string> items;  // kMultiText
  std::vector<uint8_t> bytes;      // every other type: the stored bytes as they are

  static RegValue makeText(std::string s, uint32_t type = kText);
  static RegValue makeNumber(uint32_t n);  // kNumber, little-endian bytes
  static RegValue makeMulti(std::vector<std::string> items);
  static RegValue makeBytes(std::vector<uint8_t> bytes, uint32_t type = kBinary);

  bool holdsText() const noexcept { return type == kText || type == kExpandText; }
  friend bool operator==(const RegValue&, const RegValue&) = default;
};

// Why the store failed; callers map these onto their own errors.
class RegistryError : public std::runtime_error {
 public:
  enum Kind {
    Damaged,      // the file is not a registry file: the text names file and line
    Unreadable,   // the file exists but cannot be read
    WriteFailed,  // the change could not be written (folder, lock, disk)
    BadName,      // a key or value name the file form cannot hold
  };
  RegistryError(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
  Kind kind() const noexcept { return kind_; }

 private:
  Kind kind_;
};

class RegKey {
 public:
  explicit RegKey(std::string name) : name_(std::move(name)) {}
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;

  const std::string& name() const noexcept { return name_; }

  const RegValue* value(std::string_view name) const;
  // Adds the value or replaces it in place (keeping its position and the stored spelling of
  // its name). Returns false when the stored value was already the same.
  bool setValue(std::string_view name, RegValue v);
  bool removeValue(std::string_view name);
  const std::vector<std::pair<std::string, RegValue>>& values() const noexcept { return values_; }

  RegKey* subkey(std::string_view name) const;
  // The existing subkey of that name, or a new one added last.
  RegKey& addSubkey(std::string_view name);
  bool removeSubkey(std::string_view name);
  const std::vector<std::unique_ptr<RegKey>>& subkeys() const noexcept { return subkeys_; }

 private:
  using Index = std::unordered_map<std::string, size_t, text::IHash, text::IEqual>;
  void rebuildIndexes();

  std::string name_;
  std::vector<std::pair<std::string, RegValue>> values_;
  std::vector<std::unique_ptr<RegKey>> subkeys_;
  Index valueIndex_;
  Index subkeyIndex_;
};

// The first line of every store file.
constexpr std::string_view kFileHeader = "Windows Registry Editor Version 5.00";

// Reads a store file's text into a tree whose top key is rootName (such as
// "HKEY_CURRENT_USER"); every key in the file must lie under that root. An empty text is an
// empty store. Throws RegistryError(Damaged) naming fileName and the line.
std::unique_ptr<RegKey> parseStore(std::string_view text, std::string_view rootName, const std::string& fileName);

// The file text of a tree.
std::string formatStore(const RegKey& root);

// Splits a key path at "\" into its names; empty names (doubled or outer separators) are
// dropped. Throws RegistryError(BadName) for a name the file form cannot hold.
std::vector<std::string> splitKeyPath(std::string_view path);
// Throws RegistryError(BadName) for a value name the file form cannot hold.
void checkValueName(std::string_view name);

}  // namespace vareru::registry

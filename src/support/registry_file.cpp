/*
 * Reads and writes registry stores in the text form of a registry export, held as a tree of RegKey
 * objects. parseStore turns UTF-8, Windows-1252 or UTF-16LE text into lines, checks the header,
 * then applies each key line and value line in file order, so later lines override earlier ones
 * and removal lines delete what they built. formatStore walks the tree depth first and writes the
 * same form back. RegKey keeps values and subkeys in insertion order, with name indexes beside
 * them.
 */
#include "support/registry_file.h"

#include <cstdio>

namespace vareru::registry {

// ---- values ---------------------------------------------------------------------------------

RegValue RegValue::makeText(std::string s, uint32_t type) {
  RegValue v;
  v.type = type;
  v.text = std::move(s);
  return v;
}

RegValue RegValue::makeNumber(uint32_t n) {
  // Little-endian, as a registry dword: 0x12345678 is stored as 78 56 34 12.
  return makeBytes({static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
                    static_cast<uint8_t>(n >> 24)},
                   kNumber);
}

RegValue RegValue::makeMulti(std::vector<std::string> items) {
  RegValue v;
  v.type = kMultiText;
  v.items = std::move(items);
  return v;
}

RegValue RegValue::makeBytes(std::vector<uint8_t> bytes, uint32_t type) {
  RegValue v;
  v.type = type;
  v.bytes = std::move(bytes);
  return v;
}

// ---- keys -----------------------------------------------------------------------------------

const RegValue* RegKey::value(std::string_view name) const {
  auto it = valueIndex_.find(name);
  // The index maps a name to a position in values_, which keeps the order that writing follows.
  return it == valueIndex_.end() ? nullptr : &values_[it->second].second;
}

bool RegKey::setValue(std::string_view name, RegValue v) {
  auto it = valueIndex_.find(name);
  if (it != valueIndex_.end()) {
    RegValue& old = values_[it->second].second;
    // An equal value leaves the key untouched and reports false, meaning no change.
    if (old == v) return false;
    old = std::move(v);
    return true;
  }
  valueIndex_.emplace(std::string(name), values_.size());
  values_.emplace_back(std::string(name), std::move(v));
  return true;
}

bool RegKey::removeValue(std::string_view name) {
  auto it = valueIndex_.find(name);
  if (it == valueIndex_.end()) return false;
  values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(it->second));
  // Erasing shifts the position of every later entry, so both indexes are rebuilt from the
  // vectors.
  rebuildIndexes();
  return true;
}

RegKey* RegKey::subkey(std::string_view name) const {
  auto it = subkeyIndex_.find(name);
  return it == subkeyIndex_.end() ? nullptr : subkeys_[it->second].get();
}

RegKey& RegKey::addSubkey(std::string_view name) {
  // Adding an existing name returns the key already there, with its values and subkeys.
  if (RegKey* k = subkey(name)) return *k;
  subkeyIndex_.emplace(std::string(name), subkeys_.size());
  subkeys_.push_back(std::make_unique<RegKey>(std::string(name)));
  return *subkeys_.back();
}

bool RegKey::removeSubkey(std::string_view name) {
  auto it = subkeyIndex_.find(name);
  if (it == subkeyIndex_.end()) return false;
  subkeys_.erase(subkeys_.begin() + static_cast<std::ptrdiff_t>(it->second));
  rebuildIndexes();
  return true;
}

void RegKey::rebuildIndexes() {
  valueIndex_.clear();
  subkeyIndex_.clear();
  for (size_t i = 0; i < values_.size(); ++i) valueIndex_.emplace(values_[i].first, i);
  for (size_t i = 0; i < subkeys_.size(); ++i) subkeyIndex_.emplace(subkeys_[i]->name(), i);
}

// ---- names ----------------------------------------------------------------------------------

namespace {

// Line breaks and NUL cannot stand inside a quoted name of the file form; the registry itself
// limits key names to 255 characters.
bool holdsLineBreakOrNul(std::string_view s) {
  // The explicit length 3 keeps the NUL as part of the set; the literal alone would end at it.
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

std::vector<std::string> splitKeyPath(std::string_view path) {
  std::vector<std::string> names;
  for (std::string& part : text::split(path, "\\")) {
    // Empty parts are skipped, so doubled, leading and trailing backslashes add no names.
    if (part.empty()) continue;
    if (holdsLineBreakOrNul(part)) throw RegistryError(RegistryError::BadName, "a key name cannot hold a line break");
    // Counted in characters through text::length, not in bytes.
    if (text::length(part) > 255)
      throw RegistryError(RegistryError::BadName, "a key name is longer than 255 characters: " + part);
    names.push_back(std::move(part));
  }
  return names;
}

void checkValueName(std::string_view name) {
  if (holdsLineBreakOrNul(name)) throw RegistryError(RegistryError::BadName, "a value name cannot hold a line break");
}

// ---- UTF-16LE, as the hex forms of texts hold them -------------------------------------------

namespace {

void appendUtf16(std::vector<uint8_t>& out, std::string_view s) {
  auto unit = [&](uint32_t u) {
    out.push_back(static_cast<uint8_t>(u & 0xFF));
    out.push_back(static_cast<uint8_t>(u >> 8));
  };
  for (size_t i = 0; i < s.size();) {
    char32_t c = text::decode(s, i);
    // Characters above U+FFFF take a surrogate pair: U+1F600 becomes 0xF600 after the subtraction,
    // then units D83D and DE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      unit(0xD800 + (c >> 10));
      unit(0xDC00 + (c & 0x3FF));
    } else {
      unit(c);
    }
  }
  // Each text ends with a NUL unit, as a stored text does; a multi-text list gets one per item.
  unit(0);
}

// UTF-16LE bytes to UTF-8, split at NUL units. A lone surrogate becomes U+FFFD; an odd last
// byte is ignored.
std::vector<std::string> utf16Pieces(const std::vector<uint8_t>& bytes) {
  // Starts with one piece, and each NUL unit starts the next, so "ab" then NUL gives "ab" and an
  // empty last piece.
  std::vector<std::string> pieces(1);
  size_t n = bytes.size() / 2;
  for (size_t i = 0; i < n; ++i) {
    char32_t u = bytes[2 * i] | (bytes[2 * i + 1] << 8);
    if (u == 0) {
      pieces.emplace_back();
      continue;
    }
    // A high surrogate pairs only with a low one right after it; 0xD83D then 0xDE00 give 0x1F600
    // and skip the low unit.
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < n) {
      char32_t lo = bytes[2 * i + 2] | (bytes[2 * i + 3] << 8);
      if (lo >= 0xDC00 && lo < 0xE000) {
        u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
        ++i;
      }
    }
    // Any surrogate still unpaired here, high or low, becomes U+FFFD.
    if (u >= 0xD800 && u < 0xE000) u = 0xFFFD;
    text::append(pieces.back(), u);
  }
  return pieces;
}

// ---- parsing --------------------------------------------------------------------------------

class Parser {
 public:
  Parser(std::string_view text, std::string_view rootName, const std::string& fileName)
      : rootName_(rootName), fileName_(fileName) {
    // lines_ holds views into converted_ or into the caller's text, so that text must outlive the
    // parser; parseStore uses it within one expression.
    splitLines(text);
  }

  std::unique_ptr<RegKey> parse() {
    auto root = std::make_unique<RegKey>(std::string(rootName_));
    size_t i = 0;
    while (i < lines_.size() && blank(lines_[i])) ++i;
    if (i == lines_.size()) return root;
    line_ = i + 1;
    if (text::trimSpaces(lines_[i]) != kFileHeader)
      fail("the first line must be \"" + std::string(kFileHeader) + "\"");
    RegKey* current = nullptr;
    bool afterRemoval = false;
    for (++i; i < lines_.size(); ++i) {
      line_ = i + 1;
      std::string_view l = trimBlanks(lines_[i]);
      if (l.empty() || l.front() == ';') continue;
      if (l.front() == '[') {
        // A removal line returns null, so values have no key until the next key line; afterRemoval
        // picks the error message for that case.
        current = keyLine(*root, l);
        afterRemoval = !current;
        continue;
      }
      if (!current) fail(afterRemoval ? "a value under a removed key" : "a value before the first key");
      // i is passed by reference because a continued hex list consumes the following lines, and
      // the loop resumes after them.
      valueLine(*current, l, i);
    }
    return root;
  }

 private:
  static bool isBlank(char c) { return c == ' ' || c == '\t'; }
  static bool blank(std::string_view l) { return trimBlanks(l).empty(); }
  static std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
  }

  void splitLines(std::string_view text) {
    // A file saved by a Windows export is UTF-16LE with a byte order mark; ours are UTF-8.
    if (text.size() >= 2 && static_cast<uint8_t>(text[0]) == 0xFF && static_cast<uint8_t>(text[1]) == 0xFE) {
      std::vector<uint8_t> bytes(text.begin() + 2, text.end());
      std::string joined;
      auto pieces = utf16Pieces(bytes);
      for (size_t k = 0; k < pieces.size(); ++k) {
        if (k) joined.push_back('\0');  // keeps a stray NUL visible to the checks below
        joined += pieces[k];
      }
      converted_ = std::move(joined);
      text = converted_;
    } else {
      if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
      if (!text::isValidUtf8(text)) {
        // An ANSI export (REGEDIT4 and older tools write the machine's code page, Windows-1252
        // in locale 1033). Reading it as such keeps every text inside the engine UTF-8.
        converted_ = text::windows1252ToUtf8(text);
        text = converted_;
      }
    }
    size_t start = 0;
    // The test uses <= so a text ending in a line break yields a final empty line, and an empty
    // text yields one; both read as blank.
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      std::string_view l = text.substr(start, end - start);
      // A carriage return before the line feed is dropped, so CRLF and LF files split alike.
      if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
      lines_.push_back(l);
      start = end + 1;
    }
  }

  [[noreturn]] void fail(const std::string& what) const {
    // line_ is 1-based and follows continuation lines too, so the message names the line that
    // failed.
    throw RegistryError(RegistryError::Damaged, fileName_ + ", line " + std::to_string(line_) + ": " + what);
  }

  RegKey* keyLine(RegKey& root, std::string_view l) {
    if (l.back() != ']') fail("a key line must end with \"]\"");
    std::string_view inner = l.substr(1, l.size() - 2);
    bool remove = !inner.empty() && inner.front() == '-';
    if (remove) inner.remove_prefix(1);
    std::vector<std::string> parts = text::split(inner, "\\");
    // The first name must be the store's root, compared without regard to case; the root itself is
    // the RegKey passed in.
    if (parts.empty() || !text::iequals(parts[0], rootName_))
      fail("the key lies outside " + std::string(rootName_) + ": [" + std::string(inner) + "]");
    RegKey* key = &root;
    for (size_t k = 1; k < parts.size(); ++k) {
      if (parts[k].empty()) fail("a key path with an empty name: [" + std::string(inner) + "]");
      // Removing "[-ROOT\A\B]" walks to A without creating anything and removes B with all below
      // it; a missing A or B is no error.
      if (remove && k + 1 == parts.size()) {
        key->removeSubkey(parts[k]);
        return nullptr;
      }
      if (remove) {
        key = key->subkey(parts[k]);
        if (!key) return nullptr;
      } else {
        key = &key->addSubkey(parts[k]);
      }
    }
    // Reached only by a removal line naming the root alone, such as "[-ROOT]".
    if (remove) fail("the root key cannot be removed");
    return key;
  }

  // A quoted text starting at s[pos] == '"'; pos ends after the closing quote.
  std::string quoted(std::string_view s, size_t& pos) const {
    std::string out;
    for (++pos; pos < s.size(); ++pos) {
      char c = s[pos];
      if (c == '"') {
        ++pos;
        return out;
      }
      if (c == '\\' && pos + 1 < s.size()) {
        char n = s[++pos];
        // Only a backslash before another backslash or a quote is an escape; any other pair keeps
        // its backslash, so backslash-n stays two characters.
        if (n != '\\' && n != '"') out.push_back('\\');
        out.push_back(n);
        continue;
      }
      out.push_back(c);
    }
    fail("a quoted text without its closing quote");
  }

  void valueLine(RegKey& key, std::string_view l, size_t& index) {
    std::string name;
    size_t pos = 0;
    // "@" names the key's default value, stored under the empty name.
    if (l.front() == '@') {
      pos = 1;
    } else if (l.front() == '"') {
      name = quoted(l, pos);
    } else {
      fail("expected a key in brackets or a value (\"name\"=...)");
    }
    while (pos < l.size() && isBlank(l[pos])) ++pos;
    if (pos >= l.size() || l[pos] != '=') fail("expected \"=\" after the value name");
    std::string_view data = trimBlanks(l.substr(pos + 1));
    // A data of "-" removes the value; a value that is not there is no error.
    if (data == "-") {
      key.removeValue(name);
      return;
    }
    key.setValue(name, valueData(data, index));
  }

  RegValue valueData(std::string_view data, size_t& index) {
    if (!data.empty() && data.front() == '"') {
      size_t pos = 0;
      std::string s = quoted(data, pos);
      if (!trimBlanks(data.substr(pos)).empty()) fail("unexpected text after the closing quote");
      return RegValue::makeText(std::move(s));
    }
    if (data.substr(0, 6) == "dword:") {
      std::string_view digits = data.substr(6);
      uint32_t n = 0;
      // At most 8 digits, so the number fits in 32 bits.
      if (digits.empty() || digits.size() > 8) fail("a dword needs 1 to 8 hex digits");
      for (char c : digits) {
        int d = hexDigit(c);
        if (d < 0) fail("a dword needs 1 to 8 hex digits");
        n = n * 16 + static_cast<uint32_t>(d);
      }
      return RegValue::makeNumber(n);
    }
    if (data.substr(0, 3) == "hex") {
      uint32_t type = kBinary;
      size_t pos = 3;
      if (pos < data.size() && data[pos] == '(') {
        size_t close = data.find(')', pos);
        // close - pos > 9 limits the type to 8 hex digits, and "hex()" fails too. Example:
        // "hex(7):" has pos 3 and close 5, one digit.
        if (close == std::string_view::npos || close == pos + 1 || close - pos > 9) fail("a bad hex(type) form");
        type = 0;
        for (size_t k = pos + 1; k < close; ++k) {
          int d = hexDigit(data[k]);
          if (d < 0) fail("a bad hex(type) form");
          type = type * 16 + static_cast<uint32_t>(d);
        }
        pos = close + 1;
      }
      if (pos >= data.size() || data[pos] != ':') fail("expected \":\" after hex");
      return typedBytes(type, hexBytes(std::string(data.substr(pos + 1)), index));
    }
    fail("a value must be a quoted text, dword:, hex: or hex(type):");
  }

  static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // Setting bit 0x20 turns ASCII A-F into a-f; digits were taken before.
    c = static_cast<char>(c | 0x20);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  }

  // The bytes of a hex list; a line ending in "\" continues on the next line.
  std::vector<uint8_t> hexBytes(std::string list, size_t& index) {
    for (;;) {
      std::string_view t = trimBlanks(list);
      if (t.empty() || t.back() != '\\') break;
      // The backslash is cut off and the next line, trimmed, is joined on; index and line_ move to
      // that line so later errors point at it.
      list = std::string(t.substr(0, t.size() - 1));
      if (++index >= lines_.size()) fail("the file ends inside a continued hex list");
      line_ = index + 1;
      list += std::string(trimBlanks(lines_[index]));
    }
    std::vector<uint8_t> out;
    std::vector<std::string> items = text::split(list, ",");
    for (size_t k = 0; k < items.size(); ++k) {
      std::string_view item = trimBlanks(items[k]);
      // One trailing comma is allowed; an empty item anywhere else is an error.
      if (item.empty() && k + 1 == items.size()) break;  // a trailing comma
      // An item has one or two hex digits, so v always fits a byte.
      if (item.empty() || item.size() > 2) fail("a bad hex byte: \"" + std::string(item) + "\"");
      int v = 0;
      for (char c : item) {
        int d = hexDigit(c);
        if (d < 0) fail("a bad hex byte: \"" + std::string(item) + "\"");
        v = v * 16 + d;
      }
      out.push_back(static_cast<uint8_t>(v));
    }
    return out;
  }

  static RegValue typedBytes(uint32_t type, std::vector<uint8_t> bytes) {
    if (type == kText || type == kExpandText) {
      // The stored text without its one terminating NUL. A NUL inside the text (a script can
      // store one) stays, so what was written reads back unchanged.
      std::vector<std::string> pieces = utf16Pieces(bytes);
      // Drops only the one empty piece a terminating NUL leaves. Example: bytes for "a", NUL, NUL
      // give pieces "a", "", "" and read back as "a" followed by one NUL.
      if (pieces.size() > 1 && pieces.back().empty()) pieces.pop_back();
      std::string joined;
      for (size_t k = 0; k < pieces.size(); ++k) {
        if (k) joined.push_back('\0');
        joined += pieces[k];
      }
      return RegValue::makeText(std::move(joined), type);
    }
    if (type == kMultiText) {
      std::vector<std::string> items = utf16Pieces(bytes);
      // The list ends at the first empty item (the double NUL).
      for (size_t k = 0; k < items.size(); ++k) {
        if (items[k].empty()) {
          items.resize(k);
          break;
        }
      }
      return RegValue::makeMulti(std::move(items));
    }
    return RegValue::makeBytes(std::move(bytes), type);
  }

  std::string_view rootName_;
  const std::string& fileName_;
  std::string converted_;
  std::vector<std::string_view> lines_;
  size_t line_ = 0;
};

// ---- writing --------------------------------------------------------------------------------

std::string escaped(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out.push_back('"');
  for (char c : s) {
    // Escapes exactly the two characters quoted reads as escapes, so a written name or text reads
    // back unchanged.
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

// "name"=hex(t):01,02,... wrapped the way an export wraps long lists.
void appendHex(std::string& out, std::string line, const std::vector<uint8_t>& bytes) {
  char buf[4];
  for (size_t k = 0; k < bytes.size(); ++k) {
    std::snprintf(buf, sizeof buf, "%02x", bytes[k]);
    std::string piece = buf;
    if (k + 1 < bytes.size()) piece.push_back(',');
    // A list breaks only after a comma once the line would pass 79 characters; the backslash marks
    // the continuation and the next line starts with two spaces.
    if (line.size() + piece.size() > 79 && line.back() == ',') {
      out += line + "\\\n";
      line = "  ";
    }
    line += piece;
  }
  out += line + "\n";
}

void appendValue(std::string& out, const std::string& name, const RegValue& v) {
  // The empty name is written as "@", which valueLine reads back as the default value.
  std::string line = name.empty() ? "@=" : escaped(name) + "=";
  char buf[16];
  switch (v.type) {
    case kText:
      // A quoted text lives on one line; a text with a line break or NUL goes in hex form.
      if (!holdsLineBreakOrNul(v.text)) {
        out += line + escaped(v.text) + "\n";
        return;
      }
      // A text that cannot be written quoted takes the hex form of its own type, so it still reads
      // back as a text.
      [[fallthrough]];
    case kExpandText: {
      std::vector<uint8_t> bytes;
      appendUtf16(bytes, v.text);
      std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
      appendHex(out, line + buf, bytes);
      return;
    }
    case kMultiText: {
      std::vector<uint8_t> bytes;
      for (const std::string& item : v.items) appendUtf16(bytes, item);
      // Each item already ends in a NUL unit; two more zero bytes add the empty item that ends the
      // list, where typedBytes stops.
      bytes.push_back(0);
      bytes.push_back(0);
      appendHex(out, line + "hex(7):", bytes);
      return;
    }
    case kNumber:
      // A number of any other length falls back to the hex form with its type; "dword:" plus 8
      // digits fits the 16-byte buffer.
      if (v.bytes.size() == 4) {
        uint32_t n = v.bytes[0] | (v.bytes[1] << 8) | (v.bytes[2] << 16) | (static_cast<uint32_t>(v.bytes[3]) << 24);
        std::snprintf(buf, sizeof buf, "dword:%08x", n);
        out += line + buf + "\n";
        return;
      }
      break;
    default:
      break;
  }
  // Binary values use the plain "hex:" form; every other type names itself in hex(type).
  if (v.type == kBinary) {
    appendHex(out, line + "hex:", v.bytes);
  } else {
    std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
    appendHex(out, line + buf, v.bytes);
  }
}

// A key is written with its header when it holds values, or when nothing below it would
// bring it back on reading (an empty leaf). The root's own header appears only with values.
void appendKey(std::string& out, const RegKey& key, const std::string& path, bool isRoot) {
  // Example: in a tree ROOT, A, B where only B is empty, just "[ROOT\A\B]" is written; reading
  // that line creates A on the way.
  if (!key.values().empty() || (!isRoot && key.subkeys().empty())) {
    out += "[" + path + "]\n";
    for (const auto& [name, value] : key.values()) appendValue(out, name, value);
    out += "\n";
  }
  // Children follow their parent in insertion order, so a key's header never comes before its
  // ancestors'.
  for (const auto& sub : key.subkeys()) appendKey(out, *sub, path + "\\" + sub->name(), false);
}

}  // namespace

std::unique_ptr<RegKey> parseStore(std::string_view text, std::string_view rootName, const std::string& fileName) {
  return Parser(text, rootName, fileName).parse();
}

std::string formatStore(const RegKey& root) {
  std::string out(kFileHeader);
  // The header is followed by a blank line before the first key.
  out += "\n\n";
  appendKey(out, root, root.name(), true);
  // A file that is not UTF-8 reads back as an ANSI export, which would change every other
  // non-ASCII text in it; a name or text holding such bytes gets U+FFFD in their place.
  if (!text::isValidUtf8(out)) out = text::toValidUtf8(out);
  return out;
}

}  // namespace vareru::registry

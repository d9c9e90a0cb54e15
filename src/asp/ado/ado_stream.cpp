/*
 * Keeps a stream's content as a byte string with a read/write position. Write, Read and CopyTo
 * move raw bytes, while WriteText and ReadText convert between the page's text and bytes in the
 * chosen Charset through encode and decode. Type decides which of the two pairs is allowed, and on
 * an open stream Type and Charset may change only at position 0. Open and Close both empty the
 * buffer, and the position, size, read, write and file calls first check that the stream is open.
 * LoadFromFile replaces the whole buffer, and SaveToFile writes it through a side file that is
 * then renamed.
 */
#include "asp/ado/ado_stream.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "asp/ado/ado_connection.h"
#include "asp/web_text.h"
#include "core/text.h"
#include "core/variant_convert.h"
#include "data/data_types.h"

namespace vareru::asp {

namespace {

constexpr const char* kSource = "ADODB.Stream";

// Raised for a call that the stream's current Type or position does not allow, such as Write on a
// text stream or a Charset change after reading has started.
[[noreturn]] void notInContext() {
  adoError(static_cast<int32_t>(0x800A0C93u), "Operation is not allowed in this context.", kSource);
}

enum class Set { Utf16, Utf8, Latin1, Windows1252, Ascii };

// Matches names case-insensitively; an unknown name raises instead of returning, so each caller
// gets either a supported set or an error.
Set charsetOf(std::string_view name) {
  std::string n = text::lower(name);
  if (n == "unicode" || n == "utf-16" || n == "utf-16le") return Set::Utf16;
  if (n == "utf-8") return Set::Utf8;
  if (n == "windows-1252") return Set::Windows1252;
  if (n == "iso-8859-1" || n == "latin1") return Set::Latin1;
  if (n == "us-ascii" || n == "ascii") return Set::Ascii;
  adoError(static_cast<int32_t>(0x800A0BB9u), "The character set '" + std::string(name) + "' is not available here.", kSource);
}

}  // namespace

void AdoStream::requireOpen() const {
  if (!open_) adoClosed(kSource);
}

// Only an empty source is accepted, so content comes from Write, WriteText or LoadFromFile; a
// negative mode, the member table's default of -1, leaves Mode as it was.
void AdoStream::Open(const Variant& source, int32_t mode, int32_t, const Variant&, const Variant&) {
  if (open_) adoOpen(kSource);
  if (!source.isMissing() && !source.isEmpty())
    adoError(data::hr::NotSupported, "A stream opens empty here; use LoadFromFile to read a file.", kSource);
  if (mode >= 0) mode_ = mode;
  open_ = true;
  bytes_.clear();
  pos_ = 0;
}

void AdoStream::Close() {
  requireOpen();
  open_ = false;
  bytes_.clear();
  pos_ = 0;
}

void AdoStream::setType(int32_t t) {
  // Only 1 (binary) and 2 (text) are valid; on a closed stream the type can change at any time.
  if (t != 1 && t != 2) throw AutoError(err::InvalidProcedureCall);
  // The type may change only at the start, where no character is cut in two.
  if (open_ && pos_ != 0) notInContext();
  type_ = t;
}

void AdoStream::setCharset(const std::string& c) {
  // Called only to reject an unknown name before anything changes; the result is not kept, and
  // encode and decode look the set up again on each call.
  charsetOf(c);
  if (open_ && pos_ != 0) notInContext();
  charset_ = c;
}

int32_t AdoStream::Position() const {
  requireOpen();
  return static_cast<int32_t>(pos_);
}

void AdoStream::setPosition(int32_t p) {
  requireOpen();
  if (p < 0) throw AutoError(err::InvalidProcedureCall);
  pos_ = static_cast<size_t>(p);
  // Moving past the end grows the buffer with zero bytes: with Size 4, setting Position to 10
  // makes Size 10.
  if (pos_ > bytes_.size()) bytes_.resize(pos_);
}

int32_t AdoStream::Size() const {
  requireOpen();
  return static_cast<int32_t>(bytes_.size());
}

bool AdoStream::EOS() const {
  requireOpen();
  return pos_ >= bytes_.size();
}

void AdoStream::SetEOS() {
  requireOpen();
  // Drops every byte from the position on, so Size becomes Position.
  bytes_.resize(pos_);
}

void AdoStream::Write(const Variant& data) {
  requireOpen();
  if (type_ != 1) notInContext();
  Variant v = valueOf(data);
  std::string copy;
  // Byte arrays and strings are written as their bytes unchanged; other values are converted to
  // text first, held in copy so that the reference b stays valid.
  const std::string& b = v.isByteArray() || v.isString() ? v.bytesValue() : (copy = toString(v));
  // Writing overwrites in place and extends only as far as needed: at position 2 of 4 bytes,
  // writing 5 bytes gives Size 7 and Position 7.
  if (pos_ + b.size() > bytes_.size()) bytes_.resize(pos_ + b.size());
  bytes_.replace(pos_, b.size(), b);
  pos_ += b.size();
}

std::string AdoStream::encode(std::string_view t) const {
  std::string out;
  switch (charsetOf(charset_)) {
    // Text is held as UTF-8 here, so UTF-8 needs no conversion.
    case Set::Utf8: return std::string(t);
    case Set::Utf16:
      for (size_t i = 0; i < t.size();) {
        char32_t c = text::decode(t, i);
        auto unit = [&](uint16_t u) {
          out += static_cast<char>(u & 0xFF);
          out += static_cast<char>(u >> 8);
        };
        // Characters above the 16-bit range become a surrogate pair: U+1F600 leaves 0xF600, giving
        // 0xD83D and 0xDE00, each unit written low byte first.
        if (c >= 0x10000) {
          c -= 0x10000;
          unit(static_cast<uint16_t>(0xD800 + (c >> 10)));
          unit(static_cast<uint16_t>(0xDC00 + (c & 0x3FF)));
        } else {
          unit(static_cast<uint16_t>(c));
        }
      }
      return out;
    case Set::Windows1252: return encodeResponseText(t, 1252);
    case Set::Latin1: return encodeResponseText(t, 28591);
    case Set::Ascii: return encodeResponseText(t, 20127);
  }
  return out;
}

std::string AdoStream::decode(std::string_view b) const {
  switch (charsetOf(charset_)) {
    case Set::Utf8: return decodeRequestText(b, kCodePageUtf8);
    case Set::Utf16: {
      std::string out;
      // Reads little-endian 16-bit units; an odd last byte is not decoded.
      for (size_t i = 0; i + 1 < b.size(); i += 2) {
        char32_t u = static_cast<unsigned char>(b[i]) | (static_cast<unsigned char>(b[i + 1]) << 8);
        // A high surrogate followed by a low one joins into one character and consumes both units;
        // a high surrogate without a low one is appended as it stands.
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < b.size()) {
          char32_t lo = static_cast<unsigned char>(b[i + 2]) | (static_cast<unsigned char>(b[i + 3]) << 8);
          if (lo >= 0xDC00 && lo < 0xE000) {
            u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
            i += 2;
          }
        }
        text::append(out, u);
      }
      return out;
    }
    case Set::Windows1252: return decodeRequestText(b, 1252);
    case Set::Latin1: case Set::Ascii: return decodeRequestText(b, 28591);
  }
  return std::string();
}

void AdoStream::WriteText(const Variant& value, int32_t options) {
  requireOpen();
  if (type_ != 2) notInContext();
  std::string t = toString(valueOf(value));
  // A LineSeparator of 10 adds LF and 13 adds CR; any other value, including the default -1, adds
  // CRLF.
  if (options == 1) t += lineSeparator_ == 10 ? "\n" : lineSeparator_ == 13 ? "\r" : "\r\n";  // adWriteLine
  std::string b;
  // A text stream starts with its byte order mark, as ADO writes one for Unicode and UTF-8.
  if (pos_ == 0 && bytes_.empty()) {
    // Only an empty stream gets the mark, so text written later never puts one in the middle.
    Set s = charsetOf(charset_);
    if (s == Set::Utf16) b = "\xFF\xFE";
    else if (s == Set::Utf8) b = "\xEF\xBB\xBF";
  }
  b += encode(t);
  if (pos_ + b.size() > bytes_.size()) bytes_.resize(pos_ + b.size());
  bytes_.replace(pos_, b.size(), b);
  pos_ += b.size();
}

Variant AdoStream::Read(int32_t count) {
  requireOpen();
  if (type_ != 1) notInContext();
  // A negative count, the default -1, means every byte from the position on; a count larger than
  // what remains is cut short by substr.
  size_t n = count < 0 ? bytes_.size() - std::min(pos_, bytes_.size()) : static_cast<size_t>(count);
  // At or past the end, Read gives Null rather than an empty byte array.
  if (pos_ >= bytes_.size()) return Variant::null();
  std::string part = bytes_.substr(pos_, n);
  pos_ += part.size();
  return Variant::fromBytes(std::move(part));
}

std::string AdoStream::ReadText(int32_t count) {
  requireOpen();
  if (type_ != 2) notInContext();
  // Reading from position 0 skips the byte order mark that WriteText put there, so it never shows
  // up in the text.
  if (pos_ == 0) {
    Set s = charsetOf(charset_);
    if (s == Set::Utf16 && bytes_.starts_with("\xFF\xFE")) pos_ = 2;
    else if (s == Set::Utf8 && bytes_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
  }
  // The whole remainder is decoded first; the position then advances by the byte length of the
  // part returned, found by encoding that text again.
  std::string rest = decode(std::string_view(bytes_).substr(std::min(pos_, bytes_.size())));
  if (count == -2) {  // adReadLine
    // Lines end at LF, and the LF is consumed; a CR before it is dropped from the result, so CRLF
    // and LF lines both read without a trailing CR. Without an LF, the rest of the stream is the
    // line.
    size_t e = rest.find('\n');
    std::string line = rest.substr(0, e);
    pos_ += encode(e == std::string::npos ? line : line + "\n").size();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }
  // The count is in characters, measured by text::length, not in bytes; -1 reads to the end.
  if (count >= 0 && static_cast<size_t>(count) < text::length(rest)) rest = text::substr(rest, 0, static_cast<size_t>(count));
  pos_ += encode(rest).size();
  // Clamped so that Position never goes past Size.
  if (pos_ > bytes_.size()) pos_ = bytes_.size();
  return rest;
}

void AdoStream::SkipLine() { ReadText(-2); }

void AdoStream::SaveToFile(const std::string& path, int32_t options) {
  requireOpen();
  std::error_code ec;
  // adSaveCreateNotExist (1) refuses to replace a file; adSaveCreateOverWrite (2) replaces it.
  if (options != 2 && std::filesystem::exists(path, ec))
    adoError(static_cast<int32_t>(0x800A0BBCu), "Write to file failed: the file exists.", kSource);
  // The bytes go to a side file first and replace the target only through rename, so a failed
  // write leaves any old file whole.
  std::string tmp = path + ".tmp-stream";
  {
    // The inner scope closes and flushes the file before rename runs.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
    if (!out) adoError(static_cast<int32_t>(0x800A0BBCu), "Write to file failed: " + path, kSource);
  }
  std::filesystem::rename(tmp, path, ec);
  // On a failed rename the side file is removed before the error is raised, so no temporary file
  // is left behind.
  if (ec) {
    std::filesystem::remove(tmp, ec);
    adoError(static_cast<int32_t>(0x800A0BBCu), "Write to file failed: " + path, kSource);
  }
}

void AdoStream::LoadFromFile(const std::string& path) {
  requireOpen();
  std::ifstream in(path, std::ios::binary);
  if (!in) adoError(static_cast<int32_t>(0x800A0BBAu), "File could not be opened: " + path, kSource);
  std::ostringstream ss;
  ss << in.rdbuf();
  // Replaces all content and rewinds, keeping Type and Charset; a text stream can then ReadText
  // the file, skipping a leading byte order mark.
  bytes_ = ss.str();
  pos_ = 0;
}

void AdoStream::CopyTo(const Ref<AdoStream>& target, int32_t count) {
  requireOpen();
  if (!target) throw AutoError(err::ObjectRequired);
  // Copies from this stream's position, a negative count meaning the rest, and advances both
  // positions by the bytes copied; the target is overwritten at its own position and grown as
  // needed, whatever its Type.
  size_t n = count < 0 ? bytes_.size() - std::min(pos_, bytes_.size()) : static_cast<size_t>(count);
  std::string part = bytes_.substr(std::min(pos_, bytes_.size()), n);
  pos_ += part.size();
  target->requireOpen();
  if (target->pos_ + part.size() > target->bytes_.size()) target->bytes_.resize(target->pos_ + part.size());
  target->bytes_.replace(target->pos_, part.size(), part);
  target->pos_ += part.size();
}

const MemberTable& AdoStream::members() {
  // Defaults fill omitted arguments: -1 keeps Mode in Open and means everything in Read, ReadText
  // and CopyTo; WriteText defaults to 0, no line break; SaveToFile defaults to 1, which refuses to
  // replace a file.
  static const MemberTable t("Stream", {
      method("Open", &AdoStream::Open,
             {Variant::missing(), Variant(int32_t(-1)), Variant(int32_t(-1)), Variant::missing(), Variant::missing()}),
      method("Close", &AdoStream::Close),
      prop("State", &AdoStream::State),
      prop("Type", &AdoStream::Type, &AdoStream::setType),
      prop("Charset", &AdoStream::Charset, &AdoStream::setCharset),
      prop("Mode", &AdoStream::Mode, &AdoStream::setMode),
      prop("Position", &AdoStream::Position, &AdoStream::setPosition),
      prop("Size", &AdoStream::Size),
      prop("EOS", &AdoStream::EOS),
      method("SetEOS", &AdoStream::SetEOS),
      method("Write", &AdoStream::Write),
      method("WriteText", &AdoStream::WriteText, {Variant(int32_t(0))}),
      method("Read", &AdoStream::Read, {Variant(int32_t(-1))}),
      method("ReadText", &AdoStream::ReadText, {Variant(int32_t(-1))}),
      method("SkipLine", &AdoStream::SkipLine),
      method("SaveToFile", &AdoStream::SaveToFile, {Variant(int32_t(1))}),
      method("LoadFromFile", &AdoStream::LoadFromFile),
      method("CopyTo", &AdoStream::CopyTo, {Variant(int32_t(-1))}),
      method("Flush", &AdoStream::Flush),
      prop("LineSeparator", &AdoStream::LineSeparator, &AdoStream::setLineSeparator),
  });
  return t;
}

}  // namespace vareru::asp

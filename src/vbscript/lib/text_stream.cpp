/*
 * Reads and writes TextStream text. Reads go through reader(), which rejects closed and write-only
 * streams, and writes go through put(), which rejects closed and read-only ones. Every read or
 * write passes what it moved to count(), so Line and Column follow characters rather than bytes.
 * Close flushes and releases whichever side is open, after which both sides raise. decodeFileText
 * turns a file's raw bytes into UTF-8.
 */
#include "vbscript/lib/text_stream.h"

#include "core/text.h"
#include "vbscript/lib/builtin_args.h"

namespace vareru::vbs {

const MemberTable& TextStream::members() {
  static const MemberTable t("TextStream", {
      prop("Line", &TextStream::Line),
      prop("Column", &TextStream::Column),
      prop("AtEndOfStream", &TextStream::AtEndOfStream),
      prop("AtEndOfLine", &TextStream::AtEndOfLine),
      method("Read", &TextStream::Read),
      method("ReadLine", &TextStream::ReadLine),
      method("ReadAll", &TextStream::ReadAll),
      method("Skip", &TextStream::Skip),
      method("SkipLine", &TextStream::SkipLine),
      method("Write", &TextStream::Write),
      method("WriteLine", &TextStream::WriteLine, {Variant("")}),
      method("WriteBlankLines", &TextStream::WriteBlankLines),
      method("Close", &TextStream::Close),
  });
  return t;
}

TextStream::TextStream(std::istream& in) : in_(&in) {}

TextStream::TextStream(std::unique_ptr<std::istream> in) : owned_(std::move(in)), in_(owned_.get()) {}

TextStream::TextStream(std::FILE* file, Encoding encoding, bool writeByteOrderMark)
    : out_(file), encoding_(encoding) {
  // FF FE is the little-endian mark, the same byte order put() writes.
  if (writeByteOrderMark && encoding == Encoding::Utf16) std::fwrite("\xFF\xFE", 1, 2, out_.get());
}

TextStream::~TextStream() = default;

std::istream& TextStream::reader() {
  // Checked first because Close also clears in_; otherwise a closed stream would report the wrong
  // error.
  if (closed_) throw AutoError(err::BadFileNameOrNumber);
  if (!in_) throw AutoError(err::BadFileMode);
  return *in_;
}

void TextStream::count(std::string_view consumed) {
  for (size_t i = 0; i < consumed.size();) {
    unsigned char c = static_cast<unsigned char>(consumed[i]);
    text::decode(consumed, i);
    // Only LF starts a line; a CR counts as a column, and decode moves i past a whole UTF-8
    // sequence so each character is one column.
    if (c == '\n') {
      ++line_;
      column_ = 1;
    } else {
      ++column_;
    }
  }
}

bool TextStream::take(std::string& out) {
  std::istream& in = reader();
  int c = in.get();
  if (c == std::char_traits<char>::eof()) return false;
  out.push_back(static_cast<char>(c));
  // The lead byte gives the number of continuation bytes, e.g. 0xE2 gives 2. A stray byte, or a
  // sequence cut short by a non-continuation byte, ends the character early.
  int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
  for (int k = 0; k < extra; ++k) {
    int d = in.peek();
    if (d == std::char_traits<char>::eof() || (d & 0xC0) != 0x80) break;
    out.push_back(static_cast<char>(in.get()));
  }
  return true;
}

bool TextStream::AtEndOfStream() { return reader().peek() == std::char_traits<char>::eof(); }

bool TextStream::AtEndOfLine() {
  int c = reader().peek();
  return c == std::char_traits<char>::eof() || c == '\r' || c == '\n';
}

std::string TextStream::Read(int32_t characters) {
  if (characters < 0) throw AutoError(err::InvalidProcedureCall);
  // At the end of input this raises even for zero characters.
  if (AtEndOfStream()) throw AutoError(err::InputPastEndOfFile);
  std::string out;
  int32_t taken = 0;
  while (taken < characters && take(out)) ++taken;
  count(out);
  return out;
}

std::string TextStream::ReadLine() {
  std::istream& in = reader();
  if (AtEndOfStream()) throw AutoError(err::InputPastEndOfFile);
  std::string line;
  std::getline(in, line);
  // Dropping the CR makes CR LF and LF lines read alike.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  count(line);
  // getline consumes the LF without returning it, so count() saw none and the line advances here.
  ++line_;
  column_ = 1;
  return line;
}

std::string TextStream::ReadAll() {
  std::istream& in = reader();
  if (AtEndOfStream()) throw AutoError(err::InputPastEndOfFile);
  std::string out{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Sets the state to eofbit alone, so later peeks return end of file and AtEndOfStream reports
  // true.
  in.clear(std::ios::eofbit);
  checkTextSize(out.size());
  count(out);
  return out;
}

void TextStream::Skip(int32_t characters) { Read(characters); }

void TextStream::SkipLine() { ReadLine(); }

void TextStream::put(std::string_view s) {
  if (closed_) throw AutoError(err::BadFileNameOrNumber);
  if (!out_) throw AutoError(err::BadFileMode);
  bool ok;
  if (encoding_ == Encoding::Utf8) {
    ok = std::fwrite(s.data(), 1, s.size(), out_.get()) == s.size();
  } else {
    std::string units;
    units.reserve(s.size() * 2);
    auto unit = [&](uint32_t u) {
      // Low byte first: little-endian UTF-16.
      units.push_back(static_cast<char>(u & 0xFF));
      units.push_back(static_cast<char>(u >> 8));
    };
    for (size_t i = 0; i < s.size();) {
      char32_t c = text::decode(s, i);
      // Characters above the basic plane become a surrogate pair; U+1F600 gives 0xF600, so the
      // units are D83D and DE00.
      if (c > 0xFFFF) {
        unit(0xD800 + ((c - 0x10000) >> 10));
        unit(0xDC00 + ((c - 0x10000) & 0x3FF));
      } else {
        unit(c);
      }
    }
    ok = std::fwrite(units.data(), 1, units.size(), out_.get()) == units.size();
  }
  if (!ok) throw AutoError(err::PathFileAccessError);
  // Counted from the UTF-8 text, so columns match what was written whatever the encoding.
  count(s);
}

void TextStream::Write(std::string_view s) { put(s); }

void TextStream::WriteLine(std::string_view s) {
  put(s);
  put("\r\n");
}

void TextStream::WriteBlankLines(int32_t lines) {
  if (lines < 0) throw AutoError(err::InvalidProcedureCall);
  for (int32_t i = 0; i < lines; ++i) put("\r\n");
}

void TextStream::Close() {
  // A failed flush still releases the file and marks the stream closed before raising, so a second
  // Close does not raise.
  if (out_ && std::fflush(out_.get()) != 0) {
    out_.reset();
    closed_ = true;
    throw AutoError(err::PathFileAccessError);
  }
  out_.reset();
  owned_.reset();
  in_ = nullptr;
  closed_ = true;
}

std::string decodeFileText(std::string bytes, bool unicode) {
  auto bom = [&](const char* mark, size_t n) { return bytes.size() >= n && bytes.compare(0, n, mark, n) == 0; };
  bool little = bom("\xFF\xFE", 2), big = bom("\xFE\xFF", 2);
  // With no UTF-16 mark and no `unicode`, the bytes are taken as UTF-8.
  if (!little && !big && !unicode) {
    if (bom("\xEF\xBB\xBF", 3)) bytes.erase(0, 3);
    return bytes;
  }
  // A mark's two bytes are skipped; with `unicode` and no mark, big is false, the same as a
  // little-endian mark.
  return text::utf16ToUtf8(std::string_view(bytes).substr(little || big ? 2 : 0), big);
}

}  // namespace vareru::vbs

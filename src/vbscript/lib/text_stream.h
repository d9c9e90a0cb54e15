#pragma once
// TextStream: a text file opened for reading, writing or appending (OpenTextFile,
// CreateTextFile, File.OpenAsTextStream), or the standard input of the script host. Files are
// UTF-8 (the engine's own code page) unless opened as Unicode, which is UTF-16 with a byte
// order mark; a file read in the default format is UTF-16 when it starts with that mark.
// WriteLine ends lines with CR LF, as scripts written for this engine expect; reading takes
// LF and CR LF as line ends. Line and Column count from 1.
#include <cstdio>
#include <istream>
#include <memory>
#include <string>

#include "core/member_table.h"

namespace vareru::vbs {

class TextStream : public AutoClass<TextStream> {
 public:
  static const MemberTable& members();

  enum class Mode { Read = 1, Write = 2, Append = 8 };
  enum class Encoding { Utf8, Utf16 };

  // Reads from a stream that stays owned by the caller (the host's standard input).
  explicit TextStream(std::istream& in);
  // Reads a stream it owns (a file, or a file's text already decoded).
  explicit TextStream(std::unique_ptr<std::istream> in);
  // Writes to an open file; the stream closes it.
  TextStream(std::FILE* file, Encoding encoding, bool writeByteOrderMark);
  ~TextStream() override;

  int32_t Line() const { return line_; }
  int32_t Column() const { return column_; }
  bool AtEndOfStream();
  bool AtEndOfLine();
  std::string Read(int32_t characters);
  std::string ReadLine();
  std::string ReadAll();
  void Skip(int32_t characters);
  void SkipLine();
  void Write(std::string_view text);
  void WriteLine(std::string_view text);
  void WriteBlankLines(int32_t lines);
  void Close();

 private:
  std::istream& reader();
  // Takes one character (its UTF-8 bytes) from the input; false at the end.
  bool take(std::string& out);
  void count(std::string_view consumed);
  void put(std::string_view text);

  std::unique_ptr<std::istream> owned_;
  std::istream* in_ = nullptr;
  struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, FileClose> out_;
  Encoding encoding_ = Encoding::Utf8;
  bool closed_ = false;
  int32_t line_ = 1;
  int32_t column_ = 1;
};

// Decodes a file's bytes: UTF-16 (little or big endian) when it starts with a byte order mark
// or `unicode` is set, else UTF-8 with an optional mark dropped.
std::string decodeFileText(std::string bytes, bool unicode);

}  // namespace vareru::vbs

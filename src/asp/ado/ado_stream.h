#pragma once
// ADODB.Stream: bytes in memory that a page writes, reads, saves and loads; binary (Type 1) or
// text in a character set (Type 2: "unicode" (UTF-16), "utf-8", "windows-1252",
// "iso-8859-1", "us-ascii"). Turning uploaded bytes into text is the usual use: write them as
// binary, go back to the start, switch to text and read.
#include <string>

#include "core/member_table.h"

namespace vareru::asp {

class AdoStream : public AutoClass<AdoStream> {
 public:
  static const MemberTable& members();

  void Open(const Variant& source, int32_t mode, int32_t options, const Variant& user, const Variant& password);
  void Close();
  int32_t State() const { return open_ ? 1 : 0; }
  int32_t Type() const { return type_; }
  void setType(int32_t t);
  std::string Charset() const { return charset_; }
  void setCharset(const std::string& c);
  int32_t Mode() const { return mode_; }
  void setMode(int32_t m) { mode_ = m; }
  int32_t Position() const;
  void setPosition(int32_t p);
  int32_t Size() const;
  bool EOS() const;
  void SetEOS();
  void Write(const Variant& data);
  void WriteText(const Variant& text, int32_t options);
  Variant Read(int32_t count);
  std::string ReadText(int32_t count);
  void SkipLine();
  void SaveToFile(const std::string& path, int32_t options);
  void LoadFromFile(const std::string& path);
  void CopyTo(const Ref<AdoStream>& target, int32_t count);
  void Flush() {}
  int32_t LineSeparator() const { return lineSeparator_; }
  void setLineSeparator(int32_t s) { lineSeparator_ = s; }

 private:
  void requireOpen() const;
  std::string encode(std::string_view text) const;
  std::string decode(std::string_view bytes) const;
  std::string bytes_;
  size_t pos_ = 0;
  bool open_ = false;
  int32_t type_ = 2;  // adTypeText
  std::string charset_ = "unicode";
  int32_t mode_ = 0;
  int32_t lineSeparator_ = -1;  // adCRLF
};

}  // namespace vareru::asp

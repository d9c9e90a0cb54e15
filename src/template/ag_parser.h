#pragma once
// AGParser: splits a template text into an ordered list of typed blocks (literal content,
// script code, output expressions, language phrases) and extracts named sessions from a
// template file with their include directives expanded. It executes nothing; the template
// compiler and the script host walk the blocks.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/member_table.h"

namespace vareru {

// The kinds of template blocks, written between "<!--##" and "##-->" (content: outside them).
enum agc_Block_Type : int32_t {
  agc_Block_Script = 1,           // <!--## code ##-->
  agc_Block_Function = 2,         // <!--##= expression ##-->
  agc_Block_FunctionIndent = 3,   // <!--##~ expression ##-->, with the line's indentation
  agc_Block_Language = 4,         // <!--##@ phrase-id ##-->
  agc_Block_LanguageDynamic = 5,  // <!--##$ expression ##-->
  agc_Block_Content = 6,          // text outside the markers
};

struct ParserBlock {
  int32_t Type = agc_Block_Content;
  std::string Name;    // trimmed instruction, or the declared function of a script block
  int32_t Start = 0;   // 1-based character position of the value in the parsed text
  int32_t Length = 0;  // characters of the value
  std::string Indent;  // "~" blocks: spaces and tabs ending the content block before
  // Where the value lies in the text's UTF-8 bytes, so it is cut out without counting again.
  size_t byteStart = 0;
  size_t byteLength = 0;
};

class AGParser : public AutoClass<AGParser> {
 public:
  static const MemberTable& members();

  // Replaces the text and the blocks. A syntax error puts its message in ProjErr and stops;
  // the blocks before it remain. ProjErr is not cleared on success.
  void Parse(const std::string& sSrc);
  int32_t Count() const { return static_cast<int32_t>(blocks_.size()); }
  int32_t BlockID() const { return blockId_; }
  // Values outside 1..Count are ignored.
  void setBlockID(int32_t id);
  int32_t BlockType() const;
  std::string BlockName() const;
  std::string BlockValue() const;
  std::string BlockIndent() const;
  // The content of session sSessID of sSrc with its includes expanded; empty when absent.
  std::string GetSession(const std::string& sSrc, const std::string& sSessID);

  // C++ access for the compiler: the blocks and the text of a block's value.
  const std::vector<ParserBlock>& blocks() const { return blocks_; }
  std::string_view valueOf(const ParserBlock& b) const {
    return std::string_view(source_).substr(b.byteStart, b.byteLength);
  }

 private:
  const ParserBlock* current() const;

  std::string source_;
  std::vector<ParserBlock> blocks_;
  int32_t blockId_ = 0;
};

}  // namespace vareru

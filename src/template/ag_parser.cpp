#include "template/ag_parser.h"

#include "core/engine_state.h"
#include "core/text.h"
#include "template/script_function_name.h"
#include "template/template_markers.h"
#include "template/template_session.h"

namespace vareru {

const MemberTable& AGParser::members() {
  using P = AGParser;
  static const MemberTable t("AGParser", {
      method("Parse", &P::Parse),
      prop("Count", &P::Count),
      prop("BlockID", &P::BlockID, &P::setBlockID),
      prop("BlockType", &P::BlockType),
      prop("BlockName", &P::BlockName),
      prop("BlockValue", &P::BlockValue),
      prop("BlockIndent", &P::BlockIndent),
      method("GetSession", &P::GetSession),
  });
  return t;
}

namespace {

constexpr size_t npos = std::string_view::npos;

// Character positions of byte offsets visited in increasing order: counting resumes where the
// last call stopped, so numbering all blocks costs one pass over the text.
class CharCounter {
 public:
  explicit CharCounter(std::string_view s) : s_(s) {}
  size_t at(size_t byteOffset) {
    chars_ += text::length(s_.substr(byte_, byteOffset - byte_));
    byte_ = byteOffset;
    return chars_;
  }

 private:
  std::string_view s_;
  size_t byte_ = 0;
  size_t chars_ = 0;
};

// The run of spaces and tabs that ends a text.
std::string_view trailingIndent(std::string_view s) {
  size_t i = s.size();
  while (i > 0 && (s[i - 1] == ' ' || s[i - 1] == '\t')) --i;
  return s.substr(i);
}

// "line L column C" of the marker at byte q: lines end at CR LF only (a lone LF does not), and
// the column counts characters up to and including the marker's "<".
std::string positionText(std::string_view s, size_t q) {
  size_t line = 1, lineStart = 0;
  for (size_t i = s.find("\r\n"); i != npos && i + 1 < q; i = s.find("\r\n", i + 2)) {
    ++line;
    lineStart = i + 2;
  }
  const size_t column = text::length(s.substr(lineStart, q + 1 - lineStart));
  return "line " + std::to_string(line) + " column " + std::to_string(column);
}

int32_t blockTypeOf(char marker) {
  switch (marker) {
    case '=': return agc_Block_Function;
    case '~': return agc_Block_FunctionIndent;
    case '@': return agc_Block_Language;
    case '$': return agc_Block_LanguageDynamic;
    default: return agc_Block_Script;
  }
}

}  // namespace

void AGParser::Parse(const std::string& sSrc) {
  source_ = sSrc;
  blocks_.clear();
  const std::string_view s = source_;
  CharCounter chars(s);

  auto append = [&](int32_t type, size_t begin, size_t end) -> ParserBlock& {
    ParserBlock& b = blocks_.emplace_back();
    b.Type = type;
    b.byteStart = begin;
    b.byteLength = end - begin;
    b.Start = static_cast<int32_t>(chars.at(begin) + 1);
    b.Length = static_cast<int32_t>(chars.at(end) + 1 - static_cast<size_t>(b.Start));
    return b;
  };

  size_t pos = 0;  // first byte not yet covered by a block
  size_t open = s.find(tpl::kOpen);
  for (;;) {
    if (open == npos) {
      if (pos < s.size()) append(agc_Block_Content, pos, s.size());
      return;
    }
    if (pos < open) append(agc_Block_Content, pos, open);

    const size_t codeStart = open + tpl::kOpen.size();
    // The closing marker is looked for from the opening marker's own first character, so in
    // "<!--##-->" it overlaps the opening marker: that block was never closed.
    const size_t close = s.find(tpl::kClose, open);
    if (close == npos || close < codeStart) {
      engine().ProjErr = "***Incomplete Block at " + positionText(s, open) + "! Generation failed!";
      return;
    }
    const size_t next = s.find(tpl::kOpen, codeStart);
    if (next < close) {
      engine().ProjErr = "***Nested Blocks found at " + positionText(s, next) + "! Generation failed!";
      return;
    }

    const int32_t type = blockTypeOf(codeStart < s.size() ? s[codeStart] : '\0');
    if (type == agc_Block_Script) {
      ParserBlock& b = append(type, codeStart, close);
      b.Name = ScriptFunctionName(s.substr(codeStart, close - codeStart));
    } else {
      // The previous block is looked at before this one is appended.
      std::string indent;
      if (type == agc_Block_FunctionIndent && !blocks_.empty() && blocks_.back().Type == agc_Block_Content)
        indent = std::string(trailingIndent(valueOf(blocks_.back())));
      ParserBlock& b = append(type, codeStart + 1, close);
      b.Name = std::string(text::trimSpaces(valueOf(b)));
      b.Indent = std::move(indent);
    }
    pos = close + tpl::kClose.size();
    open = next;
  }
}

void AGParser::setBlockID(int32_t id) {
  if (id >= 1 && id <= Count()) blockId_ = id;
}

const ParserBlock* AGParser::current() const {
  if (blockId_ < 1 || blockId_ > Count()) return nullptr;
  return &blocks_[static_cast<size_t>(blockId_) - 1];
}

int32_t AGParser::BlockType() const {
  const ParserBlock* b = current();
  return b ? b->Type : 0;
}

std::string AGParser::BlockName() const {
  const ParserBlock* b = current();
  return b ? b->Name : std::string();
}

std::string AGParser::BlockValue() const {
  const ParserBlock* b = current();
  return b ? std::string(valueOf(*b)) : std::string();
}

std::string AGParser::BlockIndent() const {
  const ParserBlock* b = current();
  return b ? b->Indent : std::string();
}

std::string AGParser::GetSession(const std::string& sSrc, const std::string& sSessID) {
  return TemplateSession(sSrc, sSessID, engine().templateFolder);
}

}  // namespace vareru

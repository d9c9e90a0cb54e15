#include "asp/page_program.h"

#include <cctype>

#include "core/text.h"

namespace vareru::asp {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The position and length of an "Option Explicit" that opens a code chunk (after blank lines
// and comments); npos when there is none. The statement must come before any other in the script, and a page
// usually writes text (a directive's line end at least) before its first code block.
std::pair<size_t, size_t> leadingOptionExplicit(std::string_view code) {
  size_t i = 0;
  for (;;) {
    while (i < code.size() && isBlank(code[i])) ++i;
    if (i < code.size() && code[i] == '\'') {
      i = code.find('\n', i);
      if (i == std::string_view::npos) return {std::string_view::npos, 0};
      continue;
    }
    break;
  }
  std::string_view rest = code.substr(i);
  if (rest.size() >= 6 && text::iequals(rest.substr(0, 6), "option")) {
    size_t j = 6;
    if (j < rest.size() && (rest[j] == ' ' || rest[j] == '\t')) {
      while (j < rest.size() && (rest[j] == ' ' || rest[j] == '\t')) ++j;
      if (rest.size() - j >= 8 && text::iequals(rest.substr(j, 8), "explicit") &&
          (rest.size() == j + 8 || !std::isalnum(static_cast<unsigned char>(rest[j + 8])) ))
        return {i, j + 8};
    }
  }
  return {std::string_view::npos, 0};
}

class Emitter {
 public:
  Emitter(const ParsedPage& page, PageProgram& out) : page_(page), out_(out) {}

  // A line of generated script standing for the source at `offset`.
  void line(std::string_view t, size_t offset) {
    out_.code.append(t);
    out_.code += '\n';
    out_.lineMap.push_back(page_.source.locate(offset));
  }

  // Source text spanning lines: each line keeps its own place.
  void lines(std::string_view t, size_t offset) {
    size_t i = 0;
    for (;;) {
      size_t e = t.find('\n', i);
      std::string_view one = t.substr(i, e == std::string_view::npos ? std::string_view::npos : e - i);
      if (!one.empty() && one.back() == '\r') one.remove_suffix(1);
      line(one, offset + i);
      if (e == std::string_view::npos) break;
      i = e + 1;
    }
  }

 private:
  const ParsedPage& page_;
  PageProgram& out_;
};

}  // namespace

PageProgram compilePage(const ParsedPage& page, bool codeOnly) {
  PageProgram out;
  out.files = page.source.files;
  out.paths = page.source.paths;
  out.directives = page.directives;
  Emitter emit(page, out);
  bool explicitDone = false;
  for (const PageChunk& c : page.chunks) {
    switch (c.kind) {
      case ChunkKind::Text:
        if (codeOnly) break;
        emit.line("Response.WriteBlock " + std::to_string(out.blocks.size()), c.offset);
        out.blocks.push_back(c.text);
        break;
      case ChunkKind::Expression: {
        // Line ends inside the expression continue the statement.
        std::string expr;
        for (char ch : c.text) {
          if (ch == '\n') expr += " _";
          expr += ch;
        }
        emit.lines("Response.Write (" + expr + ")", c.offset);
        break;
      }
      case ChunkKind::Code: {
        auto [at, len] = explicitDone ? std::pair<size_t, size_t>{std::string::npos, 0} : leadingOptionExplicit(c.text);
        if (at != std::string::npos) {
          explicitDone = true;
          // "Option Explicit" goes first; its place keeps a blank of the same length.
          std::string rest = c.text;
          rest.replace(at, len, std::string(len, ' '));
          std::string head = "Option Explicit\n";
          out.code.insert(0, head);
          out.lineMap.insert(out.lineMap.begin(), page.source.locate(c.offset + at));
          emit.lines(rest, c.offset);
        } else {
          emit.lines(c.text, c.offset);
        }
        break;
      }
    }
  }
  return out;
}

std::pair<std::string, int32_t> PageProgram::locate(int32_t scriptLine) const {
  if (scriptLine < 1 || static_cast<size_t>(scriptLine) > lineMap.size())
    return {files.empty() ? std::string() : files[0], 0};
  auto [file, line] = lineMap[static_cast<size_t>(scriptLine - 1)];
  return {files[file], line};
}

}  // namespace vareru::asp

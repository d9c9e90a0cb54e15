/*
 * Turns a page file into a ParsedPage in two passes. Expander copies the page into one buffer,
 * replacing each <!-- #include --> found outside <% %> blocks with the expanded text of the
 * included file. It also records origins (offset, file index, line) so that locate can map any
 * offset back to a file and line. Splitter then walks the expanded text, cuts it into literal
 * text, <%= %> expressions, <% %> code and <script runat=server> blocks, and applies the one <%@
 * %> directive. Errors in either pass raise PageError with an ASP code, the file's virtual path
 * and the line.
 */
#include "asp/page_parser.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "asp/page_error.h"
#include "core/text.h"

namespace vareru::asp {

namespace fs = std::filesystem;

namespace {

// A position past the end is clamped, so the remaining length is 0 and the test fails for any
// non-empty what instead of substr throwing.
bool startsWithI(std::string_view s, size_t at, std::string_view what) {
  return s.size() - std::min(at, s.size()) >= what.size() && text::iequals(s.substr(at, what.size()), what);
}

// Returns npos when what does not fit in the rest of s after from.
size_t findI(std::string_view s, std::string_view what, size_t from) {
  for (size_t i = from; i + what.size() <= s.size(); ++i)
    if (text::iequals(s.substr(i, what.size()), what)) return i;
  return std::string_view::npos;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// name=value pairs of a tag or directive; names in lower case, quotes removed. A name without
// a value gets an empty one.
std::vector<std::pair<std::string, std::string>> attributes(std::string_view s) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && isSpace(s[i])) ++i;
    size_t n = i;
    while (i < s.size() && !isSpace(s[i]) && s[i] != '=') ++i;
    // A character that starts no name, such as a stray '=', is skipped, so the loop always moves
    // forward. For example, 'file="a.inc" virtual' gives ("file","a.inc") and ("virtual","").
    if (i == n) {
      ++i;
      continue;
    }
    std::string name = text::lower(s.substr(n, i - n));
    while (i < s.size() && isSpace(s[i])) ++i;
    std::string value;
    if (i < s.size() && s[i] == '=') {
      ++i;
      while (i < s.size() && isSpace(s[i])) ++i;
      if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
        char q = s[i++];
        // An unclosed quote takes the rest of the text as the value; i then lands past the end,
        // which ends the loop.
        size_t e = s.find(q, i);
        if (e == std::string_view::npos) e = s.size();
        value = s.substr(i, e - i);
        i = e + 1;
      } else {
        size_t v = i;
        while (i < s.size() && !isSpace(s[i])) ++i;
        value = s.substr(v, i - v);
      }
    }
    out.emplace_back(std::move(name), std::move(value));
  }
  return out;
}

std::optional<std::string> readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  std::string s = ss.str();
  // A UTF-8 byte order mark is dropped so it does not become page text.
  if (s.starts_with("\xEF\xBB\xBF")) s.erase(0, 3);
  return s;
}

// Counts the newlines in [from, to); callers add the result to a known line number.
int countLines(std::string_view s, size_t from, size_t to) {
  return static_cast<int>(std::count(s.begin() + static_cast<std::ptrdiff_t>(from), s.begin() + static_cast<std::ptrdiff_t>(to), '\n'));
}

class Expander {
 public:
  Expander(const SiteFolder& site, ExpandedSource& out) : site_(site), out_(out) {}

  void expand(const fs::path& file, const std::string& text, int depth) {
    // index is this file's position in out_.files, and origins and errors refer to the file by it.
    // Each inclusion appends a new entry, even when the same file is included twice.
    uint32_t index = static_cast<uint32_t>(out_.files.size());
    out_.files.push_back(site_.virtualPathOf(file));
    out_.paths.push_back(file);
    // stack_ holds the chain of files currently being expanded; includeOne searches it to detect
    // cycles.
    stack_.push_back(file);
    out_.origins.push_back({out_.text.size(), index, 1});
    size_t copied = 0, i = 0;
    int line = 1;
    size_t lineAt = 0;
    // lineOf counts newlines only from the last position it was asked about, so it must be called
    // with non-decreasing positions, which the forward scan provides.
    auto lineOf = [&](size_t pos) {
      line += countLines(text, lineAt, pos);
      lineAt = pos;
      return line;
    };
    while ((i = text.find('<', i)) != std::string::npos) {
      if (text.compare(i, 2, "<%") == 0) {
        // Code is copied as it is: an include directive inside it is part of the code.
        size_t e = text.find("%>", i + 2);
        // An unclosed <% stops the search; the rest is copied unchanged and Splitter reports the
        // missing %>.
        if (e == std::string::npos) break;
        i = e + 2;
        continue;
      }
      // d points just past "<!--". Whitespace is allowed before #include, so "<!--   #include
      // file=x -->" matches.
      size_t d = i + 4;
      if (text.compare(i, 4, "<!--") != 0) {
        ++i;
        continue;
      }
      while (d < text.size() && isSpace(text[d])) ++d;
      if (!startsWithI(text, d, "#include")) {
        ++i;
        continue;
      }
      size_t end = text.find("-->", d);
      int at = lineOf(i);
      if (end == std::string::npos)
        fail("ASP 0127", "Missing close of HTML comment", "The include directive lacks its closing '-->'.", index, at);
      // Text up to the directive is copied, and the expansion of the included file is then
      // appended in its place.
      append(text, copied, i);
      // The attributes start after the 8 characters of "#include" and stop before "-->".
      auto attrs = attributes(std::string_view(text).substr(d + 8, end - d - 8));
      includeOne(attrs, index, at, depth);
      i = end + 3;
      copied = i;
      // A new origin after the include maps the following text back to this file, at the line
      // where the directive ends.
      out_.origins.push_back({out_.text.size(), index, lineOf(i)});
    }
    append(text, copied, text.size());
    stack_.pop_back();
  }

 private:
  void append(const std::string& text, size_t from, size_t to) {
    if (out_.text.size() + (to - from) > kMaxExpandedSize)
      fail("ASP 0128", "Page too large", "The page with its includes is larger than the server accepts.", 0, 1);
    out_.text.append(text, from, to - from);
  }

  [[noreturn]] void fail(const char* code, const char* title, const std::string& detail, uint32_t file, int line) {
    throw PageError(code, title, detail, out_.files[file], line);
  }

  void includeOne(const std::vector<std::pair<std::string, std::string>>& attrs, uint32_t index, int line, int depth) {
    const std::pair<std::string, std::string>* which = nullptr;
    // When both a file and a virtual attribute are given, the last one wins.
    for (const auto& a : attrs)
      if (a.first == "file" || a.first == "virtual") which = &a;
    if (!which || which->second.empty())
      fail("ASP 0128", "Missing File or Virtual attribute",
           "The Include file name must be specified using either the File or Virtual attribute.", index, line);
    const std::string& name = which->second;
    std::optional<fs::path> target;
    if (which->first == "file") {
      // name was checked non-empty above, so name[0] exists; a file name may not start with either
      // slash.
      if (name[0] == '/' || name[0] == '\\')
        fail("ASP 0130", "Invalid File attribute",
             "File attribute '" + name + "' cannot start with forward slash or back slash.", index, line);
      // Both attribute kinds resolve relative to the folder of the including file; an empty result
      // is reported as lying outside the site folder.
      target = site_.resolveFrom(virtualFolderOf(out_.files[index]), name);
    } else {
      target = site_.resolveFrom(virtualFolderOf(out_.files[index]), name);
    }
    if (!target)
      fail("ASP 0131", "Disallowed Parent Path",
           "The Include file '" + name + "' lies outside the site folder.", index, line);
    std::error_code ec;
    if (!fs::is_regular_file(*target, ec))
      fail("ASP 0126", "Include file not found", "The include file '" + name + "' was not found.", index, line);
    // Only a file already on the current chain is a cycle; including the same file twice side by
    // side is allowed, because each expansion pops it off the stack.
    if (std::find(stack_.begin(), stack_.end(), *target) != stack_.end())
      fail("ASP 0135", "Cyclic Include",
           "The file '" + name + "' is included by itself (perhaps indirectly). Please check include files for "
           "other Include statements.", index, line);
    // The page itself is depth 0 and its direct includes are depth 1. An include that would go
    // beyond kMaxIncludeDepth fails.
    if (depth + 1 > kMaxIncludeDepth)
      fail("ASP 0135", "Include nesting too deep",
           "The include of '" + name + "' nests deeper than " + std::to_string(kMaxIncludeDepth) + " levels.", index, line);
    std::optional<std::string> text = readFile(*target);
    if (!text) fail("ASP 0126", "Include file not found", "The include file '" + name + "' cannot be read.", index, line);
    expand(*target, *text, depth + 1);
  }

  const SiteFolder& site_;
  ExpandedSource& out_;
  std::vector<fs::path> stack_;
};

class Splitter {
 public:
  // s_ refers to page.source.text. Chunk offsets are positions in that expanded text, which locate
  // maps back to a file and line.
  explicit Splitter(ParsedPage& page) : page_(page), s_(page.source.text) {}

  void run() {
    size_t textStart = 0, i = 0;
    while ((i = s_.find('<', i)) != std::string::npos) {
      if (s_.compare(i, 2, "<%") == 0) {
        // Literal text before the block is flushed first, which keeps the chunks in source order.
        flushText(textStart, i);
        size_t e = s_.find("%>", i + 2);
        if (e == std::string::npos)
          fail("ASP 0116", "Missing close of script delimiter", "The Script block lacks the close of script tag (%>).", i);
        std::string_view inner(s_.data() + i + 2, e - i - 2);
        if (!inner.empty() && inner[0] == '@') {
          directive(inner.substr(1), i);
        } else if (!inner.empty() && inner[0] == '=') {
          // The expression chunk's offset skips the three characters of "<%=" so that errors point
          // at the expression itself.
          add(ChunkKind::Expression, inner.substr(1), i + 3);
        } else {
          add(ChunkKind::Code, inner, i + 2);
        }
        i = textStart = e + 2;
        continue;
      }
      // "<script" must be followed by whitespace or '>', so "<scripts>" is not taken as a tag; the
      // i + 7 < size test makes sure that character exists.
      if (startsWithI(s_, i, "<script") && i + 7 < s_.size() && (isSpace(s_[i + 7]) || s_[i + 7] == '>')) {
        size_t tagEnd = s_.find('>', i);
        // Only tags with runat=server become code; any other script tag stays literal text, and
        // the scan moves on by one character.
        if (tagEnd != std::string::npos && serverScript(std::string_view(s_).substr(i + 7, tagEnd - i - 7), i)) {
          flushText(textStart, i);
          size_t close = findI(s_, "</script", tagEnd + 1);
          if (close == std::string::npos)
            fail("ASP 0123", "Missing close of script tag", "The script block lacks the closing </SCRIPT> tag.", i);
          add(ChunkKind::Code, std::string_view(s_).substr(tagEnd + 1, close - tagEnd - 1), tagEnd + 1);
          size_t after = s_.find('>', close);
          // A closing "</script" without a '>' ends the scan at the end of the text.
          i = textStart = after == std::string::npos ? s_.size() : after + 1;
          continue;
        }
      }
      ++i;
    }
    flushText(textStart, s_.size());
  }

 private:
  [[noreturn]] void fail(const char* code, const char* title, const std::string& detail, size_t at) {
    auto [file, line] = page_.source.locate(at);
    throw PageError(code, title, detail, page_.source.files[file], line);
  }

  void flushText(size_t from, size_t to) {
    if (to > from) add(ChunkKind::Text, std::string_view(s_).substr(from, to - from), from);
  }

  void add(ChunkKind kind, std::string_view t, size_t offset) {
    // seenContent_ becomes true for any chunk except whitespace-only text, so a directive may be
    // preceded only by blank text.
    if (kind != ChunkKind::Text || !std::all_of(t.begin(), t.end(), isSpace)) seenContent_ = true;
    page_.chunks.push_back({kind, std::string(t), offset});
  }

  bool serverScript(std::string_view attrText, size_t at) {
    bool server = false;
    std::string language;
    for (const auto& [name, value] : attributes(attrText)) {
      if (name == "runat") server = text::iequals(value, "server");
      if (name == "language") language = value;
    }
    // A server script with no language attribute is taken as VBScript; any other named language is
    // an error.
    if (server && !language.empty() && !text::iequals(language, "vbscript"))
      fail("ASP 0129", "Unknown scripting language", "The scripting language '" + language + "' is not found on the server.", at);
    return server;
  }

  void directive(std::string_view body, size_t at) {
    // Only one directive is allowed, and only before any code or non-blank text.
    if (seenContent_ || directiveSeen_)
      fail("ASP 0140", "Page Command Out Of Order", "The @ command must be the first command within the Active Server Page.", at);
    directiveSeen_ = true;
    PageDirectives& d = page_.directives;
    for (const auto& [name, value] : attributes(body)) {
      if (name == "language") {
        if (!text::iequals(value, "vbscript"))
          fail("ASP 0129", "Unknown scripting language", "The scripting language '" + value + "' is not found on the server.", at);
      } else if (name == "codepage" || name == "lcid") {
        char* end = nullptr;
        long v = std::strtol(value.c_str(), &end, 10);
        // codepage and lcid must be decimal integers from 1 to 0x7fffffff with nothing after the
        // digits: "65001" passes, while "65001x", "0" and "" fail.
        if (value.empty() || *end || v <= 0 || v > 0x7fffffff)
          fail("ASP 0221", "Invalid @ Command directive", "The specified '" + name + "=" + value + "' option is unknown or invalid.", at);
        (name == "codepage" ? d.codePage : d.lcid) = static_cast<int32_t>(v);
      } else if (name == "enablesessionstate") {
        // Any value other than "false" (in any letter case) leaves session state enabled.
        d.enableSessionState = !text::iequals(value, "false");
      } else if (name != "transaction" && name != "aspcompat") {
        fail("ASP 0221", "Invalid @ Command directive", "The specified '" + name + "' option is unknown or invalid.", at);
      }
    }
  }

  ParsedPage& page_;
  const std::string& s_;
  bool seenContent_ = false;
  bool directiveSeen_ = false;
};

}  // namespace

std::pair<uint32_t, int32_t> ExpandedSource::locate(size_t offset) const {
  auto it = std::upper_bound(origins.begin(), origins.end(), offset,
                             [](size_t o, const Origin& g) { return o < g.offset; });
  if (it == origins.begin()) return {0, 1};
  --it;
  return {it->file, it->line + countLines(text, it->offset, std::min(offset, text.size()))};
}

ParsedPage parsePageText(const SiteFolder& site, const fs::path& file, std::string text) {
  ParsedPage page;
  // The byte order mark is stripped here too, because the text may come from a caller other than
  // readFile.
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  Expander(site, page.source).expand(file, text, 0);
  Splitter(page).run();
  return page;
}

ParsedPage parsePage(const SiteFolder& site, const fs::path& file) {
  std::optional<std::string> text = readFile(file);
  if (!text) throw PageError("ASP 0126", "File not found", "The page cannot be read.", site.virtualPathOf(file), 0);
  return parsePageText(site, file, std::move(*text));
}

}  // namespace vareru::asp

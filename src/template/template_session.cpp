#include "template/template_session.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/engine_state.h"
#include "core/text.h"
#include "template/template_markers.h"

namespace vareru {

namespace {

constexpr size_t npos = std::string_view::npos;
constexpr std::string_view kSessionWord = "session";
constexpr std::string_view kSessionEnd = "/session##-->";  // the word and marker after "<!--##"
constexpr std::string_view kIncludeWord = "include";

// Visits the session tags of s in the order a lookup examines them: each tag's id (trimmed) and
// the offset where its content begins. The next tag is looked for after the current tag, so a
// tag inside another session's content is seen too. A tag without "##-->" ends the walk, as
// nothing after it can be found; visit returns true to stop.
template <class Visit>
void walkSessionTags(std::string_view s, Visit&& visit) {
  for (size_t tag = tpl::findDirective(s, kSessionWord, 0); tag != npos;) {
    const size_t idStart = tag + tpl::kOpen.size() + kSessionWord.size();
    const size_t close = s.find(tpl::kClose, idStart);
    if (close == npos) return;
    const size_t content = close + tpl::kClose.size();
    if (visit(text::trimSpaces(s.substr(idStart, close - idStart)), content)) return;
    tag = tpl::findDirective(s, kSessionWord, content);
  }
}

std::string joinPath(std::string_view folder, std::string_view file) {
  std::string p;
  if (!folder.empty()) {
    p.assign(folder);
    p.push_back('/');
  }
  p.append(file);
  std::replace(p.begin(), p.end(), '\\', '/');
  return p;
}

// An included file, read once per expansion however often it is included, with its sessions
// indexed so that each include costs a lookup rather than a scan of the file.
struct SourceFile {
  bool exists = false;
  std::string identity;  // canonical path, so that a loop is caught whatever way it is named
  std::string text;
  std::unordered_map<std::string, size_t, text::IHash, text::IEqual> firstSession;  // id -> content
  std::vector<size_t> sessionEnds;                                                  // ascending

  explicit SourceFile(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return;
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    text.assign(std::istreambuf_iterator<char>(in), {});
    exists = true;
    auto canonical = std::filesystem::weakly_canonical(path, ec);
    identity = ec ? path : canonical.string();
    walkSessionTags(text, [&](std::string_view id, size_t content) {
      firstSession.try_emplace(std::string(id), content);
      return false;
    });
    for (size_t e = tpl::findDirective(text, kSessionEnd, 0); e != npos; e = tpl::findDirective(text, kSessionEnd, e + 1))
      sessionEnds.push_back(e);
  }

  // The content of session id, or nothing when the file has no such session or it has no end.
  std::optional<std::string_view> session(std::string_view id) const {
    auto it = firstSession.find(id);
    if (it == firstSession.end()) return std::nullopt;
    auto end = std::lower_bound(sessionEnds.begin(), sessionEnds.end(), it->second);
    if (end == sessionEnds.end()) return std::nullopt;
    return std::string_view(text).substr(it->second, *end - it->second);
  }
};

// Hash for looking up include arguments by view, without building a string per include.
struct ViewHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

class IncludeExpander {
 public:
  IncludeExpander(std::string_view folder, std::string_view topSession, SessionMisses* misses)
      : folder_(folder), misses_(misses) {
    chain_.emplace_back(topSession);
  }

  void expand(std::string_view s, std::string& out) {
    if (failed_) return;
    // Every level pays for the text it scans; output and the number of includes followed are
    // bounded by that, so a file that multiplies itself through includes stops here.
    work_ += s.size();
    if (work_ > kMaxExpansionWork) {
      fail("***Include expansion exceeds " + std::to_string(kMaxExpansionWork >> 20) + " MB at " + chainText() +
           "! Generation failed!");
      return;
    }
    size_t pos = 0;
    for (size_t q = tpl::findDirective(s, kIncludeWord, 0); q != npos; q = tpl::findDirective(s, kIncludeWord, pos)) {
      out.append(s.substr(pos, q - pos));
      const size_t argStart = q + tpl::kOpen.size() + kIncludeWord.size();
      const size_t close = s.find(tpl::kClose, argStart);
      if (close == npos) {  // an unterminated directive and everything after it stay as written
        pos = q;
        break;
      }
      include(text::trimSpaces(s.substr(argStart, close - argStart)), out);
      if (failed_) return;
      pos = close + tpl::kClose.size();
    }
    out.append(s.substr(pos));
  }

 private:
  // What an include argument ("file/id") leads to; resolved once per argument.
  struct Target {
    bool found = false;
    std::string_view content;
    std::string name;  // "file/id" as written, for messages
    size_t key = 0;    // one number per file and session id, letter case of the id ignored
  };

  void include(std::string_view arg, std::string& out) {
    auto it = targets_.find(arg);
    if (it == targets_.end()) it = targets_.emplace(std::string(arg), resolve(arg)).first;
    const Target& t = it->second;
    if (!t.found) {
      if (misses_ && std::find(misses_->includes.begin(), misses_->includes.end(), arg) == misses_->includes.end())
        misses_->includes.emplace_back(arg);
      return;
    }
    if (std::find(active_.begin(), active_.end(), t.key) != active_.end()) {
      fail("***Circular include: " + chainText() + " > " + t.name + "! Generation failed!");
      return;
    }
    if (active_.size() >= kMaxIncludeDepth) {
      fail("***Includes nested deeper than " + std::to_string(kMaxIncludeDepth) + " levels: " + chainText() +
           " > " + t.name + "! Generation failed!");
      return;
    }
    chain_.push_back(t.name);
    active_.push_back(t.key);
    expand(t.content, out);
    active_.pop_back();
    chain_.pop_back();
  }

  Target resolve(std::string_view arg) {
    Target t;
    // The session id follows the last "/": the file part may itself name a subfolder with "/"
    // as well as "\\", so a package written on either system reads the same.
    const size_t slash = arg.rfind('/');
    if (slash == npos) return t;
    const std::string_view fileName = text::trimSpaces(arg.substr(0, slash));
    const std::string_view id = text::trimSpaces(arg.substr(slash + 1));
    const SourceFile& file = load(joinPath(folder_, fileName));
    if (!file.exists) return t;
    std::optional<std::string_view> content = file.session(id);
    if (!content) return t;
    t.found = true;
    t.content = *content;
    t.name = std::string(fileName) + "/" + std::string(id);
    t.key = keys_.try_emplace(file.identity + '\n' + text::lower(id), keys_.size()).first->second;
    return t;
  }

  const SourceFile& load(const std::string& path) {
    auto& slot = files_[path];
    if (!slot) slot = std::make_unique<SourceFile>(path);
    return *slot;
  }

  std::string chainText() const {
    std::string t;
    for (const std::string& c : chain_) {
      if (!t.empty()) t += " > ";
      t += c;
    }
    return t;
  }

  void fail(std::string message) {
    engine().ProjErr = std::move(message);
    failed_ = true;
  }

  std::string folder_;
  SessionMisses* misses_;
  std::unordered_map<std::string, std::unique_ptr<SourceFile>> files_;
  std::unordered_map<std::string, Target, ViewHash, std::equal_to<>> targets_;
  std::unordered_map<std::string, size_t> keys_;
  std::vector<std::string> chain_;  // the top session's id, then "file/id" of each include
  std::vector<size_t> active_;      // keys of the included sessions being expanded
  size_t work_ = 0;
  bool failed_ = false;
};

}  // namespace

std::string TemplateSession(std::string_view src, std::string_view id, std::string_view folder,
                            SessionMisses* misses) {
  size_t content = npos;
  walkSessionTags(src, [&](std::string_view tagId, size_t c) {
    if (!text::iequals(tagId, id)) return false;
    content = c;
    return true;
  });
  if (content == npos) {
    if (misses) misses->session = true;
    return {};
  }
  const size_t end = tpl::findDirective(src, kSessionEnd, content);
  if (end == npos) {
    if (misses) misses->end = true;
    return {};
  }
  std::string out;
  IncludeExpander(folder, id, misses).expand(src.substr(content, end - content), out);
  return out;
}

}  // namespace vareru

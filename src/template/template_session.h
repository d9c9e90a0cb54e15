#pragma once
// Sessions of a template file and include expansion.
//
// A session is the text between "<!--##session id##-->" and the next "<!--##/session##-->";
// sessions do not nest. Inside a session, "<!--##include file/id##-->" is replaced by session
// id of the file of that name in the template folder, expanded in turn. A missing file,
// session or session end, or a malformed include argument, gives nothing, silently.
//
// Expansion is guarded: a session that includes itself, directly or through others, an include
// chain deeper than kMaxIncludeDepth, or an expansion that grows past kMaxExpansionWork bytes
// of work stops with a message in ProjErr that names the include chain.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vareru {

constexpr size_t kMaxIncludeDepth = 32;
constexpr size_t kMaxExpansionWork = size_t{64} << 20;

// What a session lookup could not find, for callers that report it (the template compiler):
// the session, its end marker, and each include argument ("file/id" as written, once) that
// names no existing file or session or is not of that form.
struct SessionMisses {
  bool session = false;
  bool end = false;
  std::vector<std::string> includes;
  bool any() const { return session || end || !includes.empty(); }
};

// The content of session id (letter case ignored) in src, includes expanded against folder
// (parts separated by "\" or "/"; empty means the working directory). The first session of
// that id wins; empty when there is none or it has no end. What was not found is noted in
// misses when it is given.
std::string TemplateSession(std::string_view src, std::string_view id, std::string_view folder,
                            SessionMisses* misses = nullptr);

}  // namespace vareru

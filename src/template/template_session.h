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

namespace vareru {

constexpr size_t kMaxIncludeDepth = 32;
constexpr size_t kMaxExpansionWork = size_t{64} << 20;

// The content of session id (letter case ignored) in src, includes expanded against folder
// (parts separated by "\" or "/"; empty means the working directory). The first session of
// that id wins; empty when there is none or it has no end.
std::string TemplateSession(std::string_view src, std::string_view id, std::string_view folder);

}  // namespace vareru

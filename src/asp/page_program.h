#pragma once
// A page made ready to run: the script the page's chunks turn into, the literal text blocks
// that script writes by number, and the map from script lines back to the page's files, so an
// error names the file and line the author wrote. Built once per change of the page or any of
// its includes, then shared read-only by every request.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "asp/page_parser.h"

namespace vareru::vbs {
class ScriptProgram;
}

namespace vareru::asp {

struct PageProgram {
  std::string code;                 // VBScript
  std::vector<std::string> blocks;  // literal text, written by Response.WriteBlock n
  std::vector<std::pair<uint32_t, int32_t>> lineMap;  // script line (from 1) - 1 -> file, line
  std::vector<std::string> files;   // virtual paths; [0] is the page
  std::vector<std::filesystem::path> paths;
  PageDirectives directives;
  // The script compiled once (compileScript in page_engine.h), or the error it does not
  // compile with; requests share either.
  std::shared_ptr<const vbs::ScriptProgram> script;
  std::exception_ptr scriptError;

  // The virtual path and line of a script line (from 1); the page's first line when unknown.
  std::pair<std::string, int32_t> locate(int32_t scriptLine) const;
};

// Turns a parsed page into its program: literal text becomes Response.WriteBlock, <%= x %>
// becomes Response.Write (x), code stays as written; a leading Option Explicit moves to the top.
// With codeOnly (global.asa) literal text is left out: it is never output.
PageProgram compilePage(const ParsedPage& page, bool codeOnly = false);

}  // namespace vareru::asp

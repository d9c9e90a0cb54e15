#pragma once
// Reading a page: include directives are expanded in place first (as text, the way the ASP
// runtime does it, so an include may hold markup, code or both), then the text is split into
// literal text, code blocks (<% %>), output expressions (<%= %>) and server script blocks
// (<script runat="server">), and the page directive (<%@ %>) is read.
//
//   <!--#include file="x.inc" -->     relative to the including file
//   <!--#include virtual="/x.inc" --> relative to the site folder (or the including file's
//                                     virtual folder without a leading "/")
//
// Includes stay inside the site folder; an include that includes itself, directly or not, is
// refused, and so is nesting past a fixed depth.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "asp/site_folder.h"

namespace vareru::asp {

struct PageDirectives {
  std::string language = "VBScript";
  std::optional<int32_t> codePage;
  std::optional<int32_t> lcid;
  bool enableSessionState = true;
};

enum class ChunkKind : uint8_t { Text, Code, Expression };

struct PageChunk {
  ChunkKind kind;
  std::string text;
  size_t offset;  // where the chunk's text starts in the expanded source
};

// The text of a page with its includes expanded, and where each part came from.
struct ExpandedSource {
  struct Origin {
    size_t offset;  // from here on, the text is
    uint32_t file;  // that file's
    int32_t line;   // starting at this line
  };
  std::string text;
  std::vector<Origin> origins;
  std::vector<std::string> files;  // virtual paths; [0] is the page
  std::vector<std::filesystem::path> paths;  // the same files on disk
  // The file and line of a position in the text.
  std::pair<uint32_t, int32_t> locate(size_t offset) const;
};

struct ParsedPage {
  ExpandedSource source;
  PageDirectives directives;
  std::vector<PageChunk> chunks;
};

// Reads the page at `file` (a file below the site folder). Raises PageError.
ParsedPage parsePage(const SiteFolder& site, const std::filesystem::path& file);
// The same for a page whose text is given; includes are read from the disk.
ParsedPage parsePageText(const SiteFolder& site, const std::filesystem::path& file, std::string text);

// Include nesting deeper than this is refused (a chain this long is a mistake, not a design).
constexpr int kMaxIncludeDepth = 32;
// A page with its includes expanded may not grow past this size.
constexpr size_t kMaxExpandedSize = size_t{64} << 20;

}  // namespace vareru::asp

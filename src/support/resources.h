#pragma once
// Files compiled into the library from the resources folder: the built-in system and
// validation script code and the machine-wide registry defaults. The build writes the table
// (cmake/embed_resources.cmake); names are paths below resources/ with "/" separators, such as
// "script/system.vbs".
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace vareru::resources {

struct Entry {
  std::string_view name;
  std::string_view text;
};

// Every embedded file, sorted by name.
std::pair<const Entry*, std::size_t> all();

// The contents of the embedded file with this exact name; nothing when there is none.
std::optional<std::string_view> find(std::string_view name);

}  // namespace vareru::resources

/*
 * Finds an embedded file's text by its exact name, scanning the build's table from the front.
 */
#include "support/resources.h"

namespace vareru::resources {

std::optional<std::string_view> find(std::string_view name) {
  auto [entries, count] = all();
  for (std::size_t i = 0; i < count; ++i)
    if (entries[i].name == name) return entries[i].text;
  return std::nullopt;
}

}  // namespace vareru::resources

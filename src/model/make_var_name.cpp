#include "model/make_var_name.h"

#include <cstdio>

#include "core/text.h"

namespace vareru {

std::string MakeVarName(std::string_view name, std::string_view prefix) {
  std::string out;
  for (size_t i = 0; i < name.size();) {
    char32_t c = text::decode(name, i);
    bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (keep) {
      out.push_back(static_cast<char>(c));
    } else if (c == ' ') {
      out.push_back('_');
    } else {
      // Characters beyond one byte are written as their code point, which is stable and
      // keeps distinct names distinct.
      char buf[16];
      std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(c));
      out += buf;
    }
  }
  if (!out.empty()) {
    char f = out[0];
    if (!((f >= 'A' && f <= 'Z') || (f >= 'a' && f <= 'z'))) out.insert(out.begin(), 'x');
  }
  return std::string(prefix) + out;
}

}  // namespace vareru

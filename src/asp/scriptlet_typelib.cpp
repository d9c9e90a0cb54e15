/*
 * Gives Scriptlet.TypeLib one member, Guid, its default property: every read takes 16 fresh bytes
 * from secureRandom, sets the version and variant bits and formats them as a braced, upper-case
 * GUID.
 */
#include "asp/scriptlet_typelib.h"

#include <cstdio>

#include "asp/secure_random.h"

namespace vareru::asp {

std::string ScriptletTypeLib::Guid() const {
  unsigned char b[16];
  secureRandom(b, sizeof b);
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4: random
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // the standard variant
  // 32 hex digits, four dashes and two braces make 38 characters; with the terminator, 39 bytes
  // fit in 40.
  char out[40];
  std::snprintf(out, sizeof out, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[0], b[1], b[2],
                b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return out;
}

const MemberTable& ScriptletTypeLib::members() {
  static const MemberTable t("TypeLib", {
      prop("Guid", &ScriptletTypeLib::Guid).asDefault(),
  });
  return t;
}

}  // namespace vareru::asp

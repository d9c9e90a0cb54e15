#pragma once
// Scriptlet.TypeLib, which classic pages create for its Guid: a new random GUID
// ("{XXXXXXXX-XXXX-4XXX-YXXX-XXXXXXXXXXXX}") on every read, from the system's generator, so
// tokens made from it cannot be predicted.
#include "core/member_table.h"

namespace vareru::asp {

class ScriptletTypeLib : public AutoClass<ScriptletTypeLib> {
 public:
  static const MemberTable& members();
  std::string Guid() const;
};

}  // namespace vareru::asp

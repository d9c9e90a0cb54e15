// The table of every class a script or caller can create by name. Each subsystem declares the
// creators of its classes; adding a creatable class is one line here.
#include "core/class_factory.h"

namespace vareru {

const std::vector<CreatableClass>& creatableClasses() {
  static const std::vector<CreatableClass> table = {
  };
  return table;
}

}  // namespace vareru

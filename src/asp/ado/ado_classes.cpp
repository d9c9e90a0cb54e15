#include "asp/ado/ado_classes.h"

namespace vareru::asp {

std::vector<CreatableClass> adoClasses() { return {}; }

}  // namespace vareru::asp

#pragma once
// The mail classes pages create by name: CDO.Message and CDO.Configuration.
#include <vector>

#include "core/class_factory.h"

namespace vareru::asp {

std::vector<CreatableClass> cdoClasses();

}  // namespace vareru::asp

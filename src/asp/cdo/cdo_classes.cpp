/*
 * Registers CDO.Message and CDO.Configuration as creatable by name, each call making a new object.
 */
#include "asp/cdo/cdo_classes.h"

#include "asp/cdo/cdo_configuration.h"
#include "asp/cdo/cdo_message.h"

namespace vareru::asp {

std::vector<CreatableClass> cdoClasses() {
  return {
      {"CDO.Message", []() -> Ref<AutoObject> { return makeRef<CdoMessage>(); }},
      {"CDO.Configuration", []() -> Ref<AutoObject> { return makeRef<CdoConfiguration>(); }},
  };
}

}  // namespace vareru::asp

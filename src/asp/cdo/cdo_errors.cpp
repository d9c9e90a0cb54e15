/*
 * Throws an AutoError with the given number and text and the source CDO.Message.1.
 */
#include "asp/cdo/cdo_errors.h"

#include "core/auto_error.h"

namespace vareru::asp {

void cdoError(int32_t number, const std::string& text) { throw AutoError(number, text, "CDO.Message.1"); }

}  // namespace vareru::asp

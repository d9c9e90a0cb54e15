// Texts reach the conversions from scripts, project files and the registry: any text must
// convert to every type or raise an automation error, never crash or hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/variant_convert.h"

using namespace vareru;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Variant text(std::string(reinterpret_cast<const char*>(data), size));
  for (VT to : {VT::Boolean, VT::Byte, VT::Integer, VT::Long, VT::Single, VT::Double, VT::Currency, VT::Date,
                VT::String}) {
    try {
      Variant v = changeType(text, to);
      (void)toString(v);
    } catch (const AutoError&) {
    }
  }
  return 0;
}

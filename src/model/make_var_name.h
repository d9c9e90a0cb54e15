#pragma once
#include <string>
#include <string_view>

namespace vareru {

// The script variable name of a table, field or chart name: letters, digits and "_" stay,
// spaces become "_", every other character is written as its character code in upper-case
// hexadecimal, and a name that does not start with a letter gets an "x" in front.
// "Order Details" gives "Order_Details", "2005 Sales" gives "x2005_Sales", "Qty%" "Qty25".
std::string MakeVarName(std::string_view name, std::string_view prefix);

}  // namespace vareru

/*
 * Maps ADO data type numbers to the field classes templates use, and picks each class's
 * search-operator list from that mapping.
 */
#include "model/field_type_class.h"

namespace vareru {

int16_t FieldTypeClass(int32_t t) {
  switch (t) {
    case 20: case 3: case 2: case 16: case 4: case 5: case 131: case 6:
      return kFieldNumeric;
    case 7: case 133: case 134: case 135:
      return kFieldDate;
    case 201: case 203: case 129: case 130: case 200: case 202:
      return kFieldText;
    case 11:
      return kFieldBoolean;
    case 72:
      return kFieldGuid;
    default:
      return kFieldOther;
  }
}

// Only the Boolean and text classes differ: type 11 classes as Boolean and gets three lines, USER
// SELECT, = and <>; every other class, unknown types included, gets the eight comparison lines.
std::string SearchOperators(int32_t adoType) {
  switch (FieldTypeClass(adoType)) {
    case kFieldBoolean:
      return "USER SELECT\r\n=\r\n<>";
    case kFieldText:
      return "USER SELECT\r\n=\r\n<>\r\n<\r\n<=\r\n>\r\n>=\r\nBETWEEN\r\nLIKE\r\nNOT LIKE\r\nSTART WITH";
    default:
      return "USER SELECT\r\n=\r\n<>\r\n<\r\n<=\r\n>\r\n>=\r\nBETWEEN";
  }
}

}  // namespace vareru

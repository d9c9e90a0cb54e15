// Field type classes and the search operators a field type offers.
#include <gtest/gtest.h>

#include "model/diz.h"
#include "model/field_type_class.h"
#include "model/model_fixture.h"

using namespace vareru;

// Every listed code falls into exactly one class from 1 to 6; codes such as 0, 204 and -1 share
// class 6.
TEST(FieldTypeClass, EveryAdoTypeHasItsClass) {
  const struct {
    std::vector<int32_t> types;
    int16_t cls;
  } cases[] = {
      {{20, 3, 2, 16, 4, 5, 131, 6}, 1}, {{7, 133, 134, 135}, 2}, {{201, 203, 129, 130, 200, 202}, 3},
      {{11}, 4},                         {{72}, 5},                {{0, 8, 14, 17, 128, 204, 205, -1}, 6},
  };
  for (const auto& c : cases)
    for (int32_t t : c.types) EXPECT_EQ(FieldTypeClass(t), c.cls) << t;
}

// The operators come back as one CRLF-joined string, the same through the scripting call as
// through the C++ method. Type 11 offers only equality, 202 adds the LIKE family, and the other
// classes all stop at BETWEEN.
TEST_F(EmptyRegistry, FldSrchOprsListsTheOperatorsOfAFieldType) {
  auto p = makeRef<DIZ>();
  EXPECT_EQ(toString(p->call("FldSrchOprs", {Variant(int16_t{11})})), "USER SELECT\r\n=\r\n<>");
  EXPECT_EQ(p->FldSrchOprs(202),
            "USER SELECT\r\n=\r\n<>\r\n<\r\n<=\r\n>\r\n>=\r\nBETWEEN\r\nLIKE\r\nNOT LIKE\r\nSTART WITH");
  for (int16_t t : {3, 7, 72, 205}) EXPECT_EQ(p->FldSrchOprs(t), "USER SELECT\r\n=\r\n<>\r\n<\r\n<=\r\n>\r\n>=\r\nBETWEEN") << t;
}

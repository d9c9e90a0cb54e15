// Run: build-fuzz/fuzz/sql_parser_fuzz -max_total_time=300 corpus/ fuzz/seeds/sql_parser
// Feeds arbitrary text to the SELECT parsers in every dialect. The first byte picks the
// dialect; the parsers must either read the text or refuse it, never crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/sql/sql_column_source_parser.h"
#include "data/sql/sql_select_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 4096) return 0;
  int16_t dialect = static_cast<int16_t>(1 + data[0] % 5);
  std::string sql(reinterpret_cast<const char*>(data + 1), size - 1);
  vareru::data::SqlSelectParser p;
  if (p.Parse(sql, dialect)) {
    for (int32_t i = 1; i <= p.JoinCount(); ++i) (void)(p.LeftTable(i) + p.RightField(i));
    (void)p.Updatable();
  }
  vareru::data::SqlColumnSourceParser c;
  if (c.Parse(sql, dialect)) {
    for (const char* name : {"a", "x", "Name", "*"}) (void)c.source(name);
  }
  return 0;
}

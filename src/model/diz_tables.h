#pragma once
// DIZTables: a database's tables, keyed by name in the order they were added, with a cursor on
// the current table that project loading, the generation loop and scripts use. Add refuses a
// name that is there; names are compared exactly; Item takes a name or a position.
#include "model/diz_table.h"
#include "model/entity_collection.h"

namespace vareru {

class DIZTables;

struct DIZTablesTraits {
  static constexpr const char* className = "DIZTables";
  static constexpr const char* existName = "TableExist";
  static constexpr const char* enumName = "NewEnum_tbl";
  static constexpr ExistingName onExisting = ExistingName::Refuse;
  static constexpr NameMatch match = NameMatch::Exact;
  static constexpr ItemIndex item = ItemIndex::NameOrPosition;
  using CurSeq = int16_t;
  static constexpr bool sequenced = true, strict = false, onlyOne = false, hasChange = true, hasCursorMoves = true;
  static Ref<DIZTable> make(const std::string& name);
  static void renamed(DIZTable& t, const std::string& name);
};

class DIZTables : public EntityCollection<DIZTables, DIZTable, DIZTablesTraits> {
 public:
  bool TableExist(const Variant& Index) const { return Exist(Index); }
};

}  // namespace vareru

#pragma once
// DIZFields: a table's fields, keyed by name in the order they were added, with a cursor on the
// current field that scripts read during generation. The same rules as the table collection:
// Add refuses a name that is there; names are compared exactly; Item takes a name or a position.
#include "model/diz_field.h"
#include "model/entity_collection.h"

namespace vareru {

struct DIZFieldsTraits {
  static constexpr const char* className = "DIZFields";
  static constexpr const char* existName = "FieldExist";
  static constexpr const char* enumName = "NewEnum_fld";
  static constexpr ExistingName onExisting = ExistingName::Refuse;
  static constexpr NameMatch match = NameMatch::Exact;
  static constexpr ItemIndex item = ItemIndex::NameOrPosition;
  using CurSeq = int16_t;
  static constexpr bool sequenced = true, strict = false, onlyOne = false, hasChange = true, hasCursorMoves = true;
  static Ref<DIZField> make(const std::string& name);
  static void renamed(DIZField& f, const std::string& name);
};

class DIZFields : public EntityCollection<DIZFields, DIZField, DIZFieldsTraits> {
 public:
  bool FieldExist(const Variant& Index) const { return Exist(Index); }
};

}  // namespace vareru

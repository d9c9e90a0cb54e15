#pragma once
// DIZExtensions: the project's template extensions. Add selects an extension that is there,
// Item looks up names only (a number finds nothing), curSeq is text, and there is no Change,
// SetItem or SetSeq.
#include "model/diz_extension.h"
#include "model/entity_collection.h"

namespace vareru {

struct DIZExtensionsTraits {
  static constexpr const char* className = "DIZExtensions";
  static constexpr const char* existName = "ExtensionExist";
  static constexpr const char* enumName = "NewEnum_ext";
  static constexpr ExistingName onExisting = ExistingName::Select;
  static constexpr NameMatch match = NameMatch::Exact;
  static constexpr ItemIndex item = ItemIndex::NameOnly;
  using CurSeq = std::string;
  static constexpr bool sequenced = true, strict = false, onlyOne = false, hasChange = false, hasCursorMoves = false;
  static Ref<DIZExtension> make(const std::string& name);
  static void renamed(DIZExtension&, const std::string&) {}
};

class DIZExtensions : public EntityCollection<DIZExtensions, DIZExtension, DIZExtensionsTraits> {
 public:
  bool ExtensionExist(const Variant& Index) const { return Exist(Index); }
};

}  // namespace vareru

#pragma once
// DIZDatabases: the project's databases; a project holds at most one. Unlike the other model
// collections, a database is found by its key (letter case ignored) or position, a miss raises
// the keyed collection's error, Add and Delete give nothing back, a second Add leaves "support 1
// db only!" in ProjErr, and curSeq is text.
#include "model/diz_database.h"
#include "model/entity_collection.h"

namespace vareru {

struct DIZDatabasesTraits {
  static constexpr const char* className = "DIZDatabases";
  static constexpr const char* existName = nullptr;
  static constexpr const char* enumName = "NewEnum_db";
  static constexpr ExistingName onExisting = ExistingName::Refuse;
  static constexpr NameMatch match = NameMatch::Key;
  static constexpr ItemIndex item = ItemIndex::NameOrPosition;
  using CurSeq = std::string;
  static constexpr bool sequenced = false, strict = true, onlyOne = true, hasChange = false, hasCursorMoves = false;
  static constexpr const char* onlyOneError = "support 1 db only!";
  static Ref<DIZDatabase> make(const std::string& name);
  static void renamed(DIZDatabase&, const std::string&) {}
};

class DIZDatabases : public EntityCollection<DIZDatabases, DIZDatabase, DIZDatabasesTraits> {};

}  // namespace vareru

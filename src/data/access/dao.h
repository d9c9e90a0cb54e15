#pragma once
// The DAO-shaped view of an Access file: DBEngine opens a Database, whose TableDefs and
// QueryDefs describe tables (fields with DAO types, sizes, attributes, defaults, captions;
// indexes) and saved queries (SQL text and result fields). Read-only, over mdbtools.
#include <memory>
#include <string>
#include <vector>

#include "core/member_table.h"
#include "data/access/access_catalog.h"
#include "data/properties.h"

namespace vareru::data::dao {

// A DAO collection: Count, Item by position from 0 or by name, enumeration.
template <class T, const char* Name>
class Collection : public AutoClass<Collection<T, Name>> {
 public:
  static const MemberTable& members() {
    static const MemberTable t(Name, {
        prop("Item", &Collection::Item).asDefault(),
        prop("Count", &Collection::Count),
    });
    return t;
  }
  explicit Collection(std::vector<Ref<T>> items) : items_(std::move(items)) {}
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  Ref<T> Item(const Variant& index) const;
  Ref<AutoEnumerator> newEnum() override {
    std::vector<Variant> items(items_.begin(), items_.end());
    return makeRef<ListEnumerator>(std::move(items));
  }
  const std::vector<Ref<T>>& items() const { return items_; }

 private:
  std::vector<Ref<T>> items_;
};

// DAO error numbers raised here.
constexpr int32_t kItemNotFound = 3265;
constexpr int32_t kPropertyNotFound = 3270;
constexpr int32_t kFileNotFound = 3024;
constexpr int32_t kUnrecognizedFormat = 3343;
constexpr int32_t kCannotOpen = 3049;
constexpr int32_t kObjectNotFound = 3011;

[[noreturn]] void throwItemNotFound();

class Field : public AutoClass<Field> {
 public:
  static const MemberTable& members();
  Field(const mdb::Column& column, int32_t ordinal, std::string sourceTable, bool inTable);
  std::string Name() const { return column_.name; }
  int32_t Type() const;
  int32_t Size() const;
  int32_t Attributes() const;
  std::string DefaultValue() const;
  bool AllowZeroLength() const;
  bool Required() const;
  int32_t OrdinalPosition() const { return ordinal_; }
  std::string SourceTable() const { return sourceTable_; }
  std::string SourceField() const { return column_.name; }
  Ref<data::Properties> PropertiesOf() const;

 private:
  mdb::Column column_;
  int32_t ordinal_;
  std::string sourceTable_;
  bool inTable_;
};

inline constexpr char kFieldsName[] = "Fields";
using Fields = Collection<Field, kFieldsName>;

class Index : public AutoClass<Index> {
 public:
  static const MemberTable& members();
  Index(const mdb::Index& index, Ref<Fields> fields) : index_(index), fields_(std::move(fields)) {}
  std::string Name() const { return index_.name; }
  bool Unique() const { return index_.unique; }
  bool Primary() const { return index_.primary; }
  bool Required() const { return index_.required; }
  bool IgnoreNulls() const { return index_.ignoreNulls; }
  bool Foreign() const { return false; }
  Ref<dao::Fields> FieldsOf() const { return fields_; }

 private:
  mdb::Index index_;
  Ref<dao::Fields> fields_;
};

inline constexpr char kIndexesName[] = "Indexes";
using Indexes = Collection<Index, kIndexesName>;

class TableDef : public AutoClass<TableDef> {
 public:
  static const MemberTable& members();
  TableDef(std::shared_ptr<AccessCatalog> catalog, mdb::Object object)
      : catalog_(std::move(catalog)), object_(std::move(object)) {}
  std::string Name() const { return object_.name; }
  // DAO attribute bits: the system bits (0x80000002) and hidden (1).
  int32_t Attributes() const;
  // Read from the file on first use; a damaged definition raises.
  Ref<dao::Fields> FieldsOf() const;
  Ref<dao::Indexes> IndexesOf() const;
  Ref<data::Properties> PropertiesOf() const;

 private:
  const mdb::Table& definition() const;
  std::shared_ptr<AccessCatalog> catalog_;
  mdb::Object object_;
  mutable Ref<dao::Fields> fields_;
  mutable Ref<dao::Indexes> indexes_;
};

class QueryDef : public AutoClass<QueryDef> {
 public:
  static const MemberTable& members();
  QueryDef(std::shared_ptr<AccessCatalog> catalog, SavedQuery query)
      : catalog_(std::move(catalog)), query_(std::move(query)) {}
  std::string Name() const { return query_.name; }
  std::string SQL() const { return query_.sql; }
  // DAO query type: 0 select, 16 crosstab, 32 delete, 48 update, 64 append, 80 make-table,
  // 96 data definition, 112 pass-through, 128 union.
  int32_t Type() const;
  Ref<dao::Fields> FieldsOf() const;

 private:
  std::shared_ptr<AccessCatalog> catalog_;
  SavedQuery query_;
  mutable Ref<dao::Fields> fields_;
};

inline constexpr char kTableDefsName[] = "TableDefs";
inline constexpr char kQueryDefsName[] = "QueryDefs";
using TableDefs = Collection<TableDef, kTableDefsName>;
using QueryDefs = Collection<QueryDef, kQueryDefsName>;

class Database : public AutoClass<Database> {
 public:
  static const MemberTable& members();
  explicit Database(std::shared_ptr<AccessCatalog> catalog);
  std::string Name() const { return catalog_->file().path(); }
  // The file format's version: "3.0" (Jet 3), "4.0" (Jet 4), "12.0" and up (ACE).
  std::string Version() const { return catalog_->file().versionText(); }
  std::string Connect() const { return ""; }
  bool Updatable() const { return false; }
  Ref<dao::TableDefs> TableDefsOf() const { return tableDefs_; }
  Ref<dao::QueryDefs> QueryDefsOf() const { return queryDefs_; }
  void Close() {}

 private:
  std::shared_ptr<AccessCatalog> catalog_;
  Ref<dao::TableDefs> tableDefs_;
  Ref<dao::QueryDefs> queryDefs_;
};

class DBEngine : public AutoClass<DBEngine> {
 public:
  static const MemberTable& members();
  std::string Version() const { return "3.6"; }
  // Opens an Access file read-only. `connect` may carry ";PWD=..." for a protected file.
  Ref<Database> OpenDatabase(const std::string& name, const Variant& options, const Variant& readOnly,
                             const Variant& connect);
};

}  // namespace vareru::data::dao

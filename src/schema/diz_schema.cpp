/*
 * Builds a DIZSchema: a snapshot of a database's schema held as plain AGSchemaTable and
 * AGSchemaField records, read-only to automation callers through member tables. LoadDB drives the
 * same DAO and ADO readers as the project loader, but through SnapshotTarget, which lists every
 * table, reads every column and converts types with SnapshotTypeRule. byName_ maps each table name
 * to its index in db_.tables. addTable keeps the two in step, and LoadADOCustomView clears them
 * together before adding its single CUSTOMVIEW table, read from a SELECT. Tables and fields are
 * reached by 1-based index or by name.
 */
#include "schema/diz_schema.h"

#include "core/engine_state.h"
#include "core/text.h"
#include "data/connection.h"
#include "data/recordset.h"
#include "model/db_context.h"
#include "model/diz_field.h"
#include "schema/ado_error_report.h"
#include "schema/ado_schema_reader.h"
#include "schema/dao_schema_reader.h"
#include "schema/schema_status.h"
#include "schema/schema_target.h"
#include "schema/view_key.h"
#include "support/diz_status.h"

namespace vareru {

namespace {

// The snapshot's type rules. They are the model's (SetFldTypeADO, SetFldTypeDAO), applied to a
// scratch field, except that a long binary column counts as supported with "'" quotes and
// dates take "'" whatever the DBMS.
class SnapshotTypeRule {
 public:
  void ado(AGSchemaField& r, int32_t type) {
    // scratch_ is reused for every column, so the quotes are reset to keep one column's quotes out
    // of the next.
    resetQuotes();
    SetFldTypeADO(scratch_, type);
    take(r);
    // These overrides come after take, so they replace the model's values. For example, type 205
    // ends up supported, quoted with "'".
    if (type == 205) {
      r.FldSupport = true;
      r.FldQuoteS = r.FldQuoteE = "'";
    } else if (isAdoDateType(type)) {
      r.FldQuoteS = r.FldQuoteE = "'";
    }
  }
  void dao(AGSchemaField& r, int32_t daoType) {
    resetQuotes();
    SetFldTypeDAO(scratch_, daoType);
    take(r);
    // The flag is set after take, so it overrides the model's rule for this type only.
    if (daoType == 11) r.FldSupport = true;  // dbLongBinary, stored as 205
  }

 private:
  // Quotes the rules leave alone stay as a new record has them: empty.
  void resetQuotes() {
    scratch_.setFldQuoteS("");
    scratch_.setFldQuoteE("");
  }
  void take(AGSchemaField& r) {
    r.FldType = scratch_.FldType();
    r.FldSupport = scratch_.FldSupport();
    r.FldQuoteS = scratch_.FldQuoteS();
    r.FldQuoteE = scratch_.FldQuoteE();
  }
  DIZField scratch_;
};

// The schema readers writing into a snapshot: every table read completely, no default
// routines, a repeated column name skipped and the table's TblGen set to false.
class SnapshotTarget final : public SchemaTarget {
 public:
  explicit SnapshotTarget(DIZSchema& s) : s_(s) {}

  // Text settings are stored as strings and DBUseServerMapPath as a bool. Any other name is
  // ignored.
  void setDatabaseSetting(const char* name, const Variant& value) override {
    if (std::string* text = textSetting(name)) *text = toString(value);
    else if (std::string_view(name) == "DBUseServerMapPath") s_.database().DBUseServerMapPath = toBool(value);
  }
  std::string databaseSetting(const char* name) const override {
    // textSetting is non-const only because it returns a writable pointer; here the pointer is
    // only read.
    std::string* text = const_cast<SnapshotTarget*>(this)->textSetting(name);
    // Non-text settings, DBUseServerMapPath included, read back as "".
    return text ? *text : std::string();
  }

  bool listTable(const std::string& name, const std::string& type) override {
    // A repeated name is declined, so the readers skip a second definition of it.
    if (s_.findTable(name)) return false;
    s_.addTable(name, type);
    return true;
  }
  bool hasTable(const std::string& name) const override { return s_.findTable(name) != nullptr; }
  // A snapshot reads columns on every load, full or not.
  bool readsColumns(bool) const override { return true; }

  void applyTable(const TableFacts& facts) override {
    AGSchemaTable* t = s_.findTable(facts.name);
    if (!t) return;
    t->TblType = facts.type;
    // ADO facts without columns only update the type and the keys; the fields stay as they are.
    if (facts.reader == TableFacts::Reader::Ado && !facts.columnsRead) {
      applyKeys(*t, facts);
      return;
    }
    for (const ColumnFacts& c : facts.columns) {
      // The first column of a name is kept. A repeat marks the table as not generated.
      if (t->field(c.name)) {
        t->TblGen = false;
        continue;
      }
      AGSchemaField r;
      // The sequence is 1-based and follows the order in which fields are added.
      r.FldSeq = static_cast<int16_t>(t->TblFields.size() + 1);
      r.FldName = c.name;
      r.FldSize = c.size;
      r.FldAttribute = c.attributes;
      r.FldAutoIncrement = c.autoIncrement;
      // ADO columns are always zero-length-allowed. Their required flags come only through
      // requiredColumns in applyKeys.
      if (facts.reader == TableFacts::Reader::Ado) {
        types_.ado(r, c.type);
        r.FldZeroLen = true;
      } else {
        types_.dao(r, c.type);
        r.FldDefault = c.defaultValue;
        r.FldZeroLen = c.zeroLength;
        r.FldReq = c.required;
        r.FldCaption = c.caption;
      }
      t->TblFields.push_back(std::move(r));
    }
    applyKeys(*t, facts);
  }

  void applyViewSql(const std::string& name, const std::string& sql) override {
    AGSchemaTable* view = s_.findTable(name);
    if (!view) return;
    view->TblSQL = sql;
    // The key lookup returns "" for a table the snapshot does not have. The field check looks only
    // at the view's own fields.
    ViewKey k = findViewKey(
        sql,
        [&](const std::string& table) {
          const AGSchemaTable* x = s_.findTable(table);
          return x ? x->TblKey : std::string();
        },
        [&](const std::string& field) { return view->field(field) != nullptr; });
    view->TblUpdatable = k.updatable;
    if (k.key) {
      // Flagged as the model's view fields are, so a view new to the project keeps its key.
      view->TblKey = *k.key;
      // For example, the key "ID, Code" marks ID and Code, with the spaces trimmed. Names the view
      // does not have are ignored.
      for (const std::string& name : text::split(*k.key, ","))
        if (AGSchemaField* f = view->field(std::string(text::trimSpaces(name)))) f->FldIsPrimaryKey = true;
    }
  }

 private:
  static void applyKeys(AGSchemaTable& t, const TableFacts& facts) {
    // Key columns are marked only when the facts carry a key. The required and unique lists apply
    // either way.
    if (facts.key) {
      for (const std::string& k : facts.keyColumns)
        if (AGSchemaField* f = t.field(k)) f->FldIsPrimaryKey = true;
      t.TblKey = *facts.key;
    }
    for (const std::string& r : facts.requiredColumns)
      if (AGSchemaField* f = t.field(r)) f->FldReq = true;
    for (const std::string& u : facts.uniqueColumns)
      if (AGSchemaField* f = t.field(u)) f->FldUniqueIdx = true;
  }

  std::string* textSetting(std::string_view name) {
    AGSchemaDB& d = s_.database();
    // This is a linear lookup over 14 names. It returns a pointer to the matching member of the
    // snapshot's database record.
    static const std::pair<const char*, std::string AGSchemaDB::*> kTexts[] = {
        {"DBName", &AGSchemaDB::DBName},       {"DBType", &AGSchemaDB::DBType},
        {"DBPath", &AGSchemaDB::DBPath},       {"DBPhyPath", &AGSchemaDB::DBPhyPath},
        {"DBUID", &AGSchemaDB::DBUID},         {"DBPwd", &AGSchemaDB::DBPwd},
        {"DBConnstr", &AGSchemaDB::DBConnstr}, {"DBADOVer", &AGSchemaDB::DBADOVer},
        {"DBDBMSName", &AGSchemaDB::DBDBMSName}, {"DBDBMSVer", &AGSchemaDB::DBDBMSVer},
        {"DBOLEDBVer", &AGSchemaDB::DBOLEDBVer}, {"DBProviderName", &AGSchemaDB::DBProviderName},
        {"DBProviderVer", &AGSchemaDB::DBProviderVer}, {"DBSchema", &AGSchemaDB::DBSchema},
    };
    for (const auto& [n, member] : kTexts)
      if (name == n) return &(d.*member);
    return nullptr;  // settings a snapshot does not keep (quote characters, DBConnstrOra)
  }

  DIZSchema& s_;
  SnapshotTypeRule types_;
};

}  // namespace

const AGSchemaTable& DIZSchema::table(int16_t i) const {
  // Indexes are 1-based. For example, with 3 tables, 0 and 4 both throw.
  if (i < 1 || i > tblcnt()) throw AutoError(err::SubscriptOutOfRange);
  return db_.tables[static_cast<size_t>(i - 1)];
}

Ref<SchemaTableRecord> DIZSchema::Tbl(int16_t i) const { return makeRef<SchemaTableRecord>(table(i)); }

const AGSchemaTable* DIZSchema::findTable(const std::string& name) const {
  auto it = byName_.find(name);
  // byName_ holds indices, not pointers, so it stays valid as tables are appended.
  return it == byName_.end() ? nullptr : &db_.tables[it->second];
}

AGSchemaTable* DIZSchema::findTable(const std::string& name) {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : &db_.tables[it->second];
}

// Callers check findTable first. emplace keeps an existing entry, so a repeated name would add a
// table that findTable cannot reach.
AGSchemaTable& DIZSchema::addTable(const std::string& name, const std::string& type) {
  AGSchemaTable t;
  // TblSeq is 1-based and follows the order in which tables are added.
  t.TblSeq = static_cast<int16_t>(db_.tables.size() + 1);
  t.TblName = name;
  t.TblType = type;
  byName_.emplace(name, db_.tables.size());
  db_.tables.push_back(std::move(t));
  return db_.tables.back();
}

void DIZSchema::LoadDB(const DatabaseSource& s) {
  EngineState& e = engine();
  // A snapshot is loaded once. A failed load leaves loaded_ false, so it can be tried again.
  if (loaded_) {
    e.ProjErr = "database already loaded!";
    return;
  }
  db_.DBName = s.name;
  if (s.type == "ACCESS" && s.phyPath.empty()) e.ProjErr = "invalid database path!";
  else if (s.type == "ODBC" && s.name.empty()) e.ProjErr = "invalid DBName specified!";
  else if (s.type == "CONNECTIONSTRING") {
    if (s.connStr.empty()) e.ProjErr = "invalid connection string specified!";
    // Connection-string snapshots are named "DB", the same key the project loader uses.
    db_.DBName = "DB";
  }
  sharedStatus().ShowStatus(0, statusCaption("Checking Database Schema..."));
  StatusWindowGuard window;
  SnapshotTarget target(*this);
  int16_t result = 0;
  // The empty table name makes this a full read.
  if (s.type == "ACCESS") result = readDaoSchema(target, {s.path, s.phyPath, s.useServerMapPath, s.uid, s.pwd, ""});
  else if (s.type == "ODBC" || s.type == "CONNECTIONSTRING")
    result = readAdoSchema(target, {s.type, s.name, s.uid, s.pwd, s.connStr, "", s.schema});
  window.close();
  if (result == 0) {
    e.ProjErr.clear();
    loaded_ = true;
  } else if (e.ProjErr.empty()) {
    e.ProjErr = "Load Database failed!";
  }
}

void DIZSchema::LoadDBArgs(const Variant& sDBName, const Variant& sDBType, const Variant& sPath,
                           const Variant& sPhyPath, const Variant& bDBUseServerMapPath, const Variant& sUID,
                           const Variant& sPwd, const Variant& sConnStr, const Variant& sSchema) {
  // Converts the automation arguments into a DatabaseSource and loads from it.
  LoadDB(DatabaseSource::fromArguments(sDBName, sDBType, sPath, sPhyPath, bDBUseServerMapPath, sUID, sPwd, sConnStr,
                                       sSchema));
}

int16_t DIZSchema::LoadADOCustomView(const std::string& connStr, const std::string& tableName,
                                     const std::string& sql) {
  EngineState& e = engine();
  // Cleared first, so the final check sees only this call's messages.
  e.ProjErr.clear();
  auto cnn = makeRef<data::Connection>();
  try {
    cnn->Open(Variant(connStr), Variant::missing(), Variant::missing(), -1);
    // A connection that does not open returns 1 and leaves the snapshot's tables as they were.
    if (cnn->State() != data::ado::StateOpen) return 1;
    // Earlier tables are dropped, so the view becomes the snapshot's only table.
    db_.tables.clear();
    byName_.clear();
    AGSchemaTable& t = addTable(tableName, "CUSTOMVIEW");
    // The DBMS name comes from an earlier LoadDB. A name containing "ora" in any case, together
    // with a view name containing a space, is refused. The view stays listed, with TblGen false.
    if (text::lower(db_.DBDBMSName).find("ora") != std::string::npos && tableName.find(' ') != std::string::npos) {
      t.TblGen = false;
      e.ProjErr = titled("Invalid Oracle Custom View Name");
      return 1;
    }
    try {
      auto rs = makeRef<data::Recordset>();
      rs->Open(Variant(sql), Variant(Ref<data::Connection>(cnn)), -1, -1, -1);
      Ref<data::Fields> columns = rs->FieldsOf();
      SnapshotTypeRule types;
      for (int32_t i = 0, n = columns->Count(); i < n; ++i) {
        ColumnFacts c = adoColumnFacts(*columns->Item(Variant(i)));
        // Duplicate column names follow the same rule as in applyTable: the first is kept and the
        // table is marked not generated.
        if (t.field(c.name)) {
          t.TblGen = false;
          continue;
        }
        AGSchemaField r;
        r.FldSeq = static_cast<int16_t>(t.TblFields.size() + 1);
        r.FldName = c.name;
        types.ado(r, c.type);
        r.FldSize = c.size;
        r.FldZeroLen = true;
        r.FldAttribute = c.attributes;
        r.FldAutoIncrement = c.autoIncrement;
        t.TblFields.push_back(std::move(r));
      }
      rs->Close();
    } catch (const std::exception& ex) {
      // A failing SELECT keeps the columns read so far, marks the view not generated and makes the
      // call return 1.
      t.TblGen = false;
      e.ProjErr = titled(ex.what());
    }
    return e.ProjErr.empty() ? 0 : 1;
  } catch (const std::exception& ex) {
    // Connection errors are turned into this call's result by reportAdoError.
    return reportAdoError(cnn.get(), ex, false);
  }
}

const MemberTable& DIZSchema::members() {
  // Built once, on first use. Automation callers reach LoadDB through LoadDBArgs, which converts
  // their arguments.
  static const MemberTable t("DIZSchema", {
      prop("tblcnt", &DIZSchema::tblcnt),
      prop("Tbl", &DIZSchema::Tbl),
      method("LoadDB", &DIZSchema::LoadDBArgs),
      method("LoadADOCustomView", &DIZSchema::LoadADOCustomView),
  });
  return t;
}

const MemberTable& SchemaTableRecord::members() {
  using R = SchemaTableRecord;
  static const MemberTable t("AGSchemaTable", {
      raw("TblSync", [](AutoObject& o, std::span<Variant>) { return Variant(static_cast<R&>(o).record().TblSync); }),
      raw("TblSeq", [](AutoObject& o, std::span<Variant>) { return Variant(static_cast<R&>(o).record().TblSeq); }),
      raw("TblName", [](AutoObject& o, std::span<Variant>) { return Variant(static_cast<R&>(o).record().TblName); }),
      raw("TblType", [](AutoObject& o, std::span<Variant>) { return Variant(static_cast<R&>(o).record().TblType); }),
      raw("TblKey", [](AutoObject& o, std::span<Variant>) { return Variant(static_cast<R&>(o).record().TblKey); }),
      raw("TblUpdatable",
          [](AutoObject& o, std::span<Variant>) { return Variant(static_cast<R&>(o).record().TblUpdatable); }),
      raw("TblSQL", [](AutoObject& o, std::span<Variant>) { return Variant(static_cast<R&>(o).record().TblSQL); }),
      raw("TblGen", [](AutoObject& o, std::span<Variant>) { return Variant(static_cast<R&>(o).record().TblGen); }),
      raw("TblFldCnt",
          [](AutoObject& o, std::span<Variant>) { return Variant(static_cast<R&>(o).record().TblFldCnt()); }),
      raw("Fld",
          [](AutoObject& o, std::span<Variant> a) {
            const auto& fields = static_cast<R&>(o).record().TblFields;
            // A missing argument becomes 0 and is rejected as out of range. Indexes are 1-based.
            int32_t i = a.empty() ? 0 : toLong(a[0]);
            if (i < 1 || i > static_cast<int32_t>(fields.size())) throw AutoError(err::SubscriptOutOfRange);
            return Variant(Ref<AutoObject>(makeRef<SchemaFieldRecord>(fields[static_cast<size_t>(i - 1)])));
          }),
  });
  return t;
}

const MemberTable& SchemaFieldRecord::members() {
  using R = SchemaFieldRecord;
  // Turns a member pointer into a read-only getter, so each field property needs one line.
  auto get = [](auto member) {
    return [member](AutoObject& o, std::span<Variant>) { return Variant(static_cast<R&>(o).record().*member); };
  };
  static const MemberTable t("AGSchemaField", {
      raw("FldSync", get(&AGSchemaField::FldSync)),
      raw("FldSeq", get(&AGSchemaField::FldSeq)),
      raw("FldName", get(&AGSchemaField::FldName)),
      raw("FldType", get(&AGSchemaField::FldType)),
      raw("FldSupport", get(&AGSchemaField::FldSupport)),
      raw("FldSize", get(&AGSchemaField::FldSize)),
      raw("FldUniqueIdx", get(&AGSchemaField::FldUniqueIdx)),
      raw("FldZeroLen", get(&AGSchemaField::FldZeroLen)),
      raw("FldReq", get(&AGSchemaField::FldReq)),
      raw("FldIsPrimaryKey", get(&AGSchemaField::FldIsPrimaryKey)),
      raw("FldAutoIncrement", get(&AGSchemaField::FldAutoIncrement)),
      raw("FldAttribute", get(&AGSchemaField::FldAttribute)),
      raw("FldDefault", get(&AGSchemaField::FldDefault)),
      raw("FldQuoteS", get(&AGSchemaField::FldQuoteS)),
      raw("FldQuoteE", get(&AGSchemaField::FldQuoteE)),
      raw("FldCaption", get(&AGSchemaField::FldCaption)),
  });
  return t;
}

}  // namespace vareru

/*
 * Compares a project's current database with a fresh snapshot read from the same source, and
 * counts the differences. CheckDB reads the snapshot through LoadDB and stops on any ProjErr. It
 * then sums the counts for tables and views, custom views and reports, capped at INT16_MAX. When a
 * listing is passed, each check also writes one line per difference; the counts are the same with
 * or without it. Tables and views are matched by name and type together, and fields by exact name.
 */
#include "schema/schema_check.h"

#include <map>
#include <set>

#include "core/engine_state.h"
#include "model/diz.h"
#include "schema/database_loading.h"
#include "schema/diz_schema.h"
#include "schema/field_respelling.h"
#include "schema/schema_status.h"
#include "support/common_utils.h"
#include "support/diz_status.h"

namespace vareru {

namespace {

bool isTableOrView(const std::string& type) { return type == "TABLE" || type == "VIEW"; }

// Appends a line when listing.
void note(std::vector<std::string>* listing, std::string line) {
  if (listing) listing->push_back(std::move(line));
}

// Lists each differing property as `what old -> new`, with the project value first. Example: a
// project size of 50 and not required, where the database now gives 100 and required, yields `size
// 50 -> 100, required no -> yes`.
std::string changeDetail(const AGSchemaField& s, const DIZField& f) {
  std::string d;
  auto add = [&](const char* what, const std::string& from, const std::string& to) {
    if (from != to) d += std::string(d.empty() ? "" : ", ") + what + " " + from + " -> " + to;
  };
  auto yes = [](bool b) { return std::string(b ? "yes" : "no"); };
  add("type", std::to_string(f.FldType()), std::to_string(s.FldType));
  add("size", std::to_string(f.FldSize()), std::to_string(s.FldSize));
  add("unique", yes(f.FldUniqueIdx()), yes(s.FldUniqueIdx));
  add("zero length", yes(f.FldZeroLen()), yes(s.FldZeroLen));
  add("required", yes(f.FldReq()), yes(s.FldReq));
  add("auto-increment", yes(f.FldAutoIncrement()), yes(s.FldAutoIncrement));
  add("attributes", std::to_string(f.FldAttribute()), std::to_string(s.FldAttribute));
  return d;
}

// Compares the fields of a snapshot record with a table's: new + changed + the record's fields
// that are neither unchanged nor changed. Lists the fields added, changed and dropped.
struct FieldComparison {
  int32_t added = 0, changed = 0, unchanged = 0;
};

// A record field with no exact match counts as added even when it only respells a project field,
// so the counts never depend on the letter-case lookup.
FieldComparison compareFields(const AGSchemaTable& record, DIZTable& table, const std::string& what,
                              std::vector<std::string>* listing) {
  FieldComparison c;
  Ref<DIZFields> fields = table.Fields();
  std::set<std::string> respelled;  // project fields the database spells in other letter case
  auto recordHas = [&](const std::string& n) { return record.field(n) != nullptr; };
  for (const AGSchemaField& s : record.TblFields) {
    DIZField* f = fields->find(s.FldName);
    if (!f) {
      // Counted as any new name (the field is matched by its exact name), listed as what it is.
      ++c.added;
      // The letter-case lookup runs only when listing. Its sourceHas test is the record, so a
      // project field whose own spelling the record still has is not taken as renamed.
      DIZField* other = listing ? FieldInOtherCase(*fields, s.FldName, recordHas) : nullptr;
      // Respelled project fields are remembered so they are not listed again as dropped.
      if (other) respelled.insert(other->FldName());
      note(listing, what + " " + table.TblName() + ": field " +
                        (other ? "renamed: " + other->FldName() + " -> " + s.FldName + " (letter case)"
                               : "added: " + s.FldName));
    } else if (FieldChanged(s, *f)) {
      ++c.changed;
      note(listing, what + " " + table.TblName() + ": field changed: " + s.FldName + " (" + changeDetail(s, *f) + ")");
    } else {
      ++c.unchanged;
    }
  }
  if (listing) {
    // A project field is listed as dropped when the record has no field of its exact name and it
    // was not listed as renamed.
    for (int32_t i = 1, n = fields->Count(); i <= n; ++i)
      if (!recordHas(fields->at(i)->FldName()) && !respelled.count(fields->at(i)->FldName()))
        note(listing, what + " " + table.TblName() + ": field dropped: " + fields->at(i)->FldName());
  }
  return c;
}

}  // namespace

DatabaseSource attachedSource(DIZ& project) {
  DatabaseSource s;
  DIZDatabase* db = project.currentDatabase();
  // With no current database, the source is returned as default-constructed.
  if (!db) return s;
  s.name = db->DBName();
  s.type = db->DBType();
  s.uid = db->DBUID();
  s.pwd = db->DBPwd();
  s.path = db->DBPath();
  s.phyPath = db->DBPhyPath();
  s.useServerMapPath = db->DBUseServerMapPath();
  s.connStr = db->DBConnstr();
  s.schema = db->DBSchema();
  return s;
}

// Only these seven properties count; caption, default value and other settings never make a field
// changed.
bool FieldChanged(const AGSchemaField& s, const DIZField& f) {
  return s.FldType != f.FldType() || s.FldSize != f.FldSize() || s.FldUniqueIdx != f.FldUniqueIdx() ||
         s.FldZeroLen != f.FldZeroLen() || s.FldReq != f.FldReq() || s.FldAutoIncrement != f.FldAutoIncrement() ||
         s.FldAttribute != f.FldAttribute();
}

// The same seven properties, compared between two project fields, as CheckReports uses them for a
// report and its source table.
bool FieldChanged(const DIZField& s, const DIZField& f) {
  return s.FldType() != f.FldType() || s.FldSize() != f.FldSize() || s.FldUniqueIdx() != f.FldUniqueIdx() ||
         s.FldZeroLen() != f.FldZeroLen() || s.FldReq() != f.FldReq() ||
         s.FldAutoIncrement() != f.FldAutoIncrement() || s.FldAttribute() != f.FldAttribute();
}

int16_t CheckDB(DIZ& project) { return CheckDB(project, nullptr); }

int16_t CheckDB(DIZ& project, std::vector<std::string>* listing) {
  EngineState& e = engine();
  // ProjErr is cleared first, so the test after LoadDB sees only that read's error.
  e.ProjErr.clear();
  if (!project.currentDatabase()) {
    e.ProjErr = titled("Database not loaded!");
    return -1;
  }
  const DatabaseSource source = attachedSource(project);
  auto snapshot = makeRef<DIZSchema>();
  snapshot->LoadDB(source);
  if (!e.ProjErr.empty()) return -1;
  int32_t n = CheckTablesViews(project, *snapshot, listing);
  n += CheckCustomViews(project, listing);
  n += CheckReports(project, listing);
  // The sum is capped at INT16_MAX before narrowing, so it cannot wrap past the top of int16_t.
  return static_cast<int16_t>(std::min<int32_t>(n, INT16_MAX));
}

int32_t CheckTablesViews(DIZ& project, const DIZSchema& snapshot, std::vector<std::string>* listing) {
  showWaitStatus(project.lhWnd, "Checking Database...");
  StatusWindowGuard window;
  int32_t newTables = 0, changedTables = 0, removedTables = 0, keyChanges = 0, newFields = 0, changedFields = 0,
          surplus = 0;
  Ref<DIZTables> tables = project.currentDatabase()->tables();
  // The first project table or view of each name and kind, as a walk in collection order finds it.
  std::map<std::pair<std::string, std::string>, DIZTable*> projectTables;
  for (int32_t i = 1, n = tables->Count(); i <= n; ++i) {
    DIZTable* t = tables->at(i);
    const std::string type = t->TblType();
    if (isTableOrView(type)) projectTables.emplace(std::make_pair(t->TblName(), type), t);
  }
  std::set<std::pair<std::string, std::string>> inSnapshot;
  for (const AGSchemaTable& s : snapshot.database().tables) {
    inSnapshot.emplace(s.TblName, s.TblType);
    auto it = projectTables.find({s.TblName, s.TblType});
    // A snapshot table missing from the project counts once as a table and once for each of its
    // fields.
    if (it == projectTables.end()) {
      ++newTables;
      newFields += s.TblFldCnt();
      note(listing, s.TblType + " " + s.TblName + ": added (" + std::to_string(s.TblFldCnt()) + " fields)");
      continue;
    }
    DIZTable& t = *it->second;
    // An unloaded project table is neither compared nor counted as changed. Its name and type are
    // already in inSnapshot, so it is not dropped either.
    if (!t.TblLoaded()) continue;  // listed only: its fields are read when it is loaded
    // Only TABLE entries compare keys. Both keys pass through SortCommaList first, and an empty
    // key is shown as (none).
    if (s.TblType == "TABLE") {
      std::string mine = SortCommaList(Variant(t.TblKey())), theirs = SortCommaList(Variant(s.TblKey));
      if (mine != theirs) {
        ++keyChanges;
        note(listing, "TABLE " + s.TblName + ": primary key changed: " + (mine.empty() ? "(none)" : mine) + " -> " +
                          (theirs.empty() ? "(none)" : theirs));
      }
    }
    FieldComparison c = compareFields(s, t, s.TblType, listing);
    newFields += c.added;
    changedFields += c.changed;
    // A table also counts as changed when the field counts differ, which catches fields the
    // project has and the record lacks.
    if (c.added > 0 || c.changed > 0 || s.TblFldCnt() != t.Fields()->Count()) ++changedTables;
    // The record's fields that are neither unchanged nor changed are the added ones, so each added
    // field counts twice. Example: 10 record fields with 7 unchanged and 2 changed add 1 here
    // besides the 1 in newFields.
    surplus += s.TblFldCnt() - c.unchanged - c.changed;
  }
  for (int32_t i = 1, n = tables->Count(); i <= n; ++i) {
    DIZTable* t = tables->at(i);
    const std::string type = t->TblType();
    // A project table or view whose name and type the snapshot lacks is dropped. Each of its
    // fields adds to surplus.
    if (!isTableOrView(type) || inSnapshot.count({t->TblName(), type})) continue;
    ++removedTables;
    surplus += t->Fields()->Count();
    note(listing, type + " " + t->TblName() + ": dropped");
  }
  return newTables + changedTables + removedTables + keyChanges + newFields + changedFields + surplus;
}

int32_t CheckCustomViews(DIZ& project, std::vector<std::string>* listing) {
  showWaitStatus(project.lhWnd, "Checking Custom View...");
  StatusWindowGuard window;
  EngineState& e = engine();
  int32_t total = 0;
  Ref<DIZTables> tables = project.currentDatabase()->tables();
  // The connection string is worked out once and used for each custom view.
  const std::string connStr = CustomViewConnStr(project);
  for (int32_t i = 1, n = tables->Count(); i <= n; ++i) {
    DIZTable& view = *tables->at(i);
    if (view.TblType() != "CUSTOMVIEW") continue;
    try {
      auto snapshot = makeRef<DIZSchema>();
      // A result of 1 or 3 leaves the reason in ProjErr. It is stored on the view and listed, and
      // the view adds nothing to the total.
      if (snapshot->LoadADOCustomView(connStr, view.TblName(), view.TblCustomSQL()) >= 1) {
        view.setTblCustomError(e.ProjErr);
        note(listing, "CUSTOMVIEW " + view.TblName() + ": cannot be read: " + e.ProjErr);
        continue;
      }
      // A successful read clears any error kept on the view from an earlier check.
      view.setTblCustomError("");
      const AGSchemaTable& record = snapshot->table(1);
      FieldComparison c = compareFields(record, view, "CUSTOMVIEW", listing);
      // Example: 5 record fields with 3 unchanged and 1 changed give 1 added + 1 changed + (5 - 3
      // - 1) = 3.
      total += c.added + c.changed + (record.TblFldCnt() - c.unchanged - c.changed);
    } catch (const std::exception& ex) {
      // An exception on one view is kept in ProjErr, and the walk moves on to the next view.
      e.ProjErr = ex.what();
    }
  }
  return total;
}

int32_t CheckReports(DIZ& project, std::vector<std::string>* listing) {
  showWaitStatus(project.lhWnd, "Checking Report...");
  StatusWindowGuard window;
  EngineState& e = engine();
  int32_t total = 0;
  Ref<DIZTables> tables = project.currentDatabase()->tables();
  for (int32_t i = 1, n = tables->Count(); i <= n; ++i) {
    DIZTable& report = *tables->at(i);
    if (report.TblType() != "REPORT") continue;
    try {
      // The source is looked up by the report's TblRptSrc. If it is missing, the error is stored
      // on the report and the walk moves on.
      DIZTable* source = tables->find(report.TblRptSrc());
      if (!source) {
        e.ProjErr = titled("Source Table not found");
        report.setTblCustomError(e.ProjErr);
        note(listing, "REPORT " + report.TblName() + ": source table " + report.TblRptSrc() + " not found");
        continue;
      }
      int32_t added = 0, changed = 0, unchanged = 0;
      Ref<DIZFields> from = source->Fields(), to = report.Fields();
      // Only the source's fields are walked, so fields that only the report has are never counted.
      for (int32_t k = 1, m = from->Count(); k <= m; ++k) {
        DIZField& f = *from->at(k);
        DIZField* r = to->find(f.FldName());
        if (!r) {
          ++added;
          note(listing, "REPORT " + report.TblName() + ": field added: " + f.FldName());
        } else if (FieldChanged(f, *r)) {
          ++changed;
          note(listing, "REPORT " + report.TblName() + ": field changed: " + f.FldName());
        } else {
          ++unchanged;
        }
      }
      // As for custom views, the bracketed part equals the added fields, so each added field
      // counts twice.
      total += added + changed + (from->Count() - unchanged - changed);
    } catch (const std::exception& ex) {
      e.ProjErr = ex.what();
    }
  }
  return total;
}

}  // namespace vareru

/*
 * Builds the project's output pages. Each table in the current database gets one page per control
 * that applies to it, and each generated field gets one page per field control. When OtherGen is
 * on, the database copy, style sheets, "other" and "simple" pages and support files are added.
 * GenerationLoop carries the context, project, merged control list, check flag and overwrite
 * choice shared by all steps. selectControl makes each control current before its condition is
 * evaluated. In check mode pageToWrite writes nothing and only counts the paths mayWriteFile
 * accepts. Failures are reported as text in engine().ProjErr: each level appends its own line and
 * returns 0.
 */
#include "generate/generation_loop.h"

#include <algorithm>
#include <optional>

#include "core/engine_state.h"
#include "core/text.h"
#include "generate/conditions.h"
#include "generate/generation_context.h"
#include "generate/output_paths.h"
#include "generate/page_writer.h"
#include "generate/work_folders.h"
#include "model/diz.h"
#include "support/diz_status.h"
#include "template/diz_controls.h"

namespace vareru {

// context.controls is dereferenced here, so it must be set before the loop is built; a later
// change of that pointer is not seen by this loop.
GenerationLoop::GenerationLoop(GenerationContext& context, bool check)
    : context(context), project(context.project()), controls(*context.controls), check(check) {}

bool GenerationLoop::mayWriteFile(const std::string& path, bool allow) {
  return MayWriteFile(overwrite, path, allow, project.PromptOnOverwrite(), check, project.backupFile);
}

bool GenerationLoop::mayWriteFolder(const std::string& path, bool allow) {
  return MayWriteFolder(overwrite, path, allow, project.PromptOnOverwrite(), check, project.backupFile);
}

// A missing file is stored as an empty result too, so it is looked up once per loop like a present
// one and not read again.
std::optional<std::string> GenerationLoop::scriptText(const std::string& path) {
  auto it = scripts_.find(path);
  if (it == scripts_.end()) it = scripts_.emplace(path, readTextFile(path)).first;
  return it->second;
}

namespace {

constexpr const char* kCrLf = "\r\n";

// Sums in check mode count existing outputs; a count past what 16 bits hold stays at the top.
int16_t clamp16(int32_t n) { return static_cast<int16_t>(std::min<int32_t>(n, 32767)); }

// The control at position i, made the current control (scripts and conditions see it so).
DIZControl& selectControl(GenerationLoop& loop, int16_t i) {
  // Item(i) is called only to make the control current; positions are 1-based while items() is
  // 0-based, hence i - 1.
  loop.controls.Item(i);
  return *loop.controls.items()[static_cast<size_t>(i - 1)];
}

// The output file name of a control (its compatibility name when the project asks for it),
// and its extension.
std::string pageName(const GenerationLoop& loop, const DIZControl& c) {
  // The compatibility name is used only when the project asks for it and the control has one;
  // otherwise the regular name.
  if (loop.project.AppCompat() && !c.CtrlOFileCompat().empty()) return c.CtrlOFileCompat();
  return c.CtrlOFile();
}
std::string pageExtension(const GenerationLoop& loop, const DIZControl& c) {
  return loop.project.ResolveScriptExtension(c.CtrlOExt());
}

void cancelWhenAsked() {
  if (sharedStatus().StatusIsCancelled()) CancelGeneration();
}

// Where control `c` writes page `name`, or nothing in a check run, which only counts (in
// `counted`) the pages that would be written. A real run names the page in the status line
// and lets the user cancel before it is made.
std::optional<std::string> pageToWrite(GenerationLoop& loop, const DIZControl& c, const std::string& name,
                                       int32_t& counted) {
  if (loop.check) {
    // The path is resolved with the check flag set, and counted only when mayWriteFile allows it,
    // so counted grows by one per such page.
    if (loop.mayWriteFile(ResolveOutputPath(loop.project, c.CtrlOFolder(), name, true), true)) ++counted;
    return std::nullopt;
  }
  sharedStatus().DispStatus("Generating " + name + "...");
  cancelWhenAsked();
  return ResolveOutputPath(loop.project, c.CtrlOFolder(), name, false);
}

bool ControlAppliesToTable(GenerationLoop& loop, const DIZTable& table, const DIZControl& c) {
  // A table qualifies if it is generated, or if its comma-separated system units list names this
  // control's ID: units "a,b" with CtrlID "b" enables it even when TblGen is false.
  bool r = table.TblGen();
  const std::string units = table.TblSysGenUnits();
  if (!units.empty()) {
    for (const std::string& id : text::split(units, ","))
      if (id == c.CtrlID()) r = true;
  }
  if (!r) return false;
  const std::string type = table.TblType();
  const bool kindMatches = ((type == "CUSTOMVIEW" || type == "VIEW" || type == "TABLE") && c.CtrlType() == "table") ||
                           (type == "REPORT" && c.CtrlType() == "report");
  // The condition is evaluated last, only for a table that qualifies and a control of the matching
  // kind.
  return kindMatches && EvaluateCondition(loop.context, c.CtrlCond());
}

void PrepareTableContext(GenerationLoop& loop, DIZTable& table) {
  loop.context.tableVar = table.TblVar();
  if (!table.TblKey().empty()) {
    bool blob = false;
    Ref<DIZFields> fields = table.Fields();
    // The scan stops at the first FILE field; null entries count as not FILE.
    for (int32_t i = 1, n = fields->Count(); i <= n && !blob; ++i) {
      DIZField* f = fields->at(i);
      blob = f && f->FldHtmlTag() == "FILE";
    }
    // A keyless table returns early past this line, so its blob flag is left as it was.
    table.setTblBlob(blob);
    return;
  }
  // Pages that need a key to find their record cannot exist for a table without one.
  table.setTblAdd(false);
  table.setTblCopy(false);
  table.setTblView(false);
  table.setTblEdit(false);
  table.setTblInlineEdit(false);
  table.setTblDelete(false);
}

int16_t GenerateTablePages(GenerationLoop& loop, DIZTable& table) {
  EngineState& st = engine();
  int32_t n = 0;
  for (int16_t i = 1, count = static_cast<int16_t>(loop.controls.Count()); i <= count; ++i) {
    DIZControl& c = selectControl(loop, i);
    if (!ControlAppliesToTable(loop, table, c)) continue;
    const std::string name = MakeOutputName(loop.project, table.TblVar(), "", pageName(loop, c), pageExtension(loop, c));
    const std::optional<std::string> path = pageToWrite(loop, c, name, n);
    if (!path) continue;
    WriteTablePage(loop, table, TempScriptPath(c), *path, c);
    // On failure the count is dropped and 0 returned, after adding the table name and control ID
    // to the error text.
    if (!st.ProjErr.empty()) {
      st.ProjErr += st.ProductName + ": Generate Table " + table.TblName() + " " + c.CtrlID() + " page error" + kCrLf;
      return 0;
    }
  }
  return clamp16(n);
}

int16_t GenerateFieldPages(GenerationLoop& loop, DIZField& field) {
  // The field becomes current even when it is not generated, before the check below.
  loop.context.CurrentField = Ref<DIZField>(&field);
  if (!field.FldGenerate()) return 0;
  int32_t n = 0;
  for (int16_t i = 1, count = static_cast<int16_t>(loop.controls.Count()); i <= count; ++i) {
    DIZControl& c = selectControl(loop, i);
    if (c.CtrlType() != "field" || !EvaluateCondition(loop.context, c.CtrlCond())) continue;
    const std::string name =
        MakeOutputName(loop.project, loop.context.tableVar, field.FldVar(), pageName(loop, c), pageExtension(loop, c));
    const std::optional<std::string> path = pageToWrite(loop, c, name, n);
    if (!path) continue;
    WriteFieldPage(loop, field, TempScriptPath(c), *path, c);
    // Unlike the table and other pages, this returns the partial count; the caller sees ProjErr
    // and reports.
    if (!engine().ProjErr.empty()) break;  // the caller names the table and field
  }
  return clamp16(n);
}

int16_t GenerateOtherPages(GenerationLoop& loop, std::string_view kinds, bool otherOverwrite) {
  EngineState& st = engine();
  std::vector<std::string> wanted;
  // Kinds are trimmed and lowercased, and control types lowercased, so "other, Simple" matches
  // types "OTHER" and "simple".
  for (const std::string& k : text::split(kinds, ",")) wanted.push_back(text::lower(text::trimSpaces(k)));
  int32_t n = 0;
  for (int16_t i = 1, count = static_cast<int16_t>(loop.controls.Count()); i <= count; ++i) {
    DIZControl& c = selectControl(loop, i);
    const std::string kind = text::lower(c.CtrlType());
    if (std::find(wanted.begin(), wanted.end(), kind) == wanted.end()) continue;
    if (!EvaluateCondition(loop.context, c.CtrlCond())) continue;
    // A "simple" page keeps its name exactly as the control file gives it.
    const std::string name = kind == "simple" ? pageName(loop, c) + "." + pageExtension(loop, c)
                                              : MakeOutputName(loop.project, "", "", pageName(loop, c), pageExtension(loop, c));
    const std::optional<std::string> path = pageToWrite(loop, c, name, n);
    if (!path) continue;
    WriteOtherPage(loop, TempScriptPath(c), *path, otherOverwrite, c);
    if (!st.ProjErr.empty()) {
      st.ProjErr += st.ProductName + ": Generate " + c.CtrlID() + " page error" + kCrLf;
      return 0;
    }
  }
  return clamp16(n);
}

}  // namespace

int16_t GenerateControls(GenerationLoop& loop) {
  EngineState& st = engine();
  GenerationContext& ctx = loop.context;
  // The overwrite choice and progress start fresh for each run of the loop.
  loop.overwrite = OverwriteState{};
  loop.PagesTotal = 0;
  DIZDatabase* db = loop.project.currentDatabase();
  if (!db) return 0;
  Ref<DIZTables> tables = db->tables();
  const int32_t tableCount = tables->Count();

  // Counting pass: the progress base, and the tables that cannot be generated marked so.
  for (int32_t i = 1; i <= tableCount; ++i) {
    Ref<DIZTable> table(tables->at(i));
    if (!table) continue;
    // The flag stays cleared, so the second pass also skips these tables' table and field pages,
    // unless their system units list names a control.
    if (table->Fields()->Count() == 0 || !table->TblCustomError().empty()) table->setTblGen(false);
    ctx.CurrentTable = table;
    // This also clears the keyed page flags of keyless tables, so the conditions counted here see
    // the same flags as generation.
    PrepareTableContext(loop, *table);
    for (int16_t k = 1, count = static_cast<int16_t>(loop.controls.Count()); k <= count; ++k) {
      DIZControl& c = selectControl(loop, k);
      if ((c.CtrlType() == "table" || c.CtrlType() == "report") && ControlAppliesToTable(loop, *table, c)) {
        ++loop.PagesTotal;
      }
    }
  }
  loop.PagesDone = 0;
  ctx.CurrentTable = nullptr;
  ctx.CurrentField = nullptr;

  int32_t sum = 0;
  const bool other = loop.project.OtherGen();
  if (other) {
    // The database copy comes before any table, and its count is already in sum when the first
    // table is checked below.
    sum = CopyDatabase(loop);
    if (!st.ProjErr.empty()) return 0;
  }

  for (int16_t i = 1; i <= tableCount; ++i) {
    Ref<DIZTable> table = tables->Seq(i);
    if (!table) continue;
    // Table pages run for listed system units even when TblGen is false; field pages below need
    // TblGen.
    if (!table->TblSysGenUnits().empty() || table->TblGen()) {
      ctx.CurrentTable = table;
      PrepareTableContext(loop, *table);
      sum += GenerateTablePages(loop, *table);
      // In check mode the first table with an existing output settles the answer.
      if (sum > 0) return clamp16(sum);
      if (!st.ProjErr.empty()) return 0;
    }
    if (!table->TblGen()) continue;
    Ref<DIZFields> fields = table->Fields();
    for (int32_t k = 1, n = fields->Count(); k <= n; ++k) {
      Ref<DIZField> field(fields->at(k));
      if (!field || !field->FldGenerate()) continue;
      // Field page names use context.tableVar, which was set for this same table by
      // PrepareTableContext above, since TblGen is true here.
      ctx.CurrentTable = tables->Item(Variant(table->TblName()));
      ctx.CurrentField = field;
      fields->SetItem(Variant(field->FldName()));
      sum += GenerateFieldPages(loop, *field);
      if (!st.ProjErr.empty()) {
        st.ProjErr += st.ProductName + ": Generate Table " + table->TblName() + " Field " + field->FldName() +
                      " page error" + kCrLf;
        return 0;
      }
    }
  }
  // Without OtherGen the run ends after the tables.
  if (!other) return clamp16(sum);

  // Style sheets and other pages are made with no current table.
  ctx.CurrentTable = nullptr;
  sum += GenerateStyleSheets(loop);
  if (!st.ProjErr.empty()) return 0;
  sum += GenerateOtherPages(loop, "other,simple", loop.project.OtherOverwrite());
  if (!st.ProjErr.empty()) return 0;
  sum += CopySupportFiles(loop);
  if (!st.ProjErr.empty()) return 0;
  return clamp16(sum);
}

}  // namespace vareru

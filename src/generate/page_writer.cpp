/*
 * Writes one generated page. writePage asks the loop whether the output may be written, fetches
 * the compiled script, runs it on the shared script host, tidies the result as CtrlSpace says and
 * writes it. The three public functions differ only in the page kind, which sets the script level
 * and the error text, and in the overwrite switch and table they pass. Failures are left in
 * ProjErr for the loop.
 */
#include "generate/page_writer.h"

#include <system_error>

#include "core/engine_state.h"
#include "generate/file_copy.h"
#include "generate/generated_text.h"
#include "generate/generation_context.h"
#include "generate/generation_loop.h"
#include "generate/output_paths.h"
#include "generate/work_folders.h"
#include "host/ag_script.h"
#include "model/diz.h"
#include "support/atomic_file.h"
#include "support/common_utils.h"
#include "support/diz_status.h"
#include "template/diz_control.h"

namespace vareru {

namespace {

enum class Page { Table, Field, Other };

void writePage(GenerationLoop& loop, Page kind, bool overwriteSwitch, const std::string& script,
               const std::string& path, const DIZControl& control, DIZTable* table) {
  EngineState& st = engine();
  // Both the page's own switch and the control's CtrlOverwrite must permit replacing an existing
  // page.
  const bool allow = overwriteSwitch && control.CtrlOverwrite();
  if (loop.mayWriteFile(path, allow)) {
    std::optional<std::string> code = loop.scriptText(script);
    if (!code) {
      st.ProjErr = "File " + script + (kind == Page::Field ? " not found. Generation aborted" : " not found. Generation aborted.");
      RaiseProjErr();
    }
    // Only table pages look up their table by name in the project's database before the script
    // runs.
    if (table) loop.project.db()->tables()->Item(Variant(table->TblName()));
    Ref<AGScript> host = sharedScriptHost();
    // Without a script host the page text is empty. Other pages run at level 1, table and field
    // pages at level 2.
    std::string out =
        host ? host->BuildNewCode(*code, kind == Page::Other ? 1 : 2, st.ScriptTimeout) : std::string();
    // A script that failed leaves the page it would replace as it was; the loop reports the
    // failure and stops.
    if (!st.ProjErr.empty()) return;
    out = control.CtrlSpace() ? TidyGeneratedText(out, st.ProductName, loop.project.libraryVersion())
                              : TrimLeadingBlankLines(out);
    std::string_view folder = folderPart(path);
    // A path with no folder part gets no folder created.
    if (!folder.empty()) CreateFolderPath(folder);
    try {
      writeRunOutput(diskPath(path), out);
    } catch (const std::exception& e) {
      // A failed write returns early and also skips the progress step below, even for a table
      // page.
      st.ProjErr = st.ProductName + ": Cannot write \"" + path + "\": " + failureReason(e) + ".";
      return;
    }
  }
  // Progress counts table pages that were skipped as well as written ones; for example, 3 of 12
  // passes Percent(3, 12).
  if (kind == Page::Table) {
    loop.PagesDone += 1;
    sharedStatus().SetStatus(Variant(Percent(loop.PagesDone, loop.PagesTotal)));
  }
}

}  // namespace

void WriteTablePage(GenerationLoop& loop, DIZTable& table, const std::string& script, const std::string& path,
                    const DIZControl& control) {
  writePage(loop, Page::Table, table.TblOverwrite(), script, path, control, &table);
}

void WriteFieldPage(GenerationLoop& loop, DIZField&, const std::string& script, const std::string& path,
                    const DIZControl& control) {
  const Ref<DIZTable>& table = loop.context.CurrentTable;
  // Without a current table the switch is false, the same as for a table that forbids overwriting.
  writePage(loop, Page::Field, table && table->TblOverwrite(), script, path, control, nullptr);
}

void WriteOtherPage(GenerationLoop& loop, const std::string& script, const std::string& path, bool otherOverwrite,
                    const DIZControl& control) {
  writePage(loop, Page::Other, otherOverwrite, script, path, control, nullptr);
}

}  // namespace vareru

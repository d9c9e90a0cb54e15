// The style sheets of the application: the project style sheet (the template's style sheet
// expanded for the project, then the project's own styles), one per chart, and the extra style
// sheet the CSS setting names.
#include <system_error>

#include "core/engine_state.h"
#include "core/text.h"
#include "core/variant_convert.h"
#include "generate/file_copy.h"
#include "generate/generation_context.h"
#include "generate/generation_loop.h"
#include "generate/output_paths.h"
#include "generate/template_compiler.h"
#include "generate/work_folders.h"
#include "model/diz.h"
#include "support/atomic_file.h"
#include "support/common_utils.h"
#include "support/diz_status.h"

namespace vareru {

namespace {

// A style sheet path from the settings: a relative one names a file of the unpacked template
// package, not one of whatever folder the process happens to run in.
std::string packageFile(const std::string& path) {
  std::string p(text::trimSpaces(path));
  if (p.empty() || isPathSeparator(p.front()) || (p.size() >= 2 && p[1] == ':')) return p;
  return joinPath(ScriptFolder(), p);
}

bool copyChartSheets(GenerationLoop& loop) {
  DIZ& project = loop.project;
  const std::string src = packageFile(project.AppChartCssFile());
  DIZDatabase* db = project.currentDatabase();
  if (!db || !isExistingFile(src)) return true;
  Ref<DIZTables> tables = db->tables();
  for (int32_t i = 1, n = tables->Count(); i <= n; ++i) {
    DIZTable* table = tables->at(i);
    if (!table || !table->TblGen()) continue;
    Ref<DIZCharts> charts = table->Charts();
    for (int32_t k = 1, m = charts->Count(); k <= m; ++k) {
      DIZChart* chart = charts->at(k);
      if (!chart || !chart->ShowChart()) continue;
      std::string name = chart->ChartUseGlobalCss() ? std::string(fileNamePart(src))
                                                    : table->TblVar() + chart->ChartVar() + ".css";
      if (project.OutputNameLCase()) name = text::lower(name);
      const std::string dest = ResolveOutputPath(project, project.AppCssFolder(), name, false);
      // A chart's style sheet is the user's to change once it is there.
      if (isExistingFile(dest)) continue;
      try {
        copyFileAtomically(diskPath(src), diskPath(dest));
      } catch (const std::exception&) {
        engine().ProjErr = "Copying to file \"" + dest + "\" failed!";
        return false;
      }
    }
  }
  return true;
}

}  // namespace

int16_t GenerateStyleSheets(GenerationLoop& loop) {
  EngineState& st = engine();
  DIZ& project = loop.project;
  std::string name = project.ProjName() + ".css";
  if (project.OutputNameLCase()) name = text::lower(name);
  const std::string path = ResolveOutputPath(project, project.AppCssFolder(), name, loop.check);
  const bool ok = loop.mayWriteFile(path, project.OtherOverwrite());
  if (loop.check) return ok ? 1 : 0;

  if (ok) {
    // The template style sheet is optional: without one the project style sheet holds the
    // project's own styles.
    std::string text;
    const std::string cssFile = packageFile(toString(ReadRegistryValue("HKCU", st.regKeys.general, "CssFile")));
    if (!cssFile.empty()) {
      if (std::optional<std::string> tpl = readTextFile(cssFile)) {
        text = ExpandTemplateText(loop.context, *tpl);
        // A style sheet template that does not compile or run stops the run with its message,
        // and the previous style sheet stays.
        if (!st.ProjErr.empty()) return 0;
      }
    }
    text += project.CssStyles();
    try {
      writeRunOutput(diskPath(path), text);
    } catch (const std::exception& e) {
      st.ProjErr = st.ProductName + ": Cannot write \"" + path + "\": " + failureReason(e) + ".";
      return 0;
    }
  }

  if (!copyChartSheets(loop)) return 0;

  const std::string css = project.CSS();
  if (css.empty()) return 0;
  const std::string dest = ResolveOutputPath(project, "", fileNamePart(css), false);
  if (css == dest) return 0;
  if (loop.mayWriteFile(dest, project.OtherOverwrite())) {
    sharedStatus().DispStatus("copying css...");
    if (isExistingFile(css)) {
      try {
        copyFileAtomically(diskPath(css), diskPath(dest));
      } catch (const std::exception&) {
        st.ProjErr = "Copying to file \"" + dest + "\" failed!";
      }
    }
  }
  return 0;
}

}  // namespace vareru

/*
 * Adds reports and charts to the current database of a project. Each failure is reported in
 * ProjErr, which is cleared on success. LoadReport makes a new table entry of type REPORT from a
 * loaded source table. It copies the project's paging and export settings and each field's
 * settings, then switches the copied fields off for add, view, edit, search and register.
 * LoadChart and CopyChart add an entry to a table's chart collection; the copy takes its settings
 * from an existing chart.
 */
#include "schema/reports_and_charts.h"

#include "core/engine_state.h"
#include "model/diz.h"
#include "schema/schema_status.h"
#include "schema/setting_copy.h"

namespace vareru {

namespace {

// The current database, or null with the "not loaded" message.
DIZDatabase* loadedDatabase(DIZ& project) {
  DIZDatabase* db = project.currentDatabase();
  // The null result is returned together with the message, for the caller to stop on.
  if (!db) engine().ProjErr = titled("Database not loaded!");
  return db;
}

// The chart's table, or null with the message charts give for a missing one.
DIZTable* chartTable(DIZ& project, const std::string& tableName) {
  DIZDatabase* db = loadedDatabase(project);
  if (!db) return nullptr;
  DIZTable* t = db->tables()->find(tableName);
  if (!t) engine().ProjErr = titled("Chart source " + tableName + " not exist!");
  return t;
}

DIZChart* addChart(DIZTable& t, const std::string& name) {
  Ref<DIZCharts> charts = t.Charts();
  // A failed Add sets the failure message and gives null, which LoadChart and CopyChart pass on as
  // false.
  if (!charts->Add(name)) {
    engine().ProjErr = titled("Add Chart " + name + " failed!");
    return nullptr;
  }
  return charts->find(name);
}

}  // namespace

bool LoadReport(DIZ& project, const std::string& tableName, const std::string& fromTableName) {
  EngineState& e = engine();
  DIZDatabase* db = loadedDatabase(project);
  if (!db) return false;
  Ref<DIZTables> tables = db->tables();
  DIZTable* source = tables->find(fromTableName);
  // An existing name is rejected before the source is checked, so that message wins when both
  // fail.
  if (tables->find(tableName)) {
    e.ProjErr = titled("Table/View " + tableName + " already exists!");
    return false;
  }
  if (!source || !source->TblLoaded()) {
    e.ProjErr = titled("Table/View " + fromTableName + " not exist or loaded!");
    return false;
  }
  showWaitStatus(project.lhWnd, "Loading " + tableName + "...");
  StatusWindowGuard window;
  bool added = false;
  try {
    // Add can throw for a name that differs from a listed one only in letter case, so it is caught
    // here.
    added = tables->Add(tableName);
  } catch (const AutoError&) {
    // A name that differs from a listed one only in letter case cannot be kept beside it.
    e.ProjErr = titled("Table/View " + tableName + " already exists!");
    added = false;
  }
  if (!added) return false;
  // The new entry is marked loaded and generated at once, because its fields are copied from the
  // source instead of read from the database.
  DIZTable& report = *tables->find(tableName);
  report.setTblType("REPORT");
  report.setTblRptSrc(fromTableName);
  report.setTblLoaded(true);
  report.setTblGen(true);
  report.LoadTableDefault();
  report.setTblRecPerPage(project.RecPerPage());
  report.setTblRecPerPageList(project.RecPerPageList());
  report.setTblPagerStyle(project.PagerStyle());
  report.setTblTopPageLink(project.TopPageLink());
  report.setTblExportHtml(project.ExportHtml());
  report.setTblExportWord(project.ExportWord());
  report.setTblExportExcel(project.ExportExcel());
  Ref<DIZFields> from = source->Fields(), to = report.Fields();
  for (int32_t i = 1, n = from->Count(); i <= n; ++i) {
    DIZField* f = from->at(i);
    const std::string name = f->FldName();
    // A name the report already holds is skipped rather than overwritten.
    if (!to->Add(name)) continue;
    DIZField* copy = to->find(name);
    // Every setting but the name is copied, so each copy keeps the name it was added under.
    copySettings(f->bag(), copy->bag(), [](const AGProperty& p) { return p.Name() != "FldName"; });
    // The copied fields start excluded from the add, view, edit, search, basic search and register
    // pages.
    copy->setFldAdd(false);
    copy->setFldView(false);
    copy->setFldEdit(false);
    copy->setFldSearch(false);
    copy->setFldBasicSearch(false);
    copy->setFldRegister(false);
  }
  window.close();
  e.ProjErr.clear();
  return true;
}

bool LoadChart(DIZ& project, const std::string& chartName, const std::string& tableName) {
  DIZTable* t = chartTable(project, tableName);
  if (!t) return false;
  // The duplicate check comes first so a taken name gets its own message rather than the generic
  // add failure.
  if (t->Charts()->ChartExist(Variant(chartName))) {
    engine().ProjErr = titled("Chart " + chartName + " already exists!");
    return false;
  }
  if (!addChart(*t, chartName)) return false;
  engine().ProjErr.clear();
  return true;
}

bool CopyChart(DIZ& project, const std::string& oldChartName, const std::string& newChartName,
               const std::string& tableName) {
  DIZTable* t = chartTable(project, tableName);
  if (!t) return false;
  Ref<DIZCharts> charts = t->Charts();
  DIZChart* old = charts->find(oldChartName);
  if (!old) {
    engine().ProjErr = titled("Chart " + oldChartName + " not exists!");
    return false;
  }
  if (charts->ChartExist(Variant(newChartName))) {
    engine().ProjErr = titled("Chart " + newChartName + " already exists!");
    return false;
  }
  // The source chart is held by a Ref across the Add below, which changes the collection.
  Ref<DIZChart> keep(old);  // the copy's settings come from it
  DIZChart* copy = addChart(*t, newChartName);
  if (!copy) return false;
  copySyncSettings(keep->bag(), copy->bag());
  engine().ProjErr.clear();
  return true;
}

}  // namespace vareru

// Per-user defaults: the first-run copy, LoadDefault/SaveDefault round trips, and the
// generation defaults of new tables and fields.
#include <gtest/gtest.h>

#include "model/diz.h"
#include "model_fixture.h"
#include "model/db_context.h"
#include "support/common_utils.h"

using namespace vareru;

// With both registry files empty there is nothing for the first-run copy to bring over, so the
// user branch still has no Language value after a project is built.
TEST_F(EmptyRegistry, NothingStoredAndTheFirstRunCopyRepeats) {
  DIZ proj;
  const std::string general = engine().regKeys.general;
  EXPECT_TRUE(ReadRegistryValue("HKCU", general, "Language").isEmpty());
  DIZTable table;
  // Even with nothing stored, the table's entry already holds a Boolean, so the getter on the next
  // line reads a real false.
  EXPECT_EQ(table.bag().at("TblOverwrite").Value().type(), VT::Boolean);  // entity defaults convert directly
  EXPECT_FALSE(table.TblOverwrite());
  // The project's Cache entry, by contrast, stays the empty Variant until something is stored.
  EXPECT_TRUE(proj.bag().at("Cache").Value().isEmpty());  // project defaults go through the text form
}

// The fixture copies the packaged machine.reg before the test, and constructing the project copies
// it into the user branch. The values then reach the project, the engine's ScriptTimeout and date
// format, new fields and new charts.
TEST_F(InstalledDefaults, FirstRunCopiesTheMachineBranch) {
  DIZ proj;
  EXPECT_EQ(toString(ReadRegistryValue("HKCU", engine().regKeys.general, "Language")), "english.xml");
  EXPECT_EQ(proj.RecPerPage(), 20);
  // The copied value arrives typed as Integer, not as the text it was stored as.
  EXPECT_EQ(proj.bag().at("RecPerPage").Value().type(), VT::Integer);
  EXPECT_EQ(proj.codepage(), 65001);
  EXPECT_TRUE(proj.Cache());
  EXPECT_EQ(proj.CharSet(), "utf-8");
  EXPECT_EQ(engine().ScriptTimeout, 60000);
  EXPECT_EQ(engine().dbContext.DefaultDateFormat, 6);
  // Neither the field nor the chart is given the project, yet both read the installed defaults.
  DIZField field;
  EXPECT_EQ(field.FldNumDigits(), 2);
  DIZChart chart;
  EXPECT_EQ(chart.ChartWidth(), 550);
}

// The first project lives in an inner scope and is destroyed before `again` is built, so the
// second project can only get its settings back from the registry.
TEST_F(EmptyRegistry, SaveDefaultBringsSettingsBackWithTheirTypes) {
  {
    DIZ proj;
    proj.setCache(true);
    proj.setRecPerPage(33);
    proj.setCSS("site.css");
    // Setting the empty Variant checks that SaveDefault leaves this setting out: the registry read
    // below finds no RecPerRow under the project key.
    proj.bag().at("RecPerRow").setValue(Variant());  // never set: not written as a number
    proj.AddExtension("ext", "ext.zip");
    // MaxUploadSize is a database setting and needs a current database to be set on. A fresh
    // DIZDatabase with no project still reads 1000 afterwards.
    proj.databases()->Add("db");
    proj.setCurrentDatabaseName("db");
    proj.db()->setMaxUploadSize(1000);
    // userCode and backupFile are plain members rather than bag entries, but SaveDefault stores
    // them as well.
    proj.userCode = "user.vbs";
    proj.backupFile = true;
    // Besides the project key, SaveDefault writes the extension under the extensions key. Cache
    // comes back as a Boolean and RecPerPage as an Integer.
    proj.SaveDefault();
  }
  DIZ again;
  EXPECT_EQ(again.bag().at("Cache").Value().type(), VT::Boolean);
  EXPECT_TRUE(again.Cache());
  EXPECT_EQ(again.bag().at("RecPerPage").Value().type(), VT::Integer);
  EXPECT_EQ(again.RecPerPage(), 33);
  EXPECT_EQ(again.CSS(), "site.css");
  EXPECT_TRUE(ReadRegistryValue("HKCU", engine().regKeys.project, "RecPerRow").isEmpty());
  EXPECT_EQ(toString(ReadRegistryValue("HKCU", engine().regKeys.extensions, "ext")), "ext.zip");
  EXPECT_EQ(again.userCode, "user.vbs");
  EXPECT_TRUE(again.backupFile);
  DIZDatabase db;
  EXPECT_EQ(db.MaxUploadSize(), 1000);
}

// LoadDefault overwrites whatever was set before with one fixed group of values, the same ones a
// new project starts with.
TEST_F(EmptyRegistry, LoadDefaultAssignsTheFixedValues) {
  DIZ proj;
  proj.setSecType("Static");
  proj.setAutoSync(false);
  proj.setPagerStyle(5);
  proj.setIncFiles("x");
  proj.LoadDefault();
  EXPECT_EQ(proj.SecType(), "None");
  EXPECT_TRUE(proj.AutoSync());
  EXPECT_EQ(proj.PagerStyle(), 2);
  EXPECT_EQ(proj.IncFiles(), "");
}

// Each row lists what LoadTableDefault gives one table kind. Only TABLE turns on edit, add, view
// and copy. Only REPORT turns off updating, search and the report source.
TEST_F(EmptyRegistry, TableDefaultsByKind) {
  struct Case {
    const char* type;
    bool edit, updatable;
    const char* search;
    bool rptSrcSet;
  } cases[] = {
      {"TABLE", true, true, "BASIC", true},
      {"VIEW", false, true, "BASIC", true},
      {"CUSTOMVIEW", false, true, "BASIC", true},
      {"REPORT", false, false, "NONE", false},
  };
  // SecDefault on the engine's shared DB context becomes every table's TblSecurity.
  engine().dbContext.SecDefault = "Admin";
  for (const Case& c : cases) {
    DIZTable t;
    // The space in the name shows how TblVar is derived: "Order Details" becomes "Order_Details",
    // while the caption keeps the space.
    t.setTblName("Order Details");
    t.setTblType(c.type);
    t.setTblGen(true);
    // For TABLE, LoadTableDefault clears this SQL; the other kinds keep "select 1".
    t.setTblSQL("select 1");
    t.LoadTableDefault();
    // All four kinds run in one test, so the trace names the kind that failed.
    SCOPED_TRACE(c.type);
    EXPECT_EQ(t.TblCaption(), "Order Details");
    EXPECT_EQ(t.TblVar(), "Order_Details");
    EXPECT_TRUE(t.TblList());
    EXPECT_EQ(t.TblEdit(), c.edit);
    EXPECT_EQ(t.TblAdd(), c.edit);
    EXPECT_EQ(t.TblView(), c.edit);
    EXPECT_EQ(t.TblCopy(), c.edit);
    EXPECT_EQ(t.TblSQL(), c.edit ? "" : "select 1");
    EXPECT_EQ(t.TblUpdatable(), c.updatable);
    EXPECT_EQ(t.TblSrchType(), c.search);
    EXPECT_EQ(t.TblSecurity(), "Admin");
    // The three non-report kinds end with TblGen false although it was set true, and their report
    // source is the table name with report type "list".
    EXPECT_EQ(t.TblGen(), !c.rptSrcSet);  // a report keeps TblGen
    EXPECT_EQ(t.TblRptSrc(), c.rptSrcSet ? "Order Details" : "");
    EXPECT_EQ(t.TblReportType(), c.rptSrcSet ? "list" : "");
  }
}

// Type 203 gives a TEXTAREA of 35 columns searched with LIKE. FldVar is the name with "x_" in
// front, and the caption is copied from the name.
TEST_F(EmptyRegistry, FieldDefaults) {
  DIZField memo;
  memo.setFldName("Notes");
  SetFldTypeADO(memo, 203);
  memo.LoadFldDefault();
  EXPECT_FALSE(memo.FldList());
  EXPECT_TRUE(memo.FldEdit());
  EXPECT_TRUE(memo.FldView());
  EXPECT_EQ(memo.FldHtmlTag(), "TEXTAREA");
  EXPECT_EQ(memo.FldTagCols(), 35);
  EXPECT_EQ(memo.FldSrchOpr(), "LIKE");
  EXPECT_TRUE(memo.FldBasicSearch());
  EXPECT_EQ(memo.FldVar(), "x_Notes");
  EXPECT_EQ(memo.FldCaption(), "Notes");
  EXPECT_EQ(memo.FldGpDigits(), -2);
  EXPECT_EQ(memo.FldTagAPrefix(), "None");

  // This auto-increment field is not offered on add and gets no input tag ("NO", size 0), yet it
  // validates as INTEGER. The caption set beforehand survives LoadFldDefault.
  DIZField id;
  id.setFldName("OrderID");
  SetFldTypeADO(id, 3);
  id.setFldAutoIncrement(true);
  id.setFldCaption("Order");
  id.LoadFldDefault();
  EXPECT_FALSE(id.FldAdd());
  EXPECT_EQ(id.FldHtmlTag(), "NO");
  EXPECT_EQ(id.FldTagSize(), 0);
  EXPECT_EQ(id.FldValidate(), "INTEGER");
  EXPECT_EQ(id.FldSrchOpr(), "=");
  EXPECT_EQ(id.FldCaption(), "Order");
}

// A plain TEST without the fixture: it touches no registry, only the engine's shared DB context.
TEST(DBContextRules, DbmsKindsAndQuoting) {
  struct Kind { const char* name; DBMSKind kind; } kinds[] = {
      {"Microsoft SQL Server", DBMSKind::SqlServer}, {"SQL Anywhere", DBMSKind::Other}, {"Oracle", DBMSKind::Oracle},
      {"MS Jet", DBMSKind::Access}, {"MS JET", DBMSKind::Other}, {"ACCESS", DBMSKind::Access}, {"MySQL", DBMSKind::MySql},
      {"MariaDB", DBMSKind::MySql}, {"", DBMSKind::Other}, {"PostgreSQL", DBMSKind::Other},
  };
  // "MS Jet" and "ACCESS" map to Access but "MS JET" does not, so that name is matched with its
  // case. Empty and unknown names give Other.
  for (const Kind& k : kinds) EXPECT_EQ(GetDBMSKind(k.name), k.kind) << k.name;

  // The context's quote characters come from the project's style and the DBMS; QuoteName
  // doubles a closing quote inside the name.
  struct Quote { const char* style; const char* dbms; const char* name; const char* quoted; } quotes[] = {
      {"Automatic", "PostgreSQL", "Order Details", "\"Order Details\""},
      {"Automatic", "SQL Anywhere", "Order Details", "Order Details"},
      {"Automatic", "ACCESS", "Order Details", "[Order Details]"},
      {"Automatic", "MySQL", "Order `Details`", "`Order ``Details```"},
      {"Double Quote", "ACCESS", "Order Details", "\"Order Details\""},
      {"None", "ACCESS", "Order Details", "Order Details"},
      {"Single Quote", "", "Order's", "'Order''s'"},
      {"Square Bracket", "MySQL", "Order Details", "[Order Details]"},
      {"Backquote", "", "Order Details", "`Order Details`"},
  };
  // SQLQuote must be set before SetQuoteChars, which reads it together with the DBMS. For example,
  // Automatic with MySQL picks backquotes, so "Order `Details`" becomes "`Order ``Details```" as
  // each inner backquote is doubled.
  for (const Quote& q : quotes) {
    engine().dbContext.SQLQuote = q.style;
    SetQuoteChars(q.dbms);
    EXPECT_EQ(QuoteName(q.name), q.quoted) << q.style << " " << q.dbms;
  }
}

TEST(DBContextRules, TypeDependentFieldDefaults) {
  // There is no fixture here to reset the context, so the test starts from a fresh DBContext and
  // resets it again at the end.
  engine().dbContext = DBContext{};
  DIZField blob;
  blob.setFldName("Photo");
  SetFldTypeADO(blob, 205);
  // A field of type 205 is marked unsupported, becomes a FILE input, and names itself in
  // FldHrefFld.
  SetFldHtmlTagDefault(blob);
  EXPECT_FALSE(blob.FldSupport());
  EXPECT_EQ(blob.FldHtmlTag(), "FILE");
  EXPECT_EQ(blob.FldHrefFld(), "Photo");

  DIZField flag;
  SetFldTypeADO(flag, 11);
  SetFldHtmlTagDefault(flag);
  // With the default context a flag stores "1" and "0" labelled Yes and No. Once DBMSName is
  // ACCESS, a second SetFldHtmlTagDefault call rewrites them to store "Yes" and "No".
  EXPECT_EQ(flag.FldTagValues(), "\"1\",\"Yes\"\r\n\"0\",\"No\"");
  engine().dbContext.DBMSName = "ACCESS";
  SetFldHtmlTagDefault(flag);
  EXPECT_EQ(flag.FldTagValues(), "\"Yes\",\"Yes\"\r\n\"No\",\"No\"");
  DIZField when;
  SetFldTypeADO(when, 135);
  // Setting the type alone sets the start quote: "#" for type 135, whereas the project-file test
  // shows "'" for type 202.
  EXPECT_EQ(when.FldQuoteS(), "#");

  // Format 6 replaces the preset "KEEP" with USDATE and sets the Date/Time format type; format 0
  // changes neither. FldDtFormat copies the context's format in both cases.
  for (int16_t fmt : {0, 6}) {
    engine().dbContext.DefaultDateFormat = fmt;
    DIZField d;
    SetFldTypeADO(d, 135);
    d.setFldValidate("KEEP");
    SetFldHtmlTagDefault(d);
    SetFldValidateDefault(d);
    EXPECT_EQ(d.FldValidate(), fmt == 6 ? "USDATE" : "KEEP");
    EXPECT_EQ(d.FldFmtType(), fmt == 6 ? "Date/Time" : "");
    EXPECT_EQ(d.FldDtFormat(), fmt);
  }

  // Each DAO code maps to an ADO type and a support flag. Code 17 has no mapping and gives -1, and
  // code 9 maps to 128, which is marked unsupported.
  struct Dao { int32_t dao; int16_t ado; bool support; } daos[] = {
      {1, 11, true}, {4, 3, true}, {8, 135, true}, {9, 128, false}, {10, 202, true}, {12, 203, true},
      {17, -1, false}, {20, 131, true}, {23, 135, true},
  };
  for (const Dao& d : daos) {
    DIZField f;
    SetFldTypeDAO(f, d.dao);
    EXPECT_EQ(f.FldType(), d.ado) << d.dao;
    EXPECT_EQ(f.FldSupport(), d.support) << d.dao;
  }
  engine().dbContext = DBContext{};
}

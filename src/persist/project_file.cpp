// Saving and loading the project file.
#include "persist/project_file.h"

#include <fstream>
#include <pugixml.hpp>
#include <sstream>

#include "model/diz.h"
#include "core/variant_convert.h"
#include "model/make_var_name.h"
#include "model/table_keys.h"
#include "model/db_context.h"
#include "support/atomic_file.h"
#include "support/common_utils.h"
#include "support/diz_status.h"
#include "support/text_codec.h"
#include "support/text_file.h"

namespace vareru {

namespace {

// Each element line ends with a Windows line break, so saved files use CR LF throughout.
constexpr const char* kCrLf = "\r\n";
// Elements nest Project > Database > Table > Chart/Field; anything deeper is not a project.
constexpr int kMaxDepth = 8;

// Replaces every non-overlapping occurrence of from, scanning left to right and resuming after
// each hit; an empty from returns the text unchanged, since find would otherwise match at the same
// position forever.
std::string replaceAll(std::string s, std::string_view from, std::string_view to) {
  if (from.empty()) return s;
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  for (size_t hit; (hit = s.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
    out.append(s, pos, hit - pos);
    out.append(to);
  }
  out.append(s, pos, std::string::npos);
  return out;
}

// Booleans are written as 1 or 0: empty text, or text that toBool rejects, writes 0. Other values
// are XML-escaped, and FldTagValues (matched case-insensitively) then has its CR LF pairs turned
// into bars, which ReadAttributes turns back on load.
std::string encodeValue(const AGProperty& p) {
  std::string text = toString(p.Value());
  if (p.DataType() == "Boolean") {
    bool on = false;
    if (!text.empty()) {
      try {
        on = toBool(Variant(text));
      } catch (const AutoError&) {
        on = false;
      }
    }
    return on ? "1" : "0";
  }
  text = XmlEscape(text);
  if (text::lower(p.Name()) == "fldtagvalues") text = replaceAll(std::move(text), "\r\n", "|");
  return text;
}

// The project being loaded, and where the progress window stands.
struct LoadState {
  // Held by reference, so the state must not outlive the LoadProject call that creates it.
  DIZ& proj;
  // The number of direct children of the first Database element, counted in LoadProject; zero
  // leaves the progress window closed and unused.
  int32_t total = 0;
  // Named tables reported so far; Percent(counter, total) sets the status bar.
  int32_t counter = 0;
};

// An attribute is matched first by exactPosition; if that finds nothing or a setting not saved to
// the file, the bag is scanned for the first file-saved setting of exactly that name. Attributes
// matching neither are ignored, so unknown attributes never fail a load.
void ReadAttributes(const pugi::xml_node& node, AGProperties& bag) {
  for (const pugi::xml_attribute& a : node.attributes()) {
    const int32_t pos = bag.exactPosition(a.name());
    AGProperty* p = pos ? bag.propertyAt(pos) : nullptr;
    // The first setting of that exact name that goes to the file.
    if (!p || !p->FileSave()) {
      p = nullptr;
      for (int32_t i = 1, n = bag.Count(); i <= n && !p; ++i) {
        AGProperty* q = bag.propertyAt(i);
        if (q->FileSave() && q->Name() == a.name()) p = q;
      }
    }
    if (!p) continue;
    const std::string lname = text::lower(p->Name());
    const std::string value = a.value();
    // A js setting is only taken when its value names an existing regular file; otherwise it keeps
    // its default, and a filesystem error is held in ec rather than thrown.
    if (lname == "js") {
      std::error_code ec;
      if (!value.empty() && std::filesystem::is_regular_file(value, ec))
        p->setValue(ConvertToDataType(Variant(value), p->DataType()));
    } else if (lname == "fldtagvalues") {
      // Undoes encodeValue: each bar becomes CR LF, and the value is stored as text with no type
      // conversion.
      p->setValue(Variant(replaceAll(value, "|", "\r\n")));
    } else {
      p->setValue(ConvertToDataType(Variant(value), p->DataType()));
    }
  }
}

// Numeric ADO types get no quote, text types a single quote, and date types a hash for Access or a
// single quote elsewhere; a type in none of these groups keeps the quotes its attributes set.
void setFieldQuotes(DIZField& f, DBMSKind kind) {
  const int32_t t = f.FldType();
  const char* q = nullptr;
  if (isAdoNumericType(t)) q = "";
  else if (isAdoTextType(t)) q = "'";
  else if (isAdoDateType(t)) q = kind == DBMSKind::Access ? "#" : "'";
  if (q) {
    f.setFldQuoteS(q);
    f.setFldQuoteE(q);
  }
}

// pugixml gives an empty value for a missing attribute, so absent and empty read the same here.
std::string firstAttribute(const pugi::xml_node& node, const char* name) {
  return node.attribute(name).value();
}

// Walks one level of elements and recurses into Database and Table, so Chart and Field elements
// are read in the context of the table just added. Non-element nodes and other element names are
// skipped without recursing; nesting beyond kMaxDepth fails the load.
void LoadProjectNodes(const pugi::xml_node& parent, LoadState& st, int depth) {
  if (depth > kMaxDepth) throw AutoError(err::OutOfStackSpace);
  DIZ& proj = st.proj;
  for (const pugi::xml_node& node : parent.children()) {
    if (node.type() != pugi::node_element) continue;
    const std::string name = node.name();
    if (name == "Extension") {
      continue;  // the extension list comes from the user's registry, not the file
    } else if (name == "Database") {
      // A project holds one database: a second Database element fails the load, before it
      // changes which database is current (the one loaded stays the project's database).
      if (proj.databases()->Count() > 0) throw AutoError(err::InvalidProcedureCall);
      // A DBName attribute that is present but empty falls back to zv_db; without the attribute
      // the current name is kept.
      if (node.attribute("DBName")) {
        std::string dbName = firstAttribute(node, "DBName");
        proj.setCurrentDatabaseName(dbName.empty() ? "zv_db" : dbName);
      }
      // Added under the current database name, whether it was just set or kept from before the
      // load.
      proj.databases()->Add(proj.currentDatabaseName());
      Ref<DIZDatabase> db = proj.db();
      ReadAttributes(node, db->bag());
      LoadProjectNodes(node, st, depth + 1);
    } else if (name == "Table") {
      std::string tblName = firstAttribute(node, "TblName");
      // A table without a TblName is skipped together with its charts and fields.
      if (tblName.empty()) continue;
      // Only named tables advance the counter, so it can end below total when the Database element
      // has other children.
      if (st.total > 0) {
        DIZStatus& status = sharedStatus();
        status.DispStatus("Loading TABLE/VIEW \"" + tblName + "\"...");
        ++st.counter;
        status.SetStatus(Variant(Percent(st.counter, st.total)));
      }
      Ref<DIZTables> tables = proj.db()->tables();
      // When Add reports failure the element and everything inside it are skipped.
      if (!tables->Add(tblName)) continue;
      DIZTable* t = tables->find(tblName);
      ReadAttributes(node, t->bag());
      // The variable name is made from the name as read into the bag, with no prefix; fields get
      // the x_ prefix.
      t->setTblVar(MakeVarName(t->TblName(), ""));
      LoadProjectNodes(node, st, depth + 1);
    } else if (name == "Chart" || name == "Field") {
      const bool chart = name == "Chart";
      std::string entName = firstAttribute(node, chart ? "ChartName" : "FldName");
      DIZDatabase* db = proj.currentDatabase();
      if (!db) continue;
      Ref<DIZTables> tables = db->tables();
      // Charts and fields attach to the table the collection holds as current, which must be set
      // for them to load.
      std::string tblName = tables->curName();
      if (entName.empty() || tblName.empty()) continue;
      DIZTable* t = tables->find(tblName);
      if (!t) continue;
      if (chart) {
        if (!t->Charts()->Add(entName)) continue;
        DIZChart* c = t->Charts()->find(entName);
        ReadAttributes(node, c->bag());
        c->setChartVar(MakeVarName(c->ChartName(), ""));
      } else {
        if (!t->Fields()->Add(entName)) continue;
        DIZField* f = t->Fields()->find(entName);
        ReadAttributes(node, f->bag());
        f->setFldVar(MakeVarName(f->FldName(), "x_"));
        // The quotes follow the DBMS named in the database's attributes, which are read before any
        // table.
        setFieldQuotes(*f, GetDBMSKind(db->DBDBMSName()));
        // FldAdd is forced off for auto-increment fields, overriding the value read from the file.
        if (f->FldAutoIncrement()) f->setFldAdd(false);
      }
    }
  }
}

// Reads a project file into a document, in whatever charset its declaration names.
bool parseProjectFile(const std::string& path, pugi::xml_document& doc) {
  // Fails when the file cannot be opened or its declared charset cannot be decoded; otherwise the
  // result is whether pugixml parsed it.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  std::string bytes = ss.str();
  // A byte order mark says what the text is, whatever the declaration names: Windows editors
  // save UTF-16 ("Unicode") and UTF-8 with one.
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF") || bytes.starts_with("\xEF\xBB\xBF")) {
    // Text with a byte order mark is turned into UTF-8 by decodeTextFile and parsed as UTF-8,
    // whatever the declaration says.
    bytes = decodeTextFile(bytes);
    return doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8);
  }
  // The declaration's encoding, when the file is 8-bit text in something other than UTF-8.
  std::string charset;
  // The charset is taken from the first encoding="..." inside a declaration at the very start of
  // the file; single-quoted values and a declaration without ?> yield no charset.
  if (bytes.rfind("<?xml", 0) == 0) {
    size_t end = bytes.find("?>");
    std::string decl = bytes.substr(0, end == std::string::npos ? 0 : end);
    size_t p = decl.find("encoding=\"");
    if (p != std::string::npos) {
      p += 10;
      size_t q = decl.find('"', p);
      if (q != std::string::npos) charset = decl.substr(p, q - p);
    }
  }
  std::string lc = text::lower(charset);
  // Charsets that are neither UTF-8 nor UTF-16 are converted to UTF-8 first; a failed conversion
  // fails the parse.
  if (!isUtf8Charset(charset) && lc.rfind("utf-16", 0) != 0) {
    auto utf8 = decodeToUtf8(bytes, charset);
    if (!utf8) return false;
    bytes = std::move(*utf8);
    return doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8);
  }
  // UTF-8 text is parsed as it is; a declared UTF-16 without a byte order mark lets pugixml detect
  // the encoding itself.
  return doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default,
                         lc.rfind("utf-16", 0) == 0 ? pugi::encoding_auto : pugi::encoding_utf8);
}

}  // namespace

// Every attribute, the last included, is followed by a space, so the result can sit directly
// before > or />.
std::string WriteAttributes(const AGProperties& bag) {
  std::string out;
  for (int32_t i = 1, n = bag.Count(); i <= n; ++i) {
    const AGProperty* p = bag.propertyAt(i);
    if (!p->FileSave()) continue;
    out += XmlEscape(p->Name());
    out += "=\"";
    out += encodeValue(*p);
    out += "\" ";
  }
  return out;
}

std::string ProjectFileConverter::Convert(const std::string& projFile, const std::string&, const std::string&) {
  return projFile;
}

// The charset is the system charset unless the user's general registry key holds a non-empty
// XMLEncodeCharSet; an empty charset leaves the encoding attribute out of the declaration.
void SaveProject(DIZ& project, const std::string& projFile) {
  EngineState& e = engine();
  std::string charset = GetSystemCharset();
  std::string stored = toString(ReadRegistryValue("HKCU", e.regKeys.general, "XMLEncodeCharSet"));
  if (!stored.empty()) charset = stored;

  std::string out;
  out += charset.empty() ? "<?xml version=\"1.0\" standalone=\"yes\"?>"
                         : "<?xml version=\"1.0\" encoding=\"" + charset + "\" standalone=\"yes\"?>";
  out += kCrLf;
  // The chosen charset is written back to the registry before the file is written, so it is kept
  // even when the save later fails.
  WriteRegistryValue("HKCU", e.regKeys.general, "XMLEncodeCharSet", 1, Variant(charset));

  out += "<Project Version=\"" + project.libraryVersion() + "\" " + WriteAttributes(project.bag()) + ">" + kCrLf;
  // Extensions are written even though loading skips Extension elements.
  for (int32_t i = 1, n = project.Extensions()->Count(); i <= n; ++i) {
    Ref<DIZExtension> x = project.Extensions()->Seq(static_cast<int16_t>(i));
    // A gap in the Seq numbering aborts the save before any file is written.
    if (!x) throw AutoError(err::ObjectVariableNotSet);
    out += "<Extension " + WriteAttributes(x->bag()) + "/>" + kCrLf;
  }
  // Only the database returned by project.db() is written, and only when DBCnt is positive.
  if (project.DBCnt() > 0) {
    Ref<DIZDatabase> d = project.db();
    out += "<Database " + WriteAttributes(d->bag()) + ">" + kCrLf;
    Ref<DIZTables> tables = d->tables();
    for (int32_t i = 1, n = tables->Count(); i <= n; ++i) {
      Ref<DIZTable> t = tables->Seq(static_cast<int16_t>(i));
      if (!t) throw AutoError(err::ObjectVariableNotSet);
      out += "<Table " + WriteAttributes(t->bag()) + ">" + kCrLf;
      Ref<DIZCharts> charts = t->Charts();
      for (int32_t j = 1, m = charts->Count(); j <= m; ++j) {
        Ref<DIZChart> c = charts->Seq(static_cast<int16_t>(j));
        if (!c) throw AutoError(err::ObjectVariableNotSet);
        out += "<Chart " + WriteAttributes(c->bag()) + "/>" + kCrLf;
      }
      Ref<DIZFields> fields = t->Fields();
      for (int32_t k = 1, m = fields->Count(); k <= m; ++k) {
        Ref<DIZField> f = fields->Seq(static_cast<int16_t>(k));
        if (!f) throw AutoError(err::ObjectVariableNotSet);
        out += "<Field " + WriteAttributes(f->bag()) + "/>" + kCrLf;
      }
      // Within a table, Chart elements come first, then Field elements.
      out += "</Table>";
      out += kCrLf;
    }
    out += "</Database>";
    out += kCrLf;
  }
  out += "</Project>";
  out += kCrLf;

  try {
    writeFileAtomically(projFile, encodeXmlText(out, charset));
  } catch (const FileWriteError& ex) {
    // Write failures surface as Permission denied, carrying the underlying message.
    throw AutoError(err::PermissionDenied, ex.what());
  }
}

// Every failure ends as a message in ProjErr rather than an exception; an unreadable file or a
// root other than Project returns early, leaving the project with its defaults loaded.
void LoadProject(DIZ& project, const std::string& projFile) {
  EngineState& e = engine();
  const std::string failed = e.ProductName + ": Load Project File failed! Please check!";
  e.ProjErr.clear();
  bool statusOpen = false;
  // Kept so a failed load can fall back to it when the project holds no database.
  const std::string previousDatabase = project.currentDatabaseName();
  try {
    // Defaults are loaded before parsing, so even a file that fails to parse leaves the project
    // reset.
    project.LoadDefault();
    pugi::xml_document doc;
    if (!parseProjectFile(projFile, doc)) {
      e.ProjErr = failed;
      return;
    }
    pugi::xml_node root = doc.document_element();
    pugi::xml_attribute version = root.attribute("Version");
    // A root without Version raises, and the handler below reports the generic failure message.
    if (!version) throw AutoError(err::InvalidProcedureCall);
    // When MinimumFileVersion is newer than the file's version, the file goes through the
    // converter; if the converted path does not parse, the original is parsed again and only a
    // second failure aborts.
    if (IsVersionNewer(e.MinimumFileVersion, version.value())) {
      ProjectFileConverter converter;
      std::string converted = converter.Convert(projFile, e.ProductCode, project.libraryVersion());
      pugi::xml_document convertedDoc;
      if (parseProjectFile(converted, convertedDoc)) doc.reset(convertedDoc);
      else if (!parseProjectFile(projFile, doc)) throw AutoError(err::InvalidProcedureCall);
      root = doc.document_element();
    }
    if (std::string(root.name()) != "Project") {
      e.ProjErr = e.ProductName + ": Invalid Project File!";
      return;
    }
    LoadState st{project};
    if (pugi::xml_node dbNode = root.child("Database")) {
      for (pugi::xml_node c = dbNode.first_child(); c; c = c.next_sibling()) ++st.total;
    }
    if (st.total > 0) {
      std::string caption = "Loading Project File...";
      sharedStatus().ShowStatus(project.lhWnd, lengthPrefixed(caption));
      statusOpen = true;
    }
    ReadAttributes(root, project.bag());
    // An empty SMTP server after the attributes are read becomes localhost on port 25, overwriting
    // any port the file held.
    if (project.SmtpServer().empty()) {
      project.setSmtpServer("localhost");
      project.setSmtpServerPort(25);
    }
    LoadProjectNodes(root, st, 1);
    if (statusOpen) {
      sharedStatus().CloseStatus();
      statusOpen = false;
    }
    DBContext& ctx = dbContext();
    // These settings are read by name with at, so the project bag must contain SQLQuote and
    // defaultDateFormat.
    ctx.SQLQuote = toString(project.bag().at("SQLQuote").Value());
    Variant fmt = project.bag().at("defaultDateFormat").Value();
    // The date format stays 0 unless the value is numeric and converts to a 16-bit integer; a
    // failed conversion also keeps 0.
    ctx.DefaultDateFormat = 0;
    if (isNumericValue(fmt)) {
      try {
        ctx.DefaultDateFormat = toInteger(fmt);
      } catch (const AutoError&) {
      }
    }
    // With no current database the quote and security context is left as it was, and only the
    // message reports it.
    DIZDatabase* d = project.currentDatabase();
    if (!d) {
      e.ProjErr = e.ProductName + ": No Database Information in Project File!";
      return;
    }
    ctx.DBMSName = d->DBDBMSName();
    SetQuoteChars(ctx.DBMSName);
    // The database's quote settings are taken from ctx after SetQuoteChars runs for its DBMS, so
    // they follow the DBMS rather than the file.
    d->setDBQuoteS(ctx.QuoteStart);
    d->setDBQuoteE(ctx.QuoteEnd);
    ctx.SecDefault = d->SecDefault();
    // The comparison with the live database (AutoSync) follows in the library's Load, which
    // rebuilds the keys again after it.
    RebuildTableKeys(project);
  } catch (const std::exception&) {
    // The status window is closed with its own errors swallowed, so this handler cannot throw.
    if (statusOpen) {
      try {
        sharedStatus().CloseStatus();
      } catch (...) {
      }
    }
    // What was read so far stays, but the project must stay usable: its current database
    // is one it holds (db, Save and the generator all look it up by that name).
    if (!project.currentDatabase()) {
      // When the project holds no database at all, the name reverts to what it was before the
      // load.
      DIZDatabase* first = project.databases()->at(1);
      project.setCurrentDatabaseName(first ? first->DBName() : previousDatabase);
    }
    e.ProjErr = failed;
  }
}

}  // namespace vareru

// `vareru inspect <connection>`: shows what a database holds as the schema readers see it —
// tables and views, their columns with ADO types, keys and indexes, and the saved queries of
// an Access file — as text or as JSON.
#include <iostream>
#include <sstream>

#include "commands.h"
#include "core/text.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/data_types.h"
#include "schema/schema_outline.h"

namespace vareru::app {

namespace {

// Filled in by the options of addInspectCommand; timeout is in seconds and goes to
// setConnectionTimeout before Open, and an empty user or password is passed to Open as an empty
// Variant rather than as an empty string.
struct InspectOptions {
  std::string connection;
  std::string user, password;
  bool json = false;
  int timeout = 15;
};

// A JSON string. Bytes that are not UTF-8 (a name a database stored in another encoding)
// become U+FFFD: JSON has no way to carry them, and one such name would spoil the document.
std::string jsonText(std::string_view raw) {
  const std::string s = text::toValidUtf8(raw);
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string jsonList(const std::vector<std::string>& items) {
  std::string out = "[";
  // The separator goes before every item but the first, so an empty list gives "[]" and no
  // trailing comma appears.
  for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + jsonText(items[i]);
  return out + "]";
}

// A column with no default becomes JSON null, which keeps it apart from a default that is the
// empty string ("").
std::string jsonOptional(const std::optional<std::string>& s) { return s ? jsonText(*s) : "null"; }

// Decides, in both the JSON and the text output, whether a column shows precision and scale
// (precision above zero) or its size.
bool showsPrecision(const data::OutlineColumn& c) { return c.precision > 0; }

// The document is built by hand with fixed indentation; each element is preceded by a comma except
// the first, so the output stays valid JSON. The schema, error, where and referenced schema keys
// are written only when non-empty, and the queries key only when there are queries.
void writeJson(std::ostream& o, const std::string& connection, const data::SchemaOutline& s) {
  o << "{\n  \"connection\": " << jsonText(connection) << ",\n";
  o << "  \"dbms\": {\"name\": " << jsonText(s.dbmsName) << ", \"version\": " << jsonText(s.dbmsVersion) << "},\n";
  o << "  \"provider\": {\"name\": " << jsonText(s.providerName) << ", \"version\": " << jsonText(s.providerVersion)
    << "},\n";
  o << "  \"tables\": [";
  for (size_t i = 0; i < s.tables.size(); ++i) {
    const auto& t = s.tables[i];
    o << (i ? "," : "") << "\n    {\"name\": " << jsonText(t.name) << ", \"type\": " << jsonText(t.type);
    if (!t.schema.empty()) o << ", \"schema\": " << jsonText(t.schema);
    if (!t.error.empty()) o << ", \"error\": " << jsonText(t.error);
    o << ",\n     \"columns\": [";
    for (size_t k = 0; k < t.columns.size(); ++k) {
      const auto& c = t.columns[k];
      o << (k ? "," : "") << "\n       {\"name\": " << jsonText(c.name) << ", \"type\": " << c.type
        << ", \"typeName\": " << jsonText(data::adoTypeName(c.type)) << ", \"size\": " << c.size;
      if (showsPrecision(c)) o << ", \"precision\": " << c.precision << ", \"scale\": " << c.scale;
      o << ", \"nullable\": " << (c.nullable ? "true" : "false")
        << ", \"autoIncrement\": " << (c.autoIncrement ? "true" : "false") << ", \"default\": " << jsonOptional(c.defaultValue)
        << "}";
    }
    o << "],\n     \"primaryKey\": " << jsonList(t.primaryKey) << ",\n     \"indexes\": [";
    for (size_t k = 0; k < t.indexes.size(); ++k) {
      const auto& x = t.indexes[k];
      std::vector<std::string> shown;
      for (const auto& part : x.keys) shown.push_back(part.shown());
      o << (k ? ", " : "") << "{\"name\": " << jsonText(x.name) << ", \"unique\": " << (x.unique ? "true" : "false")
        << ", \"primaryKey\": " << (x.primaryKey ? "true" : "false") << ", \"columns\": " << jsonList(shown) << ", \"keys\": [";
      for (size_t n = 0; n < x.keys.size(); ++n) {
        const auto& part = x.keys[n];
        // A key part with an empty column is an expression; both kinds are written with shown(),
        // only the key name differs.
        o << (n ? ", " : "") << "{" << (part.column.empty() ? "\"expression\": " : "\"column\": ") << jsonText(part.shown())
          << ", \"descending\": " << (part.descending ? "true" : "false") << "}";
      }
      o << "]";
      if (!x.where.empty()) o << ", \"where\": " << jsonText(x.where);
      o << "}";
    }
    o << "],\n     \"foreignKeys\": [";
    for (size_t k = 0; k < t.foreignKeys.size(); ++k) {
      const auto& f = t.foreignKeys[k];
      // An unnamed foreign key gets null for its name rather than an empty string.
      o << (k ? ", " : "") << "{\"name\": " << (f.name.empty() ? "null" : jsonText(f.name)) << ", \"columns\": " << jsonList(f.columns)
        << ", \"references\": {";
      if (!f.referencedSchema.empty()) o << "\"schema\": " << jsonText(f.referencedSchema) << ", ";
      o << "\"table\": " << jsonText(f.referencedTable) << ", \"columns\": " << jsonList(f.referencedColumns)
        << "}, \"onUpdate\": " << jsonText(f.onUpdate) << ", \"onDelete\": " << jsonText(f.onDelete) << "}";
    }
    o << "]}";
  }
  o << "\n  ]";
  if (!s.queries.empty()) {
    o << ",\n  \"queries\": [";
    for (size_t i = 0; i < s.queries.size(); ++i) {
      const auto& q = s.queries[i];
      o << (i ? "," : "") << "\n    {\"name\": " << jsonText(q.name) << ", \"kind\": " << jsonText(q.kind)
        << ", \"view\": " << (q.view ? "true" : "false") << ", \"sql\": " << jsonText(q.sql) << "}";
    }
    o << "\n  ]";
  }
  o << "\n}\n";
}

// Joins with ", " between items; an empty list gives an empty string.
std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& i : items) out += (out.empty() ? "" : ", ") + i;
  return out;
}

// A rule of a foreign key as SQL writes it, or nothing for the default.
std::string rule(const char* on, const std::string& r) {
  // Example: rule("delete", "CASCADE") gives " on delete cascade"; an empty rule or exactly "NO
  // ACTION" gives nothing, so the default is not printed.
  return r.empty() || r == "NO ACTION" ? "" : std::string(" on ") + on + " " + text::lower(r);
}

void writeText(std::ostream& o, const data::SchemaOutline& s) {
  o << "DBMS: " << s.dbmsName << ' ' << s.dbmsVersion << " (provider " << s.providerName << ' ' << s.providerVersion
    << ")\n";
  for (const auto& t : s.tables) {
    o << '\n' << t.type << ' ' << (t.schema.empty() ? "" : t.schema + ".") << t.name << '\n';
    if (!t.error.empty()) o << "  cannot be read: " << t.error << '\n';
    // The name column is as wide as the longest name, at least 4, measured with text::length
    // rather than byte size, plus two spaces. The type text is padded to 22: a 10-byte type gets
    // 12 spaces, and one of 22 or more gets a single space.
    size_t width = 4;
    for (const auto& c : t.columns) width = std::max(width, text::length(c.name));
    for (const auto& c : t.columns) {
      std::string type = std::to_string(c.type) + ' ' + std::string(data::adoTypeName(c.type));
      std::string size = showsPrecision(c) ? "precision " + std::to_string(c.precision) + " scale " + std::to_string(c.scale)
                                           : "size " + std::to_string(c.size);
      o << "  " << c.name << std::string(width - text::length(c.name) + 2, ' ') << type
        << std::string(type.size() < 22 ? 22 - type.size() : 1, ' ') << size << (c.nullable ? "" : "  not null")
        << (c.autoIncrement ? "  auto-increment" : "") << (c.defaultValue ? "  default " + *c.defaultValue : "") << '\n';
    }
    if (!t.primaryKey.empty()) o << "  primary key (" << joined(t.primaryKey) << ")\n";
    for (const auto& x : t.indexes) {
      std::vector<std::string> parts;
      for (const auto& part : x.keys) parts.push_back(part.shown() + (part.descending ? " DESC" : ""));
      o << "  " << (x.primaryKey ? "primary key index " : x.unique ? "unique index " : "index ") << x.name << " ("
        << joined(parts) << ")" << (x.where.empty() ? "" : " where " + x.where) << "\n";
    }
    for (const auto& f : t.foreignKeys)
      o << "  foreign key " << (f.name.empty() ? "" : f.name + " ") << "(" << joined(f.columns) << ") references "
        << (f.referencedSchema.empty() ? "" : f.referencedSchema + ".") << f.referencedTable << " ("
        << joined(f.referencedColumns) << ")" << rule("update", f.onUpdate) << rule("delete", f.onDelete) << '\n';
  }
  for (const auto& q : s.queries) {
    o << "\nQUERY " << q.name << " (" << q.kind << (q.view ? ", view" : "") << ")\n";
    // Saved query SQL is printed line by line, indented two spaces; a trailing carriage return is
    // dropped so SQL stored with CRLF line ends prints cleanly.
    std::istringstream lines(q.sql);
    std::string line;
    while (std::getline(lines, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      o << "  " << line << '\n';
    }
  }
}

// What the terminal shows is UTF-8 too: bytes a database stored in another encoding become
// U+FFFD in every name, as they do in JSON.
void sanitize(data::SchemaOutline& s) {
  // Runs on the outline before either writer, so the text output carries the same replacement
  // characters as the JSON; every string field, including optional defaults, index expressions and
  // foreign key rules, goes through toValidUtf8.
  auto fix = [](std::string& t) { t = text::toValidUtf8(t); };
  for (auto* t : {&s.dbmsName, &s.dbmsVersion, &s.providerName, &s.providerVersion}) fix(*t);
  for (auto& t : s.tables) {
    for (auto* x : {&t.schema, &t.name, &t.type, &t.error}) fix(*x);
    for (auto& c : t.columns) {
      fix(c.name);
      if (c.defaultValue) fix(*c.defaultValue);
    }
    for (auto& k : t.primaryKey) fix(k);
    for (auto& x : t.indexes) {
      fix(x.name);
      fix(x.where);
      for (auto& part : x.keys) {
        fix(part.column);
        fix(part.expression);
      }
    }
    for (auto& f : t.foreignKeys) {
      for (auto* x : {&f.name, &f.referencedSchema, &f.referencedTable, &f.onUpdate, &f.onDelete}) fix(*x);
      for (auto& c : f.columns) fix(c);
      for (auto& c : f.referencedColumns) fix(c);
    }
  }
  for (auto& q : s.queries) {
    fix(q.name);
    fix(q.sql);
  }
}

int inspect(const InspectOptions& opt) {
  // The shorthand (a file path or dsn:NAME, as the help says) is expanded to a full connection
  // string. Only for an Access provider is the file path, from Data Source or DBQ, handed to
  // readSchemaOutline; otherwise it gets an empty path. What is shown to the user is always
  // opt.connection passed through maskPasswords, not the expanded string.
  std::string cs = data::expandConnectionShorthand(opt.connection);
  auto c = makeRef<data::Connection>();
  c->setConnectionTimeout(opt.timeout);
  try {
    c->Open(Variant(cs), opt.user.empty() ? Variant() : Variant(opt.user),
            opt.password.empty() ? Variant() : Variant(opt.password), -1);
    data::ConnectionString parsed(cs);
    std::string access;
    if (data::providerKindOf(parsed) == data::ProviderKind::Access)
      access = parsed.getAny({"Data Source", "DBQ"}).value_or("");
    data::SchemaOutline outline = data::readSchemaOutline(*c, access);
    sanitize(outline);
    if (opt.json) writeJson(std::cout, data::maskPasswords(opt.connection), outline);
    else writeText(std::cout, outline);
  } catch (const AutoError& e) {
    std::cerr << "vareru inspect: cannot read " << data::maskPasswords(opt.connection) << '\n';
    // The connection's error collection gives one line per provider error with its source and
    // number; the exception's own description is printed only when that collection is empty. Any
    // failure returns exit status 1.
    auto errors = c->ErrorsOf();
    if (errors->Count() == 0) std::cerr << "  " << data::maskPasswords(e.description()) << '\n';
    for (int32_t i = 0; i < errors->Count(); ++i) {
      auto r = errors->Item(i);
      std::cerr << "  " << data::maskPasswords(r->Description()) << " (" << r->Source() << ", error " << r->Number() << ")\n";
    }
    return 1;
  }
  return 0;
}

}  // namespace

// The options live in a shared_ptr so the callback, which CLI11 runs after parsing when this
// subcommand was chosen, still owns them after this function returns; its result lands in exit,
// which main passes through finishOutput.
void addInspectCommand(CLI::App& app, ExitCode& exit) {
  auto opts = std::make_shared<InspectOptions>();
  CLI::App* cmd = app.add_subcommand("inspect", "Show the tables, views, columns, keys and indexes of a database");
  cmd->add_option("connection", opts->connection,
                  "A connection string, a SQLite file (.db, .sqlite), an Access file (.mdb, .accdb) or dsn:NAME")
      ->required();
  cmd->add_option("-u,--user", opts->user, "User name for the data source");
  cmd->add_option("-p,--password", opts->password, "Password for the data source");
  cmd->add_option("--timeout", opts->timeout, "Seconds to wait for the connection (default 15)");
  cmd->add_flag("--json", opts->json, "Write JSON instead of text");
  cmd->callback([opts, &exit] { exit.value = inspect(*opts); });
}

}  // namespace vareru::app

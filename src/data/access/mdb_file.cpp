/*
 * Reads an Access file through libmdb and copies what it reads into plain Table, Column, Index and
 * Object structures. open checks the path and the file; openUnchecked then opens the libmdb
 * handle, fixes the text formats that valueOf parses back, and loads the MSysObjects rows into
 * objects_. table() reads a definition once and caches it. rows() rereads a whole table on each
 * call, binding one buffer per wanted column and converting each value with valueOf.
 */
#include "data/access/mdb_file.h"

// glib first: mdbtools.h includes it inside extern "C", where its C++ parts cannot be.
#include <glib.h>
#include <mdbtools.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "data/access/access_file_check.h"
#include "data/provider.h"
#include "data/value_text.h"

namespace vareru::data::mdb {

namespace {

constexpr const char* kSource = "Vareru Access Provider";
// Bytes bound per column when rows are read: memo values longer than this are cut.
constexpr size_t kBindSize = 256 * 1024;
// A damaged file can claim any number of rows; reading stops here.
constexpr size_t kMaxRows = 10'000'000;

[[noreturn]] void fail(const std::string& message) { throw ProviderError(hr::Fail, message, kSource); }

// A missing property set gives an empty map. A null key is skipped, and a null value becomes empty
// text.
PropertyMap propertiesOf(const MdbProperties* p) {
  PropertyMap out;
  if (!p || !p->hash) return out;
  GHashTableIter it;
  gpointer k = nullptr, v = nullptr;
  g_hash_table_iter_init(&it, p->hash);
  while (g_hash_table_iter_next(&it, &k, &v))
    if (k) out[static_cast<const char*>(k)] = v ? static_cast<const char*>(v) : "";
  return out;
}

struct TableDefFree {
  void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};
using TableDefPtr = std::unique_ptr<MdbTableDef, TableDefFree>;

// libmdb delivers each value as text in its bound buffer, and this turns it back into a typed
// Variant. An empty value is Null, except for booleans, where it means false, and OLE, which is
// read apart from the buffer. Text that does not parse for its type is returned as a string rather
// than dropped.
Variant valueOf(MdbHandle* mdb, MdbColumn* col, const char* buf, int len) {
  if (len <= 0 && col->col_type != MDB_OLE && col->col_type != MDB_BOOL) return Variant::null();
  std::string_view s(buf, static_cast<size_t>(std::max(len, 0)));
  switch (col->col_type) {
    // Because booleans are formatted as numbers at open, any nonempty text other than "0" is true.
    case MDB_BOOL: return Variant(len > 0 && s != "0");
    case MDB_BYTE: case MDB_INT: case MDB_LONGINT: {
      // Parsed as a decimal, then narrowed to the column's width: "42" in an integer column
      // becomes int16 42.
      auto d = parseDecimal(s);
      if (!d) return Variant(std::string(s));
      if (col->col_type == MDB_BYTE) return Variant(static_cast<uint8_t>(*d));
      if (col->col_type == MDB_INT) return Variant(static_cast<int16_t>(*d));
      return Variant(static_cast<int32_t>(*d));
    }
    case MDB_MONEY: {
      if (auto c = parseCurrency(s)) return Variant(*c);
      return Variant(std::string(s));
    }
    case MDB_FLOAT: {
      if (auto d = parseDecimal(s)) return Variant(static_cast<float>(*d));
      return Variant(std::string(s));
    }
    case MDB_DOUBLE: case MDB_NUMERIC: {
      if (auto d = parseDecimal(s)) return Variant(*d);
      return Variant(std::string(s));
    }
    case MDB_DATETIME: {
      // The stored value is the date serial itself; libmdb's text form breaks for years
      // outside 1900-9999, so the eight bytes are read where the row holds them.
      if (col->cur_value_len == 8 && col->cur_value_start >= 0 && col->cur_value_start + 8 <= static_cast<int>(sizeof mdb->pg_buf))
        return Variant(Date{mdb_get_double(mdb->pg_buf, col->cur_value_start)});
      if (auto d = parseIsoDateTime(s)) return Variant(Date{*d});
      return Variant(std::string(s));
    }
    case MDB_OLE: {
      size_t size = 0;
      // The full value is fetched apart from the bound buffer, so kBindSize does not cut it. The
      // returned block is copied into the byte array, then released with free.
      void* data = mdb_ole_read_full(mdb, col, &size);
      if (!data) return Variant::null();
      Variant v = byteArray(data, size);
      free(data);
      return v;
    }
    case MDB_BINARY: return byteArray(buf, s.size());
    default: return Variant(std::string(s));
  }
}

}  // namespace

struct File::Handle {
  MdbHandle* mdb = nullptr;
  ~Handle() {
    if (mdb) mdb_close(mdb);
  }
};

namespace {

void mustBeReadable(const std::string& path) {
  std::error_code ec;
  // An empty path or anything but a regular file gives the "Could not find file" text, which the
  // DAO layer maps to its file-not-found number. A file that exists but cannot be opened for
  // reading gets a separate message.
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) fail("Could not find file '" + path + "'.");
  std::ifstream probe(path, std::ios::binary);
  if (!probe) fail("Cannot open file '" + path + "': permission denied.");
}

}  // namespace

std::shared_ptr<File> File::open(const std::string& path) {
  mustBeReadable(path);
  checkFileBeforeReading(path);
  return openUnchecked(path);
}

std::shared_ptr<File> File::openUnchecked(const std::string& path) {
  mustBeReadable(path);
  std::shared_ptr<File> f(new File);
  f->path_ = path;
  // The Handle belongs to the File before any check below can fail, so a throw destroys the File
  // and closes the libmdb handle.
  f->handle_ = std::make_unique<Handle>();
  f->handle_->mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
  MdbHandle* mdb = f->handle_->mdb;
  if (!mdb) fail("Unrecognized database format '" + path + "'.");
  // These settings fix the text libmdb writes into bound buffers, which valueOf parses: ISO dates
  // and numeric booleans. The bind size matches the buffers that rows() allocates.
  mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
  mdb_set_shortdate_fmt(mdb, "%Y-%m-%d");
  mdb_set_boolean_fmt_numbers(mdb);
  mdb_set_bind_size(mdb, kBindSize);
  if (!mdb_read_catalog(mdb, MDB_ANY)) fail("Unrecognized database format '" + path + "': its catalog cannot be read.");
  // The catalog table is read through the ordinary row reader: it gives the ids that saved
  // queries are stored under, which libmdb's own catalog does not keep.
  static const std::vector<std::string> kCatalogColumns{"Id", "Name", "Type", "Flags"};
  auto cat = f->rows("MSysObjects", &kCatalogColumns);
  const Table& def = f->table("MSysObjects");
  // rows() returns values by column position, so the four wanted columns are located by name in
  // the definition. A catalog lacking any of them is rejected.
  int idCol = -1, nameCol = -1, typeCol = -1, flagsCol = -1;
  for (size_t i = 0; i < def.columns.size(); ++i) {
    const std::string& n = def.columns[i].name;
    if (n == "Id") idCol = static_cast<int>(i);
    if (n == "Name") nameCol = static_cast<int>(i);
    if (n == "Type") typeCol = static_cast<int>(i);
    if (n == "Flags") flagsCol = static_cast<int>(i);
  }
  if (idCol < 0 || nameCol < 0 || typeCol < 0 || flagsCol < 0)
    fail("Unrecognized database format '" + path + "': its catalog is damaged.");
  // Accepts integers of any of the three widths; anything else, such as Null, counts as 0.
  auto num = [](const Variant& v) -> int32_t {
    if (v.type() == VT::Long) return v.longValue();
    if (v.type() == VT::Integer) return v.intValue();
    if (v.type() == VT::Byte) return v.byteValue();
    return 0;
  };
  for (auto& row : cat) {
    Object o;
    o.id = num(row[static_cast<size_t>(idCol)]);
    o.name = row[static_cast<size_t>(nameCol)].isString() ? row[static_cast<size_t>(nameCol)].stringValue() : "";
    o.type = num(row[static_cast<size_t>(typeCol)]) & 0x7fff;
    o.flags = num(row[static_cast<size_t>(flagsCol)]);
    // Entries without a text name are skipped.
    if (!o.name.empty()) f->objects_.push_back(std::move(o));
  }
  return f;
}

File::~File() = default;

int File::jetVersion() const { return static_cast<int>(handle_->mdb->f->jet_version); }

std::string File::versionText() const {
  switch (jetVersion()) {
    case MDB_VER_JET3: return "3.0";
    case MDB_VER_JET4: return "4.0";
    case MDB_VER_ACCDB_2007: return "12.0";
    case MDB_VER_ACCDB_2010: return "14.0";
    default: return "16.0";
  }
}

std::string File::libraryVersion() { return mdb_get_version(); }

const Object* File::object(const std::string& name) const {
  // Case-insensitive linear search: the first match wins, and no match gives nullptr.
  for (const auto& o : objects_)
    if (text::iequals(o.name, name)) return &o;
  return nullptr;
}

namespace {

TableDefPtr readTableDef(MdbHandle* mdb, const std::string& name) {
  std::string n = name;
  TableDefPtr t(mdb_read_table_by_name(mdb, n.data(), MDB_TABLE));
  // NoSuchTable is the number rethrowAsDao turns into DAO's object-not-found.
  if (!t) throw ProviderError(hr::NoSuchTable,
                              "The Microsoft Access database engine cannot find the input table or query '" + name +
                                  "'. Make sure it exists and that its name is spelled correctly.",
                              kSource);
  if (!mdb_read_columns(t.get())) fail("The table '" + name + "' cannot be read: its definition is damaged.");
  return t;
}

}  // namespace

const Table& File::table(const std::string& name) {
  // Cached under the name exactly as asked. Returned references stay valid because map entries do
  // not move.
  auto it = tables_.find(name);
  if (it != tables_.end()) return it->second;
  MdbHandle* mdb = handle_->mdb;
  TableDefPtr t = readTableDef(mdb, name);
  Table out;
  out.name = t->name;
  out.properties = propertiesOf(t->props);
  for (unsigned i = 0; i < t->num_cols; ++i) {
    auto* c = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
    Column col;
    col.name = c->name;
    col.type = c->col_type;
    col.size = c->col_size;
    // From Jet 4 on, text takes two bytes per character: a col_size of 100 gives length 50. In Jet
    // 3, length equals size.
    col.length = c->col_type == MDB_TEXT && jetVersion() != MDB_VER_JET3 ? c->col_size / 2 : c->col_size;
    col.precision = c->col_prec;
    col.scale = c->col_scale;
    col.fixed = c->is_fixed != 0;
    // The counter flags mean something only on the types that can be counters; Jet 3 files
    // set the same bits on other columns.
    col.autoNumber = (c->col_type == MDB_LONGINT && c->is_long_auto) || (c->col_type == MDB_REPID && c->is_uuid_auto);
    col.properties = propertiesOf(c->props);
    out.columns.push_back(std::move(col));
  }
  // mdb_read_indices fills table->indices; its return value is not a reliable sign.
  mdb_read_indices(t.get());
  if (t->indices) {
    for (unsigned i = 0; i < t->num_idxs; ++i) {
      auto* x = static_cast<MdbIndex*>(g_ptr_array_index(t->indices, i));
      // Type 2 entries are the far ends of relationships: they hold no columns of this table.
      if (x->index_type == 2) continue;
      Index ix;
      ix.name = x->name;
      // Type 1 is the primary key, which counts as unique whatever its flags say.
      ix.primary = x->index_type == 1;
      ix.unique = (x->flags & MDB_IDX_UNIQUE) != 0 || ix.primary;
      ix.required = (x->flags & MDB_IDX_REQUIRED) != 0;
      ix.ignoreNulls = (x->flags & MDB_IDX_IGNORENULLS) != 0;
      for (unsigned k = 0; k < x->num_keys && k < MDB_MAX_IDX_COLS; ++k) {
        // Key column numbers count from 1, so key number 3 names columns[2]. Numbers outside the
        // table are skipped, and at most MDB_MAX_IDX_COLS keys are read.
        int n = x->key_col_num[k];
        if (n >= 1 && static_cast<size_t>(n) <= out.columns.size()) {
          ix.columns.push_back(out.columns[static_cast<size_t>(n - 1)].name);
          ix.descending.push_back(x->key_col_order[k] == MDB_DESC);
        }
      }
      out.indexes.push_back(std::move(ix));
    }
  }
  return tables_.emplace(name, std::move(out)).first->second;
}

// Each call reads the definition and every row afresh; nothing is cached.
std::vector<std::vector<Variant>> File::rows(const std::string& name, const std::vector<std::string>* only) {
  MdbHandle* mdb = handle_->mdb;
  TableDefPtr t = readTableDef(mdb, name);
  unsigned n = t->num_cols;
  std::vector<std::vector<char>> buffers(n);
  std::vector<int> lengths(n, 0);
  for (unsigned i = 0; i < n; ++i) {
    auto* c = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
    // Columns left out of `only` are never bound, and their empty buffer makes each of their
    // values Null below.
    if (only && std::find(only->begin(), only->end(), std::string(c->name)) == only->end()) continue;
    buffers[i].resize(kBindSize + 1);
    mdb_bind_column(t.get(), static_cast<int>(i + 1), buffers[i].data(), &lengths[i]);
  }
  mdb_rewind_table(t.get());
  std::vector<std::vector<Variant>> out;
  // Stops at kMaxRows even if libmdb would fetch more.
  while (out.size() < kMaxRows && mdb_fetch_row(t.get())) {
    std::vector<Variant> row;
    row.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
      auto* c = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
      if (buffers[i].empty()) {
        row.push_back(Variant::null());
        continue;
      }
      // Lengths above kBindSize are clamped, so a longer memo value arrives cut to 256 KiB.
      int len = std::min(lengths[i], static_cast<int>(kBindSize));
      row.push_back(valueOf(mdb, c, buffers[i].data(), len));
    }
    out.push_back(std::move(row));
  }
  return out;
}

}  // namespace vareru::data::mdb

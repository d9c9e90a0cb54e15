/*
 * Implements the script-facing Recordset, Fields and Field objects on top of a RecordState that
 * the recordset and each of its fields share. Rows are pulled lazily from the provider's RowSource
 * by reach() and cached, so moving, counting, paging and bookmarks all work by index over that
 * cache, with pos as the cursor. Assigning a Field stages values in pending. Update turns them
 * into an INSERT or UPDATE with bound parameters against the table updateTable() settles on, and
 * Delete issues a DELETE keyed by whereClause(). Open and Requery run SQL through the connection,
 * and attach() installs a fresh state; after Close most members raise through open().
 */
#include "asp/ado/ado_recordset.h"

#include <cctype>

#include "asp/ado/ado_command.h"
#include "asp/ado/ado_connection.h"
#include "core/text.h"
#include "core/variant_convert.h"
#include "data/item_lookup.h"

namespace vareru::asp {

namespace {

// Source names passed to adoError. A failed Fields lookup reports the Field source instead of the
// Recordset one.
constexpr const char* kSource = "ADODB.Recordset";
constexpr const char* kFieldSource = "ADODB.Field";

// Raised by every operation that needs a current row. That covers current(), MoveNext at EOF,
// MovePrevious at BOF, a bookmark that reaches no row, and GetRows or GetString with nothing left
// to read.
[[noreturn]] void noCurrentRecord() {
  adoError(data::hr::NoCurrentRecord,
           "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current "
           "record.",
           kSource);
}

// Raised when the lock type is read-only, or when updateTable() cannot settle on exactly one base
// table.
[[noreturn]] void notUpdatable() {
  adoError(static_cast<int32_t>(0x800A0CB3u),
           "Current Recordset does not support updating. This may be a limitation of the provider, or of the selected "
           "locktype.",
           kSource);
}

// whereClause() leaves these types out when it must match a row by column values rather than by
// key columns.
bool isBinaryOrLong(int32_t type) {
  return type == data::ado::LongVarBinary || type == data::ado::VarBinary || type == data::ado::Binary ||
         type == data::ado::LongVarWChar || type == data::ado::LongVarChar;
}

// The single table a SELECT reads, when it reads one ("SELECT ... FROM t [WHERE|ORDER ...]").
std::string singleTableOf(const std::string& sql) {
  // Positions found in the lowercased copy are used to slice sql itself. Any " join " gives up,
  // since a join reads more than one table.
  std::string lower = text::lower(sql);
  if (lower.find(" join ") != std::string::npos) return "";
  // Example: in "SELECT a FROM t WHERE x=1", " from " starts at 8, so i becomes 14 and points at
  // 't'.
  size_t from = lower.find(" from ");
  if (from == std::string::npos) return "";
  size_t i = from + 6;
  while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
  size_t start = i;
  // A quoted name is returned without its quotes, so "[Order Details]" gives "Order Details". A
  // comma after it means a list of tables, so nothing is returned.
  if (i < sql.size() && (sql[i] == '[' || sql[i] == '"' || sql[i] == '`')) {
    char close = sql[i] == '[' ? ']' : sql[i];
    size_t e = sql.find(close, i + 1);
    if (e == std::string::npos) return "";
    std::string name = sql.substr(i + 1, e - i - 1);
    i = e + 1;
    while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
    if (i < sql.size() && sql[i] == ',') return "";
    return name;
  }
  while (i < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[i])) || sql[i] == '_' || sql[i] == '.')) ++i;
  std::string name = sql.substr(start, i - start);
  while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
  if (i < sql.size() && sql[i] == ',') return "";
  return name;
}

// Any non-empty string without whitespace counts: "Customers" does and "SELECT * FROM t" does not.
// Open separately rejects strings that begin with "select".
bool looksLikeTableName(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (std::isspace(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

// ---- RecordState

bool RecordState::reach(size_t index) {
  // Fetches from the source until row index is cached and reports whether that row exists. The
  // source is dropped once it runs dry or hits the MaxRecords cap, so later calls only consult the
  // cache. With maxRecords 5 and five rows cached, reach(5) resets the source and returns false,
  // which makes row 5 EOF.
  while (rows.size() <= index) {
    if (!source) return false;
    if (maxRecords > 0 && rows.size() >= static_cast<size_t>(maxRecords)) {
      source.reset();
      return false;
    }
    Row r;
    if (!source->fetch(r.values)) {
      source.reset();
      return false;
    }
    // Each fetched row is padded or cut to the column count, so values[column] is in range for
    // every column index.
    r.values.resize(columns.size());
    rows.push_back(std::move(r));
  }
  return true;
}

// The open check comes first, so a closed recordset raises the closed error rather than
// no-current-record. Deleted rows stay in rows with their flag set, so resting on one raises as
// well.
RecordState::Row& RecordState::current() {
  if (!open) adoClosed(kSource);
  if (!atRow() || rows[static_cast<size_t>(pos)].deleted) noCurrentRecord();
  return rows[static_cast<size_t>(pos)];
}

Variant RecordState::value(size_t column) {
  if (!open) adoClosed(kSource);
  // pending has one slot per column whenever edit is not None, because both setValue() and AddNew
  // assign it. A staged value wins over the cached one.
  if (edit != None && pending[column]) return *pending[column];
  // While adding, columns that have not been set read as Null, because no row exists yet.
  if (edit == Adding) return Variant::null();
  return current().values[column];
}

// The first write starts an Editing session. current() is called only to raise when there is no
// current row, and pending then gets one empty slot per column. Object arguments go through
// valueOf before staging.
void RecordState::setValue(size_t column, const Variant& v) {
  if (!open) adoClosed(kSource);
  if (readOnly) notUpdatable();
  if (edit == None) {
    current();
    edit = Editing;
    pending.assign(columns.size(), std::nullopt);
  }
  pending[column] = v.isObject() ? valueOf(v) : v;
}

// ---- Field

Variant AdoField::Value() const { return state_->value(index_); }

void AdoField::setValue(const Variant& v) { state_->setValue(index_, v); }

// Strings and byte arrays report their byte length, Null and Empty report 0, and every other type
// reports DefinedSize.
int32_t AdoField::ActualSize() const {
  Variant v = Value();
  if (v.isNull() || v.isEmpty()) return 0;
  if (v.isString() || v.isByteArray()) return static_cast<int32_t>(v.bytesValue().size());
  return DefinedSize();
}

// Ignores pending values and returns the cached row value, or Null while adding. The member table
// also exposes this as UnderlyingValue.
Variant AdoField::OriginalValue() const {
  if (state_->edit == RecordState::Adding) return Variant::null();
  return state_->current().values[index_];
}

// Appends to the value pending for this column, not to the stored one, so the first call in an
// edit starts from empty. Example: AppendChunk "ab" then "cd" stages "abcd". Data that is not a
// string or byte array is appended via toString. It goes through setValue(), so it starts an edit
// like any assignment.
void AdoField::AppendChunk(const Variant& data) {
  Variant v = valueOf(data);
  Variant now = state_->edit != RecordState::None && state_->pending[index_] ? *state_->pending[index_] : Variant();
  std::string bytes = now.isString() || now.isByteArray() ? now.bytesValue() : std::string();
  bytes += v.isString() || v.isByteArray() ? v.bytesValue() : toString(v);
  // Binary column types get a byte array and all others a string.
  bool binary = info().type == data::ado::LongVarBinary || info().type == data::ado::VarBinary || info().type == data::ado::Binary;
  setValue(binary ? Variant::fromBytes(std::move(bytes)) : Variant(std::move(bytes)));
}

// chunkPos_ belongs to this Field object and carries on from where the last call stopped. Example:
// with a 10-byte value, GetChunk(4) three times yields 4, 4 and 2 bytes, and the next call yields
// Null. A Null value returns Null without advancing.
Variant AdoField::GetChunk(int32_t length) {
  if (length < 0) throw AutoError(err::InvalidProcedureCall);
  Variant v = Value();
  if (v.isNull()) return v;
  const std::string& all = v.bytesValue();
  if (chunkPos_ >= all.size()) return Variant::null();
  std::string part = all.substr(chunkPos_, static_cast<size_t>(length));
  chunkPos_ += part.size();
  return v.isByteArray() ? Variant::fromBytes(std::move(part)) : Variant(std::move(part));
}

// Value is the default member, so rs("x") reads and assigns through Value.
const MemberTable& AdoField::members() {
  static const MemberTable t("Field", {
      prop("Value", &AdoField::Value, &AdoField::setValue).asDefault(),
      prop("Name", &AdoField::Name),
      prop("Type", &AdoField::Type),
      prop("DefinedSize", &AdoField::DefinedSize),
      prop("ActualSize", &AdoField::ActualSize),
      prop("Attributes", &AdoField::Attributes),
      prop("Precision", &AdoField::Precision),
      prop("NumericScale", &AdoField::NumericScale),
      prop("OriginalValue", &AdoField::OriginalValue),
      prop("UnderlyingValue", &AdoField::OriginalValue),
      method("AppendChunk", &AdoField::AppendChunk),
      method("GetChunk", &AdoField::GetChunk),
  });
  return t;
}

// ---- Fields

AdoFields::AdoFields(const Ref<RecordState>& state) {
  // One Field per column, each sharing the state so it follows cursor moves. attach() builds a new
  // Fields, so Field objects fetched earlier keep pointing at the earlier state.
  for (size_t i = 0; i < state->columns.size(); ++i) items_.push_back(makeRef<AdoField>(state, i));
}

Ref<AdoField> AdoFields::Item(const Variant& index) const {
  // Looks up by name or ordinal. A miss raises ItemNotFound under the Field source.
  if (auto f = data::lookupItem(items_, index)) return f;
  adoError(data::hr::ItemNotFound, "Item cannot be found in the collection corresponding to the requested name or ordinal.",
           kFieldSource);
}

Ref<AutoEnumerator> AdoFields::newEnum() {
  // Enumeration walks a snapshot of the Field references.
  std::vector<Variant> items(items_.begin(), items_.end());
  return makeRef<ListEnumerator>(std::move(items));
}

const MemberTable& AdoFields::members() {
  static const MemberTable t("Fields", {
      prop("Item", &AdoFields::Item).asDefault(),
      prop("Count", &AdoFields::Count),
      method("Refresh", &AdoFields::Refresh),
  });
  return t;
}

// ---- Recordset

AdoRecordset::AdoRecordset() = default;
AdoRecordset::~AdoRecordset() = default;

// Gate used by most members: it raises the closed error when the recordset was never opened or has
// been closed.
RecordState& AdoRecordset::open() {
  if (!state_ || !state_->open) adoClosed(kSource);
  return *state_;
}

// Replaces the whole state. pos 0 means the first row, which is fetched lazily. readOnly follows
// lock type 1. MaxRecords is copied now, so a later setMaxRecords only affects the next open.
// table_ is cleared so updateTable() derives it again for the new statement, and params are kept
// for Requery.
void AdoRecordset::attach(Ref<AdoConnection> connection, std::unique_ptr<data::RowSource> rows, std::string sql,
                          int32_t cursorType, int32_t lockType, std::vector<data::BoundValue> params) {
  connection_ = std::move(connection);
  sql_ = std::move(sql);
  params_ = std::move(params);
  cursorType_ = cursorType;
  lockType_ = lockType;
  state_ = makeRef<RecordState>();
  state_->columns = rows->columns();
  state_->source = std::move(rows);
  state_->open = true;
  state_->maxRecords = maxRecords_;
  state_->readOnly = lockType_ == 1;
  state_->pos = 0;
  fields_ = makeRef<AdoFields>(state_);
  table_.clear();
}

void AdoRecordset::Open(const Variant& sourceArg, const Variant& connArg, int32_t cursorType, int32_t lockType,
                        int32_t options) {
  // Opening an open recordset raises. Negative cursor and lock types, which are the member-table
  // defaults, keep the current settings. A missing source falls back to the Source property.
  if (State() == 1) adoOpen(kSource);
  if (cursorType >= 0) cursorType_ = cursorType;
  if (lockType >= 0) lockType_ = lockType;
  Variant source = sourceArg.isMissing() ? Variant(sql_) : sourceArg;
  // A Command source hands the work to the command, which fills this recordset itself; nothing
  // below runs.
  if (auto* cmd = dynamic_cast<AdoCommand*>(source.objectValue())) {
    Ref<AdoRecordset> rs = cmd->executeInto(Ref<AdoRecordset>(this), cursorType_, lockType_);
    (void)rs;
    return;
  }
  // The connection argument may be a connection object, Nothing or a connection string, as handled
  // by setActiveConnection().
  if (!connArg.isMissing() && !connArg.isEmpty()) setActiveConnection(connArg);
  if (!connection_ || connection_->State() != 1)
    adoError(static_cast<int32_t>(0x800A0E7Du),
             "The connection cannot be used to perform this operation. It is either closed or invalid in this context.",
             kSource);
  std::string sql = toString(source);
  // Options with bit 2 or 512 set force the table form. Options of 0 or below (the default is -1)
  // and option 8 guess instead. Example: Open "Customers" with default options runs "SELECT * FROM
  // " plus the provider-quoted name, while "select * from t" runs as written.
  bool table = options > 0 && ((options & 2) || (options & 512));
  if (options <= 0 || options == 8) table = looksLikeTableName(sql) && !text::iequals(sql.substr(0, 6), "select");
  if (table) sql = "SELECT * FROM " + connection_->provider().quoteIdentifier(sql);
  // The executed text is stored as sql_, so Source reports the expanded SELECT.
  auto rows = connection_->run(sql, {}, connection_->CommandTimeout());
  attach(connection_, std::move(rows), sql, cursorType_, lockType_);
}

// The state is marked closed before it is dropped, so Field objects still holding it raise the
// closed error rather than reading old rows. Pending edits are discarded without being written.
void AdoRecordset::Close() {
  if (State() != 1) adoClosed(kSource);
  state_->open = false;
  state_->source.reset();
  state_->rows.clear();
  state_->edit = RecordState::None;
  state_.reset();
  fields_.reset();
}

// Never EOF while adding, and BOF (-1) is not EOF. Otherwise EOF is true when row pos cannot be
// reached: with 3 rows, pos 3 is EOF.
bool AdoRecordset::EOF_() {
  RecordState& s = open();
  if (s.edit == RecordState::Adding) return false;
  return s.pos >= 0 && !s.reach(static_cast<size_t>(s.pos));
}

bool AdoRecordset::BOF() {
  RecordState& s = open();
  if (s.edit == RecordState::Adding) return false;
  // An empty recordset at pos 0 is both BOF and EOF.
  return s.pos < 0 || (s.pos == 0 && !s.reach(0));
}

// Steps pos in the given direction past deleted rows. It stops at -1, past the last row, or on a
// live row.
void AdoRecordset::skipDeleted(int direction) {
  RecordState& s = *state_;
  while (s.pos >= 0 && s.reach(static_cast<size_t>(s.pos)) && s.rows[static_cast<size_t>(s.pos)].deleted) s.pos += direction;
}

// Every move commits a pending edit first. If the write raises, the error propagates and the move
// is not made.
void AdoRecordset::finishEdit() {
  if (state_ && state_->edit != RecordState::None) Update(Variant::missing(), Variant::missing());
}

void AdoRecordset::MoveFirst() {
  // open() runs before finishEdit(), because finishEdit() only checks that state_ exists.
  open();
  finishEdit();
  state_->pos = 0;
  skipDeleted(1);
}

void AdoRecordset::MoveNext() {
  RecordState& s = open();
  finishEdit();
  // Raises only when already at EOF. From BOF (-1), it moves to row 0.
  if (s.pos >= 0 && !s.reach(static_cast<size_t>(s.pos))) noCurrentRecord();
  ++s.pos;
  skipDeleted(1);
}

void AdoRecordset::MovePrevious() {
  RecordState& s = open();
  finishEdit();
  // Raises at BOF. From row 0, it moves to -1, which is BOF.
  if (s.pos < 0) noCurrentRecord();
  --s.pos;
  skipDeleted(-1);
}

void AdoRecordset::MoveLast() {
  RecordState& s = open();
  finishEdit();
  // Reads every remaining row to find the last one. With no rows, pos falls to -1 and is set back
  // to 0, leaving both BOF and EOF true.
  s.readAll();
  s.pos = static_cast<int64_t>(s.rows.size()) - 1;
  skipDeleted(-1);
  if (s.pos < 0) s.pos = 0;
}

void AdoRecordset::Move(int32_t count, const Variant& start) {
  RecordState& s = open();
  finishEdit();
  // Start 1 rewinds before counting, so Move 2, 1 lands on row index 2.
  if (!start.isMissing() && toLong(start) == 1) s.pos = 0;  // adBookmarkFirst
  int step = count < 0 ? -1 : 1;
  // Steps one row at a time so deleted rows are not counted, and stops early at BOF or EOF. With 5
  // rows at pos 1, Move 10 stops at pos 5 (EOF), and Move -3 stops at -1. A count of 0 leaves pos
  // unchanged.
  for (int32_t i = 0; i != count; i += step) {
    s.pos += step;
    skipDeleted(step);
    if (s.pos < 0 || !s.reach(static_cast<size_t>(s.pos))) break;
  }
  if (s.pos < -1) s.pos = -1;
}

int32_t AdoRecordset::RecordCount() {
  RecordState& s = open();
  // A forward-only server cursor cannot tell how many rows there are, as with ADO.
  if (cursorType_ == 0 && cursorLocation_ != 3) return -1;
  // Counting forces every remaining row to be fetched and cached, and deleted rows are left out of
  // the count.
  s.readAll();
  int32_t n = 0;
  for (const auto& r : s.rows) n += r.deleted ? 0 : 1;
  return n;
}

void AdoRecordset::setPageSize(int32_t n) {
  // Rejecting sizes below 1 keeps PageCount and AbsolutePage from dividing by zero.
  if (n < 1) throw AutoError(err::InvalidProcedureCall, "PageSize must be at least 1.", kSource);
  pageSize_ = n;
}

int32_t AdoRecordset::PageCount() {
  int32_t n = RecordCount();
  if (n < 0) return -1;
  // Rounds up: 23 rows with pages of 10 gives (23+9)/10 = 3. An unknown count yields -1.
  return (n + pageSize_ - 1) / pageSize_;
}

int32_t AdoRecordset::AbsolutePosition() {
  RecordState& s = open();
  if (BOF()) return -2;  // adPosBOF
  if (EOF_()) return -3;  // adPosEOF
  int32_t n = 0;
  // A 1-based count of live rows up to and including pos. With rows 0..2, row 1 deleted and pos 2,
  // the result is 2.
  for (int64_t i = 0; i <= s.pos; ++i) n += s.rows[static_cast<size_t>(i)].deleted ? 0 : 1;
  return n;
}

void AdoRecordset::setAbsolutePosition(int32_t position) {
  RecordState& s = open();
  finishEdit();
  if (position < 1) throw AutoError(err::InvalidProcedureCall, "AbsolutePosition counts from 1.", kSource);
  // Walks from the first live row. A position beyond the row count stops at EOF. With no
  // deletions, position 3 lands on pos 2.
  s.pos = 0;
  skipDeleted(1);
  for (int32_t i = 1; i < position && s.reach(static_cast<size_t>(s.pos)); ++i) {
    ++s.pos;
    skipDeleted(1);
  }
}

int32_t AdoRecordset::AbsolutePage() {
  int32_t p = AbsolutePosition();
  if (p < 0) return p;
  // Position 23 with pages of 10 gives 22/10+1 = 3. The negative BOF and EOF values pass through
  // unchanged.
  return (p - 1) / pageSize_ + 1;
}

void AdoRecordset::setAbsolutePage(int32_t page) {
  if (page < 1) throw AutoError(err::InvalidProcedureCall, "AbsolutePage counts from 1.", kSource);
  // Page 3 with pages of 10 becomes position 21.
  setAbsolutePosition((page - 1) * pageSize_ + 1);
}

Variant AdoRecordset::Bookmark() {
  RecordState& s = open();
  // current() makes this raise without a current row. The bookmark is the row index plus 1, as a
  // double. Deleted rows keep their index, so bookmarks stay stable after Delete.
  s.current();
  return Variant(static_cast<double>(s.pos + 1));
}

void AdoRecordset::setBookmark(const Variant& b) {
  RecordState& s = open();
  finishEdit();
  // Inverse of Bookmark: bookmark 3 gives pos 2. A row that cannot be reached raises.
  int64_t p = static_cast<int64_t>(toDouble(b)) - 1;
  if (p < 0 || !s.reach(static_cast<size_t>(p))) noCurrentRecord();
  s.pos = p;
}

Variant AdoRecordset::GetRows(int32_t rows, const Variant& start, const Variant& fieldsArg) {
  RecordState& s = open();
  finishEdit();
  if (!start.isMissing() && !start.isEmpty() && toLong(start) == 1) s.pos = 0;
  std::vector<size_t> cols;
  Variant f = fieldsArg.isMissing() ? Variant() : valueOf(fieldsArg);
  if (f.isEmpty()) {
    for (size_t i = 0; i < s.columns.size(); ++i) cols.push_back(i);
  } else {
    // Fields may be one name or ordinal, or an array of them. Each is matched case-insensitively
    // against column names, so a duplicated name adds every matching column.
    std::vector<Variant> wanted = f.isArray() ? f.arrayValue()->data() : std::vector<Variant>{f};
    for (const Variant& w : wanted) {
      Ref<AdoField> field = fields_->Item(w);
      for (size_t i = 0; i < s.columns.size(); ++i)
        if (text::iequals(s.columns[i].name, field->Name())) cols.push_back(i);
    }
  }
  std::vector<std::vector<Variant>> taken;
  if (s.pos < 0) s.pos = 0;
  skipDeleted(1);
  // A negative rows value copies every remaining row. The cursor is left just after the last row
  // copied, and copying nothing raises.
  while ((rows < 0 || static_cast<int32_t>(taken.size()) < rows) && s.reach(static_cast<size_t>(s.pos))) {
    taken.push_back(s.rows[static_cast<size_t>(s.pos)].values);
    ++s.pos;
    skipDeleted(1);
  }
  if (taken.empty()) noCurrentRecord();
  // The column index comes first and the row index second, so script reads a(column, row).
  auto a = makeRef<SafeArray>(std::vector<SafeArray::Bound>{{0, static_cast<int32_t>(cols.size())}, {0, static_cast<int32_t>(taken.size())}});
  for (size_t r = 0; r < taken.size(); ++r)
    for (size_t c = 0; c < cols.size(); ++c) {
      int32_t idx[2] = {static_cast<int32_t>(c), static_cast<int32_t>(r)};
      a->at(idx, 2) = taken[r][cols[c]];
    }
  return Variant(a);
}

// The format argument is unused. Null values become the nullExpr text (empty by default), and the
// row delimiter follows every row, including the last. Example: two rows with defaults give
// "a1\tb1\ra2\tb2\r". The cursor ends after the last row read.
std::string AdoRecordset::GetString(int32_t, int32_t rows, const std::string& colDelimiter, const std::string& rowDelimiter,
                                    const Variant& nullExpr) {
  RecordState& s = open();
  finishEdit();
  std::string nullText = nullExpr.isMissing() || nullExpr.isNull() ? std::string() : toString(valueOf(nullExpr));
  std::string out;
  int32_t n = 0;
  if (s.pos < 0) s.pos = 0;
  skipDeleted(1);
  if (!s.reach(static_cast<size_t>(s.pos))) noCurrentRecord();
  while ((rows < 0 || n < rows) && s.reach(static_cast<size_t>(s.pos))) {
    const auto& values = s.rows[static_cast<size_t>(s.pos)].values;
    for (size_t c = 0; c < values.size(); ++c) {
      if (c) out += colDelimiter;
      out += values[c].isNull() ? nullText : toString(values[c]);
    }
    out += rowDelimiter;
    ++n;
    ++s.pos;
    skipDeleted(1);
  }
  return out;
}

Ref<AdoFields> AdoRecordset::FieldsOf() {
  open();
  return fields_;
}

Variant AdoRecordset::FieldsItem(const Variant& index) {
  // With no index this returns the collection; with an index it returns the Field object, whose
  // default Value then applies.
  if (index.isMissing()) return Variant(FieldsOf());
  return Variant(FieldsOf()->Item(index));
}

// Assigning rs("x") = v stages the value on that Field, which starts an edit if none is open.
void AdoRecordset::setFieldsItem(const Variant& index, const Variant& value) { FieldsOf()->Item(index)->setValue(value); }

void AdoRecordset::setCursorType(int32_t t) {
  // CursorType, LockType and CursorLocation can only be changed while the recordset is closed.
  if (State() == 1) adoOpen(kSource);
  cursorType_ = t;
}

void AdoRecordset::setLockType(int32_t t) {
  if (State() == 1) adoOpen(kSource);
  lockType_ = t;
}

void AdoRecordset::setCursorLocation(int32_t c) {
  if (State() == 1) adoOpen(kSource);
  cursorLocation_ = c;
}

Variant AdoRecordset::ActiveConnection() const { return connection_ ? Variant(connection_) : Variant::nothing(); }

void AdoRecordset::setActiveConnection(const Variant& c) {
  Variant v = c;
  // A connection object is used as is, and Nothing detaches. Anything else is treated as a
  // connection string and opened as a new connection. If that Open raises, connection_ is left as
  // it was.
  if (auto* conn = dynamic_cast<AdoConnection*>(v.objectValue())) {
    connection_ = Ref<AdoConnection>(conn);
    return;
  }
  if (v.isObject() && !v.objectValue()) {
    connection_.reset();
    return;
  }
  std::string cs = toString(valueOf(v));
  auto conn = makeRef<AdoConnection>();
  conn->Open(Variant(cs), Variant::missing(), Variant::missing(), -1);
  connection_ = conn;
}

bool AdoRecordset::Supports(int32_t options) {
  constexpr int32_t kEdits = 0x1000400 | 0x1000800 | 0x1008000;  // adAddNew, adDelete, adUpdate
  // Any edit bit makes the answer depend on the lock type being other than read-only. Every other
  // option reports true.
  if (options & kEdits) return lockType_ != 1;
  return true;
}

// ---- changes

const std::string& AdoRecordset::updateTable() {
  // The read-only check runs before the cache is used. Columns with a base table must all name the
  // same table, compared case-insensitively, and columns without one are skipped. Failing that,
  // the SELECT text is parsed, and with no table found the call raises. The result is cached in
  // table_ until the next attach.
  RecordState& s = open();
  if (lockType_ == 1) notUpdatable();
  if (!table_.empty()) return table_;
  std::string table;
  for (const auto& c : s.columns) {
    if (c.baseTable.empty()) continue;
    if (!table.empty() && !text::iequals(table, c.baseTable)) notUpdatable();
    table = c.baseTable;
  }
  if (table.empty()) table = singleTableOf(sql_);
  if (table.empty()) notUpdatable();
  table_ = table;
  return table_;
}

std::vector<size_t> AdoRecordset::keyColumns() const {
  // Only the columns the provider flagged as key columns.
  std::vector<size_t> keys;
  for (size_t i = 0; i < state_->columns.size(); ++i)
    if (state_->columns[i].keyColumn) keys.push_back(i);
  return keys;
}

namespace {
// Uses the provider's base column name when it gave one, so an aliased column is written under its
// underlying name.
std::string columnName(const data::ColumnInfo& c) { return c.baseColumn.empty() ? c.name : c.baseColumn; }
}  // namespace

// Key choice falls through three tiers: flagged key columns, then non-long columns that have a
// base table, then every non-long column. Parameters are appended after any already in params,
// matching '?' order, so in an UPDATE the SET values come first. Example: id=5 and name Null give
// " WHERE id = ? AND name IS NULL" with params [5], using the provider's quoting.
void AdoRecordset::whereClause(const RecordState::Row& row, std::string& sql, std::vector<data::BoundValue>& params) {
  data::ProviderConnection& p = connection_->provider();
  std::vector<size_t> keys = keyColumns();
  if (keys.empty())
    for (size_t i = 0; i < state_->columns.size(); ++i)
      if (!isBinaryOrLong(state_->columns[i].type) && !state_->columns[i].baseTable.empty()) keys.push_back(i);
  if (keys.empty())
    for (size_t i = 0; i < state_->columns.size(); ++i)
      if (!isBinaryOrLong(state_->columns[i].type)) keys.push_back(i);
  sql += " WHERE ";
  for (size_t k = 0; k < keys.size(); ++k) {
    if (k) sql += " AND ";
    const Variant& v = row.values[keys[k]];
    sql += p.quoteIdentifier(columnName(state_->columns[keys[k]]));
    // A Null is matched with IS NULL, because "= ?" bound to Null matches no row in SQL.
    if (v.isNull()) {
      sql += " IS NULL";
    } else {
      sql += " = ?";
      params.push_back({v, state_->columns[keys[k]].type});
    }
  }
}

void AdoRecordset::insertRow() {
  RecordState& s = *state_;
  const std::string& table = updateTable();
  data::ProviderConnection& p = connection_->provider();
  std::string cols, marks;
  std::vector<data::BoundValue> params;
  // Only staged columns are listed. With none staged, the statement uses DEFAULT VALUES.
  for (size_t i = 0; i < s.columns.size(); ++i) {
    if (!s.pending[i]) continue;
    if (!cols.empty()) {
      cols += ", ";
      marks += ", ";
    }
    cols += p.quoteIdentifier(columnName(s.columns[i]));
    marks += "?";
    params.push_back({*s.pending[i], s.columns[i].type});
  }
  std::string sql = "INSERT INTO " + p.quoteIdentifier(table) +
                    (cols.empty() ? std::string(" DEFAULT VALUES") : " (" + cols + ") VALUES (" + marks + ")");
  connection_->run(sql, params, connection_->CommandTimeout());
  RecordState::Row row;
  // The local copy of the new row has Null for every column that was not set.
  row.values.assign(s.columns.size(), Variant::null());
  for (size_t i = 0; i < s.columns.size(); ++i)
    if (s.pending[i]) row.values[i] = *s.pending[i];
  std::optional<int64_t> id;
  // An auto-increment column left unset takes lastInsertId, fetched at most once. It is stored as
  // an Int32 when it fits and as a double otherwise: 42 stays Int32, 3000000000 becomes a double.
  for (size_t i = 0; i < s.columns.size(); ++i)
    if (s.columns[i].autoIncrement && !s.pending[i]) {
      if (!id) id = p.lastInsertId();
      if (id) row.values[i] = *id >= INT32_MIN && *id <= INT32_MAX ? Variant(static_cast<int32_t>(*id)) : Variant(static_cast<double>(*id));
    }
  // Read the row back by its key, so defaults the database filled in are seen at once.
  std::vector<size_t> keys = keyColumns();
  bool keyKnown = !keys.empty();
  // The read-back runs only when there are key columns and none of them is Null in the local row.
  for (size_t k : keys) keyKnown = keyKnown && !row.values[k].isNull();
  if (keyKnown) {
    std::string select = "SELECT * FROM " + p.quoteIdentifier(table);
    std::vector<data::BoundValue> keyParams;
    whereClause(row, select, keyParams);
    try {
      auto back = connection_->run(select, keyParams, connection_->CommandTimeout());
      std::vector<Variant> fresh;
      if (back->fetch(fresh)) {
        // Read-back values are matched to columns case-insensitively by name against columnName(),
        // and columns with no match keep their local value.
        const auto& backCols = back->columns();
        for (size_t i = 0; i < s.columns.size(); ++i)
          for (size_t j = 0; j < backCols.size() && j < fresh.size(); ++j)
            if (text::iequals(backCols[j].name, columnName(s.columns[i]))) row.values[i] = fresh[j];
      }
    } catch (const AutoError&) {
      // The row is written; what the page set is what it sees.
    }
  }
  // All rows are read before appending, so the new row lands after every row the statement
  // produced. The cursor then moves onto it.
  s.readAll();
  s.rows.push_back(std::move(row));
  s.pos = static_cast<int64_t>(s.rows.size()) - 1;
}

void AdoRecordset::updateRow() {
  RecordState& s = *state_;
  const std::string& table = updateTable();
  data::ProviderConnection& p = connection_->provider();
  // The WHERE clause is built from the cached original values, which are overwritten only after
  // the statement succeeds.
  RecordState::Row& row = s.current();
  std::string sql = "UPDATE " + p.quoteIdentifier(table) + " SET ";
  std::vector<data::BoundValue> params;
  bool any = false;
  for (size_t i = 0; i < s.columns.size(); ++i) {
    if (!s.pending[i]) continue;
    if (any) sql += ", ";
    any = true;
    sql += p.quoteIdentifier(columnName(s.columns[i])) + " = ?";
    params.push_back({*s.pending[i], s.columns[i].type});
  }
  // With nothing staged, no statement runs, and Update then clears the edit.
  if (!any) return;
  whereClause(row, sql, params);
  connection_->run(sql, params, connection_->CommandTimeout());
  // No affected rows means the row has changed or gone. The call raises and the cached values are
  // left untouched.
  if (p.rowsAffected() == 0)
    adoError(static_cast<int32_t>(0x80040E38u),
             "Row cannot be located for updating. Some values may have been changed since it was last read.", kSource);
  for (size_t i = 0; i < s.columns.size(); ++i)
    if (s.pending[i]) row.values[i] = *s.pending[i];
}

void AdoRecordset::AddNew(const Variant& fields, const Variant& values) {
  RecordState& s = open();
  // updateTable() runs first, so a read-only recordset raises before any edit state changes. A
  // previous edit is then committed.
  updateTable();
  finishEdit();
  s.edit = RecordState::Adding;
  s.pending.assign(s.columns.size(), std::nullopt);
  // The fields and values form stages the values and commits them at once.
  if (!fields.isMissing()) Update(fields, values);
}

void AdoRecordset::Update(const Variant& fieldsArg, const Variant& valuesArg) {
  RecordState& s = open();
  // Either a single name with one value, or arrays of names and values of equal length. Each
  // assignment goes through Field setValue(), which opens an Editing session when none is open.
  if (!fieldsArg.isMissing()) {
    Variant f = valueOf(fieldsArg), v = valuesArg.isMissing() ? Variant() : valueOf(valuesArg);
    if (f.isArray()) {
      const auto& names = f.arrayValue()->data();
      const SafeArray* vals = v.arrayValue();
      if (!vals || vals->size() != names.size()) throw AutoError(err::InvalidProcedureCall);
      for (size_t i = 0; i < names.size(); ++i) fields_->Item(names[i])->setValue(vals->data()[i]);
    } else {
      fields_->Item(f)->setValue(v);
    }
  }
  // With no edit in progress, Update does nothing more.
  if (s.edit == RecordState::None) return;
  try {
    if (s.edit == RecordState::Adding) insertRow();
    else updateRow();
  } catch (...) {
    // The change stays pending, as with ADO: the page may correct it or call CancelUpdate.
    throw;
  }
  s.edit = RecordState::None;
  s.pending.clear();
}

void AdoRecordset::CancelUpdate() {
  RecordState& s = open();
  // Drops staged values without writing. The cursor does not move, because AddNew never moved it.
  s.edit = RecordState::None;
  s.pending.clear();
}

void AdoRecordset::Delete(int32_t) {
  RecordState& s = open();
  // The affect argument is unused. updateTable() raises for read-only recordsets before anything
  // else happens.
  const std::string& table = updateTable();
  if (s.edit == RecordState::Adding) {
    CancelUpdate();
    return;
  }
  // A pending change to the current row is discarded without being written.
  s.edit = RecordState::None;
  RecordState::Row& row = s.current();
  data::ProviderConnection& p = connection_->provider();
  std::string sql = "DELETE FROM " + p.quoteIdentifier(table);
  std::vector<data::BoundValue> params;
  whereClause(row, sql, params);
  connection_->run(sql, params, connection_->CommandTimeout());
  if (p.rowsAffected() == 0)
    adoError(static_cast<int32_t>(0x80040E38u),
             "Row cannot be located for deleting. Some values may have been changed since it was last read.", kSource);
  // The row stays cached with its flag set, so indexes and bookmarks keep their meaning. The
  // cursor stays on it, and Field reads raise until a move.
  row.deleted = true;
}

void AdoRecordset::Requery(int32_t) {
  open();
  if (!connection_) adoClosed(kSource);
  std::string sql = sql_;
  // Reruns the stored SQL with the stored parameters and attaches a fresh state. That returns the
  // cursor to the first row, drops cached rows and pending edits, and replaces the Field objects.
  // The options argument is unused.
  auto params = params_;
  auto rows = connection_->run(sql, params, connection_->CommandTimeout());
  attach(connection_, std::move(rows), sql, cursorType_, lockType_, std::move(params));
}

const MemberTable& AdoRecordset::members() {
  static const MemberTable t("Recordset", {
      raw("Fields",
          [](AutoObject& o, std::span<Variant> a) -> Variant {
            // Zero arguments return the collection and one returns a Field. The setter needs
            // exactly an index and a value.
            if (a.size() > 1) throw AutoError(err::WrongArgCount);
            return static_cast<AdoRecordset&>(o).FieldsItem(a.empty() ? Variant::missing() : a[0]);
          },
          [](AutoObject& o, std::span<Variant> a) -> Variant {
            if (a.size() != 2) throw AutoError(err::WrongArgCount);
            static_cast<AdoRecordset&>(o).setFieldsItem(a[0], a[1]);
            return Variant();
          })
          .asDefault(),
      method("Open", &AdoRecordset::Open,
             {Variant::missing(), Variant::missing(), Variant(int32_t(-1)), Variant(int32_t(-1)), Variant(int32_t(-1))}),
      method("Close", &AdoRecordset::Close),
      prop("State", &AdoRecordset::State),
      prop("EOF", &AdoRecordset::EOF_),
      prop("BOF", &AdoRecordset::BOF),
      method("MoveFirst", &AdoRecordset::MoveFirst),
      method("MoveNext", &AdoRecordset::MoveNext),
      method("MovePrevious", &AdoRecordset::MovePrevious),
      method("MoveLast", &AdoRecordset::MoveLast),
      method("Move", &AdoRecordset::Move, {Variant::missing()}),
      prop("RecordCount", &AdoRecordset::RecordCount),
      prop("PageSize", &AdoRecordset::PageSize, &AdoRecordset::setPageSize),
      prop("PageCount", &AdoRecordset::PageCount),
      prop("AbsolutePage", &AdoRecordset::AbsolutePage, &AdoRecordset::setAbsolutePage),
      prop("AbsolutePosition", &AdoRecordset::AbsolutePosition, &AdoRecordset::setAbsolutePosition),
      prop("Bookmark", &AdoRecordset::Bookmark, &AdoRecordset::setBookmark),
      method("GetRows", &AdoRecordset::GetRows, {Variant(int32_t(-1)), Variant::missing(), Variant::missing()}),
      method("GetString", &AdoRecordset::GetString,
             {Variant(int32_t(2)), Variant(int32_t(-1)), Variant("\t"), Variant("\r"), Variant::missing()}),
      method("AddNew", &AdoRecordset::AddNew, {Variant::missing(), Variant::missing()}),
      method("Update", &AdoRecordset::Update, {Variant::missing(), Variant::missing()}),
      method("CancelUpdate", &AdoRecordset::CancelUpdate),
      method("Delete", &AdoRecordset::Delete, {Variant(int32_t(1))}),
      method("Requery", &AdoRecordset::Requery, {Variant(int32_t(-1))}),
      method("Supports", &AdoRecordset::Supports),
      prop("CursorType", &AdoRecordset::CursorType, &AdoRecordset::setCursorType),
      prop("LockType", &AdoRecordset::LockType, &AdoRecordset::setLockType),
      prop("CursorLocation", &AdoRecordset::CursorLocation, &AdoRecordset::setCursorLocation),
      raw("ActiveConnection",
          [](AutoObject& o, std::span<Variant>) -> Variant { return static_cast<AdoRecordset&>(o).ActiveConnection(); },
          [](AutoObject& o, std::span<Variant> a) -> Variant {
            // The assigned value arrives as the last argument.
            static_cast<AdoRecordset&>(o).setActiveConnection(a.back());
            return Variant();
          }),
      prop("Source", &AdoRecordset::Source, &AdoRecordset::setSource),
      prop("MaxRecords", &AdoRecordset::MaxRecords, &AdoRecordset::setMaxRecords),
      prop("EditMode", &AdoRecordset::EditMode),
      prop("CacheSize", &AdoRecordset::CacheSize, &AdoRecordset::setCacheSize),
      method("NextRecordset", &AdoRecordset::NextRecordset),
  });
  return t;
}

}  // namespace vareru::asp

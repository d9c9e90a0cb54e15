/*
 * Implements ADO's Recordset over a RowCursor. Open finds a connection: an object, a connection
 * string opened on the spot, or the recordset's earlier connection. It runs the statement through
 * the provider, and attach wraps the RowSource in a new cursor plus a Fields collection on that
 * same cursor. Rows are fetched only when a position needs them (reach) and are then kept, so
 * MovePrevious, MoveFirst and RecordCount work on a forward-only source. Every Field holds the
 * cursor, so a move is seen by all of them. Close marks that shared cursor closed instead of
 * dropping it from under fields already handed out.
 */
#include "data/recordset.h"

#include "core/variant_convert.h"
#include "data/connection.h"
#include "data/item_lookup.h"

namespace vareru::data {

namespace {

constexpr const char* kSource = "ADODB.Recordset";

[[noreturn]] void throwNoCurrentRecord() {
  throw ProviderError(hr::NoCurrentRecord,
                      "Either BOF or EOF is True, or the current record has been deleted. Requested operation "
                      "requires a current record.",
                      kSource);
}

[[noreturn]] void throwClosed() {
  throw ProviderError(hr::ObjectClosed, "Operation is not allowed when the object is closed.", kSource);
}

}  // namespace

// Fetches one row at a time until rows holds index+1 entries: with 2 rows kept, reach(3) fetches
// two more. Once the source runs dry it is dropped, so later calls return false at once without
// asking the provider again.
bool RowCursor::reach(size_t index) {
  while (rows.size() <= index) {
    if (!source) return false;
    std::vector<Variant> row;
    if (!source->fetch(row)) {
      source.reset();
      return false;
    }
    // Pads or trims each fetched row to the column count, so Field::Value can index any column
    // position of a kept row.
    row.resize(columns.size());
    rows.push_back(std::move(row));
  }
  return true;
}

// The properties are set once from the column's info and do not change as the cursor moves.
Field::Field(Ref<RowCursor> cursor, size_t index)
    : cursor_(std::move(cursor)), index_(index), properties_(makeRef<data::Properties>()) {
  const ColumnInfo& c = info();
  properties_->put("ISAUTOINCREMENT", Variant(c.autoIncrement));
  properties_->put("BASECATALOGNAME", Variant(c.baseCatalog));
  properties_->put("BASESCHEMANAME", Variant(c.baseSchema));
  properties_->put("BASETABLENAME", Variant(c.baseTable));
  properties_->put("BASECOLUMNNAME", Variant(c.baseColumn));
  properties_->put("KEYCOLUMN", Variant(c.keyColumn));
  properties_->put("Optimize", Variant(false));
}

Variant Field::Value() const {
  // The closed check comes first, so a Field kept after Close reports a closed object rather than
  // a missing record.
  if (!cursor_->open) throwClosed();
  // This may fetch the current row, e.g. the first row on a freshly opened recordset.
  if (!cursor_->reach(cursor_->pos)) throwNoCurrentRecord();
  return cursor_->rows[cursor_->pos][index_];
}

int32_t Field::ActualSize() const {
  Variant v = Value();
  // Null and Empty count as 0, a string as the size of its stored text, and any other value as the
  // column's DefinedSize.
  if (v.isNull() || v.isEmpty()) return 0;
  if (v.isString()) return static_cast<int32_t>(v.stringValue().size());
  return DefinedSize();
}

Fields::Fields(const Ref<RowCursor>& cursor) {
  // Each Field shares the one cursor and knows only its column position.
  for (size_t i = 0; i < cursor->columns.size(); ++i) items_.push_back(makeRef<Field>(cursor, i));
}

Ref<Field> Fields::Item(const Variant& index) const {
  if (auto f = lookupItem(items_, index)) return f;
  throwItemNotFound("ADODB.Fields");
}

Ref<AutoEnumerator> Fields::newEnum() {
  // The enumerator walks a copy of the field references, not the live list.
  std::vector<Variant> items(items_.begin(), items_.end());
  return makeRef<ListEnumerator>(std::move(items));
}

Recordset::Recordset() = default;

Ref<Connection> Recordset::ActiveConnection() const { return connection_; }

// The cursor type, lock type and options are accepted but not used.
void Recordset::Open(const Variant& source, const Variant& activeConnection, int32_t, int32_t, int32_t) {
  if (State() == 1) throw ProviderError(hr::ObjectOpen, "Operation is not allowed when the object is open.", kSource);
  Ref<Connection> conn;
  // A missing or Empty argument falls back to the connection kept from an earlier Open or from
  // fromSource.
  Variant target = activeConnection.isMissing() || activeConnection.isEmpty() ? Variant(connection_) : activeConnection;
  if (target.isObject()) {
    conn = toObject<Connection>(target);
  } else if (target.isString()) {
    // A connection string gets a Connection of its own, which then becomes the recordset's
    // ActiveConnection.
    conn = makeRef<Connection>();
    conn->Open(target, Variant::missing(), Variant::missing(), -1);
  }
  if (!conn || conn->State() != ado::StateOpen)
    throw ProviderError(hr::ObjectClosed, "The connection cannot be used to perform this operation. It is either "
                                          "closed or invalid in this context.", kSource);
  std::string sql = toString(source);
  // This is set before the statement runs, so ActiveConnection reports this connection even when
  // execute then throws.
  connection_ = conn;
  std::unique_ptr<RowSource> rows =
      conn->guarded([&] { return conn->provider().execute(sql, conn->CommandTimeout()); });
  attach(std::move(rows));
}

void Recordset::attach(std::unique_ptr<RowSource> source) {
  // Each open gets a new cursor, so Field objects from an earlier open never see these rows.
  cursor_ = makeRef<RowCursor>();
  // The columns are copied before the source is moved into the cursor, while the pointer is still
  // valid.
  cursor_->columns = source->columns();
  cursor_->source = std::move(source);
  cursor_->open = true;
  fields_ = makeRef<data::Fields>(cursor_);
}

Ref<Recordset> Recordset::fromSource(Ref<Connection> connection, std::unique_ptr<RowSource> source) {
  auto rs = makeRef<Recordset>();
  rs->connection_ = std::move(connection);
  rs->attach(std::move(source));
  return rs;
}

void Recordset::Close() {
  // Closing a recordset that is not open raises, as ADO does.
  if (State() != 1) throwClosed();
  // Fields handed out earlier keep the cursor alive; they report a closed object from now on.
  cursor_->open = false;
  cursor_->source.reset();
  cursor_->rows.clear();
  cursor_.reset();
  fields_.reset();
}

void Recordset::requireOpen() const {
  if (State() != 1) throwClosed();
}

bool Recordset::EOF_() const {
  requireOpen();
  // True when no row exists at the position; this may fetch one row to find out.
  return !cursor_->reach(cursor_->pos);
}

bool Recordset::BOF() const {
  requireOpen();
  // Position never drops below 0 (MovePrevious refuses), so BOF is true only at position 0 of an
  // empty result, where EOF is true as well.
  return cursor_->pos == 0 && !cursor_->reach(0);
}

void Recordset::MoveFirst() {
  requireOpen();
  cursor_->pos = 0;
}

void Recordset::MoveNext() {
  requireOpen();
  // Moves only from a real row, so the position is at most one past the last row, which is EOF.
  if (!cursor_->reach(cursor_->pos)) throwNoCurrentRecord();
  ++cursor_->pos;
}

void Recordset::MovePrevious() {
  requireOpen();
  // At the first row this raises rather than moving to a BOF position.
  if (cursor_->pos == 0) throwNoCurrentRecord();
  --cursor_->pos;
}

void Recordset::MoveLast() {
  requireOpen();
  cursor_->readAll();
  // An empty result leaves the position at 0, where both BOF and EOF are true.
  cursor_->pos = cursor_->rows.empty() ? 0 : cursor_->rows.size() - 1;
}

int32_t Recordset::RecordCount() const {
  requireOpen();
  // Reads every remaining row: a 3-row result gives 3, and a later MoveNext fetches nothing more.
  cursor_->readAll();
  return static_cast<int32_t>(cursor_->rows.size());
}

Ref<data::Fields> Recordset::FieldsOf() const {
  requireOpen();
  return fields_;
}

Variant Recordset::FieldsItem(const Variant& index) const {
  // rs.Fields with no argument gives the collection; rs("name") and rs.Fields(0) give one field.
  if (index.isMissing()) return Variant(FieldsOf());
  return Variant(FieldsOf()->Item(index));
}

const MemberTable& Field::members() {
  static const MemberTable t("Field", {
      prop("Value", &Field::Value).asDefault(),
      prop("Name", &Field::Name),
      prop("Type", &Field::Type),
      prop("DefinedSize", &Field::DefinedSize),
      prop("ActualSize", &Field::ActualSize),
      prop("Attributes", &Field::Attributes),
      prop("Precision", &Field::Precision),
      prop("NumericScale", &Field::NumericScale),
      prop("Properties", &Field::PropertiesOf),
  });
  return t;
}

const MemberTable& Fields::members() {
  static const MemberTable t("Fields", {
      prop("Item", &Fields::Item).asDefault(),
      prop("Count", &Fields::Count),
  });
  return t;
}

const MemberTable& Recordset::members() {
  // Fields is the default member, so rs("id") reaches FieldsItem; Open's three trailing -1
  // defaults fill the unused arguments.
  static const MemberTable t("Recordset", {
      method("Fields", &Recordset::FieldsItem, {Variant::missing()}).asDefault(),
      method("Open", &Recordset::Open,
             {Variant::missing(), Variant::missing(), Variant(int32_t(-1)), Variant(int32_t(-1)), Variant(int32_t(-1))}),
      method("Close", &Recordset::Close),
      prop("State", &Recordset::State),
      prop("EOF", &Recordset::EOF_),
      prop("BOF", &Recordset::BOF),
      method("MoveFirst", &Recordset::MoveFirst),
      method("MoveNext", &Recordset::MoveNext),
      method("MovePrevious", &Recordset::MovePrevious),
      method("MoveLast", &Recordset::MoveLast),
      prop("RecordCount", &Recordset::RecordCount),
      prop("ActiveConnection", &Recordset::ActiveConnection),
  });
  return t;
}

}  // namespace vareru::data

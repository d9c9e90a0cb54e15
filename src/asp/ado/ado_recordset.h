#pragma once
// ADODB.Recordset, Fields and Field for pages. Rows are read from the provider as the page
// moves through them and kept, so every cursor type can move back, count and page. A recordset
// opened with a lock type other than read-only over a single-table SELECT can add, change and
// delete rows (AddNew/Update/Delete); the changes are statements with bound values, keyed by
// the table's key columns (or, without a key, by every column's original value).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/member_table.h"
#include "data/provider.h"

namespace vareru::asp {

class AdoConnection;
class AdoFields;

// The rows and the position of a recordset, shared with its Field objects so that a Field
// read after MoveNext sees the new row.
struct RecordState : RefCounted {
  struct Row {
    std::vector<Variant> values;
    bool deleted = false;
  };
  std::vector<data::ColumnInfo> columns;
  std::vector<Row> rows;
  std::unique_ptr<data::RowSource> source;
  int64_t pos = 0;  // -1 is BOF; rows.size() (when all are read) is EOF
  bool open = false;
  int32_t maxRecords = 0;
  bool readOnly = true;
  enum Edit { None = 0, Editing = 1, Adding = 2 } edit = None;
  std::vector<std::optional<Variant>> pending;

  bool reach(size_t index);
  void readAll() { while (reach(rows.size())) {} }
  bool atRow() { return pos >= 0 && reach(static_cast<size_t>(pos)); }
  // The current row's values; raises when there is no current row.
  Row& current();
  Variant value(size_t column);
  void setValue(size_t column, const Variant& v);
};

class AdoField : public AutoClass<AdoField> {
 public:
  static const MemberTable& members();
  AdoField(Ref<RecordState> state, size_t index) : state_(std::move(state)), index_(index) {}
  Variant Value() const;
  void setValue(const Variant& v);
  std::string Name() const { return info().name; }
  int32_t Type() const { return info().type; }
  int32_t DefinedSize() const { return info().definedSize; }
  int32_t ActualSize() const;
  int32_t Attributes() const { return info().attributes(); }
  int32_t Precision() const { return info().precision; }
  int32_t NumericScale() const { return info().numericScale; }
  Variant OriginalValue() const;
  void AppendChunk(const Variant& data);
  Variant GetChunk(int32_t length);

 private:
  const data::ColumnInfo& info() const { return state_->columns[index_]; }
  Ref<RecordState> state_;
  size_t index_;
  size_t chunkPos_ = 0;
};

class AdoFields : public AutoClass<AdoFields> {
 public:
  static const MemberTable& members();
  explicit AdoFields(const Ref<RecordState>& state);
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  Ref<AdoField> Item(const Variant& index) const;
  void Refresh() {}
  Ref<AutoEnumerator> newEnum() override;

 private:
  std::vector<Ref<AdoField>> items_;
};

class AdoRecordset : public AutoClass<AdoRecordset> {
 public:
  static const MemberTable& members();
  AdoRecordset();
  ~AdoRecordset() override;

  void Open(const Variant& source, const Variant& connection, int32_t cursorType, int32_t lockType, int32_t options);
  void Close();
  int32_t State() const { return state_ && state_->open ? 1 : 0; }
  bool EOF_();
  bool BOF();
  void MoveFirst();
  void MoveNext();
  void MovePrevious();
  void MoveLast();
  void Move(int32_t count, const Variant& start);
  int32_t RecordCount();
  int32_t PageSize() const { return pageSize_; }
  void setPageSize(int32_t n);
  int32_t PageCount();
  int32_t AbsolutePage();
  void setAbsolutePage(int32_t page);
  int32_t AbsolutePosition();
  void setAbsolutePosition(int32_t position);
  Variant Bookmark();
  void setBookmark(const Variant& b);
  Variant GetRows(int32_t rows, const Variant& start, const Variant& fields);
  std::string GetString(int32_t format, int32_t rows, const std::string& columnDelimiter, const std::string& rowDelimiter,
                        const Variant& nullExpr);
  void AddNew(const Variant& fields, const Variant& values);
  void Update(const Variant& fields, const Variant& values);
  void CancelUpdate();
  void Delete(int32_t affect);
  void Requery(int32_t options);
  bool Supports(int32_t options);
  Ref<AdoFields> FieldsOf();
  Variant FieldsItem(const Variant& index);
  void setFieldsItem(const Variant& index, const Variant& value);
  int32_t CursorType() const { return cursorType_; }
  void setCursorType(int32_t t);
  int32_t LockType() const { return lockType_; }
  void setLockType(int32_t t);
  int32_t CursorLocation() const { return cursorLocation_; }
  void setCursorLocation(int32_t c);
  Variant ActiveConnection() const;
  void setActiveConnection(const Variant& c);
  std::string Source() const { return sql_; }
  void setSource(const std::string& s) { sql_ = s; }
  int32_t MaxRecords() const { return maxRecords_; }
  void setMaxRecords(int32_t n) { maxRecords_ = n < 0 ? 0 : n; }
  int32_t EditMode() const { return state_ ? state_->edit : 0; }
  int32_t CacheSize() const { return cacheSize_; }
  void setCacheSize(int32_t n) { cacheSize_ = n; }
  Variant NextRecordset() { return Variant::nothing(); }

  // C++ side: a recordset over rows a statement produced.
  void attach(Ref<AdoConnection> connection, std::unique_ptr<data::RowSource> rows, std::string sql, int32_t cursorType,
              int32_t lockType, std::vector<data::BoundValue> params = {});

 private:
  RecordState& open();
  void finishEdit();
  void skipDeleted(int direction);
  // The table updates go to and the key columns that find a row; raises when not updatable.
  const std::string& updateTable();
  std::vector<size_t> keyColumns() const;
  void whereClause(const RecordState::Row& row, std::string& sql, std::vector<data::BoundValue>& params);
  void insertRow();
  void updateRow();

  Ref<AdoConnection> connection_;
  Ref<RecordState> state_;
  Ref<AdoFields> fields_;
  std::string sql_;
  std::vector<data::BoundValue> params_;
  std::string table_;
  int32_t cursorType_ = 0;      // adOpenForwardOnly
  int32_t lockType_ = 1;        // adLockReadOnly
  int32_t cursorLocation_ = 2;  // adUseServer
  int32_t pageSize_ = 10;
  int32_t maxRecords_ = 0;
  int32_t cacheSize_ = 1;
};

}  // namespace vareru::asp

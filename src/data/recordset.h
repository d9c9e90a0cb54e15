#pragma once
// Recordset, Fields and Field, shaped like ADO's: the rows of a statement or a schema rowset,
// read forward from the provider and kept, so MoveFirst and RecordCount work on any provider.
#include <memory>
#include <string>
#include <vector>

#include "core/member_table.h"
#include "data/properties.h"
#include "data/provider.h"

namespace vareru::data {

class Connection;

// The rows of an open recordset and the current position, shared by the recordset and its
// fields so that a Field read after MoveNext sees the new row.
struct RowCursor : RefCounted {
  std::vector<ColumnInfo> columns;
  std::vector<std::vector<Variant>> rows;
  std::unique_ptr<RowSource> source;  // null once every row has been read
  size_t pos = 0;
  bool open = false;
  // Reads rows from the source until row `index` is present; false when there are fewer.
  bool reach(size_t index);
  void readAll() { while (reach(rows.size())) {} }
};

class Field : public AutoClass<Field> {
 public:
  static const MemberTable& members();
  Field(Ref<RowCursor> cursor, size_t index);
  std::string Name() const { return info().name; }
  int32_t Type() const { return info().type; }
  int32_t DefinedSize() const { return info().definedSize; }
  int32_t Attributes() const { return info().attributes(); }
  int32_t Precision() const { return info().precision; }
  int32_t NumericScale() const { return info().numericScale; }
  // The value in the current row; raises when there is no current row.
  Variant Value() const;
  int32_t ActualSize() const;
  Ref<data::Properties> PropertiesOf() const { return properties_; }

 private:
  const ColumnInfo& info() const { return cursor_->columns[index_]; }
  Ref<RowCursor> cursor_;
  size_t index_;
  Ref<data::Properties> properties_;
};

class Fields : public AutoClass<Fields> {
 public:
  static const MemberTable& members();
  explicit Fields(const Ref<RowCursor>& cursor);
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // By position from 0 or by name (letter case ignored).
  Ref<Field> Item(const Variant& index) const;
  Ref<AutoEnumerator> newEnum() override;

 private:
  std::vector<Ref<Field>> items_;
};

class Recordset : public AutoClass<Recordset> {
 public:
  static const MemberTable& members();
  Recordset();
  // Opens a statement on a connection (an open Connection object or a connection string).
  void Open(const Variant& source, const Variant& activeConnection, int32_t cursorType, int32_t lockType,
            int32_t options);
  void Close();
  int32_t State() const { return cursor_ && cursor_->open ? 1 : 0; }
  bool EOF_() const;
  bool BOF() const;
  void MoveFirst();
  void MoveNext();
  void MovePrevious();
  void MoveLast();
  int32_t RecordCount() const;
  Ref<data::Fields> FieldsOf() const;
  // rs(x) and rs.Fields(x): the field of that position or name; rs.Fields: the collection.
  Variant FieldsItem(const Variant& index) const;
  Ref<Connection> ActiveConnection() const;

  // C++ side: a recordset over rows a provider produced.
  static Ref<Recordset> fromSource(Ref<Connection> connection, std::unique_ptr<RowSource> source);

 private:
  void requireOpen() const;
  void attach(std::unique_ptr<RowSource> source);
  Ref<Connection> connection_;
  Ref<RowCursor> cursor_;
  Ref<data::Fields> fields_;
};

}  // namespace vareru::data

#pragma once
// Type numbers and attribute bits of the data access interface. Columns report ADO data type
// numbers whatever the provider, so the schema readers and the generated pages see one set of
// types; Access fields seen through the DAO-shaped interface report DAO type numbers.
#include <cstdint>
#include <string_view>

namespace vareru::data {

// ADO data types (DataTypeEnum).
namespace ado {
constexpr int32_t Empty = 0;
constexpr int32_t SmallInt = 2;
constexpr int32_t Integer = 3;
constexpr int32_t Single = 4;
constexpr int32_t Double = 5;
constexpr int32_t Currency = 6;
constexpr int32_t Date = 7;
constexpr int32_t BSTR = 8;
constexpr int32_t Boolean = 11;
constexpr int32_t Variant = 12;
constexpr int32_t Decimal = 14;
constexpr int32_t TinyInt = 16;
constexpr int32_t UnsignedTinyInt = 17;
constexpr int32_t UnsignedSmallInt = 18;
constexpr int32_t UnsignedInt = 19;
constexpr int32_t BigInt = 20;
constexpr int32_t UnsignedBigInt = 21;
constexpr int32_t GUID = 72;
constexpr int32_t Binary = 128;
constexpr int32_t Char = 129;
constexpr int32_t WChar = 130;
constexpr int32_t Numeric = 131;
constexpr int32_t DBDate = 133;
constexpr int32_t DBTime = 134;
constexpr int32_t DBTimeStamp = 135;
constexpr int32_t VarNumeric = 139;
constexpr int32_t VarChar = 200;
constexpr int32_t LongVarChar = 201;
constexpr int32_t VarWChar = 202;
constexpr int32_t LongVarWChar = 203;
constexpr int32_t VarBinary = 204;
constexpr int32_t LongVarBinary = 205;

// Field attributes (FieldAttributeEnum).
constexpr int32_t FldMayDefer = 0x2;
constexpr int32_t FldUpdatable = 0x4;
constexpr int32_t FldUnknownUpdatable = 0x8;
constexpr int32_t FldFixed = 0x10;
constexpr int32_t FldIsNullable = 0x20;
constexpr int32_t FldMayBeNull = 0x40;
constexpr int32_t FldLong = 0x80;
constexpr int32_t FldRowID = 0x100;
constexpr int32_t FldKeyColumn = 0x8000;

// Schema rowsets (SchemaEnum) that OpenSchema answers.
constexpr int32_t SchemaColumns = 4;
constexpr int32_t SchemaIndexes = 12;
constexpr int32_t SchemaTables = 20;
constexpr int32_t SchemaForeignKeys = 27;
constexpr int32_t SchemaPrimaryKeys = 28;

// Object states.
constexpr int32_t StateClosed = 0;
constexpr int32_t StateOpen = 1;
}  // namespace ado

// DAO field types (DataTypeEnum of DAO).
namespace dao {
constexpr int32_t Boolean = 1;
constexpr int32_t Byte = 2;
constexpr int32_t Integer = 3;
constexpr int32_t Long = 4;
constexpr int32_t Currency = 5;
constexpr int32_t Single = 6;
constexpr int32_t Double = 7;
constexpr int32_t Date = 8;
constexpr int32_t Binary = 9;
constexpr int32_t Text = 10;
constexpr int32_t LongBinary = 11;
constexpr int32_t Memo = 12;
constexpr int32_t GUID = 15;
constexpr int32_t BigInt = 16;
constexpr int32_t VarBinary = 17;
constexpr int32_t Char = 18;
constexpr int32_t Numeric = 19;
constexpr int32_t Decimal = 20;
constexpr int32_t Float = 21;
constexpr int32_t Time = 22;
constexpr int32_t TimeStamp = 23;

// Field attributes.
constexpr int32_t FixedField = 0x1;
constexpr int32_t VariableField = 0x2;
constexpr int32_t AutoIncrField = 0x10;
constexpr int32_t UpdatableField = 0x20;
constexpr int32_t HyperlinkField = 0x8000;

// Table definition attributes.
constexpr int32_t HiddenObject = 0x1;
constexpr int32_t SystemObject = static_cast<int32_t>(0x80000002u);
constexpr int32_t AttachedTable = 0x40000000;
}  // namespace dao

// The ADO name of a type number ("adInteger"); "adType<n>" for a number ADO does not name.
std::string_view adoTypeName(int32_t type);
// The ADO type that a DAO field type is read as (dbText is adVarWChar, ...); -1 for none.
int32_t adoTypeFromDao(int32_t daoType);
// Whether values of an ADO type have a fixed length (numbers, dates, booleans, GUIDs).
bool adoTypeIsFixed(int32_t type);
// The bytes a value of a fixed-size ADO type takes (adInteger 4, adDouble 8, ...); 0 for
// types whose size varies.
int32_t adoFixedSize(int32_t type);
// Whether an ADO type is a long (memo or binary large object) type.
bool adoTypeIsLong(int32_t type);

// Error numbers the providers report (automation HRESULTs as signed numbers).
namespace hr {
constexpr int32_t Fail = static_cast<int32_t>(0x80004005u);            // unspecified failure
constexpr int32_t LoginFailed = static_cast<int32_t>(0x80040E4Du);     // authentication rejected
constexpr int32_t CommandError = static_cast<int32_t>(0x80040E14u);    // statement rejected
constexpr int32_t NoSuchTable = static_cast<int32_t>(0x80040E37u);     // object does not exist
constexpr int32_t Timeout = static_cast<int32_t>(0x80040E31u);         // time-out expired
constexpr int32_t NotSupported = static_cast<int32_t>(0x80040E53u);    // operation not supported
constexpr int32_t ProviderNotFound = static_cast<int32_t>(0x800A0E7Au);  // provider cannot be found
constexpr int32_t ObjectClosed = static_cast<int32_t>(0x800A0E78u);    // object is closed
constexpr int32_t NoCurrentRecord = static_cast<int32_t>(0x800A0BCDu); // BOF or EOF is true
constexpr int32_t ItemNotFound = static_cast<int32_t>(0x800A0CC1u);    // item not in collection
constexpr int32_t ObjectOpen = static_cast<int32_t>(0x800A0E79u);      // object is already open
}  // namespace hr

}  // namespace vareru::data

#pragma once
// The records of a schema snapshot (DIZSchema): plain copies of what the schema readers read,
// detached from the project model, so the check and the synchronisation can compare a project
// with its database as it is now. Positions are from 1, as the model's.
#include <cstdint>
#include <string>
#include <vector>

#include "core/auto_object.h"

namespace vareru {

struct AGSchemaField {
  bool FldSync = false;
  int16_t FldSeq = 0;
  std::string FldName;
  int16_t FldType = 0;
  bool FldSupport = false;
  int32_t FldSize = 0;
  bool FldUniqueIdx = false;
  bool FldZeroLen = false;
  bool FldReq = false;
  bool FldIsPrimaryKey = false;
  bool FldAutoIncrement = false;
  int32_t FldAttribute = 0;
  Variant FldDefault;
  std::string FldQuoteS, FldQuoteE;
  std::string FldCaption;
};

struct AGSchemaTable {
  bool TblSync = false;
  int16_t TblSeq = 0;
  std::string TblName;
  std::string TblType;
  std::string TblKey;
  bool TblUpdatable = true;
  std::string TblSQL;
  bool TblGen = true;  // false once a repeated column name was skipped
  std::vector<AGSchemaField> TblFields;

  int16_t TblFldCnt() const { return static_cast<int16_t>(TblFields.size()); }
  // The field record of exactly that name, or null.
  const AGSchemaField* field(const std::string& name) const;
  AGSchemaField* field(const std::string& name);
};

struct AGSchemaDB {
  std::string DBName, DBType, DBPath;
  bool DBUseServerMapPath = false;
  std::string DBPhyPath, DBUID, DBPwd, DBConnstr;
  std::string DBADOVer, DBDBMSName, DBDBMSVer, DBOLEDBVer, DBProviderName, DBProviderVer;
  std::string DBSchema;
  std::vector<AGSchemaTable> tables;

  int16_t DBTblCnt() const { return static_cast<int16_t>(tables.size()); }
  // The table record of exactly that name (the first one), or null.
  const AGSchemaTable* table(const std::string& name) const;
  AGSchemaTable* table(const std::string& name);
};

}  // namespace vareru

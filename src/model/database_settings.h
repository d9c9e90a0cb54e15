#pragma once
// The database settings, in bag order.
// Columns: setting name, data type, registry default (None, Text = text value, Number = 32-bit
// number value), written to the project file, carried over when settings are copied.
// X: typed read-write property of the same name; XR: read-only property (set through the bag);
// XA: property under another accessor name; XC: read-write with a setter written by hand.
#define VARERU_DATABASE_SETTINGS(X, XR, XA, XC) \
  X(DBName, String, None, true, false) \
  X(DBType, String, None, true, false) \
  X(DBPath, String, None, true, false) \
  X(DBUseServerMapPath, Boolean, None, true, false) \
  X(DBPhyPath, String, None, true, false) \
  X(DBUID, String, None, true, false) \
  X(DBPwd, String, None, true, false) \
  X(DBQuoteS, String, None, true, false) \
  X(DBQuoteE, String, None, true, false) \
  X(DBConnstr, String, None, true, false) \
  X(DBConnstrOra, String, None, true, false) \
  XR(DBADOVer, String, None, true, false) \
  XR(DBDBMSName, String, None, true, false) \
  XR(DBDBMSVer, String, None, true, false) \
  XR(DBOLEDBVer, String, None, true, false) \
  XR(DBProviderName, String, None, true, false) \
  XR(DBProviderVer, String, None, true, false) \
  X(DBSchema, String, None, true, false) \
  X(MaxUploadSize, Long, Number, true, true) \
  X(SecUserLevelFld, String, None, true, true) \
  XC(SecDefault, String, None, true, true) \
  X(SecuUserIDFld, String, None, true, true) \
  X(SecuParentUserIDFld, String, None, true, true)

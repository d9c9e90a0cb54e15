#pragma once
// The table settings, in bag order.
// Columns: setting name, data type, registry default (None, Text = text value, Number = 32-bit
// number value), written to the project file, carried over when settings are copied.
// X: typed read-write property of the same name; XR: read-only property (set through the bag);
// XA: property under another accessor name; XC: read-write with a setter written by hand.
#define VARERU_TABLE_SETTINGS(X, XR, XA, XC) \
  X(TblSync, Boolean, None, false, false) \
  X(TblSeq, Integer, None, true, false) \
  X(TblName, String, None, true, false) \
  X(TblType, String, None, true, false) \
  X(TblKey, String, None, true, false) \
  X(TblGen, Boolean, None, true, true) \
  X(TblList, Boolean, None, true, true) \
  X(TblView, Boolean, None, true, true) \
  X(TblInlineEdit, Boolean, Text, true, true) \
  X(TblEdit, Boolean, None, true, true) \
  X(TblAdd, Boolean, None, true, true) \
  X(TblDelete, Boolean, None, true, true) \
  X(TblCaption, String, None, true, true) \
  X(TblVar, String, None, false, false) \
  X(TblUpdatable, Boolean, None, true, false) \
  X(TblSQL, String, None, true, false) \
  X(TblError, String, None, false, false) \
  X(TblSrchType, String, None, true, true) \
  X(TblDefault, Boolean, None, true, true) \
  X(TblCopy, Boolean, None, true, true) \
  X(TblFilter, String, None, true, false) \
  X(TblUserIDFld, String, None, true, true) \
  X(TblSecurity, String, None, true, true) \
  X(TblMasterTbl, String, None, true, true) \
  X(TblMasterFld, String, None, true, true) \
  X(TblDetailFld, String, None, true, true) \
  X(TblBlob, Boolean, None, true, true) \
  X(TblSysGenUnits, String, None, false, false) \
  X(TblSysGenOption, String, None, false, false) \
  X(TblUserGenOption, String, None, false, false) \
  X(TblOverwrite, Boolean, Text, true, true) \
  X(TblLoaded, Boolean, None, true, true) \
  X(TblRptShowDetails, Boolean, Text, true, true) \
  X(TblRptShowGrandTotal, Boolean, Text, true, true) \
  X(TblReportType, String, None, true, true) \
  X(TblShowReport, Boolean, Text, true, true) \
  X(TblRptShowPageTotal, Boolean, Text, true, true) \
  X(TblRowSum, Boolean, Text, true, true) \
  X(TblCustomSQL, String, None, true, false) \
  X(TblCustomError, String, None, true, false) \
  X(TblRptSrc, String, None, true, true) \
  X(TblUseGlobal, Boolean, Text, true, true) \
  X(TblRecPerPage, Integer, Number, true, true) \
  X(TblRecPerPageList, String, Text, true, true) \
  X(TblExportHtml, Boolean, Text, true, true) \
  X(TblExportWord, Boolean, Text, true, true) \
  X(TblExportExcel, Boolean, Text, true, true) \
  X(TblExportXml, Boolean, Text, true, true) \
  X(TblExportCsv, Boolean, Text, true, true) \
  X(TblRecPerRow, Integer, Number, true, true) \
  X(TblMultiDelete, Boolean, Text, true, true) \
  X(TblSortType, Integer, Number, true, true) \
  X(TblPagerStyle, Integer, Number, true, true) \
  X(TblTopPageLink, Boolean, Text, true, true) \
  X(TblLinkOnLeft, Boolean, Text, true, true)

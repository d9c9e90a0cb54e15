#pragma once
// The extension settings, in bag order.
// Columns: setting name, data type, registry default (None, Text = text value, Number = 32-bit
// number value), written to the project file, carried over when settings are copied.
// X: typed read-write property of the same name; XR: read-only property (set through the bag);
// XA: property under another accessor name; XC: read-write with a setter written by hand.
#define VARERU_EXTENSION_SETTINGS(X, XR, XA, XC) \
  X(Seq, Integer, None, true, false) \
  X(Name, String, None, true, false) \
  X(Template, String, None, true, false)

#pragma once
// The chart settings, in bag order.
// Columns: setting name, data type, registry default (None, Text = text value, Number = 32-bit
// number value), written to the project file, carried over when settings are copied.
// X: typed read-write property of the same name; XR: read-only property (set through the bag);
// XA: property under another accessor name; XC: read-write with a setter written by hand.
#define VARERU_CHART_SETTINGS(X, XR, XA, XC) \
  X(ChartSeq, Integer, None, true, false) \
  X(ChartName, String, None, true, false) \
  X(ChartVar, String, None, false, false) \
  X(ShowChart, Boolean, Text, true, true) \
  X(ChartXFldName, String, None, true, true) \
  X(ChartYFldName, String, None, true, true) \
  X(ChartType, Integer, Number, true, true) \
  X(ChartWidth, Integer, Number, true, true) \
  X(ChartHeight, Integer, Number, true, true) \
  X(ChartBgColor, String, Text, true, true) \
  X(ChartCaption, String, None, true, true) \
  X(ChartBorderLeftColor, String, Text, true, true) \
  X(ChartBorderTopColor, String, Text, true, true) \
  X(ChartBorderBottomColor, String, Text, true, true) \
  X(ChartBorderRightColor, String, Text, true, true) \
  X(ChartChartBgColor, String, Text, true, true) \
  X(ChartChartBorderColor, String, Text, true, true) \
  X(ChartNumGridLines, Integer, Number, true, true) \
  X(ChartGridColor, String, Text, true, true) \
  X(ChartXAxisName, String, None, true, true) \
  X(ChartXAxisNameRotated, Boolean, Text, true, true) \
  X(ChartXAxisValueMaxChar, Integer, Number, true, true) \
  X(ChartXAxisValueRotation, Integer, Number, true, true) \
  X(ChartYAxisName, String, None, true, true) \
  X(ChartYAxisNameRotated, Boolean, Text, true, true) \
  X(ChartYAxisMinValue, Long, Number, true, true) \
  X(ChartYAxisMaxValue, Long, Number, true, true) \
  X(ChartShowNames, Boolean, Text, true, true) \
  X(ChartShowValues, Boolean, Text, true, true) \
  X(ChartShowHover, Boolean, Text, true, true) \
  X(ChartAlpha, Integer, Number, true, true) \
  X(ChartColorPalette, String, Text, true, true) \
  X(ChartUseGlobalCss, Boolean, Text, true, true) \
  X(ChartSortType, Integer, Number, true, true) \
  X(ChartPosition, Integer, Number, true, true)

<%
' Display formats of field values and the reading of dates typed by users.
' Date format numbers (a field's date format and the project's default date format):
'   0 general date, 1 long date, 2 short date, 3 long time, 4 short time (the server locale)
'   5 yyyy/mm/dd, 6 mm/dd/yyyy, 7 dd/mm/yyyy (with the project's date separator), and the
'   time of day after them when the value has one.

' A value from the database as a Date, or Null when it is none. Text in the ISO form
' "yyyy-mm-dd[ hh:nn[:ss]]" (how SQLite keeps dates) is read whatever the server locale.
Function AsDate(v)
  AsDate = Null
  If IsNull(v) Or IsEmpty(v) Then Exit Function
  If VarType(v) = vbDate Then AsDate = v : Exit Function
  Dim d
  d = ParseIsoDate(zvText(v))
  If Not IsNull(d) Then AsDate = d : Exit Function
  If IsDate(v) Then AsDate = CDate(v)
End Function

' "yyyy-mm-dd", "yyyy-mm-ddThh:nn", "yyyy-mm-dd hh:nn:ss[.fff]" as a Date; Null otherwise.
Function ParseIsoDate(s)
  Dim re, m, d
  ParseIsoDate = Null
  Set re = New RegExp
  re.Pattern = "^\s*(\d{4})-(\d{1,2})-(\d{1,2})(?:[T ](\d{1,2}):(\d{2})(?::(\d{2})(?:\.\d+)?)?)?\s*$"
  If Not re.Test(s) Then Exit Function
  Set m = re.Execute(s)(0)
  d = MakeDate(m.SubMatches(0), m.SubMatches(1), m.SubMatches(2))
  If IsNull(d) Then Exit Function
  If m.SubMatches(3) <> "" Then
    If CInt(m.SubMatches(3)) > 23 Or CInt(m.SubMatches(4)) > 59 Then Exit Function
    d = d + TimeSerial(CInt(m.SubMatches(3)), CInt(m.SubMatches(4)), 0)
    If m.SubMatches(5) <> "" Then
      If CInt(m.SubMatches(5)) > 59 Then Exit Function
      d = d + TimeSerial(0, 0, CInt(m.SubMatches(5)))
    End If
  End If
  ParseIsoDate = d
End Function

' A calendar date from its parts, Null when the parts name no real day (2023-02-30).
Function MakeDate(y, mo, dd)
  MakeDate = Null
  If Not IsNumeric(y) Or Not IsNumeric(mo) Or Not IsNumeric(dd) Then Exit Function
  If CLng(y) < 100 Or CLng(y) > 9999 Or CLng(mo) < 1 Or CLng(mo) > 12 Or CLng(dd) < 1 Or CLng(dd) > 31 Then Exit Function
  Dim d
  d = DateSerial(CLng(y), CLng(mo), CLng(dd))
  If Year(d) <> CLng(y) Or Month(d) <> CLng(mo) Or Day(d) <> CLng(dd) Then Exit Function
  MakeDate = d
End Function

' A date typed by a user in the field's format (5, 6, 7), or in the ISO form the browser's
' date picker sends, optionally followed by a time; Null when it is not a valid date.
Function ParseDateInput(s, fmt)
  Dim re, m, d, y, mo, dd, t, sep
  ParseDateInput = Null
  s = Trim(zvText(s))
  If s = "" Then Exit Function
  d = ParseIsoDate(s)
  If Not IsNull(d) Then ParseDateInput = d : Exit Function
  Set re = New RegExp
  re.Pattern = "^(\d{1,4})[/.\-](\d{1,2})[/.\-](\d{1,4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?$"
  If re.Test(s) Then
    Set m = re.Execute(s)(0)
    Select Case fmt
      Case 5
        y = m.SubMatches(0) : mo = m.SubMatches(1) : dd = m.SubMatches(2)
      Case 7
        dd = m.SubMatches(0) : mo = m.SubMatches(1) : y = m.SubMatches(2)
      Case Else
        mo = m.SubMatches(0) : dd = m.SubMatches(1) : y = m.SubMatches(2)
    End Select
    If Len(y) <> 4 Then Exit Function
    d = MakeDate(y, mo, dd)
    If IsNull(d) Then Exit Function
    If m.SubMatches(3) <> "" Then
      If CInt(m.SubMatches(3)) > 23 Or CInt(m.SubMatches(4)) > 59 Then Exit Function
      t = TimeSerial(CInt(m.SubMatches(3)), CInt(m.SubMatches(4)), 0)
      If m.SubMatches(5) <> "" Then
        If CInt(m.SubMatches(5)) > 59 Then Exit Function
        t = t + TimeSerial(0, 0, CInt(m.SubMatches(5)))
      End If
      d = d + t
    End If
    ParseDateInput = d
    Exit Function
  End If
  ' Formats 0 to 4 follow the server locale, as the pages show them.
  If fmt < 5 And IsDate(s) Then ParseDateInput = CDate(s)
End Function

' A time of day typed as hh:nn[:ss]; Null when it is none.
Function ParseTimeInput(s)
  Dim re, m
  ParseTimeInput = Null
  Set re = New RegExp
  re.Pattern = "^\s*(\d{1,2}):(\d{2})(?::(\d{2}))?\s*$"
  If Not re.Test(zvText(s)) Then Exit Function
  Set m = re.Execute(zvText(s))(0)
  If CInt(m.SubMatches(0)) > 23 Or CInt(m.SubMatches(1)) > 59 Then Exit Function
  If m.SubMatches(2) <> "" Then
    If CInt(m.SubMatches(2)) > 59 Then Exit Function
    ParseTimeInput = TimeSerial(CInt(m.SubMatches(0)), CInt(m.SubMatches(1)), CInt(m.SubMatches(2)))
  Else
    ParseTimeInput = TimeSerial(CInt(m.SubMatches(0)), CInt(m.SubMatches(1)), 0)
  End If
End Function

Function Pad2(n)
  Pad2 = Right("0" & CStr(n), 2)
End Function

' A date in one of the date formats (see the top of this file).
Function FormatDateValue(v, fmt)
  Dim d, s, sep
  d = AsDate(v)
  If IsNull(d) Then FormatDateValue = zvText(v) : Exit Function
  sep = DATE_SEPARATOR
  Select Case fmt
    Case 0, 1, 2, 3, 4
      s = FormatDateTime(d, fmt)
    Case 5
      s = Year(d) & sep & Pad2(Month(d)) & sep & Pad2(Day(d))
    Case 6
      s = Pad2(Month(d)) & sep & Pad2(Day(d)) & sep & Year(d)
    Case 7
      s = Pad2(Day(d)) & sep & Pad2(Month(d)) & sep & Year(d)
    Case Else
      s = Year(d) & "-" & Pad2(Month(d)) & "-" & Pad2(Day(d))
  End Select
  If fmt >= 5 Then
    If Hour(d) <> 0 Or Minute(d) <> 0 Or Second(d) <> 0 Then s = s & " " & Pad2(Hour(d)) & ":" & Pad2(Minute(d)) & ":" & Pad2(Second(d))
  End If
  FormatDateValue = s
End Function

' A date for an input field: the field's format, or the ISO form for the date picker.
Function DateInputValue(v, fmt, picker)
  Dim d
  d = AsDate(v)
  If IsNull(d) Then DateInputValue = zvText(v) : Exit Function
  If picker Then
    DateInputValue = Year(d) & "-" & Pad2(Month(d)) & "-" & Pad2(Day(d))
  ElseIf fmt >= 5 And fmt <= 7 Then
    DateInputValue = FormatDateValue(d, fmt)
  Else
    DateInputValue = Year(d) & "-" & Pad2(Month(d)) & "-" & Pad2(Day(d))
    If Hour(d) <> 0 Or Minute(d) <> 0 Or Second(d) <> 0 Then DateInputValue = DateInputValue & " " & Pad2(Hour(d)) & ":" & Pad2(Minute(d)) & ":" & Pad2(Second(d))
  End If
End Function

' What a user types for a date in this format, shown as the input's placeholder.
Function DatePlaceholder(fmt)
  Select Case fmt
    Case 5 : DatePlaceholder = "yyyy" & DATE_SEPARATOR & "mm" & DATE_SEPARATOR & "dd"
    Case 6 : DatePlaceholder = "mm" & DATE_SEPARATOR & "dd" & DATE_SEPARATOR & "yyyy"
    Case 7 : DatePlaceholder = "dd" & DATE_SEPARATOR & "mm" & DATE_SEPARATOR & "yyyy"
    Case Else : DatePlaceholder = "yyyy-mm-dd"
  End Select
End Function

' A tri-state option of the number formats: -2 the locale's default, -1 yes, 0 no.
Function TriState(n)
  If n = -1 Or n = 0 Then TriState = n Else TriState = -2
End Function

' A field value in its display format: fmtType "Currency", "Number", "Percent", "Date/Time"
' or anything else for the value as it is.
Function FormatValue(v, fmtType, digits, leadDigit, useParen, groupDigits, dtFormat)
  If IsNull(v) Or IsEmpty(v) Then FormatValue = "" : Exit Function
  Select Case LCase(fmtType)
    Case "currency"
      If IsNumeric(v) Then FormatValue = FormatCurrency(v, digits, TriState(leadDigit), TriState(useParen), TriState(groupDigits)) Else FormatValue = zvText(v)
    Case "number"
      If IsNumeric(v) Then FormatValue = FormatNumber(v, digits, TriState(leadDigit), TriState(useParen), TriState(groupDigits)) Else FormatValue = zvText(v)
    Case "percent"
      If IsNumeric(v) Then FormatValue = FormatPercent(v, digits, TriState(leadDigit), TriState(useParen), TriState(groupDigits)) Else FormatValue = zvText(v)
    Case "date/time", "date"
      FormatValue = FormatDateValue(v, dtFormat)
    Case Else
      If VarType(v) = vbDate Then
        FormatValue = FormatDateValue(v, DEFAULT_DATE_FORMAT)
      Else
        FormatValue = zvText(v)
      End If
  End Select
End Function

' A Boolean column's value as "Yes" or "No" in the page's language.
Function FormatBoolean(v)
  If IsNull(v) Or IsEmpty(v) Then FormatBoolean = "" : Exit Function
  If IsTrueValue(v) Then FormatBoolean = P("Yes") Else FormatBoolean = P("No")
End Function

' Whether a database or form value means true: True, non-zero numbers, "true", "yes", "on".
Function IsTrueValue(v)
  IsTrueValue = False
  If IsNull(v) Or IsEmpty(v) Then Exit Function
  If VarType(v) = vbBoolean Then IsTrueValue = v : Exit Function
  If IsNumeric(v) Then IsTrueValue = (CDbl(v) <> 0) : Exit Function
  Select Case LCase(Trim(zvText(v)))
    Case "true", "yes", "y", "on", "t"
      IsTrueValue = True
  End Select
End Function

' A text cut to n characters with an ellipsis, for list cells of long text.
Function Shorten(v, n)
  Dim s
  s = zvText(v)
  If n > 0 And Len(s) > n Then s = Left(s, n) & ChrW(8230)
  Shorten = s
End Function

' A byte count as "12 KB".
Function FormatSize(n)
  If Not IsNumeric(n) Then FormatSize = "" : Exit Function
  If CDbl(n) < 1024 Then
    FormatSize = CStr(n) & " B"
  ElseIf CDbl(n) < 1048576 Then
    FormatSize = FormatNumber(CDbl(n) / 1024, 1) & " KB"
  Else
    FormatSize = FormatNumber(CDbl(n) / 1048576, 1) & " MB"
  End If
End Function

' A time of day for a time input ("hh:nn").
Function TimeInputValue(v)
  Dim d
  d = AsDate(v)
  If IsNull(d) Then
    d = ParseTimeInput(zvText(v))
    If IsNull(d) Then TimeInputValue = zvText(v) : Exit Function
  End If
  TimeInputValue = Pad2(Hour(d)) & ":" & Pad2(Minute(d))
  If Second(d) <> 0 Then TimeInputValue = TimeInputValue & ":" & Pad2(Second(d))
End Function

' The option value of a Yes/No list that means the same as a stored Boolean value.
Function ChoiceForBoolean(v, options)
  Dim i, want
  ChoiceForBoolean = ""
  If IsNull(v) Or IsEmpty(v) Then Exit Function
  want = IsTrueValue(v)
  For i = 0 To UBound(options) - 1 Step 2
    If IsTrueValue(options(i)) = want Then ChoiceForBoolean = zvText(options(i)) : Exit Function
  Next
  If want Then ChoiceForBoolean = "1" Else ChoiceForBoolean = "0"
End Function

' a when the condition holds, else b.
Function IIfValue(condition, a, b)
  If condition Then IIfValue = a Else IIfValue = b
End Function
%>

<%
' Server-side checks of submitted values. The browser checks the same rules first (HTML
' attributes and js/vareru.js), but only what is checked here counts: a request can come
' from anywhere. Validation kinds (a field's validation setting):
'   INTEGER, FLOAT (also NUMBER), CURRENCY, DATE (yyyy/mm/dd), USDATE (mm/dd/yyyy),
'   EURODATE (dd/mm/yyyy), TIME (hh:nn[:ss]), GUID, EMAIL, URL, PHONE, ZIP; anything else
'   (or nothing) accepts any text.

' Collects the messages of one form, in field order.
Class zvErrors
  Private items
  Private Sub Class_Initialize()
    Set items = CreateObject("Scripting.Dictionary")
  End Sub
  Public Sub Add(fieldName, message)
    If Not items.Exists(fieldName) Then items.Add fieldName, message
  End Sub
  Public Function Has(fieldName)
    Has = items.Exists(fieldName)
  End Function
  Public Function Message(fieldName)
    If items.Exists(fieldName) Then Message = items(fieldName) Else Message = ""
  End Function
  Public Property Get Count()
    Count = items.Count
  End Property
  Public Function Keys()
    Keys = items.Keys
  End Function
End Class

' Whether a text is a number in the invariant form the forms use (digits, one point, sign,
' optional exponent); thousands separators are not accepted.
Function IsDecimalText(s)
  Dim re
  Set re = New RegExp
  re.Pattern = "^\s*[-+]?(\d+(\.\d*)?|\.\d+)([eE][-+]?\d+)?\s*$"
  IsDecimalText = re.Test(zvText(s))
End Function

' A decimal text as a Double whatever the server locale's decimal mark.
Function DecimalValue(s)
  Dim t, mark
  t = Trim(zvText(s))
  mark = Mid(CStr(1.5), 2, 1)
  If mark <> "." Then t = Replace(t, ".", mark)
  DecimalValue = CDbl(t)
End Function

' Whether a text passes a validation kind; empty texts pass (required is checked apart).
Function IsValidAs(kind, s, dateFormat)
  Dim re
  IsValidAs = True
  s = Trim(zvText(s))
  If s = "" Then Exit Function
  Set re = New RegExp
  re.IgnoreCase = True
  Select Case UCase(kind)
    Case "INTEGER"
      IsValidAs = IsWholeNumber(s) And Len(s) <= 19
    Case "FLOAT", "NUMBER", "CURRENCY"
      IsValidAs = IsDecimalText(s)
    Case "DATE"
      IsValidAs = Not IsNull(ParseDateInput(s, 5))
    Case "USDATE"
      IsValidAs = Not IsNull(ParseDateInput(s, 6))
    Case "EURODATE"
      IsValidAs = Not IsNull(ParseDateInput(s, 7))
    Case "TIME"
      IsValidAs = Not IsNull(ParseTimeInput(s))
    Case "GUID"
      re.Pattern = "^\{?[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\}?$"
      IsValidAs = re.Test(s)
    Case "EMAIL"
      re.Pattern = "^[^\s@<>""]+@[^\s@<>""]+\.[^\s@<>""]+$"
      IsValidAs = re.Test(s)
    Case "URL"
      re.Pattern = "^(https?|ftp)://[^\s<>""]+$"
      IsValidAs = re.Test(s)
    Case "PHONE"
      re.Pattern = "^[+()0-9 .\-/]{3,32}$"
      IsValidAs = re.Test(s)
    Case "ZIP"
      re.Pattern = "^[A-Za-z0-9 \-]{2,12}$"
      IsValidAs = re.Test(s)
  End Select
End Function

' Whether a value lies within a minimum and maximum (either may be empty). Numbers compare
' as numbers, dates as dates, anything else as text.
Function IsWithin(value, minValue, maxValue)
  Dim v, lo, hi
  IsWithin = True
  If IsNull(value) Or IsEmpty(value) Then Exit Function
  If VarType(value) = vbDate Then
    lo = ParseDateInput(minValue, 5)
    hi = ParseDateInput(maxValue, 5)
    If Not IsNull(lo) Then
      If value < lo Then IsWithin = False
    End If
    If Not IsNull(hi) Then
      If value > hi Then IsWithin = False
    End If
  ElseIf IsNumeric(value) Then
    v = CDbl(value)
    If IsDecimalText(minValue) Then
      If v < DecimalValue(minValue) Then IsWithin = False
    End If
    If IsDecimalText(maxValue) Then
      If v > DecimalValue(maxValue) Then IsWithin = False
    End If
  Else
    If zvText(minValue) <> "" Then
      If zvText(value) < zvText(minValue) Then IsWithin = False
    End If
    If zvText(maxValue) <> "" Then
      If zvText(value) > zvText(maxValue) Then IsWithin = False
    End If
  End If
End Function

' The message of a failed check: the field's own message when it has one, else the generic
' phrase with the caption put in.
Function FieldMessage(ownMessage, phraseId, caption)
  If zvText(ownMessage) <> "" Then
    FieldMessage = ownMessage
  Else
    FieldMessage = Replace(P(phraseId), "%s", caption)
  End If
End Function

' The message of a value outside its range: the field's own, else the phrase with the
' caption and the bounds put in.
Function RangeMessage(ownMessage, caption, minValue, maxValue)
  If zvText(ownMessage) <> "" Then
    RangeMessage = ownMessage
  Else
    RangeMessage = Replace(Replace(Replace(P("FieldRange"), "%s", caption), "%1", zvText(minValue)), "%2", zvText(maxValue))
  End If
End Function

' Whether every value of a posted (comma-separated) choice is one of the offered options.
Function IsOffered(value, options)
  Dim parts, i, k, found
  IsOffered = True
  If Trim(zvText(value)) = "" Then Exit Function
  parts = Split(zvText(value), ",")
  For k = 0 To UBound(parts)
    found = False
    For i = 0 To UBound(options) - 1 Step 2
      If zvText(options(i)) = parts(k) Then found = True
    Next
    If Not found Then IsOffered = False : Exit Function
  Next
End Function

' Checks an uploaded file of a file field: its type must be allowed, and a required field
' needs a file.
Sub CheckUpload(errs, name, caption, ownMessage, required)
  Dim f
  Set f = FormFile(name)
  If f Is Nothing Then
    If required Then errs.Add name, FieldMessage(ownMessage, "FieldRequired", caption)
    Exit Sub
  End If
  If Not UploadAllowed(f.Extension()) Then
    errs.Add name, Replace(P("FileTypeRefused"), "%s", caption)
  End If
End Sub
%>

<%
' Encoding of values for the place they are written to. Every value that reaches a page from
' the database or from the request passes through one of these, chosen by where it lands:
'   H    element text and attribute values (attributes are always written in double quotes)
'   U    one part of a URL (a query-string name or value)
'   J    the inside of a JavaScript string literal
'   X    XML text and attribute values
'   CsvCell  one cell of a CSV line
' A value written without one of them is a script-injection hole, so the pages never do.

' Text of any value: Null, Empty and binary data give "". Request collection items (objects
' in classic ASP) give their default value, several values joined by ", ".
Function zvText(v)
  If IsObject(v) Then
    zvText = ""
    On Error Resume Next
    zvText = CStr(v)
    On Error GoTo 0
  ElseIf IsNull(v) Or IsEmpty(v) Or IsArray(v) Then
    zvText = ""
  Else
    zvText = CStr(v)
  End If
End Function

' HTML text or double-quoted attribute value: the five markup characters become entities.
Function H(v)
  Dim s
  s = zvText(v)
  If s = "" Then H = "" : Exit Function
  s = Replace(s, "&", "&amp;")
  s = Replace(s, "<", "&lt;")
  s = Replace(s, ">", "&gt;")
  s = Replace(s, """", "&quot;")
  H = Replace(s, "'", "&#39;")
End Function

' HTML text keeping line breaks (memo fields on view pages).
Function HMultiline(v)
  Dim s
  s = H(v)
  s = Replace(s, vbCrLf, vbLf)
  HMultiline = Replace(s, vbLf, "<br>")
End Function

' One URL component, UTF-8 percent-encoded (the pages run with code page 65001).
Function U(v)
  U = Server.URLEncode(zvText(v))
End Function

' The inside of a JavaScript string literal: everything but letters, digits and a few safe
' characters becomes \uXXXX, so neither quotes nor "</script>" can end the literal.
Function J(v)
  Dim s, i, c, code, out
  s = zvText(v)
  out = ""
  For i = 1 To Len(s)
    c = Mid(s, i, 1)
    code = AscW(c)
    If code < 0 Then code = code + 65536
    If (code >= 48 And code <= 57) Or (code >= 65 And code <= 90) Or (code >= 97 And code <= 122) Or code = 32 Or code = 44 Or code = 46 Or code = 95 Then
      out = out & c
    Else
      out = out & "\u" & Right("000" & Hex(code), 4)
    End If
  Next
  J = out
End Function

' XML text or attribute value; characters XML 1.0 cannot hold are dropped.
Function X(v)
  Dim s, i, c, code, out
  s = zvText(v)
  s = Replace(s, "&", "&amp;")
  s = Replace(s, "<", "&lt;")
  s = Replace(s, ">", "&gt;")
  s = Replace(s, """", "&quot;")
  s = Replace(s, "'", "&apos;")
  out = ""
  For i = 1 To Len(s)
    c = Mid(s, i, 1)
    code = AscW(c)
    If code >= 0 And code < 32 And code <> 9 And code <> 10 And code <> 13 Then
      ' control characters are not allowed in XML 1.0
    Else
      out = out & c
    End If
  Next
  X = out
End Function

' One CSV cell: quoted when it holds a separator, quote or line break. A cell that a
' spreadsheet would run as a formula (=, +, -, @ first) gets a leading apostrophe.
Function CsvCell(v)
  Dim s, first
  s = zvText(v)
  If s <> "" Then
    first = Left(s, 1)
    If first = "=" Or first = "+" Or first = "-" Or first = "@" Or first = vbTab Or first = vbCr Then
      If Not IsNumeric(s) Then s = "'" & s
    End If
  End If
  If InStr(s, ",") > 0 Or InStr(s, """") > 0 Or InStr(s, vbCr) > 0 Or InStr(s, vbLf) > 0 Or InStr(s, ";") > 0 Then
    s = """" & Replace(s, """", """""") & """"
  End If
  CsvCell = s
End Function

' A file name safe for a Content-Disposition header and for the file system: letters,
' digits, dot, dash and underscore; anything else becomes "_". Never empty, never hidden.
Function SafeFileName(v)
  Dim s, i, c, out
  s = zvText(v)
  ' Browsers of old send the whole client path; keep the last part only.
  s = Mid(s, InStrRev(Replace(s, "\", "/"), "/") + 1)
  out = ""
  For i = 1 To Len(s)
    c = Mid(s, i, 1)
    If (c >= "a" And c <= "z") Or (c >= "A" And c <= "Z") Or (c >= "0" And c <= "9") Or c = "." Or c = "-" Or c = "_" Then
      out = out & c
    Else
      out = out & "_"
    End If
  Next
  Do While Left(out, 1) = "."
    out = Mid(out, 2)
  Loop
  If Len(out) > 100 Then out = Right(out, 100)
  If out = "" Then out = "file"
  SafeFileName = out
End Function

' The first value of a query-string parameter as text; a missing one gives "". Taking the
' first value only keeps "?a=1&a=2" from turning into the text "1, 2".
Function Q(name)
  Dim item
  Set item = Request.QueryString(name)
  If item.Count = 0 Then Q = "" Else Q = CStr(item(1))
End Function

' A page number or count from the request: a whole number within the bounds, else the default.
Function RequestInt(name, defaultValue, minValue, maxValue)
  Dim s
  s = Trim(Q(name))
  RequestInt = defaultValue
  If s = "" Or Len(s) > 9 Then Exit Function
  If Not IsWholeNumber(s) Then Exit Function
  If CLng(s) < minValue Or CLng(s) > maxValue Then Exit Function
  RequestInt = CLng(s)
End Function

' Whether a text is an optionally signed run of decimal digits (no spaces, no exponent).
Function IsWholeNumber(s)
  Dim i, c, start
  IsWholeNumber = False
  If Len(s) = 0 Then Exit Function
  start = 1
  If Left(s, 1) = "-" Or Left(s, 1) = "+" Then start = 2
  If start > Len(s) Then Exit Function
  For i = start To Len(s)
    c = Mid(s, i, 1)
    If c < "0" Or c > "9" Then Exit Function
  Next
  IsWholeNumber = True
End Function
%>

<%
' Showing values on list and view pages: links, images, files, and the values of exports.

' Whether a URL taken from the data may be put into a page: web, mail and relative addresses
' only, so a stored "javascript:" address can never run.
Function IsSafeUrl(url)
  Dim re
  Set re = New RegExp
  re.IgnoreCase = True
  re.Pattern = "^\s*(https?://|mailto:|ftp://|tel:|/(?!/)|[^:/?#\s][^:?#]*([?#].*)?$)"
  IsSafeUrl = re.Test(zvText(url))
End Function

' A link; text is plain text. Unsafe addresses show the text without a link.
Function LinkHtml(href, text, target)
  Dim t
  If zvText(text) = "" Then LinkHtml = "" : Exit Function
  If Not IsSafeUrl(href) Or zvText(href) = "" Then LinkHtml = H(text) : Exit Function
  t = ""
  If target <> "" Then t = " target=""" & H(target) & """ rel=""noopener noreferrer"""
  LinkHtml = "<a href=""" & H(Trim(href)) & """" & t & ">" & H(text) & "</a>"
End Function

' An image from an address in the data.
Function ImageHtml(src, width, height, forList)
  Dim s
  If zvText(src) = "" Or Not IsSafeUrl(src) Then ImageHtml = "" : Exit Function
  s = "<img src=""" & H(Trim(src)) & """ alt="""" loading=""lazy"""
  If forList Then s = s & " class=""thumb""" Else s = s & " class=""view-image"""
  If width > 0 Then s = s & " width=""" & CLng(width) & """"
  If height > 0 Then s = s & " height=""" & CLng(height) & """"
  ImageHtml = s & ">"
End Function

' A file column's cell: a thumbnail of an image, else a download link (nothing when empty).
' url is the field page of the record; fileName is shown when the column keeps one.
Function FileCellHtml(url, hasValue, asImage, fileName, forList)
  Dim label
  FileCellHtml = ""
  If Not hasValue Then Exit Function
  If asImage Then
    If forList Then
      FileCellHtml = "<a href=""" & H(url) & """><img class=""thumb"" src=""" & H(url) & "&amp;inline=1"" alt="""" loading=""lazy""></a>"
    Else
      FileCellHtml = "<a href=""" & H(url) & """><img class=""view-image"" src=""" & H(url) & "&amp;inline=1"" alt=""""></a>"
    End If
    Exit Function
  End If
  label = zvText(fileName)
  If label = "" Then label = P("Download")
  FileCellHtml = "<a href=""" & H(url) & """ download>" & H(label) & "</a>"
End Function

' The texts of several comma-separated lookup values, joined by ", ".
Function LookupTexts(cacheKey, sql, adoType, value)
  Dim parts, i, s
  s = ""
  If IsNull(value) Or IsEmpty(value) Then LookupTexts = "" : Exit Function
  parts = Split(zvText(value), ",")
  For i = 0 To UBound(parts)
    If Trim(parts(i)) <> "" Then
      If s <> "" Then s = s & ", "
      s = s & LookupText(cacheKey, sql, adoType, Trim(parts(i)))
    End If
  Next
  LookupTexts = s
End Function

' A value's text that does not depend on the server's locale: dates as yyyy-mm-dd hh:nn:ss,
' numbers with a decimal point, Booleans as 1 or 0.
Function InvariantText(v)
  Dim s, d, mark
  If IsNull(v) Or IsEmpty(v) Or IsArray(v) Then InvariantText = "" : Exit Function
  Select Case VarType(v)
    Case vbDate
      s = Year(v) & "-" & Pad2(Month(v)) & "-" & Pad2(Day(v))
      If Hour(v) <> 0 Or Minute(v) <> 0 Or Second(v) <> 0 Then s = s & " " & Pad2(Hour(v)) & ":" & Pad2(Minute(v)) & ":" & Pad2(Second(v))
      InvariantText = s
    Case vbBoolean
      If v Then InvariantText = "1" Else InvariantText = "0"
    Case vbSingle, vbDouble, vbCurrency, vbDecimal
      mark = Mid(CStr(1.5), 2, 1)
      InvariantText = Replace(CStr(v), mark, ".")
    Case Else
      InvariantText = CStr(v)
  End Select
End Function

' The text of one export cell: the stored value for CSV and XML (machine-readable), the
' shown text for HTML, Word and Excel.
Function ExportValue(fmt, raw, shown)
  If fmt = "csv" Or fmt = "xml" Then ExportValue = InvariantText(raw) Else ExportValue = zvText(shown)
End Function

' A record key value from the request (the query string, or the posted form when formValue
' is not Empty), converted for its column; a value that cannot be a key ends the page with
' "not found".
Function KeyParam(name, adoType, formValue)
  Dim s, v
  If IsEmpty(formValue) Then s = Q(name) Else s = zvText(formValue)
  v = KeyValueOf(s, adoType)
  If IsEmpty(v) Then NotFound
  KeyParam = v
End Function

' A key value given as text, converted for its column; Empty when it cannot be one.
Function KeyValueOf(text, adoType)
  Dim s, v
  v = Empty
  s = zvText(text)
  If Trim(s) = "" Then KeyValueOf = Empty : Exit Function
  Select Case TypeClass(adoType)
    Case 1
      s = Trim(s)
      If IsWholeNumber(s) And Len(s) < 10 Then
        v = CLng(s)
      ElseIf IsDecimalText(s) And Len(s) < 40 Then
        v = DecimalValue(s)
      End If
    Case 2
      v = ParseIsoDate(s)
      If IsNull(v) Then v = Empty
    Case 4
      v = IsTrueValue(s)
    Case Else
      v = s
  End Select
  KeyValueOf = v
End Function
%>

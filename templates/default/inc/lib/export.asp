<%
' Exports of a list: every row the list's search selects, in its order, written straight to
' the response as CSV, HTML, Excel (an HTML table Excel opens), Word (likewise) or XML.

' Whether a format name is one of the five.
Function IsExportFormat(f)
  Select Case f
    Case "csv", "html", "excel", "word", "xml" : IsExportFormat = True
    Case Else : IsExportFormat = False
  End Select
End Function

Class zvExport
  Public Format
  Private names(), count, rows, tableName

  Private Sub Class_Initialize()
    count = 0
    rows = 0
    ReDim names(31)
  End Sub

  ' Sends the headers and the start of the document. baseName names the download file.
  Public Sub Begin(title, baseName)
    Dim ext, ctype
    tableName = baseName
    Select Case Format
      Case "csv" : ext = "csv" : ctype = "text/csv"
      Case "html" : ext = "html" : ctype = "text/html"
      Case "excel" : ext = "xls" : ctype = "application/vnd.ms-excel"
      Case "word" : ext = "doc" : ctype = "application/msword"
      Case "xml" : ext = "xml" : ctype = "text/xml"
    End Select
    Response.Clear
    Response.ContentType = ctype
    Response.Charset = "utf-8"
    Response.AddHeader "Content-Disposition", "attachment; filename=""" & SafeFileName(baseName) & "." & ext & """"
    Response.AddHeader "X-Content-Type-Options", "nosniff"
    Select Case Format
      Case "csv"
        Response.Write ChrW(65279)
      Case "xml"
        Response.Write "<?xml version=""1.0"" encoding=""utf-8""?>" & vbCrLf & "<table name=""" & X(baseName) & """>" & vbCrLf
      Case Else
        Response.Write "<!DOCTYPE html>" & vbCrLf & "<html><head><meta charset=""utf-8""><title>" & H(title) & "</title>"
        Response.Write "<style>body{font-family:system-ui,sans-serif}table{border-collapse:collapse}th,td{border:1px solid #999;padding:4px 6px;text-align:left;vertical-align:top}th{background:#eee}</style>"
        Response.Write "</head><body><h1>" & H(title) & "</h1>" & vbCrLf & "<table>" & vbCrLf & "<thead><tr>"
    End Select
  End Sub

  ' One column heading; name is the column's element name in XML.
  Public Sub HeaderCell(caption, name)
    If count > UBound(names) Then ReDim Preserve names(count * 2)
    names(count) = name
    Select Case Format
      Case "csv"
        If count > 0 Then Response.Write ","
        Response.Write CsvCell(caption)
      Case "xml"
      Case Else
        Response.Write "<th>" & H(caption) & "</th>"
    End Select
    count = count + 1
  End Sub

  Public Sub EndHeader()
    Select Case Format
      Case "csv" : Response.Write vbCrLf
      Case "xml"
      Case Else : Response.Write "</tr></thead>" & vbCrLf & "<tbody>" & vbCrLf
    End Select
    rows = 0
  End Sub

  Private cellIndex
  Public Sub BeginRow()
    cellIndex = 0
    Select Case Format
      Case "csv"
      Case "xml" : Response.Write "<row>"
      Case Else : Response.Write "<tr>"
    End Select
  End Sub

  ' The next cell of the row: value is the text shown.
  Public Sub Cell(value)
    Select Case Format
      Case "csv"
        If cellIndex > 0 Then Response.Write ","
        Response.Write CsvCell(value)
      Case "xml"
        Response.Write "<" & names(cellIndex) & ">" & X(value) & "</" & names(cellIndex) & ">"
      Case Else
        Response.Write "<td>" & H(value) & "</td>"
    End Select
    cellIndex = cellIndex + 1
  End Sub

  Public Sub EndRow()
    Select Case Format
      Case "csv" : Response.Write vbCrLf
      Case "xml" : Response.Write "</row>" & vbCrLf
      Case Else : Response.Write "</tr>" & vbCrLf
    End Select
    rows = rows + 1
    ' Long exports go out in pieces instead of piling up in the buffer.
    If rows Mod 500 = 0 Then Response.Flush
  End Sub

  Public Sub Finish()
    Select Case Format
      Case "csv"
      Case "xml" : Response.Write "</table>" & vbCrLf
      Case Else : Response.Write "</tbody></table></body></html>" & vbCrLf
    End Select
  End Sub
End Class
%>

<!--##session file##--><!--##include common.asp/page_top##--><%
<!--##
  Dim bKeys, bI, bNameField, bSelect
  bKeys = KeyFieldsOf(TABLE)
  bSelect = QuotedFieldNameOf(FIELD)
  bNameField = ""
  If FIELD.FileNameFld & "" <> "" Then
    If Not GetFieldOf(TABLE, FIELD.FileNameFld) Is Nothing Then
      bNameField = FIELD.FileNameFld
      bSelect = bSelect & ", " & QuoteName(bNameField)
    End If
  End If
##-->
' The file kept in the field <!--##=FIELD.FldName##--> of <!--##=TABLE.TblName##-->, sent to the browser; written by
' Vareru from the default template package. "?inline=1" shows an image in the page; anything
' else is sent as a download. The type sent follows the file's name or its first bytes, never
' what the uploader claimed.
<!--##include common.asp/owner##-->
Dim cmd, rs, data, ext, fileName, stm, path
RequireRight <!--##=AspString(TABLE.TblName)##-->, "V"
<!--## For bI = 0 To UBound(bKeys) ##-->
Dim key<!--##=bI##-->
key<!--##=bI##--> = KeyParam(<!--##=AspString(KeyParamName(bKeys(bI)))##-->, <!--##=CLng(bKeys(bI).FldType)##-->, Empty)
<!--## Next ##-->
Set cmd = NewCommand(<!--##=AspString("SELECT " & bSelect & " FROM " & FromSourceOf(TABLE) & " WHERE " & GenKeyWhere(TABLE))##--> & OwnerCondition(OWNER_COLUMN))
<!--## For bI = 0 To UBound(bKeys) ##-->
AddParam cmd, <!--##=CLng(bKeys(bI).FldType)##-->, key<!--##=bI##-->
<!--## Next ##-->
AddOwnerParams cmd, OWNER_COLUMN, OWNER_TYPE
Set rs = OpenRows(cmd)
If rs.EOF Then
  rs.Close
  NotFound
End If
data = rs(0).Value
fileName = ""
<!--## If bNameField <> "" Then ##-->
fileName = SafeFileName(rs(1).Value)
<!--## End If ##-->
rs.Close
If IsNull(data) Or IsEmpty(data) Then NotFound
<!--## If IsBinaryField(FIELD) Then ##-->
' The column holds the bytes themselves.
ext = SniffImageType(data)
If fileName <> "" And InStrRev(fileName, ".") > 0 Then ext = LCase(Mid(fileName, InStrRev(fileName, ".") + 1))
If fileName = "" Then fileName = <!--##=AspString(FieldId(FIELD))##-->
If ext <> "" And InStrRev(fileName, ".") = 0 Then fileName = fileName & "." & ext
<!--## Else ##-->
' The column holds the name of a file in the upload folder.
fileName = zvText(data)
If fileName = "" Or SafeFileName(fileName) <> fileName Then NotFound
path = UploadPath(fileName)
Set stm = Server.CreateObject("ADODB.Stream")
stm.Type = adTypeBinary
stm.Open
On Error Resume Next
stm.LoadFromFile path
If Err.Number <> 0 Then
  On Error GoTo 0
  stm.Close
  NotFound
End If
On Error GoTo 0
data = stm.Read
stm.Close
ext = LCase(Mid(fileName, InStrRev(fileName, ".") + 1))
If InStrRev(fileName, ".") = 0 Then ext = ""
' The random prefix the upload added is not part of the name the user sees.
Dim prefix
Set prefix = New RegExp
prefix.Pattern = "^\d{8}-[0-9a-f]+-(.+)$"
If prefix.Test(fileName) Then fileName = prefix.Replace(fileName, "$1")
<!--## End If ##-->
CloseConn
Response.Clear
Response.ContentType = MimeType(ext)
Response.AddHeader "X-Content-Type-Options", "nosniff"
Response.AddHeader "Content-Security-Policy", "default-src 'none'; sandbox"
If Q("inline") = "1" And IsImageType(ext) Then
  Response.AddHeader "Content-Disposition", "inline; filename=""" & SafeFileName(fileName) & """"
Else
  Response.AddHeader "Content-Disposition", "attachment; filename=""" & SafeFileName(fileName) & """"
End If
Response.BinaryWrite data
Response.End
%>
<!--##include common.asp/template_check##--><!--##/session##-->

<%
' Forms with file fields arrive as multipart/form-data, which Request.Form does not read.
' zvUpload parses such a body from Request.BinaryRead, as classic ASP applications do: the
' boundaries are found with InStrB on the raw bytes, and ADODB.Stream copies each part out and
' decodes its text as UTF-8.

Const adTypeBinary = 1, adTypeText = 2, adSaveCreateOverWrite = 2

' One uploaded file: its name as the browser gave it (without any folder), the type the
' browser claimed, its size and its bytes.
Class zvUploadFile
  Public FieldName, FileName, ContentType, Size, Data

  ' The file name's extension in lower case, without the dot ("" when there is none).
  Public Function Extension()
    Dim p
    p = InStrRev(FileName, ".")
    If p = 0 Then Extension = "" Else Extension = LCase(Mid(FileName, p + 1))
  End Function

  ' Writes the bytes to a file, replacing it.
  Public Sub SaveAs(path)
    Dim s
    Set s = Server.CreateObject("ADODB.Stream")
    s.Type = adTypeBinary
    s.Open
    If Size > 0 Then s.Write Data
    s.SaveToFile path, adSaveCreateOverWrite
    s.Close
  End Sub
End Class

Class zvUpload
  Private texts, files
  ' Why Parse failed: "" (it did not), "toolarge" or "malformed".
  Public ErrorText

  Private Sub Class_Initialize()
    Set texts = CreateObject("Scripting.Dictionary")
    texts.CompareMode = 1
    Set files = CreateObject("Scripting.Dictionary")
    files.CompareMode = 1
    ErrorText = ""
  End Sub

  ' Reads the request body. Returns False (with ErrorText) for a body over maxBytes or one
  ' that is not well-formed multipart data.
  Public Function Parse(maxBytes)
    Dim total, bin, boundary, bb, crlf, dashes, pos, hdrEnd, hdr, dataStart, nextPos
    Dim stm, name, fileName, fileType, f, parts
    Parse = False
    total = Request.TotalBytes
    If maxBytes > 0 And total > maxBytes Then ErrorText = "toolarge" : Exit Function
    boundary = BoundaryOf(zvText(Request.ServerVariables("CONTENT_TYPE")))
    If boundary = "" Or total = 0 Then ErrorText = "malformed" : Exit Function
    bin = Request.BinaryRead(total)
    Set stm = Server.CreateObject("ADODB.Stream")
    stm.Type = adTypeBinary
    stm.Open
    stm.Write bin
    bb = AsciiBytes("--" & boundary)
    crlf = ChrB(13) & ChrB(10)
    dashes = ChrB(45) & ChrB(45)
    pos = InStrB(1, bin, bb)
    If pos = 0 Then ErrorText = "malformed" : stm.Close : Exit Function
    parts = 0
    Do
      pos = pos + LenB(bb)
      If MidB(bin, pos, 2) = dashes Then Exit Do
      If MidB(bin, pos, 2) <> crlf Then ErrorText = "malformed" : Exit Do
      pos = pos + 2
      hdrEnd = InStrB(pos, bin, crlf & crlf)
      If hdrEnd = 0 Then ErrorText = "malformed" : Exit Do
      hdr = StreamText(stm, pos - 1, hdrEnd - pos)
      dataStart = hdrEnd + 4
      nextPos = InStrB(dataStart, bin, crlf & bb)
      If nextPos = 0 Then ErrorText = "malformed" : Exit Do
      parts = parts + 1
      If parts > 1000 Then ErrorText = "malformed" : Exit Do
      name = HeaderParam(hdr, "name")
      If HasHeaderParam(hdr, "filename") Then
        fileName = HeaderParam(hdr, "filename")
        fileName = Mid(fileName, InStrRev(Replace(fileName, "\", "/"), "/") + 1)
        Set f = New zvUploadFile
        f.FieldName = name
        f.FileName = fileName
        f.ContentType = HeaderValue(hdr, "Content-Type")
        f.Size = nextPos - dataStart
        If f.Size > 0 Then f.Data = StreamBytes(stm, dataStart - 1, f.Size) Else f.Data = Null
        If fileName <> "" And Not files.Exists(name) Then files.Add name, f
      Else
        AddText name, StreamText(stm, dataStart - 1, nextPos - dataStart)
      End If
      pos = nextPos + 2
    Loop
    stm.Close
    Parse = (ErrorText = "")
  End Function

  Private Sub AddText(name, value)
    If texts.Exists(name) Then
      Dim a
      a = texts(name)
      ReDim Preserve a(UBound(a) + 1)
      a(UBound(a)) = value
      texts(name) = a
    Else
      texts.Add name, Array(value)
    End If
  End Sub

  ' The first value of a text field ("" when the form had none).
  Public Function Value(name)
    If texts.Exists(name) Then Value = texts(name)(0) Else Value = ""
  End Function

  ' Every value of a text field (check boxes and multiple selects), as an array.
  Public Function Values(name)
    If texts.Exists(name) Then Values = texts(name) Else Values = Array()
  End Function

  Public Function HasFile(name)
    HasFile = files.Exists(name)
  End Function

  ' The uploaded file of a file field, or Nothing.
  Public Function File(name)
    If files.Exists(name) Then Set File = files(name) Else Set File = Nothing
  End Function
End Class

' The boundary parameter of a multipart content type.
Function BoundaryOf(contentType)
  Dim p, b
  BoundaryOf = ""
  If InStr(1, contentType, "multipart/form-data", vbTextCompare) = 0 Then Exit Function
  p = InStr(1, contentType, "boundary=", vbTextCompare)
  If p = 0 Then Exit Function
  b = Mid(contentType, p + 9)
  If InStr(b, ";") > 0 Then b = Left(b, InStr(b, ";") - 1)
  b = Trim(b)
  If Left(b, 1) = """" And Right(b, 1) = """" And Len(b) >= 2 Then b = Mid(b, 2, Len(b) - 2)
  If Len(b) > 200 Then b = ""
  BoundaryOf = b
End Function

' A text of ASCII characters as a binary string for InStrB.
Function AsciiBytes(s)
  Dim i, r
  r = ""
  For i = 1 To Len(s)
    r = r & ChrB(AscW(Mid(s, i, 1)) And 255)
  Next
  AsciiBytes = r
End Function

' length bytes of a binary stream from offset (0-based), as a new binary stream at its start.
Function StreamPart(stm, offset, length)
  Dim t
  Set t = Server.CreateObject("ADODB.Stream")
  t.Type = adTypeBinary
  t.Open
  If length > 0 Then
    stm.Position = offset
    stm.CopyTo t, length
  End If
  t.Position = 0
  Set StreamPart = t
End Function

' Bytes of a stream as UTF-8 text.
Function StreamText(stm, offset, length)
  Dim t
  If length <= 0 Then StreamText = "" : Exit Function
  Set t = StreamPart(stm, offset, length)
  t.Type = adTypeText
  t.Charset = "utf-8"
  StreamText = t.ReadText
  t.Close
End Function

' Bytes of a stream as a byte array.
Function StreamBytes(stm, offset, length)
  Dim t
  Set t = StreamPart(stm, offset, length)
  StreamBytes = t.Read
  t.Close
End Function

' The value of a parameter of the Content-Disposition line of a part's headers.
Function HeaderParam(hdr, param)
  Dim re, m
  HeaderParam = ""
  Set re = New RegExp
  re.IgnoreCase = True
  re.Pattern = "(^|[;\s])" & param & "=""([^""]*)"""
  Set m = re.Execute(hdr)
  If m.Count > 0 Then HeaderParam = m(0).SubMatches(1)
End Function

Function HasHeaderParam(hdr, param)
  Dim re
  Set re = New RegExp
  re.IgnoreCase = True
  re.Pattern = "(^|[;\s])" & param & "="""
  HasHeaderParam = re.Test(hdr)
End Function

' The value of one header line of a part ("" when it is absent).
Function HeaderValue(hdr, headerName)
  Dim lines, i, p
  HeaderValue = ""
  lines = Split(hdr, vbCrLf)
  For i = 0 To UBound(lines)
    p = InStr(lines(i), ":")
    If p > 0 Then
      If LCase(Trim(Left(lines(i), p - 1))) = LCase(headerName) Then HeaderValue = Trim(Mid(lines(i), p + 1))
    End If
  Next
End Function

' The content type a file of this extension is served with. Only the types listed may be
' uploaded at all (UPLOAD_EXTENSIONS); anything else is sent as bytes to save.
Function MimeType(ext)
  Select Case LCase(ext)
    Case "jpg", "jpeg" : MimeType = "image/jpeg"
    Case "png" : MimeType = "image/png"
    Case "gif" : MimeType = "image/gif"
    Case "webp" : MimeType = "image/webp"
    Case "bmp" : MimeType = "image/bmp"
    Case "pdf" : MimeType = "application/pdf"
    Case "txt" : MimeType = "text/plain; charset=utf-8"
    Case "csv" : MimeType = "text/csv; charset=utf-8"
    Case "zip" : MimeType = "application/zip"
    Case "mp3" : MimeType = "audio/mpeg"
    Case "mp4" : MimeType = "video/mp4"
    Case "doc" : MimeType = "application/msword"
    Case "docx" : MimeType = "application/vnd.openxmlformats-officedocument.wordprocessingml.document"
    Case "xls" : MimeType = "application/vnd.ms-excel"
    Case "xlsx" : MimeType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"
    Case "ppt" : MimeType = "application/vnd.ms-powerpoint"
    Case "pptx" : MimeType = "application/vnd.openxmlformats-officedocument.presentationml.presentation"
    Case "odt" : MimeType = "application/vnd.oasis.opendocument.text"
    Case "ods" : MimeType = "application/vnd.oasis.opendocument.spreadsheet"
    Case Else : MimeType = "application/octet-stream"
  End Select
End Function

' Whether files of this extension may be uploaded: only the listed, inert types. Scripts and
' markup (asp, html, svg ...) never are, so an upload can never become a page of the site.
Function UploadAllowed(ext)
  UploadAllowed = False
  If ext = "" Then Exit Function
  UploadAllowed = (InStr("," & UPLOAD_EXTENSIONS & ",", "," & LCase(ext) & ",") > 0)
End Function

' Whether a file's bytes are an image the browser may show inline.
Function IsImageType(ext)
  Select Case LCase(ext)
    Case "jpg", "jpeg", "png", "gif", "webp", "bmp" : IsImageType = True
    Case Else : IsImageType = False
  End Select
End Function

' The image type of a BLOB's first bytes ("" when it is no known image): BLOB columns keep
' no file name, so their type is read from the data itself.
Function SniffImageType(data)
  Dim b1, b2, b3, b4
  SniffImageType = ""
  If IsNull(data) Or IsEmpty(data) Then Exit Function
  If LenB(data) < 12 Then Exit Function
  b1 = AscB(MidB(data, 1, 1)) : b2 = AscB(MidB(data, 2, 1))
  b3 = AscB(MidB(data, 3, 1)) : b4 = AscB(MidB(data, 4, 1))
  If b1 = &HFF And b2 = &HD8 Then
    SniffImageType = "jpg"
  ElseIf b1 = &H89 And b2 = &H50 And b3 = &H4E And b4 = &H47 Then
    SniffImageType = "png"
  ElseIf b1 = &H47 And b2 = &H49 And b3 = &H46 Then
    SniffImageType = "gif"
  ElseIf b1 = &H42 And b2 = &H4D Then
    SniffImageType = "bmp"
  ElseIf b1 = &H52 And b2 = &H49 And b3 = &H46 And b4 = &H46 Then
    If MidB(data, 9, 4) = AsciiBytes("WEBP") Then SniffImageType = "webp"
  ElseIf b1 = &H25 And b2 = &H50 And b3 = &H44 And b4 = &H46 Then
    SniffImageType = "pdf"
  End If
End Function

' A new name for an uploaded file in the upload folder: a random prefix keeps two uploads
' of the same name apart, and only safe characters remain.
Function UploadFileName(original)
  Randomize
  UploadFileName = Year(Now) & Pad2(Month(Now)) & Pad2(Day(Now)) & "-" & LCase(Hex(Int(Rnd * 16777216))) & "-" & SafeFileName(original)
End Function

' The physical path of a stored upload (a plain file name of the upload folder). The server
' maps the virtual path, so the folder separator is the server's own ("\" on IIS, "/" elsewhere);
' a "\" joined here would become part of the file name on a server that does not use it.
Function UploadPath(name)
  UploadPath = Server.MapPath(UPLOAD_PATH & "/" & name)
End Function

' Saves an uploaded file in the upload folder under a new name and returns that name.
Function StoreUpload(f)
  Dim name
  name = UploadFileName(f.FileName)
  f.SaveAs UploadPath(name)
  StoreUpload = name
End Function

' Removes a stored upload. Only a plain file name of the upload folder is touched.
Sub DeleteUpload(name)
  Dim fso, path
  If zvText(name) = "" Or SafeFileName(name) <> zvText(name) Then Exit Sub
  Set fso = CreateObject("Scripting.FileSystemObject")
  path = UploadPath(name)
  On Error Resume Next
  If fso.FileExists(path) Then fso.DeleteFile path
  Err.Clear
  On Error GoTo 0
End Sub

' The bytes of an uploaded file for a BLOB column (Null for an empty file).
Function UploadBytes(f)
  If f.Size > 0 Then UploadBytes = f.Data Else UploadBytes = Null
End Function
%>

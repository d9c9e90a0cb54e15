<%
' Reading submitted forms and writing the input elements of add, edit and search pages.
' Option lists are arrays of value and label in turn: Array("1", "Yes", "0", "No").

Dim zvUploadForm, zvFormRead, zvFormError
zvFormRead = False
zvFormError = ""

' Whether the request is a POST.
Function IsPost()
  IsPost = (UCase(Request.ServerVariables("REQUEST_METHOD")) = "POST")
End Function

' Reads the body of a POST once: a multipart body (forms with file fields) through the upload
' parser, anything else through Request.Form. Returns "" or why it could not be read
' ("toolarge", "malformed").
Function ReadPostedForm()
  If Not zvFormRead Then
    zvFormRead = True
    If InStr(1, zvText(Request.ServerVariables("CONTENT_TYPE")), "multipart/form-data", vbTextCompare) > 0 Then
      Set zvUploadForm = New zvUpload
      If Not zvUploadForm.Parse(MAX_UPLOAD_SIZE) Then zvFormError = zvUploadForm.ErrorText
    End If
  End If
  ReadPostedForm = zvFormError
End Function

Function UsesUpload()
  UsesUpload = IsObject(zvUploadForm)
End Function

' A posted field's value ("" when absent). Several values (check boxes) are joined by ",".
Function FormValue(name)
  Dim a
  If UsesUpload() Then
    a = zvUploadForm.Values(name)
    FormValue = Join(a, ",")
  Else
    FormValue = JoinCollection(Request.Form(name))
  End If
End Function

' Every posted value of a field, as an array.
Function FormValues(name)
  Dim i, a, item
  If UsesUpload() Then
    FormValues = zvUploadForm.Values(name)
  Else
    Set item = Request.Form(name)
    If item.Count = 0 Then FormValues = Array() : Exit Function
    ReDim a(item.Count - 1)
    For i = 1 To item.Count
      a(i - 1) = item(i)
    Next
    FormValues = a
  End If
End Function

' The values of a request collection item joined by "," (ASP itself joins with ", ").
Function JoinCollection(item)
  Dim i, s
  s = ""
  For i = 1 To item.Count
    If i > 1 Then s = s & ","
    s = s & item(i)
  Next
  JoinCollection = s
End Function

' The file uploaded in a file field, or Nothing.
Function FormFile(name)
  Set FormFile = Nothing
  If UsesUpload() Then Set FormFile = zvUploadForm.File(name)
End Function

' Whether a value is among the values of a comma-separated list.
Function InList(value, list)
  InList = (InStr("," & zvText(list) & ",", "," & zvText(value) & ",") > 0)
End Function

' <input> of the given type. attrs is generated attribute text (already encoded).
Function InputTag(inputType, name, value, attrs)
  InputTag = "<input type=""" & inputType & """ name=""" & H(name) & """ id=""" & H(name) & """ value=""" & H(value) & """" & attrs & ">"
End Function

Function InputTextArea(name, value, rows, cols, attrs)
  Dim r, c
  r = "" : c = ""
  If rows > 0 Then r = " rows=""" & CLng(rows) & """"
  If cols > 0 Then c = " cols=""" & CLng(cols) & """"
  InputTextArea = "<textarea name=""" & H(name) & """ id=""" & H(name) & """" & r & c & attrs & ">" & H(value) & "</textarea>"
End Function

' <select>; selected is the current value (a comma-separated list for multiple selects);
' emptyLabel adds a first option without value when it is not "".
Function InputSelect(name, options, selected, multiple, size, emptyLabel, attrs)
  Dim s, i, v
  s = "<select name=""" & H(name) & """ id=""" & H(name) & """"
  If multiple Then s = s & " multiple"
  If size > 0 Then s = s & " size=""" & CLng(size) & """"
  s = s & attrs & ">"
  If emptyLabel <> "" And Not multiple Then s = s & "<option value="""">" & H(emptyLabel) & "</option>"
  For i = 0 To UBound(options) - 1 Step 2
    v = zvText(options(i))
    s = s & "<option value=""" & H(v) & """"
    If multiple Then
      If InList(v, selected) Then s = s & " selected"
    Else
      If v = zvText(selected) Then s = s & " selected"
    End If
    s = s & ">" & H(options(i + 1)) & "</option>"
  Next
  InputSelect = s & "</select>"
End Function

' A group of radio buttons or check boxes over an option list.
Function InputChoices(inputType, name, options, selected, attrs)
  Dim s, i, v, id, isChecked
  s = "<span class=""choices"">"
  For i = 0 To UBound(options) - 1 Step 2
    v = zvText(options(i))
    id = name & "_" & (i \ 2)
    If inputType = "checkbox" Then isChecked = InList(v, selected) Else isChecked = (v = zvText(selected))
    s = s & "<label class=""choice""><input type=""" & inputType & """ name=""" & H(name) & """ id=""" & H(id) & """ value=""" & H(v) & """"
    If isChecked Then s = s & " checked"
    s = s & attrs & "> " & H(options(i + 1)) & "</label>"
  Next
  InputChoices = s & "</span>"
End Function

' A single check box for a Boolean column; posts "1" when ticked.
Function InputCheckbox(name, checked, attrs)
  Dim s
  s = "<input type=""hidden"" name=""" & H(name) & """ value=""0""><input type=""checkbox"" class=""switch"" name=""" & H(name) & """ id=""" & H(name) & """ value=""1"""
  If checked Then s = s & " checked"
  InputCheckbox = s & attrs & ">"
End Function

' The value of a single check box posted with InputCheckbox: the hidden "0" comes first, the
' box's "1" after it when ticked.
Function CheckboxPosted(name)
  CheckboxPosted = InList("1", FormValue(name))
End Function

' A file input; when the record holds a file already, a link to it and a "remove" box.
Function InputFile(name, currentLink, attrs)
  Dim s
  s = ""
  If currentLink <> "" Then
    s = s & "<span class=""current-file"">" & currentLink & " <label class=""choice""><input type=""checkbox"" name=""" & H(name) & "_remove"" value=""1""> " & H(P("RemoveFile")) & "</label></span>"
  End If
  InputFile = s & "<input type=""file"" name=""" & H(name) & """ id=""" & H(name) & """" & attrs & ">"
End Function

' The message under an input that failed its check.
Function FieldError(errs, name)
  FieldError = ""
  If errs.Has(name) Then FieldError = "<div class=""field-error"" role=""alert"">" & H(errs.Message(name)) & "</div>"
End Function

' " invalid" for the wrapper of an input that failed its check.
Function ErrorClass(errs, name)
  If errs.Has(name) Then ErrorClass = " invalid" Else ErrorClass = ""
End Function

' Options of a lookup from the generated statement (value column first, then one or two
' display columns). The statement has no request text in it.
Function LookupOptions(sql, separator)
  Dim cmd, rs, a, n, label
  Set cmd = NewCommand(sql)
  Set rs = OpenRows(cmd)
  n = 0
  ReDim a(63)
  Do While Not rs.EOF
    If n + 1 > UBound(a) Then ReDim Preserve a(UBound(a) * 2 + 1)
    a(n) = zvText(rs(0).Value)
    label = zvText(rs(1).Value)
    If rs.Fields.Count > 2 Then
      If zvText(rs(2).Value) <> "" Then label = label & separator & zvText(rs(2).Value)
    End If
    a(n + 1) = label
    n = n + 2
    rs.MoveNext
  Loop
  rs.Close
  If n = 0 Then
    LookupOptions = Array()
  Else
    ReDim Preserve a(n - 1)
    LookupOptions = a
  End If
End Function

' The label of a value in an option list, the value itself when it is not listed; several
' comma-separated values give their labels joined by ", ".
Function OptionLabel(options, value)
  Dim i, parts, k, out, found
  OptionLabel = zvText(value)
  If IsNull(value) Or IsEmpty(value) Then Exit Function
  parts = Split(zvText(value), ",")
  out = ""
  For k = 0 To UBound(parts)
    found = parts(k)
    For i = 0 To UBound(options) - 1 Step 2
      If zvText(options(i)) = parts(k) Then found = options(i + 1) : Exit For
    Next
    If k > 0 Then out = out & ", "
    out = out & found
  Next
  OptionLabel = out
End Function

Dim zvLookupCache
' The display text of one value of a lookup column, read once per request and value with
' the generated statement (one "?" for the value).
Function LookupText(cacheKey, sql, adoType, value)
  Dim k, cmd, rs, label
  LookupText = ""
  If IsNull(value) Or IsEmpty(value) Then Exit Function
  If zvText(value) = "" Then Exit Function
  If IsEmpty(zvLookupCache) Then
    Set zvLookupCache = CreateObject("Scripting.Dictionary")
  End If
  k = cacheKey & Chr(1) & zvText(value)
  If zvLookupCache.Exists(k) Then LookupText = zvLookupCache(k) : Exit Function
  Set cmd = NewCommand(sql)
  AddParam cmd, adoType, value
  Set rs = OpenRows(cmd)
  If rs.EOF Then
    label = zvText(value)
  Else
    label = zvText(rs(0).Value)
    If rs.Fields.Count > 1 Then
      If zvText(rs(1).Value) <> "" Then label = label & ", " & zvText(rs(1).Value)
    End If
  End If
  rs.Close
  zvLookupCache.Add k, label
  LookupText = label
End Function
%>

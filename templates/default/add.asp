<!--##session add##--><!--##include common.asp/page_top##--><%
<!--##
  Dim fMode, fFields, fI, fF, fKeys, fMaster, fDetailField, fCopyFields
  fMode = "add"
  fFields = FormFields(TABLE, "add")
  fKeys = KeyFieldsOf(TABLE)
  Set fMaster = MasterTable(TABLE)
  If Not fMaster Is Nothing Then Set fDetailField = GetFieldOf(TABLE, TABLE.TblDetailFld)
##-->
' The add page of <!--##=TABLE.TblName##-->, written by Vareru from the default template package.
' "?copy=1" with a record's key fills the form with that record (copy); "?fk_..." with the
' master's value when opened from a master record.
Const PAGE_FILE = <!--##=AspString(PageFile(TABLE, "add"))##-->
Const LIST_FILE = <!--##=AspString(PageFile(TABLE, "list"))##-->
Const TABLE_CAPTION = <!--##=AspString(TableCaptionOf(TABLE))##-->
Const TABLE_SQL = <!--##=AspString(WriteTableOf(TABLE))##-->
<!--##include common.asp/owner##-->
RequireRight <!--##=AspString(TABLE.TblName)##-->, "A"

Dim errs, cmd, rs, chg, upl, formError, n, stored, copying, formAction, submitLabel, cancelUrl, backQuery
<!--## For fI = 0 To UBound(fFields) ##-->
Dim <!--##=ValueVar(fFields(fI))##-->, <!--##="fileLink_" & FieldId(fFields(fI))##-->
<!--## Next ##-->
Set errs = New zvErrors
stored = ""
backQuery = ""
formAction = PAGE_FILE
<!--## If Not fMaster Is Nothing Then ##-->
If Q(<!--##=AspString("fk_" & FieldId(fDetailField))##-->) <> "" Then
  backQuery = <!--##=AspString("fk_" & FieldId(fDetailField) & "=")##--> & U(Q(<!--##=AspString("fk_" & FieldId(fDetailField))##-->))
  formAction = PAGE_FILE & "?" & backQuery
End If
<!--## End If ##-->
cancelUrl = PageUrl(LIST_FILE, backQuery, "")
If <!--##=IIfText(IsWritableSource(TABLE), "", "True Or ")##-->DbReadOnly() Then ReadOnlyPage TABLE_CAPTION, cancelUrl

If IsPost() Then
  formError = ReadPostedForm()
  If formError <> "" Then
    errs.Add "", P(IIfValue(formError = "toolarge", "UploadTooLarge", "UploadMalformed"))
  ElseIf Not CsrfValid(FormValue(CSRF_FIELD)) Then
    Forbidden
  Else
<!--##include forms.asp/read_posted##-->
    If errs.Count = 0 Then
<!--##include forms.asp/add_changes##-->
      KeepOwner chg, OWNER_COLUMN, OWNER_TYPE
      n = ExecuteChange(chg.InsertCommand(TABLE_SQL))
      If n >= 0 Then
        SetFlash "success", P("RecordAdded")
        RedirectTo cancelUrl
      End If
      ' The database refused the record: files stored for it go again.
      Dim storedName
      For Each storedName In Split(stored, ",")
        DeleteUpload storedName
      Next
      errs.Add "", ChangeFailedMessage("SaveFailed")
    End If
  End If
Else
  ' A new record starts from the fields' default values.
<!--## For fI = 0 To UBound(fFields) : Set fF = fFields(fI) : If Not IsFileField(fF) Then ##-->
  <!--##=ValueVar(fF)##--> = <!--##=GenDefaultValue(fF)##-->
<!--## End If : Next ##-->
<!--## If Not fMaster Is Nothing Then ##-->
  If Q(<!--##=AspString("fk_" & FieldId(fDetailField))##-->) <> "" Then <!--##=ValueVar(fDetailField)##--> = Q(<!--##=AspString("fk_" & FieldId(fDetailField))##-->)
<!--## End If ##-->
<!--## If HasPage(TABLE, "copy") And UBound(fKeys) >= 0 Then ##-->
  ' A copy starts from the record it copies (files and automatic numbers excepted).
  If Q("copy") = "1" Then
<!--## For fI = 0 To UBound(fKeys) ##-->
    Dim key<!--##=fI##-->
    key<!--##=fI##--> = KeyParam(<!--##=AspString(KeyParamName(fKeys(fI)))##-->, <!--##=CLng(fKeys(fI).FldType)##-->, Empty)
<!--## Next ##-->
    Set cmd = NewCommand(<!--##=AspString("SELECT " & GenSelectList(TABLE, fFields) & " FROM " & WriteTableOf(TABLE) & " WHERE " & GenKeyWhere(TABLE))##--> & OwnerCondition(OWNER_COLUMN))
<!--## For fI = 0 To UBound(fKeys) ##-->
    AddParam cmd, <!--##=CLng(fKeys(fI).FldType)##-->, key<!--##=fI##-->
<!--## Next ##-->
    AddOwnerParams cmd, OWNER_COLUMN, OWNER_TYPE
    Set rs = OpenRows(cmd)
    If rs.EOF Then
      rs.Close
      NotFound
    End If
<!--## For fI = 0 To UBound(fFields) : Set fF = fFields(fI) : If Not IsFileField(fF) And InputKindOf(fF) <> "PASSWORD" Then ##-->
    <!--##=ValueVar(fF)##--> = <!--##=GenInputValue(fF, "rs")##-->
<!--## End If : Next ##-->
    rs.Close
  End If
<!--## End If ##-->
End If

submitLabel = P("AddRecord")
PageStart IIfValue(Q("copy") = "1", <!--##=AspString(Replace(LANG.Phrase("CopyRecordOf"), "%s", TableCaptionOf(TABLE)))##-->, <!--##=AspString(Replace(LANG.Phrase("AddRecordOf"), "%s", TableCaptionOf(TABLE)))##-->), <!--##=AspString(TABLE.TblName)##-->
%>
<div class="page-head">
  <div>
    <div class="breadcrumb"><a href="<%= H(cancelUrl) %>"><!--##=HtmlEncode(TableCaptionOf(TABLE))##--></a> / <% If Q("copy") = "1" Then %><!--##@Copy##--><% Else %><!--##@Add##--><% End If %></div>
    <h1><% If Q("copy") = "1" Then %><!--##=HtmlEncode(Replace(LANG.Phrase("CopyRecordOf"), "%s", TableCaptionOf(TABLE)))##--><% Else %><!--##=HtmlEncode(Replace(LANG.Phrase("AddRecordOf"), "%s", TableCaptionOf(TABLE)))##--><% End If %></h1>
  </div>
</div>
<!--##include forms.asp/form_body##-->
<!--##include common.asp/page_bottom##-->
<!--##include common.asp/template_check##--><!--##/session##-->

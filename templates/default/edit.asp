<!--##session edit##--><!--##include common.asp/page_top##--><%
<!--##
  Dim fMode, fFields, fI, fF, fKeys, fFilePage
  fMode = "edit"
  fFields = FormFields(TABLE, "edit")
  fKeys = KeyFieldsOf(TABLE)
##-->
' The edit page of <!--##=TABLE.TblName##-->, written by Vareru from the default template package.
' The record is named by its key in the query string, also when the form is posted.
Const PAGE_FILE = <!--##=AspString(PageFile(TABLE, "edit"))##-->
Const LIST_FILE = <!--##=AspString(PageFile(TABLE, "list"))##-->
Const TABLE_CAPTION = <!--##=AspString(TableCaptionOf(TABLE))##-->
Const TABLE_SQL = <!--##=AspString(WriteTableOf(TABLE))##-->
<!--##include common.asp/owner##-->
RequireRight <!--##=AspString(TABLE.TblName)##-->, "E"

Dim errs, cmd, rs, chg, upl, formError, n, stored, replaced, formAction, submitLabel, cancelUrl, recordQuery, storedName
<!--## For fI = 0 To UBound(fFields) ##-->
Dim <!--##=ValueVar(fFields(fI))##-->, <!--##="fileLink_" & FieldId(fFields(fI))##-->, <!--##="cur_" & FieldId(fFields(fI))##-->, <!--##="ro_" & FieldId(fFields(fI))##-->
<!--## Next ##-->
<!--## For fI = 0 To UBound(fKeys) ##-->
Dim key<!--##=fI##-->
key<!--##=fI##--> = KeyParam(<!--##=AspString(KeyParamName(fKeys(fI)))##-->, <!--##=CLng(fKeys(fI).FldType)##-->, Empty)
<!--## Next ##-->
Set errs = New zvErrors
stored = ""
replaced = ""
cancelUrl = LIST_FILE
If <!--##=IIfText(IsWritableSource(TABLE), "", "True Or ")##-->DbReadOnly() Then ReadOnlyPage TABLE_CAPTION, cancelUrl

' The record as it is now: the form starts from it, and a replaced file is removed after
' the change.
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
recordQuery = <!--##=GenKeyQuery(TABLE, "rs")##-->
formAction = PAGE_FILE & "?" & recordQuery
<!--## For fI = 0 To UBound(fFields) : Set fF = fFields(fI) ##-->
<!--## If IsFileField(fF) Then ##-->
<!--##
    fFilePage = FieldPageFile(TABLE, fF, "file")
##-->
<!--## If IsBinaryField(fF) Then ##-->
<!--##="cur_" & FieldId(fF)##--> = ""
<!--##="fileLink_" & FieldId(fF)##--> = FileCellHtml(<!--##=AspString(fFilePage & "?")##--> & recordQuery, Not IsNull(<!--##=GenFieldValue(fF, "rs")##-->), <!--##=GenBool(UCase(fF.FldViewTag & "") = "IMAGE")##-->, "", True)
<!--## Else ##-->
<!--##="cur_" & FieldId(fF)##--> = zvText(<!--##=GenFieldValue(fF, "rs")##-->)
<!--##="fileLink_" & FieldId(fF)##--> = FileCellHtml(<!--##=AspString(fFilePage & "?")##--> & recordQuery, <!--##="cur_" & FieldId(fF)##--> <> "", <!--##=GenBool(UCase(fF.FldViewTag & "") = "IMAGE")##-->, <!--##="cur_" & FieldId(fF)##-->, True)
<!--## End If ##-->
<!--## ElseIf Not IsWritable(fF, fMode) Then ##-->
<!--##="ro_" & FieldId(fF)##--> = <!--##=GenValueHtml(TABLE, fF, "rs", False)##-->
<!--## ElseIf InputKindOf(fF) <> "PASSWORD" Then ##-->
<!--##=ValueVar(fF)##--> = <!--##=GenInputValue(fF, "rs")##-->
<!--## End If ##-->
<!--## Next ##-->
rs.Close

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
      n = 0
      If Not chg.IsEmptyChange Then
        Set cmd = chg.UpdateCommand(TABLE_SQL, <!--##=AspString(GenKeyWhere(TABLE))##--> & OwnerCondition(OWNER_COLUMN))
<!--## For fI = 0 To UBound(fKeys) ##-->
        AddParam cmd, <!--##=CLng(fKeys(fI).FldType)##-->, key<!--##=fI##-->
<!--## Next ##-->
        AddOwnerParams cmd, OWNER_COLUMN, OWNER_TYPE
        n = ExecuteChange(cmd)
      End If
      If n >= 0 Then
        ' Files the change replaced or removed are not needed any more.
        For Each storedName In Split(replaced, ",")
          DeleteUpload storedName
        Next
        SetFlash "success", P("RecordUpdated")
        RedirectTo cancelUrl
      End If
      For Each storedName In Split(stored, ",")
        DeleteUpload storedName
      Next
      errs.Add "", ChangeFailedMessage("SaveFailed")
    End If
  End If
End If

submitLabel = P("SaveChanges")
PageStart <!--##=AspString(Replace(LANG.Phrase("EditRecordOf"), "%s", TableCaptionOf(TABLE)))##-->, <!--##=AspString(TABLE.TblName)##-->
%>
<div class="page-head">
  <div>
    <div class="breadcrumb"><a href="<%= H(cancelUrl) %>"><!--##=HtmlEncode(TableCaptionOf(TABLE))##--></a> / <!--##@Edit##--></div>
    <h1><!--##=HtmlEncode(Replace(LANG.Phrase("EditRecordOf"), "%s", TableCaptionOf(TABLE)))##--></h1>
  </div>
<!--## If HasPage(TABLE, "view") Then ##-->
  <div class="actions"><a class="btn" href="<!--##=HtmlEncode(PageFile(TABLE, "view"))##-->?<%= H(recordQuery) %>"><!--##@View##--></a></div>
<!--## End If ##-->
</div>
<!--##include forms.asp/form_body##-->
<!--##include common.asp/page_bottom##-->
<!--##include common.asp/template_check##--><!--##/session##-->

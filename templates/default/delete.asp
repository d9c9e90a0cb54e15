<!--##session delete##--><!--##include common.asp/page_top##--><%
<!--##
  Dim dKeys, dFields, dI, dF, dFileFields
  dKeys = KeyFieldsOf(TABLE)
  dFields = PageFieldsOf(TABLE, "FldList")
  dFileFields = Array()
##-->
' The delete page of <!--##=TABLE.TblName##-->, written by Vareru from the default template package.
' A GET (or the list's multiple-delete form) shows the records and asks; only the POST of that
' question, with the session's token, deletes. Nothing is ever deleted by a GET.
Const PAGE_FILE = <!--##=AspString(PageFile(TABLE, "delete"))##-->
Const LIST_FILE = <!--##=AspString(PageFile(TABLE, "list"))##-->
Const TABLE_CAPTION = <!--##=AspString(TableCaptionOf(TABLE))##-->
Const KEY_COUNT = <!--##=UBound(dKeys) + 1##-->
Const MAX_RECORDS = 200
<!--##include common.asp/owner##-->
RequireRight <!--##=AspString(TABLE.TblName)##-->, "D"

Dim recordKeys, oneKey, kv, cmd, rs, n, deleted, failed, files, fileName, shown, keyOk

' The key values of a key text, converted for their columns; Empty when one does not fit.
Function RecordKey(text)
  Dim parts
  RecordKey = Empty
  parts = KeyValues(text, KEY_COUNT)
  If Not IsArray(parts) Then Exit Function
<!--## For dI = 0 To UBound(dKeys) ##-->
  parts(<!--##=dI##-->) = KeyValueOf(parts(<!--##=dI##-->), <!--##=CLng(dKeys(dI).FldType)##-->)
  If IsEmpty(parts(<!--##=dI##-->)) Then Exit Function
<!--## Next ##-->
  RecordKey = parts
End Function

' A command over one record (the statement ends with the key condition), its key bound.
Function KeyCommand(sql, key)
  Dim c
  Set c = NewCommand(sql & <!--##=AspString(" WHERE " & GenKeyWhere(TABLE))##--> & OwnerCondition(OWNER_COLUMN))
<!--## For dI = 0 To UBound(dKeys) ##-->
  AddParam c, <!--##=CLng(dKeys(dI).FldType)##-->, key(<!--##=dI##-->)
<!--## Next ##-->
  AddOwnerParams c, OWNER_COLUMN, OWNER_TYPE
  Set KeyCommand = c
End Function

If <!--##=IIfText(IsWritableSource(TABLE), "", "True Or ")##-->DbReadOnly() Then ReadOnlyPage TABLE_CAPTION, LIST_FILE

If IsPost() Then
  If ReadPostedForm() <> "" Then Forbidden
  recordKeys = FormValues("key")
  If FormValue("confirm") = "1" Then
    If Not CsrfValid(FormValue(CSRF_FIELD)) Then Forbidden
    deleted = 0
    failed = False
    files = ""
    Conn().BeginTrans
    For Each oneKey In recordKeys
      kv = RecordKey(oneKey)
      If IsArray(kv) Then
<!--## For dI = 1 To TABLE.Fields.Count : Set dF = TABLE.Fields.Seq(dI) : If UCase(dF.FldHtmlTag & "") = "FILE" And Not IsBinaryField(dF) And dF.FldGenerate Then ##-->
        ' Files kept in the upload folder go with their record.
        Set rs = OpenRows(KeyCommand(<!--##=AspString("SELECT " & QuotedFieldNameOf(dF) & " FROM " & WriteTableOf(TABLE))##-->, kv))
        If Not rs.EOF Then files = files & "," & zvText(rs(0).Value)
        rs.Close
<!--## End If : Next ##-->
        n = ExecuteChange(KeyCommand(<!--##=AspString("DELETE FROM " & WriteTableOf(TABLE))##-->, kv))
        If n < 0 Then
          failed = True
          Exit For
        End If
        deleted = deleted + n
      End If
    Next
    If failed Then
      Conn().RollbackTrans
      PageStart <!--##=AspString(Replace(LANG.Phrase("DeleteRecordsOf"), "%s", TableCaptionOf(TABLE)))##-->, <!--##=AspString(TABLE.TblName)##-->
      Response.Write Alert("error", ChangeFailedMessage("DeleteFailed"))
      Response.Write "<p><a class=""btn"" href=""" & H(LIST_FILE) & """>" & H(P("BackToList")) & "</a></p>"
      PageEnd
      CloseConn
      Response.End
    End If
    Conn().CommitTrans
    For Each fileName In Split(files, ",")
      DeleteUpload fileName
    Next
    SetFlash "success", Replace(P("RecordsDeleted"), "%s", CStr(deleted))
    RedirectTo LIST_FILE
  End If
Else
<!--## If UBound(dKeys) >= 0 Then ##-->
  recordKeys = Array(KeyText(Array(<!--## For dI = 0 To UBound(dKeys) ##--><!--##=IIfText(dI > 0, ", ", "")##-->Q(<!--##=AspString(KeyParamName(dKeys(dI)))##-->)<!--## Next ##-->)))
  If Not IsArray(RecordKey(recordKeys(0))) Then NotFound
<!--## Else ##-->
  NotFound
<!--## End If ##-->
End If

PageStart <!--##=AspString(Replace(LANG.Phrase("DeleteRecordsOf"), "%s", TableCaptionOf(TABLE)))##-->, <!--##=AspString(TABLE.TblName)##-->
%>
<div class="page-head">
  <div>
    <div class="breadcrumb"><a href="<%= H(LIST_FILE) %>"><!--##=HtmlEncode(TableCaptionOf(TABLE))##--></a> / <!--##@Delete##--></div>
    <h1><!--##=HtmlEncode(Replace(LANG.Phrase("DeleteRecordsOf"), "%s", TableCaptionOf(TABLE)))##--></h1>
  </div>
</div>
<form method="post" action="<%= H(PAGE_FILE) %>">
<%= CsrfField() %>
<input type="hidden" name="confirm" value="1">
<div class="alert warning" role="alert"><!--##@DeleteConfirm##--></div>
<div class="card"><div class="table-wrap">
<table class="grid stack">
  <thead><tr>
<!--## For dI = 0 To UBound(dFields) ##-->
    <th class="<!--##=CellClass(dFields(dI))##-->"><!--##=HtmlEncode(FieldCaptionOf(dFields(dI)))##--></th>
<!--## Next ##-->
  </tr></thead>
  <tbody>
<%
shown = 0
For Each oneKey In recordKeys
  kv = RecordKey(oneKey)
  If IsArray(kv) And shown < MAX_RECORDS Then
    Set rs = OpenRows(KeyCommand(<!--##=AspString("SELECT " & GenSelectList(TABLE, dFields) & " FROM " & WriteTableOf(TABLE))##-->, kv))
    If Not rs.EOF Then
      shown = shown + 1
%>
  <tr>
<!--## For dI = 0 To UBound(dFields) : Set dF = dFields(dI) ##-->
    <td data-label="<!--##=HtmlEncode(FieldCaptionOf(dF))##-->" class="<!--##=CellClass(dF)##-->"><%= <!--##=GenValueHtml(TABLE, dF, "rs", True)##--> %></td>
<!--## Next ##-->
    <td hidden><input type="hidden" name="key" value="<%= H(oneKey) %>"></td>
  </tr>
<%
    End If
    rs.Close
  End If
Next
If shown = 0 Then
%>
  <tr><td colspan="99" class="empty"><!--##@NothingSelected##--></td></tr>
<% End If %>
  </tbody>
</table>
</div></div>
<div class="form-actions">
<% If shown > 0 Then %>
  <button class="btn danger" type="submit"><!--##@ConfirmDelete##--></button>
<% End If %>
  <a class="btn" href="<%= H(LIST_FILE) %>"><!--##@Cancel##--></a>
</div>
</form>
<!--##include common.asp/page_bottom##-->
<!--##include common.asp/template_check##--><!--##/session##-->

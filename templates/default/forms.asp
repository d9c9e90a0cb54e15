<!--##session form_body##--><form method="post" action="<%= H(formAction) %>" class="card form-card" data-check data-msg-required="<!--##@FieldRequired##-->" data-msg-invalid="<!--##@FieldInvalid##-->" data-msg-toolong="<!--##@FieldTooLong##-->" data-msg-range="<!--##@FieldRange##-->"<!--## If HasFileInput(fFields) Then ##--> enctype="multipart/form-data"<!--## End If ##-->>
<%= CsrfField() %>
<%
If errs.Has("") Then
  Response.Write Alert("error", errs.Message(""))
ElseIf errs.Count > 0 Then
  Response.Write Alert("error", P("FormHasErrors"))
End If
%>
<div class="form-grid">
<!--## For fI = 0 To UBound(fFields) : Set fF = fFields(fI) ##-->
<!--## If UCase(fF.FldHtmlTag & "") = "HIDDEN" And IsWritable(fF, fMode) Then ##-->
<%= <!--##=GenInput(TABLE, fF, fMode, """""")##--> %>
<!--## ElseIf Not IsWritable(fF, fMode) Then ##-->
<!--## If fMode = "edit" Then ##-->
  <div class="field"><span class="label"><!--##=HtmlEncode(FieldCaptionOf(fF))##--></span><div class="control"><span class="readonly-value"><%= <!--##="ro_" & FieldId(fF)##--> %></span></div></div>
<!--## End If ##-->
<!--## Else ##-->
  <div class="field<%= ErrorClass(errs, <!--##=AspString(InputName(fF))##-->) %>">
    <label for="<!--##=HtmlEncode(InputName(fF))##-->"><!--##=HtmlEncode(FieldCaptionOf(fF))##--><!--## If IsRequiredInput(fF, fMode) Then ##--><span class="req" aria-hidden="true">*</span><!--## End If ##--></label>
    <div class="control"><%= <!--##=GenInput(TABLE, fF, fMode, "fileLink_" & FieldId(fF))##--> %><%= FieldError(errs, <!--##=AspString(InputName(fF))##-->) %></div>
  </div>
<!--## End If ##-->
<!--## Next ##-->
</div>
<div class="form-actions">
  <button class="btn primary" type="submit"><%= H(submitLabel) %></button>
  <a class="btn" href="<%= H(cancelUrl) %>"><!--##@Cancel##--></a>
</div>
</form>
<!--##/session##-->

<!--##session read_posted##-->
<!--## For fI = 0 To UBound(fFields) : Set fF = fFields(fI) : If IsWritable(fF, fMode) And Not IsFileField(fF) Then ##-->
    <!--##=GenReadPosted(fF)##-->
<!--## End If : Next ##-->
<!--## For fI = 0 To UBound(fFields) : Set fF = fFields(fI) : If IsWritable(fF, fMode) And Not (fMode = "edit" And InputKindOf(fF) = "PASSWORD") Then ##-->
    <!--##=Replace(GenValidation(fF, fMode), vbCrLf, vbCrLf & "    ")##-->
<!--## End If : Next ##-->
<!--## For fI = 0 To UBound(fFields) : Set fF = fFields(fI) : If IsWritable(fF, fMode) And fMode = "edit" And InputKindOf(fF) = "PASSWORD" Then ##-->
    If Trim(<!--##=ValueVar(fF)##-->) <> "" Then
      <!--##=Replace(GenValidation(fF, "add"), vbCrLf, vbCrLf & "      ")##-->
    End If
<!--## End If : Next ##-->
<!--##/session##-->

<!--##session add_changes##-->
      Set chg = New zvChanges
<!--## For fI = 0 To UBound(fFields) : Set fF = fFields(fI) : If IsWritable(fF, fMode) Then ##-->
<!--## If IsFileField(fF) Then ##-->
      Set upl = FormFile(<!--##=AspString(InputName(fF))##-->)
<!--## If IsBinaryField(fF) Then ##-->
      If Not upl Is Nothing Then
        chg.Add <!--##=AspString(QuotedFieldNameOf(fF))##-->, <!--##=CLng(fF.FldType)##-->, UploadBytes(upl)
<!--## Else ##-->
      If Not upl Is Nothing Then
        stored = stored & "," & StoreUpload(upl)
        chg.Add <!--##=AspString(QuotedFieldNameOf(fF))##-->, <!--##=CLng(fF.FldType)##-->, Mid(stored, InStrRev(stored, ",") + 1)
<!--## End If ##-->
<!--## If fF.FileNameFld & "" <> "" And Not GetFieldOf(TABLE, fF.FileNameFld) Is Nothing Then ##-->
        chg.Add <!--##=AspString(QuoteName(fF.FileNameFld))##-->, 202, SafeFileName(upl.FileName)
<!--## End If ##-->
<!--## If fF.FileTypeFld & "" <> "" And Not GetFieldOf(TABLE, fF.FileTypeFld) Is Nothing Then ##-->
        chg.Add <!--##=AspString(QuoteName(fF.FileTypeFld))##-->, 202, MimeType(upl.Extension())
<!--## End If ##-->
<!--## If fF.FileSizeFld & "" <> "" And Not GetFieldOf(TABLE, fF.FileSizeFld) Is Nothing Then ##-->
        chg.Add <!--##=AspString(QuoteName(fF.FileSizeFld))##-->, 3, CLng(upl.Size)
<!--## End If ##-->
<!--## If fMode = "edit" Then ##-->
<!--## If Not IsBinaryField(fF) Then ##-->
        replaced = replaced & "," & <!--##="cur_" & FieldId(fF)##-->
<!--## End If ##-->
      ElseIf FormValue(<!--##=AspString(InputName(fF) & "_remove")##-->) = "1" Then
        chg.Add <!--##=AspString(QuotedFieldNameOf(fF))##-->, <!--##=CLng(fF.FldType)##-->, Null
<!--## If Not IsBinaryField(fF) Then ##-->
        replaced = replaced & "," & <!--##="cur_" & FieldId(fF)##-->
<!--## End If ##-->
<!--## End If ##-->
      End If
<!--## ElseIf fMode = "edit" And InputKindOf(fF) = "PASSWORD" Then ##-->
      If Trim(<!--##=ValueVar(fF)##-->) <> "" Then chg.Add <!--##=AspString(QuotedFieldNameOf(fF))##-->, <!--##=CLng(fF.FldType)##-->, <!--##=GenDbValue(fF)##-->
<!--## Else ##-->
      chg.Add <!--##=AspString(QuotedFieldNameOf(fF))##-->, <!--##=CLng(fF.FldType)##-->, <!--##=GenDbValue(fF)##-->
<!--## End If ##-->
<!--## End If : Next ##-->
<!--##/session##-->

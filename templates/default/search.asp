<!--##session search##--><!--##include common.asp/page_top##--><%
<!--##
  Dim sFields, sI, sF, sOp, sOps, sJ
  sFields = PageFieldsOf(TABLE, "FldSearch")
##-->
' The search page of <!--##=TABLE.TblName##-->, written by Vareru from the default template package.
' It sends the search to the list page by GET: searching changes nothing.
Const LIST_FILE = <!--##=AspString(PageFile(TABLE, "list"))##-->
Const TABLE_CAPTION = <!--##=AspString(TableCaptionOf(TABLE))##-->
RequireRight <!--##=AspString(TABLE.TblName)##-->, "S"
<!--## For sI = 0 To UBound(sFields) ##-->
Dim <!--##=ValueVar(sFields(sI))##-->
<!--##=ValueVar(sFields(sI))##--> = Q(<!--##=AspString(InputName(sFields(sI)))##-->)
<!--## Next ##-->

' A select of the operators a field offers, the chosen one selected.
Function OperatorSelect(name, ops, chosen, secondId)
  Dim s, i
  s = "<select name=""" & H(name) & """ aria-label=""" & H(P("Operator")) & """"
  If secondId <> "" Then s = s & " data-operator=""" & H(secondId) & """"
  s = s & ">"
  For i = 0 To UBound(ops) - 1 Step 2
    s = s & "<option value=""" & H(ops(i)) & """"
    If ops(i) = chosen Then s = s & " selected"
    s = s & ">" & H(ops(i + 1)) & "</option>"
  Next
  OperatorSelect = s & "</select>"
End Function

PageStart <!--##=AspString(Replace(LANG.Phrase("SearchRecordsOf"), "%s", TableCaptionOf(TABLE)))##-->, <!--##=AspString(TABLE.TblName)##-->
%>
<div class="page-head">
  <div>
    <div class="breadcrumb"><a href="<%= H(LIST_FILE) %>"><!--##=HtmlEncode(TableCaptionOf(TABLE))##--></a> / <!--##@AdvancedSearch##--></div>
    <h1><!--##=HtmlEncode(Replace(LANG.Phrase("SearchRecordsOf"), "%s", TableCaptionOf(TABLE)))##--></h1>
  </div>
</div>
<form method="get" action="<%= H(LIST_FILE) %>" class="card form-card search-grid" role="search" data-check data-msg-required="<!--##@FieldRequired##-->" data-msg-invalid="<!--##@FieldInvalid##-->" data-msg-toolong="<!--##@FieldTooLong##-->" data-msg-range="<!--##@FieldRange##-->">
<div class="form-grid">
<!--## For sI = 0 To UBound(sFields) : Set sF = sFields(sI) ##-->
<!--##
    sOp = SearchOperatorOf(sF)
##-->
  <div class="field">
    <label for="<!--##=HtmlEncode(InputName(sF))##-->"><!--##=HtmlEncode(FieldCaptionOf(sF))##--></label>
    <div class="control operator">
<!--## If sOp = "USER SELECT" Then ##-->
<!--##
      sOps = SearchOperatorChoices(sF)
##-->
      <%= OperatorSelect(<!--##=AspString("z_" & FieldId(sF))##-->, Array(<!--## For sJ = 0 To UBound(sOps) ##--><!--##=IIfText(sJ > 0, ", ", "")##--><!--##=AspString(sOps(sJ))##-->, P(<!--##=AspString(OperatorPhraseId(sOps(sJ)))##-->)<!--## Next ##-->), Q(<!--##=AspString("z_" & FieldId(sF))##-->), <!--##=AspString("range_" & FieldId(sF))##-->) %>
<!--## Else ##-->
      <span class="muted"><%= H(P(<!--##=AspString(OperatorPhraseId(sOp))##-->)) %></span>
<!--## End If ##-->
      <%= <!--##=GenInput(TABLE, sF, "search", """""")##--> %>
<!--## If sOp = "BETWEEN" Or sOp = "USER SELECT" Then ##-->
      <span id="<!--##=HtmlEncode("range_" & FieldId(sF))##-->" class="operator"><span class="muted"><!--##@And##--></span>
      <%= InputTag(<!--##=IIfText(UsesDatePicker(sF), """date""", """text""")##-->, <!--##=AspString("y_" & FieldId(sF))##-->, Q(<!--##=AspString("y_" & FieldId(sF))##-->), <!--##=AspString(" aria-label=""" & HtmlEncode(FieldCaptionOf(sF)) & " 2""")##-->) %></span>
<!--## End If ##-->
    </div>
  </div>
<!--## Next ##-->
</div>
<div class="form-actions">
  <button class="btn primary" type="submit"><!--##@Search##--></button>
  <a class="btn" href="<%= H(LIST_FILE) %>"><!--##@Cancel##--></a>
</div>
</form>
<!--##include common.asp/page_bottom##-->
<!--##include common.asp/template_check##--><!--##/session##-->

<!--##session view##--><!--##include common.asp/page_top##--><%
<!--##
  Dim vKeys, vFields, vI, vF, vDetails, vD, vDetailFields, vJ, vMasterField, vDetailField, vList
  vKeys = KeyFieldsOf(TABLE)
  vFields = PageFieldsOf(TABLE, "FldView")
  vDetails = DetailTables(TABLE)
  vList = PageFile(TABLE, "list")
##-->
' The record page of <!--##=TABLE.TblName##-->, written by Vareru from the default template package.
<!--##include common.asp/owner##-->
Dim cmd, rs, recordQuery, rights
RequireRight <!--##=AspString(TABLE.TblName)##-->, "V"
rights = RightsOn(<!--##=AspString(TABLE.TblName)##-->)
<!--## For vI = 0 To UBound(vKeys) ##-->
Dim key<!--##=vI##-->
key<!--##=vI##--> = KeyParam(<!--##=AspString(KeyParamName(vKeys(vI)))##-->, <!--##=CLng(vKeys(vI).FldType)##-->, Empty)
<!--## Next ##-->
Set cmd = NewCommand(<!--##=AspString("SELECT " & GenSelectList(TABLE, vFields) & " FROM " & FromSourceOf(TABLE) & " WHERE " & GenKeyWhere(TABLE))##--> & OwnerCondition(OWNER_COLUMN))
<!--## For vI = 0 To UBound(vKeys) ##-->
AddParam cmd, <!--##=CLng(vKeys(vI).FldType)##-->, key<!--##=vI##-->
<!--## Next ##-->
AddOwnerParams cmd, OWNER_COLUMN, OWNER_TYPE
Set rs = OpenRows(cmd)
If rs.EOF Then
  rs.Close
  NotFound
End If
recordQuery = <!--##=GenKeyQuery(TABLE, "rs")##-->
PageStart <!--##=AspString(TableCaptionOf(TABLE))##-->, <!--##=AspString(TABLE.TblName)##-->
%>
<div class="page-head">
  <div>
    <div class="breadcrumb"><a href="<!--##=HtmlEncode(vList)##-->"><!--##=HtmlEncode(TableCaptionOf(TABLE))##--></a> / <!--##@View##--></div>
    <h1><!--##=HtmlEncode(TableCaptionOf(TABLE))##--></h1>
  </div>
  <div class="actions">
<!--## If HasPage(TABLE, "edit") Then ##-->
<% If InStr(rights, "E") Then %>    <a class="btn primary" href="<!--##=HtmlEncode(PageFile(TABLE, "edit"))##-->?<%= H(recordQuery) %>"><!--##@Edit##--></a>
<% End If %>
<!--## End If ##-->
<!--## If HasPage(TABLE, "copy") Then ##-->
<% If InStr(rights, "A") Then %>    <a class="btn" href="<!--##=HtmlEncode(PageFile(TABLE, "add"))##-->?copy=1&amp;<%= H(recordQuery) %>"><!--##@Copy##--></a>
<% End If %>
<!--## End If ##-->
<!--## If HasPage(TABLE, "delete") Then ##-->
<% If InStr(rights, "D") Then %>    <a class="btn danger" href="<!--##=HtmlEncode(PageFile(TABLE, "delete"))##-->?<%= H(recordQuery) %>"><!--##@Delete##--></a>
<% End If %>
<!--## End If ##-->
<!--## If HasPage(TABLE, "list") Then ##-->
    <a class="btn" href="<!--##=HtmlEncode(vList)##-->"><!--##@BackToList##--></a>
<!--## End If ##-->
  </div>
</div>
<div class="card record-card">
<dl class="record">
<!--## For vI = 0 To UBound(vFields) : Set vF = vFields(vI) ##-->
  <dt><!--##=HtmlEncode(FieldCaptionOf(vF))##--></dt>
  <dd class="<!--##=CellClass(vF)##-->"><%= <!--##=GenValueHtml(TABLE, vF, "rs", False)##--> %></dd>
<!--## Next ##-->
</dl>
</div>
<%
<!--## For vI = 0 To UBound(vDetails) : Set vD = vDetails(vI) ##-->
<!--##
    Set vMasterField = GetFieldOf(TABLE, vD.TblMasterFld)
    Set vDetailField = GetFieldOf(vD, vD.TblDetailFld)
    vDetailFields = WithoutField(PageFieldsOf(vD, "FldList"), vDetailField)
##-->
' The first records of the detail table <!--##=vD.TblName##--> that belong to this record.
Sub ShowDetail<!--##=vI##-->(masterValue)
  Dim dcmd, drs, dn, dtotal, dwhere
  Set dwhere = New zvWhere
  dwhere.AddCondition <!--##=AspString(QuotedFieldNameOf(vDetailField) & " = ?")##-->
  dwhere.AddValue <!--##=CLng(vDetailField.FldType)##-->, masterValue
  AddOwnerCondition dwhere, <!--##=AspString(OwnerColumnOf(vD))##-->, <!--##=OwnerTypeOf(vD)##-->
  dtotal = CountRowsUpTo(<!--##=AspString("FROM " & FromSourceOf(vD))##-->, dwhere, <!--##=AspString(QuotedFieldNameOf(vDetailField))##-->, COUNT_LIMIT)
  Set dcmd = NewCommand(PagedSelect(<!--##=AspString(GenSelectList(vD, vDetailFields))##-->, <!--##=AspString("FROM " & FromSourceOf(vD))##--> & dwhere.Clause(), <!--##=AspString(GenKeyOrderBy(vD))##-->, 0, 10))
  dwhere.Bind dcmd
  Set drs = OpenRows(dcmd)
%>
<section class="detail-block">
  <div class="page-head">
    <h2><!--##=HtmlEncode(TableCaptionOf(vD))##--> <span class="muted">(<% If dtotal > COUNT_LIMIT Then Response.Write H(FormatNumber(COUNT_LIMIT, 0) & "+") Else Response.Write H(FormatNumber(dtotal, 0)) %>)</span></h2>
    <div class="actions">
<!--## If HasPage(vD, "add") Then ##-->
<% If HasRight(<!--##=AspString(vD.TblName)##-->, "A") Then %>      <a class="btn sm" href="<!--##=HtmlEncode(PageFile(vD, "add"))##-->?fk_<!--##=HtmlEncode(FieldId(vDetailField))##-->=<%= H(U(InvariantText(masterValue))) %>"><!--##@Add##--></a>
<% End If %>
<!--## End If ##-->
      <a class="btn sm" href="<!--##=HtmlEncode(PageFile(vD, "list"))##-->?fk_<!--##=HtmlEncode(FieldId(vDetailField))##-->=<%= H(U(InvariantText(masterValue))) %>"><!--##@ShowAll##--></a>
    </div>
  </div>
  <div class="card"><div class="table-wrap"><table class="grid stack">
    <thead><tr>
<!--## For vJ = 0 To UBound(vDetailFields) ##-->
      <th class="<!--##=CellClass(vDetailFields(vJ))##-->"><!--##=HtmlEncode(FieldCaptionOf(vDetailFields(vJ)))##--></th>
<!--## Next ##-->
<!--## If HasPage(vD, "view") Then ##-->
      <th class="links"><span class="visually-hidden"><!--##@Actions##--></span></th>
<!--## End If ##-->
    </tr></thead>
    <tbody>
<%
  dn = 0
  Do While Not drs.EOF And dn < 10
    dn = dn + 1
%>
    <tr>
<!--## For vJ = 0 To UBound(vDetailFields) ##-->
      <td data-label="<!--##=HtmlEncode(FieldCaptionOf(vDetailFields(vJ)))##-->" class="<!--##=CellClass(vDetailFields(vJ))##-->"><%= <!--##=GenValueHtml(vD, vDetailFields(vJ), "drs", True)##--> %></td>
<!--## Next ##-->
<!--## If HasPage(vD, "view") Then ##-->
      <td class="links"><a href="<!--##=HtmlEncode(PageFile(vD, "view"))##-->?<%= H(<!--##=GenKeyQuery(vD, "drs")##-->) %>"><!--##@View##--></a></td>
<!--## End If ##-->
    </tr>
<%
    drs.MoveNext
  Loop
  drs.Close
  If dn = 0 Then Response.Write "<tr><td colspan=""99"" class=""empty"">" & H(P("NoRecords")) & "</td></tr>"
%>
    </tbody>
  </table></div></div>
</section>
<%
End Sub
If HasRight(<!--##=AspString(vD.TblName)##-->, "L") Then ShowDetail<!--##=vI##--> <!--##=GenFieldValue(vMasterField, "rs")##-->
<!--## Next ##-->
rs.Close
%>
<!--##include common.asp/page_bottom##-->
<!--##include common.asp/template_check##--><!--##/session##-->

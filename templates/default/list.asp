<!--##session list##--><!--##include common.asp/page_top##--><!--##include charts.asp/list_chart_lib##--><%
<!--##
  Dim lKeys, lFields, lI, lF, lSearch, lQuick, lSortable, lMaster, lMasterField, lDetailField
  Dim lLinksLeft, lMulti, lSelect, lPageSizes, lPageSize, lExports, lHasLinks, lSortKeys, lOp, lLinkCount
  lKeys = KeyFieldsOf(TABLE)
  lFields = PageFieldsOf(TABLE, "FldList")
  lSearch = PageFieldsOf(TABLE, "FldSearch")
  lQuick = PageFieldsOf(TABLE, "FldBasicSearch")
  Set lMaster = MasterTable(TABLE)
  If Not lMaster Is Nothing Then
    Set lMasterField = GetFieldOf(lMaster, TABLE.TblMasterFld)
    Set lDetailField = GetFieldOf(TABLE, TABLE.TblDetailFld)
  End If
  lLinksLeft = TABLE.TblLinkOnLeft
  lMulti = TABLE.TblMultiDelete And HasPage(TABLE, "delete")
  lSelect = GenSelectList(TABLE, lFields)
  lPageSizes = Replace(TABLE.TblRecPerPageList & "", " ", "")
  lPageSize = CLng(zvNumber(TABLE.TblRecPerPage))
  If lPageSize <= 0 Then lPageSize = CLng(zvNumber(PROJ.RecPerPage))
  If lPageSize <= 0 Then lPageSize = 20
  lSortKeys = ""
  For lI = 0 To UBound(lFields)
    If Not IsFileField(lFields(lI)) Then
      If lSortKeys <> "" Then lSortKeys = lSortKeys & ","
      lSortKeys = lSortKeys & FieldId(lFields(lI))
    End If
  Next
  lExports = ""
  If TABLE.TblExportCsv Then lExports = lExports & ",csv"
  If TABLE.TblExportHtml Then lExports = lExports & ",html"
  If TABLE.TblExportExcel Then lExports = lExports & ",excel"
  If TABLE.TblExportWord Then lExports = lExports & ",word"
  If TABLE.TblExportXml Then lExports = lExports & ",xml"
  If lExports <> "" Then lExports = Mid(lExports, 2)
  lLinkCount = 0
  If HasPage(TABLE, "view") Then lLinkCount = lLinkCount + 1
  If HasPage(TABLE, "edit") Then lLinkCount = lLinkCount + 1
  If HasPage(TABLE, "copy") Then lLinkCount = lLinkCount + 1
  If HasPage(TABLE, "delete") Then lLinkCount = lLinkCount + 1
  lHasLinks = lLinkCount > 0
##-->
' The list page of <!--##=TABLE.TblName##-->, written by Vareru from the default template package.
Const PAGE_FILE = <!--##=AspString(PageFile(TABLE, "list"))##-->
Const TABLE_NAME = <!--##=AspString(TABLE.TblName)##-->
Const TABLE_CAPTION = <!--##=AspString(TableCaptionOf(TABLE))##-->
Const TABLE_FROM = <!--##=AspString("FROM " & FromSourceOf(TABLE))##-->
Const SELECT_LIST = <!--##=AspString(lSelect)##-->
Const COUNT_COLUMN = <!--##=AspString(IIfText(UBound(lKeys) >= 0, QuotedFieldNameOf(lKeys(0)), "*"))##-->
Const SORT_TYPE = <!--##=GenInt(TABLE.TblSortType)##-->
Const SORT_KEYS = <!--##=AspString(lSortKeys)##-->
Const DEFAULT_SORT = <!--##=AspString(DefaultSortText(TABLE))##-->
Const PAGER_STYLE = <!--##=GenInt(IIfText(CLng(zvNumber(TABLE.TblPagerStyle)) = 1, 1, 2))##-->
Const PAGE_SIZES = <!--##=AspString(lPageSizes)##-->
Const DEFAULT_PAGE_SIZE = <!--##=lPageSize##-->
Const EXPORTS = <!--##=AspString(lExports)##-->
<!--##include common.asp/owner##-->
RequireRight TABLE_NAME, "L"

' The SQL text of a column the list may be sorted by; the request names columns by key only,
' so nothing but these names can reach the statement.
Function SortColumn(key)
  Select Case key
<!--## For lI = 0 To UBound(lFields) : If Not IsFileField(lFields(lI)) Then ##-->
    Case <!--##=AspString(FieldId(lFields(lI)))##--> : SortColumn = <!--##=AspString(QuotedFieldNameOf(lFields(lI)))##-->
<!--## End If : Next ##-->
    Case Else : SortColumn = ""
  End Select
End Function

' ORDER BY of a sort text; the key columns come last, so that pages never overlap.
Function OrderByClause(sortText)
  Dim parts, i, k, col, s
  s = ""
  parts = Split(sortText, ",")
  For i = 0 To UBound(parts)
    k = parts(i)
    If Left(k, 1) = "-" Then col = SortColumn(Mid(k, 2)) Else col = SortColumn(k)
    If col <> "" Then
      If s <> "" Then s = s & ", "
      s = s & col
      If Left(k, 1) = "-" Then s = s & " DESC"
    End If
  Next
<!--## For lI = 0 To UBound(lKeys) ##-->
  If InStr(", " & s & ",", <!--##=AspString(", " & QuotedFieldNameOf(lKeys(lI)) & ",")##-->) = 0 And InStr(", " & s & ",", <!--##=AspString(", " & QuotedFieldNameOf(lKeys(lI)) & " DESC,")##-->) = 0 Then
    If s <> "" Then s = s & ", "
    s = s & <!--##=AspString(QuotedFieldNameOf(lKeys(lI)))##-->
  End If
<!--## Next ##-->
  If s = "" Then OrderByClause = "" Else OrderByClause = " ORDER BY " & s
End Function

Dim where, cmd, rs, total, pageSize, pageNo, pageCount, offset, sortText, orderBy, kept
Dim countLimit, moreRows, pagerCount, rights, exportFormat, searchError, quickText, n, firstRow, filtered, masterValue, masterText
Set where = New zvWhere
AddOwnerCondition where, OWNER_COLUMN, OWNER_TYPE
rights = RightsOn(TABLE_NAME)
searchError = False
filtered = False
masterText = ""
<!--## If Not lMaster Is Nothing Then ##-->

' Only the records of one <!--##=lMaster.TblName##--> record when the page is opened from it.
masterValue = Trim(Q(<!--##=AspString("fk_" & FieldId(lDetailField))##-->))
If masterValue <> "" Then
  masterValue = KeyParam(<!--##=AspString("fk_" & FieldId(lDetailField))##-->, <!--##=CLng(lDetailField.FldType)##-->, Empty)
  where.AddCondition <!--##=AspString(QuotedFieldNameOf(lDetailField) & " = ?")##-->
  where.AddValue <!--##=CLng(lDetailField.FldType)##-->, masterValue
  masterText = MasterCaption(masterValue)
End If
<!--## End If ##-->
<!--## If HasQuickSearch(TABLE) Then ##-->

' The quick search box.
quickText = Trim(Q("q"))
If quickText <> "" Then
  AddQuickSearch where, quickText, Array(<!--## For lI = 0 To UBound(lQuick) ##--><!--##=IIfText(lI > 0, ", ", "")##--><!--##=AspString(QuotedFieldNameOf(lQuick(lI)))##-->, <!--##=CLng(lQuick(lI).FldType)##--><!--## Next ##-->)
  filtered = True
End If
<!--## End If ##-->
<!--## If HasAdvancedSearch(TABLE) Then ##-->

' The conditions of the search page: x_ the value, y_ the second value of a range, z_ the
' operator where the user may choose it.
<!--## For lI = 0 To UBound(lSearch) : Set lF = lSearch(lI) ##-->
<!--##
    lOp = UCase(Trim(lF.FldSrchOpr & ""))
    If lF.FldUseRange Then lOp = "BETWEEN"
    If lOp = "" Then lOp = "="
##-->
If Q(<!--##=AspString("x_" & FieldId(lF))##-->) <> "" Or Q(<!--##=AspString("y_" & FieldId(lF))##-->) <> "" Or Q(<!--##=AspString("z_" & FieldId(lF))##-->) <> "" Then
<!--## If lOp = "USER SELECT" Then ##-->
  If Not AddSearchCondition(where, <!--##=AspString(QuotedFieldNameOf(lF))##-->, <!--##=CLng(lF.FldType)##-->, AllowedOperator(Q(<!--##=AspString("z_" & FieldId(lF))##-->), <!--##=CLng(lF.FldType)##-->), Q(<!--##=AspString("x_" & FieldId(lF))##-->), Q(<!--##=AspString("y_" & FieldId(lF))##-->), <!--##=GenInt(lF.FldDtFormat)##-->) Then searchError = True
<!--## Else ##-->
  If Not AddSearchCondition(where, <!--##=AspString(QuotedFieldNameOf(lF))##-->, <!--##=CLng(lF.FldType)##-->, <!--##=AspString(lOp)##-->, Q(<!--##=AspString("x_" & FieldId(lF))##-->), Q(<!--##=AspString("y_" & FieldId(lF))##-->), <!--##=GenInt(lF.FldDtFormat)##-->) Then searchError = True
<!--## End If ##-->
  filtered = True
End If
<!--## Next ##-->
<!--## End If ##-->

If filtered Then RequireRight TABLE_NAME, "S"
sortText = RequestedSort(SORT_KEYS, SORT_TYPE)
If sortText = "" Then sortText = DEFAULT_SORT
orderBy = OrderByClause(sortText)

exportFormat = LCase(Q("export"))
If exportFormat <> "" And InList(exportFormat, EXPORTS) Then ExportList exportFormat

' The count goes as far as the page asked for and a few pages beyond it (at least COUNT_LIMIT).
pageSize = RequestedPageSize(PAGE_SIZES, DEFAULT_PAGE_SIZE)
pageNo = RequestInt("page", 1, 1, 999999999)
countLimit = (pageNo + 6) * pageSize
If countLimit < COUNT_LIMIT Then countLimit = COUNT_LIMIT
total = CountRowsUpTo(TABLE_FROM, where, COUNT_COLUMN, countLimit)
moreRows = (total > countLimit)
If moreRows Then total = countLimit
pageCount = (total + pageSize - 1) \ pageSize
If pageNo > pageCount And pageCount > 0 Then pageNo = pageCount
offset = (pageNo - 1) * pageSize
' A pager told a negative count knows that many pages and that more follow.
If moreRows Then pagerCount = -pageCount Else pagerCount = pageCount
Set cmd = NewCommand(PagedSelect(SELECT_LIST, TABLE_FROM & where.Clause(), orderBy, offset, pageSize))
where.Bind cmd
Set rs = OpenRows(cmd)
SkipRows rs, PagingSkip(offset, orderBy)
kept = StateQuery("page,export")

PageStart TABLE_CAPTION, TABLE_NAME
%>
<div class="page-head">
  <div>
<!--## If Not lMaster Is Nothing Then ##-->
<% If masterText <> "" Then %>
    <div class="breadcrumb"><a href="<!--##=HtmlEncode(PageFile(lMaster, "list"))##-->"><!--##=HtmlEncode(TableCaptionOf(lMaster))##--></a> / <%= H(masterText) %></div>
<% End If %>
<!--## End If ##-->
    <h1><!--##=HtmlEncode(TableCaptionOf(TABLE))##--></h1>
  </div>
  <div class="actions">
<!--## If HasPage(TABLE, "add") Then ##-->
<% If HasRight(TABLE_NAME, "A") Then %>
    <a class="btn primary" href="<!--##=HtmlEncode(PageFile(TABLE, "add"))##--><!--## If Not lMaster Is Nothing Then ##--><% If masterText <> "" Then Response.Write "?" & H(<!--##=AspString("fk_" & FieldId(lDetailField) & "=")##--> & U(InvariantText(masterValue))) %><!--## End If ##-->">+ <!--##@Add##--></a>
<% End If %>
<!--## End If ##-->
  </div>
</div>
<div class="toolbar">
<!--## If HasQuickSearch(TABLE) Then ##-->
  <form class="quick-search" method="get" action="<!--##=HtmlEncode(PageFile(TABLE, "list"))##-->" role="search">
    <%= HiddenState(kept, "q,page") %>
    <label class="visually-hidden" for="q"><!--##@QuickSearch##--></label>
    <input type="search" id="q" name="q" value="<%= H(quickText) %>" placeholder="<!--##@QuickSearchPlaceholder##-->">
    <button class="btn" type="submit"><!--##@Search##--></button>
  </form>
<!--## End If ##-->
<!--## If HasAdvancedSearch(TABLE) Then ##-->
  <% If HasRight(TABLE_NAME, "S") Then %><a class="btn" href="<!--##=HtmlEncode(PageFile(TABLE, "search"))##-->"><!--##@AdvancedSearch##--></a><% End If %>
<!--## End If ##-->
<% If filtered Then %>
  <a class="btn" href="<%= H(PageUrl(PAGE_FILE, StateQuery("page,export,q,size,order" <!--## For lI = 0 To UBound(lSearch) ##--> & ",x_<!--##=FieldId(lSearch(lI))##-->,y_<!--##=FieldId(lSearch(lI))##-->,z_<!--##=FieldId(lSearch(lI))##-->"<!--## Next ##-->), "")) %>"><!--##@ShowAllRecords##--></a>
<% End If %>
<!--##include charts.asp/list_chart_links##-->
  <span class="spacer"></span>
<!--## If lExports <> "" Then ##-->
  <details class="menu-drop">
    <summary class="btn"><!--##@Export##--></summary>
    <div class="drop">
<!--## If TABLE.TblExportCsv Then ##-->
      <a href="<%= H(PageUrl(PAGE_FILE, kept, "export=csv")) %>">CSV</a>
<!--## End If ##-->
<!--## If TABLE.TblExportExcel Then ##-->
      <a href="<%= H(PageUrl(PAGE_FILE, kept, "export=excel")) %>">Excel</a>
<!--## End If ##-->
<!--## If TABLE.TblExportWord Then ##-->
      <a href="<%= H(PageUrl(PAGE_FILE, kept, "export=word")) %>">Word</a>
<!--## End If ##-->
<!--## If TABLE.TblExportHtml Then ##-->
      <a href="<%= H(PageUrl(PAGE_FILE, kept, "export=html")) %>">HTML</a>
<!--## End If ##-->
<!--## If TABLE.TblExportXml Then ##-->
      <a href="<%= H(PageUrl(PAGE_FILE, kept, "export=xml")) %>">XML</a>
<!--## End If ##-->
    </div>
  </details>
<!--## End If ##-->
</div>
<% If searchError Then Response.Write Alert("warning", P("SearchValueInvalid")) %>
<!--## zcPlace = "top" ##--><!--##include charts.asp/list_charts##-->
<!--## If TABLE.TblTopPageLink Then ##-->
<div class="list-foot top"><%= Pager(pageNo, pagerCount, PAGER_STYLE, PAGE_FILE, kept) %></div>
<!--## End If ##-->
<!--## If lMulti Then ##-->
<form method="post" action="<!--##=HtmlEncode(PageFile(TABLE, "delete"))##-->" data-multi>
<!--## End If ##-->
<div class="card"><div class="table-wrap">
<table class="grid stack">
  <thead><tr>
<!--## If lMulti Then ##-->
    <th class="check"><input type="checkbox" data-check-all aria-label="<!--##@SelectAll##-->"></th>
<!--## End If ##-->
<!--## If lHasLinks And lLinksLeft Then ##-->
    <th class="links"><span class="visually-hidden"><!--##@Actions##--></span></th>
<!--## End If ##-->
<!--## For lI = 0 To UBound(lFields) : Set lF = lFields(lI) ##-->
    <th class="<!--##=CellClass(lF)##-->"<!--##=ColumnStyle(lF)##-->><%= SortHeading(<!--##=AspString(FieldCaptionOf(lF))##-->, <!--##=AspString(IIfText(IsFileField(lF), "", FieldId(lF)))##-->, sortText, SORT_TYPE, PAGE_FILE, StateQuery("page,export,order")) %></th>
<!--## Next ##-->
<!--## If lHasLinks And Not lLinksLeft Then ##-->
    <th class="links"><span class="visually-hidden"><!--##@Actions##--></span></th>
<!--## End If ##-->
  </tr></thead>
  <tbody>
<%
n = 0
Do While Not rs.EOF And n < pageSize
  n = n + 1
%>
  <tr>
<!--## If lMulti Then ##-->
    <td class="check"><input type="checkbox" name="key" value="<%= H(<!--##=GenKeyText(TABLE, "rs")##-->) %>" aria-label="<!--##@Select##-->"></td>
<!--## End If ##-->
<!--## If lHasLinks And lLinksLeft Then ##-->
    <td class="links"><!--##include list.asp/row_links##--></td>
<!--## End If ##-->
<!--## For lI = 0 To UBound(lFields) : Set lF = lFields(lI) ##-->
    <td data-label="<!--##=HtmlEncode(FieldCaptionOf(lF))##-->" class="<!--##=CellClass(lF)##-->"><%= <!--##=GenValueHtml(TABLE, lF, "rs", True)##--> %></td>
<!--## Next ##-->
<!--## If lHasLinks And Not lLinksLeft Then ##-->
    <td class="links"><!--##include list.asp/row_links##--></td>
<!--## End If ##-->
  </tr>
<%
  rs.MoveNext
Loop
rs.Close
If n = 0 Then
%>
  <tr><td colspan="99" class="empty"><% If filtered Then Response.Write H(P("NoMatches")) Else Response.Write H(P("NoRecords")) %></td></tr>
<% End If %>
  </tbody>
</table>
</div></div>
<!--## If lMulti Then ##-->
<% If n > 0 And HasRight(TABLE_NAME, "D") Then %><div class="list-foot"><button class="btn danger" type="submit" data-multi-button><!--##@DeleteSelected##--></button></div><% End If %>
</form>
<!--## End If ##-->
<%
If total > 0 Then firstRow = offset + 1 Else firstRow = 0
%>
<div class="list-foot">
  <span class="record-count"><% If total > 0 Then Response.Write H(RecordCountText(firstRow, offset + n, IIfValue(moreRows, -total, total))) %></span>
  <%= Pager(pageNo, pagerCount, PAGER_STYLE, PAGE_FILE, kept) %>
  <%= PageSizeChooser(PAGE_SIZES, pageSize, PAGE_FILE, kept) %>
</div>
<!--## zcPlace = "bottom" ##--><!--##include charts.asp/list_charts##-->
<%
' Every record of the search, in the list's order, as a file.
Sub ExportList(fmt)
  Dim ex, ecmd, ers
  Set ex = New zvExport
  ex.Format = fmt
  Set ecmd = NewCommand("SELECT " & SELECT_LIST & " " & TABLE_FROM & where.Clause() & orderBy)
  where.Bind ecmd
  Set ers = OpenRows(ecmd)
  ex.Begin TABLE_CAPTION, TABLE_NAME
<!--## For lI = 0 To UBound(lFields) : Set lF = lFields(lI) : If Not IsBinaryField(lF) Then ##-->
  ex.HeaderCell <!--##=AspString(FieldCaptionOf(lF))##-->, <!--##=AspString(FieldId(lF))##-->
<!--## End If : Next ##-->
  ex.EndHeader
  Do While Not ers.EOF
    ex.BeginRow
<!--## For lI = 0 To UBound(lFields) : Set lF = lFields(lI) : If Not IsBinaryField(lF) Then ##-->
    ex.Cell <!--##=GenExportText(TABLE, lF, "ers")##-->
<!--## End If : Next ##-->
    ex.EndRow
    ers.MoveNext
  Loop
  ers.Close
  ex.Finish
  CloseConn
  Response.End
End Sub
<!--## If HasAdvancedSearch(TABLE) Then ##-->

' The operator a user chose on the search page, when the column's type offers it.
Function AllowedOperator(op, adoType)
  Dim o
  o = KnownOperator(op)
  AllowedOperator = "="
  Select Case TypeClass(adoType)
    Case 4
      If o = "=" Or o = "<>" Then AllowedOperator = o
    Case 3
      If o <> "" Then AllowedOperator = o
    Case Else
      If o <> "" And o <> "LIKE" And o <> "NOT LIKE" And o <> "START WITH" Then AllowedOperator = o
  End Select
End Function
<!--## End If ##-->
<!--## If Not lMaster Is Nothing Then ##-->

' How the master record is named in the breadcrumb: its first listed text column, else its key.
Function MasterCaption(value)
  Dim mcmd, mrs
  MasterCaption = zvText(value)
  Set mcmd = NewCommand(<!--##=AspString("SELECT " & QuotedFieldNameOf(MasterCaptionField(lMaster)) & " FROM " & QuotedTableNameOf(lMaster) & " WHERE " & QuotedFieldNameOf(lMasterField) & " = ?")##-->)
  AddParam mcmd, <!--##=CLng(lMasterField.FldType)##-->, value
  Set mrs = OpenRows(mcmd)
  If mrs.EOF Then
    mrs.Close
    NotFound
  End If
  If zvText(mrs(0).Value) <> "" Then MasterCaption = zvText(mrs(0).Value)
  mrs.Close
End Function
<!--## End If ##-->
%>
<!--##include common.asp/page_bottom##-->
<!--##include common.asp/template_check##--><!--##/session##-->

<!--##session row_links##--><!--## If HasPage(TABLE, "view") Then ##--><% If InStr(rights, "V") Then %><a href="<!--##=HtmlEncode(PageFile(TABLE, "view"))##-->?<%= H(<!--##=GenKeyQuery(TABLE, "rs")##-->) %>"><!--##@View##--></a><% End If %><!--## End If ##--><!--## If HasPage(TABLE, "edit") Then ##--><% If InStr(rights, "E") Then %><a href="<!--##=HtmlEncode(PageFile(TABLE, "edit"))##-->?<%= H(<!--##=GenKeyQuery(TABLE, "rs")##-->) %>"><!--##@Edit##--></a><% End If %><!--## End If ##--><!--## If HasPage(TABLE, "copy") Then ##--><% If InStr(rights, "A") Then %><a href="<!--##=HtmlEncode(PageFile(TABLE, "add"))##-->?copy=1&amp;<%= H(<!--##=GenKeyQuery(TABLE, "rs")##-->) %>"><!--##@Copy##--></a><% End If %><!--## End If ##--><!--## If HasPage(TABLE, "delete") Then ##--><% If InStr(rights, "D") Then %><a class="del" href="<!--##=HtmlEncode(PageFile(TABLE, "delete"))##-->?<%= H(<!--##=GenKeyQuery(TABLE, "rs")##-->) %>"><!--##@Delete##--></a><% End If %><!--## End If ##--><!--##/session##-->

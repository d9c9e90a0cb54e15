<!--##session report##--><!--##include common.asp/page_top##--><!--#include file="inc/lib/report.asp"--><%
<!--##
  Dim rGroups, rN, rCols, rC, rLead, rI, rF, rDetailSelect, rPageSize, rPageSizes, rHeadLevels, rAgg
  rGroups = ReportGroupFields(TABLE)
  rN = UBound(rGroups) + 1
  rCols = ReportColumns(TABLE)
  rC = UBound(rCols) + 1
  rLead = LeadColumnCount(rCols)
  rDetailSelect = GroupSelectList(rGroups, rN)
  If rC > 0 Then
    If rDetailSelect <> "" Then rDetailSelect = rDetailSelect & ", "
    rDetailSelect = rDetailSelect & GenSelectList(TABLE, rCols)
  End If
  If rDetailSelect = "" Then rDetailSelect = "*"
  rAgg = AggregateSelectList(rCols)
  rPageSizes = Replace(TABLE.TblRecPerPageList & "", " ", "")
  rPageSize = CLng(zvNumber(TABLE.TblRecPerPage))
  If rPageSize <= 0 Then rPageSize = CLng(zvNumber(PROJ.RecPerPage))
  If rPageSize <= 0 Then rPageSize = 20
  Dim rOwner, rOwnerType, rSource
  rOwner = OwnerColumnOf(TABLE)
  rOwnerType = OwnerTypeOf(TABLE)
  Set rSource = GetTable(TABLE.TblRptSrc & "")
  If rOwner = "" And Not rSource Is Nothing Then
    rOwner = OwnerColumnOf(rSource)
    rOwnerType = OwnerTypeOf(rSource)
  End If
##-->
' The report <!--##=TABLE.TblName##--> over <!--##=TABLE.TblRptSrc##-->, written by Vareru from the default template package.
' Its groups and the report's summaries are counted by the database; the page adds up only
' the rows it shows (the page total).
Const PAGE_FILE = <!--##=AspString(PageFile(TABLE, "report"))##-->
Const REPORT_CAPTION = <!--##=AspString(TableCaptionOf(TABLE))##-->
Const REPORT_FROM = <!--##=AspString("FROM " & FromSourceOf(TABLE))##-->
Const GROUP_COUNT = <!--##=rN##-->
Const COLUMN_COUNT = <!--##=rC##-->
Const COLUMN_SPAN = <!--##=IIfText(rC > 0, rC, 1)##-->
Const SHOW_DETAILS = <!--##=GenBool(TABLE.TblRptShowDetails Or rN = 0)##-->
Const SHOW_PAGE_TOTAL = <!--##=GenBool(TABLE.TblRptShowPageTotal)##-->
Const SHOW_GRAND_TOTAL = <!--##=GenBool(TABLE.TblRptShowGrandTotal)##-->
Const DETAIL_SELECT = <!--##=AspString(rDetailSelect)##-->
Const AGGREGATES = <!--##=AspString(rAgg)##-->
Const REPORT_ORDER = <!--##=AspString(ReportOrderBy(TABLE, rGroups))##-->
Const PAGER_STYLE = <!--##=GenInt(IIfText(CLng(zvNumber(TABLE.TblPagerStyle)) = 1, 1, 2))##-->
Const PAGE_SIZES = <!--##=AspString(rPageSizes)##-->
Const DEFAULT_PAGE_SIZE = <!--##=rPageSize##-->
' Whose records the report counts: the owner column of the report, else of its source (users
' who are not administrators count only their own records).
Const OWNER_COLUMN = <!--##=AspString(rOwner)##-->
Const OWNER_TYPE = <!--##=rOwnerType##-->
RequireRight <!--##=AspString(TABLE.TblName)##-->, "L"

' The select items and GROUP BY of group levels 1 to level (the database's own expressions).
Function GroupItems(level)
  Select Case level
<!--## For rI = 1 To rN ##-->
    Case <!--##=rI##--> : GroupItems = <!--##=AspString(GroupSelectList(rGroups, rI))##-->
<!--## Next ##-->
  End Select
End Function

Function GroupByText(level)
  Select Case level
<!--## For rI = 1 To rN ##-->
    Case <!--##=rI##--> : GroupByText = <!--##=AspString(GroupByList(rGroups, rI))##-->
<!--## Next ##-->
  End Select
End Function

' The text that identifies the groups of a row, level by level: keys(1) the first level's,
' keys(2) the first and second level's ... up to the levels the row holds.
Function GroupKeys(r, levels)
  Dim keys(<!--##=rN##-->), k
  k = ""
<!--## For rI = 1 To rN ##-->
  If levels >= <!--##=rI##--> Then
    k = k & vbTab & GroupValueKey(r(<!--##=AspString(GroupColumnOf(rGroups(rI - 1), rI))##-->).Value)
    keys(<!--##=rI##-->) = k
  End If
<!--## Next ##-->
  GroupKeys = keys
End Function

' The first group level whose value differs between two rows (GROUP_COUNT + 1: none).
Function FirstChange(a, b)
  Dim lvl
  For lvl = 1 To GROUP_COUNT
    If a(lvl) <> b(lvl) Then FirstChange = lvl : Exit Function
  Next
  FirstChange = GROUP_COUNT + 1
End Function

' The HTML caption of a group level's value in a row.
Function GroupCaption(level, r)
  Select Case level
<!--## For rI = 1 To rN ##-->
    Case <!--##=rI##--> : GroupCaption = <!--##=GenGroupCaption(TABLE, rGroups(rI - 1), rI, "r")##-->
<!--## Next ##-->
  End Select
  If GroupCaption = "" Then GroupCaption = H(<!--##=PhraseCode("RptNoValue")##-->)
End Function

Function GroupFieldCaption(level)
  Select Case level
<!--## For rI = 1 To rN ##-->
    Case <!--##=rI##--> : GroupFieldCaption = <!--##=AspString(FieldCaptionOf(rGroups(rI - 1)))##-->
<!--## Next ##-->
  End Select
End Function

' Whether a group level ends with its summary row.
Function ShowsSummary(level)
  Select Case level
<!--## For rI = 1 To rN ##-->
    Case <!--##=rI##--> : ShowsSummary = <!--##=GenBool(rGroups(rI - 1).FldGroupByShowSummary)##-->
<!--## Next ##-->
    Case Else : ShowsSummary = False
  End Select
End Function

' Adds the summaries of a summary row (zv_rows, zv_s, zv_n, zv_lo, zv_hi) to t.
Sub FillTotals(t, r)
  t.Rows = t.Rows + CLng(r("zv_rows").Value)
<!--## For rI = 0 To rC - 1 : Set rF = rCols(rI) : If HasAggregate(rF) Then ##-->
  t.Merge <!--##=rI##-->, <!--##=IIfText((rF.FldRptAggSum Or rF.FldRptAggAvg) And FieldClassOf(rF) = 1, "r(""zv_s" & rI & """).Value, r(""zv_n" & rI & """).Value", "Empty, Empty")##-->, <!--##=IIfText(rF.FldRptAggMin, "r(""zv_lo" & rI & """).Value", "Empty")##-->, <!--##=IIfText(rF.FldRptAggMax, "r(""zv_hi" & rI & """).Value", "Empty")##-->
<!--## End If : Next ##-->
End Sub

' Adds the values of a detail row to t.
Sub AddRowValues(t, r)
  t.Rows = t.Rows + 1
<!--## For rI = 0 To rC - 1 : Set rF = rCols(rI) : If HasAggregate(rF) Then ##-->
  t.AddValue <!--##=rI##-->, <!--##=GenFieldValue(rF, "r")##-->, <!--##=GenBool((rF.FldRptAggSum Or rF.FldRptAggAvg) And FieldClassOf(rF) = 1)##-->
<!--## End If : Next ##-->
End Sub

' The cells of a summary row: the label (HTML) over the leading columns, then each column's
' summaries.
Sub WriteSummaryCells(t, label)
<!--## If rLead > 0 Then ##-->
  Response.Write "<td class=""label"" colspan=""<!--##=rLead##-->"">" & label & "</td>"
<!--## ElseIf rC = 0 Then ##-->
  Response.Write "<td class=""label"">" & label & "</td>"
<!--## End If ##-->
<!--## For rI = rLead To rC - 1 : Set rF = rCols(rI) ##-->
<!--## If HasAggregate(rF) Then ##-->
  Response.Write "<td class=""num summary"" data-label=""<!--##=HtmlEncode(FieldCaptionOf(rF))##-->"">"
<!--## If rI = 0 Then ##-->
  Response.Write "<span class=""agg-caption"">" & label & "</span>"
<!--## End If ##-->
<!--## If rF.FldRptAggSum And FieldClassOf(rF) = 1 Then ##-->
  Response.Write SummaryLine(<!--##=PhraseCode("RptSum")##-->, <!--##=GenAggregateText(rF, "sum", "t.Sum(" & rI & ")")##-->)
<!--## End If ##-->
<!--## If rF.FldRptAggAvg And FieldClassOf(rF) = 1 Then ##-->
  Response.Write SummaryLine(<!--##=PhraseCode("RptAvg")##-->, <!--##=GenAggregateText(rF, "avg", "t.Average(" & rI & ")")##-->)
<!--## End If ##-->
<!--## If rF.FldRptAggMin Then ##-->
  Response.Write SummaryLine(<!--##=PhraseCode("RptMin")##-->, <!--##=GenAggregateText(rF, "min", "t.Min(" & rI & ")")##-->)
<!--## End If ##-->
<!--## If rF.FldRptAggMax Then ##-->
  Response.Write SummaryLine(<!--##=PhraseCode("RptMax")##-->, <!--##=GenAggregateText(rF, "max", "t.Max(" & rI & ")")##-->)
<!--## End If ##-->
  Response.Write "</td>"
<!--## Else ##-->
  Response.Write "<td></td>"
<!--## End If ##-->
<!--## Next ##-->
End Sub

' The summaries of every group of a level, by GroupKeys, read in one statement.
Function ReadGroups(level)
  Dim d, cmd, rs, t, keys
  Set d = CreateObject("Scripting.Dictionary")
  Set cmd = NewCommand("SELECT " & GroupItems(level) & ", " & AGGREGATES & " " & REPORT_FROM & where.Clause() & " GROUP BY " & GroupByText(level))
  where.Bind cmd
  Set rs = OpenRows(cmd)
  Do While Not rs.EOF
    Set t = NewTotals(COLUMN_COUNT)
    FillTotals t, rs
    keys = GroupKeys(rs, level)
    Set d(keys(level)) = t
    rs.MoveNext
  Loop
  rs.Close
  Set ReadGroups = d
End Function

' The records-count text of a summary.
Function RowsText(n)
  If n = 1 Then
    RowsText = "<span class=""count"">" & H(<!--##=PhraseCode("RptOneRecord")##-->) & "</span>"
  Else
    RowsText = "<span class=""count"">" & H(Replace(<!--##=PhraseCode("RptRecords")##-->, "%s", FormatNumber(n, 0, -1, 0, -1))) & "</span>"
  End If
End Function

Sub WriteGroupHead(level, r, key, continued)
  Dim n
  n = 0
  If groupTotals(level).Exists(key) Then n = groupTotals(level)(key).Rows
  Response.Write "<tr class=""group-head level-" & level & """><th colspan=""" & COLUMN_SPAN & """ scope=""colgroup""><span class=""group-field"">" & H(GroupFieldCaption(level)) & "</span> " & GroupCaption(level, r) & " " & RowsText(n)
  If continued Then Response.Write " <span class=""continued"">" & H(<!--##=PhraseCode("RptContinued")##-->) & "</span>"
  Response.Write "</th></tr>" & vbCrLf
End Sub

Sub WriteGroupFoot(level, caption, key)
  If Not ShowsSummary(level) Then Exit Sub
  If Not groupTotals(level).Exists(key) Then Exit Sub
  Response.Write "<tr class=""group-foot level-" & level & """>"
  WriteSummaryCells groupTotals(level)(key), H(<!--##=PhraseCode("RptGroupTotal")##-->) & " " & caption
  Response.Write "</tr>" & vbCrLf
End Sub

Dim where, printMode, total, pageSize, pageNo, pageCount, offset, kept, cmd, rs, lvl, groupTotals(<!--##=rN##-->)
Dim headLevels, prevKeys, curKeys, lastKeys, captions(<!--##=rN##-->), c, n, hasPrev, pageTotals, grand, rowTotals, sel, fromWhere, orderBy, first
Set where = New zvWhere
AddOwnerCondition where, OWNER_COLUMN, OWNER_TYPE
printMode = (Q("print") = "1")
For lvl = 1 To GROUP_COUNT
  Set groupTotals(lvl) = ReadGroups(lvl)
Next
' Without details the rows of the page are the groups of the last level, each with its summary.
If SHOW_DETAILS Then
  headLevels = GROUP_COUNT
  total = CountRows(REPORT_FROM, where, "*")
  sel = DETAIL_SELECT
  fromWhere = REPORT_FROM & where.Clause()
  orderBy = REPORT_ORDER
Else
  headLevels = GROUP_COUNT - 1
  total = groupTotals(GROUP_COUNT).Count
  sel = GroupItems(GROUP_COUNT) & ", " & AGGREGATES
  fromWhere = REPORT_FROM & where.Clause() & " GROUP BY " & GroupByText(GROUP_COUNT)
  orderBy = " ORDER BY " & GroupByText(GROUP_COUNT)
End If
If printMode Then
  pageSize = total
  If pageSize < 1 Then pageSize = 1
Else
  pageSize = RequestedPageSize(PAGE_SIZES, DEFAULT_PAGE_SIZE)
End If
pageCount = (total + pageSize - 1) \ pageSize
pageNo = 1
If Not printMode Then pageNo = RequestInt("page", 1, 1, 999999999)
If pageNo > pageCount And pageCount > 0 Then pageNo = pageCount
offset = (pageNo - 1) * pageSize
' The row before the page and the one after it tell whether the page's first groups began on
' an earlier page and whether its last ones go on.
If printMode Then
  Set cmd = NewCommand("SELECT " & sel & " " & fromWhere & orderBy)
ElseIf offset > 0 Then
  Set cmd = NewCommand(PagedSelect(sel, fromWhere, orderBy, offset - 1, pageSize + 2))
Else
  Set cmd = NewCommand(PagedSelect(sel, fromWhere, orderBy, 0, pageSize + 1))
End If
where.Bind cmd
Set rs = OpenRows(cmd)
If Not printMode Then
  If offset > 0 Then SkipRows rs, PagingSkip(offset - 1, orderBy) Else SkipRows rs, PagingSkip(0, orderBy)
End If
hasPrev = False
If offset > 0 And Not printMode And Not rs.EOF Then
  prevKeys = GroupKeys(rs, GROUP_COUNT)
  hasPrev = True
  rs.MoveNext
End If
Set pageTotals = NewTotals(COLUMN_COUNT)
kept = StateQuery("page,print")

If printMode Then
  PrintPageStart
Else
  PageStart REPORT_CAPTION, <!--##=AspString(TABLE.TblName)##-->
End If
%>
<div class="page-head">
  <div>
    <h1><!--##=HtmlEncode(TableCaptionOf(TABLE))##--></h1>
    <p class="sub"><%= H(Replace(<!--##=PhraseCode("RptRecords")##-->, "%s", FormatNumber(total, 0, -1, 0, -1))) %></p>
  </div>
  <div class="actions no-print">
<% If printMode Then %>
    <button class="btn primary" type="button" data-print><!--##=HtmlEncode(LANG.Phrase("RptPrint"))##--></button>
    <a class="btn" href="<%= H(PageUrl(PAGE_FILE, kept, "")) %>"><!--##=HtmlEncode(LANG.Phrase("RptBack"))##--></a>
<% Else %>
    <a class="btn" href="<%= H(PageUrl(PAGE_FILE, kept, "print=1")) %>"><!--##=HtmlEncode(LANG.Phrase("RptPrintable"))##--></a>
<% End If %>
  </div>
</div>
<div class="card report-card"><div class="table-wrap">
<table class="grid report<% If Not SHOW_DETAILS Then Response.Write " summary-only" %>">
  <thead><tr>
<!--## For rI = 0 To rC - 1 : Set rF = rCols(rI) ##-->
    <th class="<!--##=CellClass(rF)##-->"<!--##=ColumnStyle(rF)##-->><!--##=HtmlEncode(FieldCaptionOf(rF))##--></th>
<!--## Next ##-->
<!--## If rC = 0 Then ##-->
    <th></th>
<!--## End If ##-->
  </tr></thead>
  <tbody>
<%
n = 0
Do While Not rs.EOF And n < pageSize
  curKeys = GroupKeys(rs, GROUP_COUNT)
  If n = 0 Then
    If hasPrev Then c = FirstChange(prevKeys, curKeys) Else c = 1
    For lvl = 1 To headLevels
      WriteGroupHead lvl, rs, curKeys(lvl), lvl < c
    Next
  Else
    c = FirstChange(lastKeys, curKeys)
    For lvl = headLevels To c Step -1
      WriteGroupFoot lvl, captions(lvl), lastKeys(lvl)
    Next
    For lvl = c To headLevels
      WriteGroupHead lvl, rs, curKeys(lvl), False
    Next
  End If
  For lvl = 1 To GROUP_COUNT
    captions(lvl) = GroupCaption(lvl, rs)
  Next
  If SHOW_DETAILS Then
    AddRowValues pageTotals, rs
%>
  <tr class="detail">
<!--## For rI = 0 To rC - 1 : Set rF = rCols(rI) ##-->
    <td data-label="<!--##=HtmlEncode(FieldCaptionOf(rF))##-->" class="<!--##=CellClass(rF)##-->"><%= <!--##=GenValueHtml(TABLE, rF, "rs", True)##--> %></td>
<!--## Next ##-->
<!--## If rC = 0 Then ##-->
    <td></td>
<!--## End If ##-->
  </tr>
<%
  Else
    Set rowTotals = NewTotals(COLUMN_COUNT)
    FillTotals rowTotals, rs
    FillTotals pageTotals, rs
    Response.Write "<tr class=""group-row level-" & GROUP_COUNT & """>"
    WriteSummaryCells rowTotals, "<span class=""group-field"">" & H(GroupFieldCaption(GROUP_COUNT)) & "</span> " & captions(GROUP_COUNT) & " " & RowsText(rowTotals.Rows)
    Response.Write "</tr>" & vbCrLf
  End If
  lastKeys = curKeys
  n = n + 1
  rs.MoveNext
Loop
' The groups that end on this page close with their summaries.
If n > 0 Then
  If rs.EOF Then c = 1 Else c = FirstChange(lastKeys, GroupKeys(rs, GROUP_COUNT))
  For lvl = headLevels To c Step -1
    WriteGroupFoot lvl, captions(lvl), lastKeys(lvl)
  Next
End If
rs.Close
If n = 0 Then
%>
  <tr><td colspan="<%= COLUMN_SPAN %>" class="empty"><%= H(<!--##=PhraseCode("NoRecords")##-->) %></td></tr>
<%
End If
%>
  </tbody>
<%
If n > 0 And (SHOW_PAGE_TOTAL Or (SHOW_GRAND_TOTAL And pageNo >= pageCount)) Then
  Response.Write "<tfoot>"
  If SHOW_PAGE_TOTAL And Not printMode Then
    Response.Write "<tr class=""page-total"">"
    WriteSummaryCells pageTotals, H(<!--##=PhraseCode("RptPageTotal")##-->) & " " & RowsText(pageTotals.Rows)
    Response.Write "</tr>"
  End If
  If SHOW_GRAND_TOTAL And pageNo >= pageCount Then
    Set grand = NewTotals(COLUMN_COUNT)
    Set cmd = NewCommand("SELECT " & AGGREGATES & " " & REPORT_FROM & where.Clause())
    where.Bind cmd
    Set rs = OpenRows(cmd)
    If Not rs.EOF Then FillTotals grand, rs
    rs.Close
    Response.Write "<tr class=""grand-total"">"
    WriteSummaryCells grand, H(<!--##=PhraseCode("RptGrandTotal")##-->) & " " & RowsText(grand.Rows)
    Response.Write "</tr>"
  End If
  Response.Write "</tfoot>"
End If
%>
</table>
</div></div>
<% If Not printMode Then %>
<div class="list-foot">
  <%= Pager(pageNo, pageCount, PAGER_STYLE, PAGE_FILE, kept) %>
  <%= PageSizeChooser(PAGE_SIZES, pageSize, PAGE_FILE, kept) %>
</div>
<% End If %>
<%
' The frame of the printable version: the report alone, without menu and pager.
Sub PrintPageStart()
  SendPageHeaders
%><!DOCTYPE html>
<html lang="<!--##@LangCode##-->">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title><%= H(REPORT_CAPTION) %> &middot; <!--##=HtmlEncode(PROJ.ProjName)##--></title>
<link rel="icon" href="data:,">
<link rel="stylesheet" href="<%= H(STYLE_SHEET) %>">
<script src="js/vareru.js" defer></script>
</head>
<body class="print-view">
<main id="main">
<%
End Sub

If printMode Then
  Response.Write "</main></body></html>"
  CloseConn
  Response.End
End If
%>
<!--##include common.asp/page_bottom##-->
<!--##include common.asp/template_check##--><!--##/session##-->

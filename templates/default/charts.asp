<!--##session chart_sub##--><!--##
  ' One chart's drawing procedure, for the chart zcC of table zcT (set by the includer). Its
  ' points are counted by the database under the conditions of "where" (a zvWhere).
##-->
Sub DrawChart_<!--##=ChartId(zcT, zcC)##-->(where)
  Dim ch, cmd, rs, n
  Set ch = New zvChart
  ch.Id = <!--##=AspString(ChartId(zcT, zcC))##-->
  ch.Kind = <!--##=GenInt(IIfText(CLng(zvNumber(zcC.ChartType)) >= 1 And CLng(zvNumber(zcC.ChartType)) <= 6, zcC.ChartType, 1))##-->
  ch.Width = <!--##=GenInt(IIfText(CLng(zvNumber(zcC.ChartWidth)) > 0, zcC.ChartWidth, 550))##-->
  ch.Height = <!--##=GenInt(IIfText(CLng(zvNumber(zcC.ChartHeight)) > 0, zcC.ChartHeight, 400))##-->
  ch.Caption = <!--##=AspString(IIfText(Trim(zcC.ChartCaption & "") <> "", zcC.ChartCaption & "", zcC.ChartName & ""))##-->
  ch.Background = <!--##=AspString(ChartColor(zcC.ChartBgColor, "#ffffff"))##-->
  ch.BorderLeft = <!--##=AspString(ChartColor(zcC.ChartBorderLeftColor, ""))##-->
  ch.BorderTop = <!--##=AspString(ChartColor(zcC.ChartBorderTopColor, ""))##-->
  ch.BorderBottom = <!--##=AspString(ChartColor(zcC.ChartBorderBottomColor, ""))##-->
  ch.BorderRight = <!--##=AspString(ChartColor(zcC.ChartBorderRightColor, ""))##-->
  ch.PlotBackground = <!--##=AspString(ChartColor(zcC.ChartChartBgColor, "#ffffff"))##-->
  ch.PlotBorder = <!--##=AspString(ChartColor(zcC.ChartChartBorderColor, "#94a3b8"))##-->
  ch.GridLines = <!--##=GenInt(zcC.ChartNumGridLines)##-->
  ch.GridColor = <!--##=AspString(ChartColor(zcC.ChartGridColor, "#e2e8f0"))##-->
  ch.XName = <!--##=AspString(zcC.ChartXAxisName & "")##-->
  ch.XNameRotated = <!--##=GenBool(zvBool(zcC.ChartXAxisNameRotated))##-->
  ch.XMaxChars = <!--##=GenInt(zcC.ChartXAxisValueMaxChar)##-->
  ch.XRotation = <!--##=GenInt(zcC.ChartXAxisValueRotation)##-->
  ch.YName = <!--##=AspString(zcC.ChartYAxisName & "")##-->
  ch.YNameRotated = <!--##=GenBool(zvBool(zcC.ChartYAxisNameRotated))##-->
  ch.YMin = <!--##=GenInt(zcC.ChartYAxisMinValue)##-->
  ch.YMax = <!--##=GenInt(zcC.ChartYAxisMaxValue)##-->
  ch.ShowNames = <!--##=GenBool(zvBool(zcC.ChartShowNames))##-->
  ch.ShowValues = <!--##=GenBool(zvBool(zcC.ChartShowValues))##-->
  ch.ShowHover = <!--##=GenBool(zvBool(zcC.ChartShowHover))##-->
  ch.Alpha = <!--##=GenInt(zcC.ChartAlpha)##-->
<!--## If GenChartPalette(zcC) <> "" Then ##-->
  ch.Palette = <!--##=GenChartPalette(zcC)##-->
<!--## End If ##-->
  ch.EmptyText = <!--##=PhraseCode("NoRecords")##-->
  Set cmd = NewCommand(<!--##=AspString(ChartSelectSql(zcT, zcC))##--> & where.Clause() & <!--##=AspString(ChartGroupSql(zcT, zcC))##-->)
  where.Bind cmd
  Set rs = OpenRows(cmd)
  n = 0
  ' A chart shows at most 100 points: more would not be readable.
  Do While Not rs.EOF And n < 100
    ch.AddPoint IIfValue(IsNull(<!--##=GenFieldValue(GetFieldOf(zcT, zcC.ChartXFldName & ""), "rs")##-->), <!--##=PhraseCode("RptNoValue")##-->, <!--##=GenChartLabel(zcT, GetFieldOf(zcT, zcC.ChartXFldName & ""), "rs")##-->), rs("zv_y").Value, <!--##=GenChartValueText(zcT, zcC, "rs(""zv_y"").Value")##-->
    n = n + 1
    rs.MoveNext
  Loop
  rs.Close
<!--## If ChartStyleSheetUrl(zcT, zcC) <> "" Then ##-->
  Response.Write "<link rel=""stylesheet"" href=""<!--##=HtmlEncode(ChartStyleSheetUrl(zcT, zcC))##-->"">"
<!--## End If ##-->
  Response.Write ch.Render()
End Sub
<!--##/session##-->

<!--##session list_chart_lib##--><!--##
  ' What a list page with charts needs: the drawing code, and the variables of the sessions
  ' below (a session included twice cannot declare them).
  Dim zcList, zcK, zcT, zcC, zcPlace, zcLinks, zcL
##--><!--## If UBound(ChartsAt(TABLE, "top")) >= 0 Or UBound(ChartsAt(TABLE, "bottom")) >= 0 Then ##--><!--#include file="inc/lib/chart.asp"--><!--## End If ##--><!--##/session##-->

<!--##session list_charts##--><!--##
  ' The charts of the list's table at one place (zcPlace "top" or "bottom"), over the list's
  ' own search.
  zcList = ChartsAt(TABLE, zcPlace)
  Set zcT = TABLE
##--><!--## If UBound(zcList) >= 0 Then ##-->
<div class="chart-row <!--##=zcPlace##-->">
<%
<!--## For zcK = 0 To UBound(zcList) : Set zcC = zcList(zcK) ##-->
<!--##include charts.asp/chart_sub##-->
DrawChart_<!--##=ChartId(zcT, zcC)##--> where
<!--## Next ##-->
%>
</div>
<!--## End If ##--><!--##/session##-->

<!--##session list_chart_links##--><!--##
  ' Links from a list to its table's charts on the charts page.
  zcLinks = ChartsAt(TABLE, "page")
##--><!--## For zcL = 0 To UBound(zcLinks) ##-->
  <a class="btn" href="<!--##=HtmlEncode(PageFile(Nothing, "charts") & "?c=" & ChartId(TABLE, zcLinks(zcL)))##-->"><!--##=HtmlEncode(IIfText(Trim(zcLinks(zcL).ChartCaption & "") <> "", zcLinks(zcL).ChartCaption & "", zcLinks(zcL).ChartName & ""))##--></a>
<!--## Next ##--><!--##/session##-->

<!--##session charts##--><!--##include common.asp/page_top##--><!--#include file="inc/lib/chart.asp"--><%
<!--##
  Dim zcI, zcAll, zcK, zcT, zcC
##-->
' The charts page of <!--##=Replace(PROJ.ProjName, vbCrLf, " ")##-->, written by Vareru from the default template package:
' every chart shown on a page of its own, or the one named by ?c=; each only to users who may
' list its table, over the records they may see.
Dim where, chosen, shown, anyRight
Set where = New zvWhere
chosen = Q("c")
shown = False
' A visitor who may see no chart is asked to log in first.
anyRight = False
<!--##
  For zcI = 1 To DB.Tables.Count
    Set zcT = DB.Tables.Seq(zcI)
    If UBound(ChartsAt(zcT, "page")) >= 0 Then
##-->
If HasRight(<!--##=AspString(zcT.TblName)##-->, "L") Then anyRight = True
<!--##
    End If
  Next
##-->
If Not anyRight Then RequireLogin
PageStart <!--##=PhraseCode("Charts")##-->, "zv:charts"
%>
<div class="page-head">
  <div>
<% If chosen <> "" Then %>
    <div class="breadcrumb"><a href="<!--##=HtmlEncode(PageFile(Nothing, "charts"))##-->"><!--##=HtmlEncode(LANG.Phrase("Charts"))##--></a></div>
<% End If %>
    <h1><!--##=HtmlEncode(LANG.Phrase("Charts"))##--></h1>
  </div>
</div>
<div class="chart-grid">
<%
<!--##
  For zcI = 1 To DB.Tables.Count
    Set zcT = DB.Tables.Seq(zcI)
    zcAll = ChartsAt(zcT, "page")
    For zcK = 0 To UBound(zcAll)
      Set zcC = zcAll(zcK)
##-->
<!--##include charts.asp/chart_sub##-->
If (chosen = "" Or chosen = <!--##=AspString(ChartId(zcT, zcC))##-->) And HasRight(<!--##=AspString(zcT.TblName)##-->, "L") Then
  Set where = New zvWhere
  AddOwnerCondition where, <!--##=AspString(OwnerColumnOf(zcT))##-->, <!--##=OwnerTypeOf(zcT)##-->
  DrawChart_<!--##=ChartId(zcT, zcC)##--> where
  shown = True
End If
<!--##
    Next
  Next
##-->
If Not shown Then Response.Write Alert("warning", <!--##=PhraseCode("NoCharts")##-->)
%>
</div>
<!--##include common.asp/page_bottom##-->
<!--##include common.asp/template_check##--><!--##/session##-->

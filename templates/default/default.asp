<!--##session default##--><!--##include common.asp/page_top##--><%
<!--##
  Dim hTables, hI
  hTables = MenuTables()
##-->
' The start page of <!--##=Replace(PROJ.ProjName, vbCrLf, " ")##-->, written by Vareru from the default template package.
' A visitor who may see no table is asked to log in.
If SecurityOn() And Not IsLoggedIn() Then
  If Not (False<!--## For hI = 0 To UBound(hTables) ##--> Or HasRight(<!--##=AspString(hTables(hI).TblName)##-->, "L")<!--## Next ##-->) Then RedirectTo LOGIN_PAGE
End If
PageStart <!--##=AspString(PROJ.ProjName)##-->, ""
%>
<div class="page-head">
  <div>
    <h1><!--##=HtmlEncode(PROJ.ProjName)##--></h1>
    <p class="sub"><!--##@HomeIntro##--></p>
  </div>
</div>
<div class="tiles">
<!--## For hI = 0 To UBound(hTables) ##-->
<% If HasRight(<!--##=AspString(hTables(hI).TblName)##-->, "L") Then %>
  <a class="tile card" href="<!--##=HtmlEncode(MenuPageOf(hTables(hI)))##-->">
    <span class="kind"><!--## If hTables(hI).TblType = "REPORT" Then ##--><!--##@KindReport##--><!--## ElseIf hTables(hI).TblType = "VIEW" Or hTables(hI).TblType = "CUSTOMVIEW" Then ##--><!--##@KindView##--><!--## Else ##--><!--##@KindTable##--><!--## End If ##--></span>
    <span class="name"><!--##=HtmlEncode(TableCaptionOf(hTables(hI)))##--></span>
  </a>
<% End If %>
<!--## Next ##-->
<!--##
  Dim hChartTables, hCharts, hK
  For hI = 1 To DB.Tables.Count
    hCharts = ChartsAt(DB.Tables.Seq(hI), "page")
    For hK = 0 To UBound(hCharts)
##-->
  <a class="tile card chart-tile" href="<!--##=HtmlEncode(PageFile(Nothing, "charts") & "?c=" & ChartId(DB.Tables.Seq(hI), hCharts(hK)))##-->">
    <span class="kind"><!--##@KindChart##--></span>
    <span class="name"><!--##=HtmlEncode(IIfText(Trim(hCharts(hK).ChartCaption & "") <> "", hCharts(hK).ChartCaption & "", hCharts(hK).ChartName & ""))##--></span>
  </a>
<!--##
    Next
  Next
##-->
</div>
<!--## If UBound(hTables) < 0 Then ##-->
<div class="alert warning"><!--##@NoTables##--></div>
<!--## End If ##-->
<!--##include common.asp/page_bottom##-->
<!--##include common.asp/template_check##--><!--##/session##-->

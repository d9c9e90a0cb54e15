<!--##session default##--><!--##include common.asp/page_top##--><%
<!--##
  Dim hTables, hI
  hTables = MenuTables()
##-->
' The start page of <!--##=Replace(PROJ.ProjName, vbCrLf, " ")##-->, written by Vareru from the default template package.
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
  <a class="tile card" href="<!--##=HtmlEncode(PageFile(hTables(hI), "list"))##-->">
    <span class="kind"><!--## If hTables(hI).TblType = "VIEW" Or hTables(hI).TblType = "CUSTOMVIEW" Then ##--><!--##@KindView##--><!--## Else ##--><!--##@KindTable##--><!--## End If ##--></span>
    <span class="name"><!--##=HtmlEncode(TableCaptionOf(hTables(hI)))##--></span>
  </a>
<!--## Next ##-->
</div>
<!--## If UBound(hTables) < 0 Then ##-->
<div class="alert warning"><!--##@NoTables##--></div>
<!--## End If ##-->
<!--##include common.asp/page_bottom##-->
<!--##include common.asp/template_check##--><!--##/session##-->

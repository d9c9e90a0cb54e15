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
  <a class="tile card" href="<!--##=HtmlEncode(PageFile(hTables(hI), "list"))##-->">
    <span class="kind"><!--## If hTables(hI).TblType = "VIEW" Or hTables(hI).TblType = "CUSTOMVIEW" Then ##--><!--##@KindView##--><!--## Else ##--><!--##@KindTable##--><!--## End If ##--></span>
    <span class="name"><!--##=HtmlEncode(TableCaptionOf(hTables(hI)))##--></span>
  </a>
<% End If %>
<!--## Next ##-->
</div>
<!--## If UBound(hTables) < 0 Then ##-->
<div class="alert warning"><!--##@NoTables##--></div>
<!--## End If ##-->
<!--##include common.asp/page_bottom##-->
<!--##include common.asp/template_check##--><!--##/session##-->

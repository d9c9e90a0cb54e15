<!--##session layout##--><%
' The frame of every page: document head, the menu of tables, the footer.
' current is the name of the table whose page this is ("" for others), marked in the menu.
Sub PageStart(title, current)
  SendPageHeaders
%><!DOCTYPE html>
<html lang="<!--##@LangCode##-->">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title><%= H(title) %> &middot; <!--##=HtmlEncode(PROJ.ProjName)##--></title>
<link rel="icon" href="data:,">
<link rel="stylesheet" href="<%= H(STYLE_SHEET) %>">
<script src="js/vareru.js" defer></script>
</head>
<body>
<header class="topbar"><div class="topbar-inner">
<a class="brand" href="<%= H(HOME_PAGE) %>"><span class="brand-mark" aria-hidden="true"><!--##=HtmlEncode(UCase(Left(PROJ.ProjName & "V", 1)))##--></span><span><!--##=HtmlEncode(PROJ.ProjName)##--></span></a>
<button class="menu-toggle" type="button" data-menu-toggle aria-controls="site-menu" aria-expanded="false"><!--##@Menu##--></button>
<nav aria-label="<!--##@Menu##-->"><ul class="menu" id="site-menu">
<!--##
  Dim zmTables, zmI
  zmTables = MenuTables()
  For zmI = 0 To UBound(zmTables)
##-->
<% If HasRight(<!--##=AspString(zmTables(zmI).TblName)##-->, "L") Then %><li><a href="<!--##=HtmlEncode(MenuPageOf(zmTables(zmI)))##-->"<% If current = <!--##=AspString(zmTables(zmI).TblName)##--> Then Response.Write " aria-current=""page""" %>><!--##=HtmlEncode(TableCaptionOf(zmTables(zmI)))##--></a></li><% End If %>
<!--##
  Next
##-->
<!--## If HasChartsPage() Then ##-->
<li><a href="<!--##=HtmlEncode(PageFile(Nothing, "charts"))##-->"<% If current = "zv:charts" Then Response.Write " aria-current=""page""" %>><!--##=HtmlEncode(LANG.Phrase("Charts"))##--></a></li>
<!--## End If ##-->
</ul></nav>
<% If SecurityOn() Then Response.Write UserBox() %>
</div></header>
<main id="main">
<%
  Response.Write TakeFlash()
End Sub

' The end of every page.
Sub PageEnd()
%>
</main>
<footer class="site"><div class="inner"><span><!--##=HtmlEncode(PROJ.ProjName)##--></span><span><!--##@Footer##--></span></div></footer>
</body>
</html>
<%
End Sub
%><!--##include common.asp/template_check##--><!--##/session##-->

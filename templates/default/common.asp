<!--##session page_top##--><%@ Language="VBScript" CodePage="65001" %>
<!--## If PROJ.OptionExplicit Then ##--><% Option Explicit %>
<!--## End If ##--><!--#include file="inc/app.asp"-->
<!--##/session##-->

<!--##session page_bottom##--><%
PageEnd
CloseConn
%>
<!--##/session##-->

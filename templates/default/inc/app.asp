<!--##session app##--><%
' Everything a page of the application includes: settings, phrases, frame and shared code.
%>
<!--#include file="config.asp"-->
<!--#include file="security.asp"-->
<!--#include file="lang.asp"-->
<!--#include file="layout.asp"-->
<!--#include file="lib/encode.asp"-->
<!--#include file="lib/format.asp"-->
<!--#include file="lib/validate.asp"-->
<!--#include file="lib/db.asp"-->
<!--#include file="lib/csrf.asp"-->
<!--#include file="lib/upload.asp"-->
<!--#include file="lib/form.asp"-->
<!--#include file="lib/search.asp"-->
<!--#include file="lib/list.asp"-->
<!--#include file="lib/export.asp"-->
<!--#include file="lib/display.asp"-->
<!--#include file="lib/page.asp"-->
<!--#include file="lib/password.asp"-->
<!--#include file="lib/auth.asp"-->
<%
Response.Buffer = True
Session.CodePage = 65001
SetLocale APP_LCID
TakeLoginTicket
%><!--##include common.asp/template_check##--><!--##/session##-->

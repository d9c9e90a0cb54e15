<!--##session page_top##--><%@ Language="VBScript" CodePage="65001" %>
<!--## If PROJ.OptionExplicit Then ##--><% Option Explicit %>
<!--## End If ##--><!--#include file="inc/app.asp"-->
<!--##/session##-->

<!--##session page_bottom##--><%
PageEnd
CloseConn
%>
<!--##/session##-->

<!--##session template_check##--><!--##
  ' Compiled pages run with "On Error Resume Next": a failing expression would silently drop
  ' a piece of the page. An error still standing at the end makes the generation stop instead,
  ' naming the page.
  If Err.Number <> 0 Then
    If IsObject(TABLE) Then
      PROJ.ProjErr = "Template error " & Err.Number & " (" & Err.Description & ") in the " & CTRL.CtrlID & " page of " & TABLE.TblName
    Else
      PROJ.ProjErr = "Template error " & Err.Number & " (" & Err.Description & ") in the " & CTRL.CtrlID & " page"
    End If
  End If
##--><!--##/session##-->

<!--##session owner##-->
' The column holding the owner of each record ("" when records have no owner): users who are
' not administrators see and change only their own.
Const OWNER_COLUMN = <!--##=AspString(OwnerColumnOf(TABLE))##-->
Const OWNER_TYPE = <!--##=OwnerTypeOf(TABLE)##-->
<!--##/session##-->

<!--##session security##--><%
<!--##
  Dim zsType, zsTable, zsTableSql, zsLogin, zsPassword, zsEmail, zsLevel, zsUserId, zsParent, zsTables, zsI
  zsType = Trim(PROJ.SecType & "")
  If zsType <> "Fixed" And zsType <> "Table" Then zsType = "None"
  Set zsTable = Nothing
  If zsType = "Table" Then Set zsTable = GetTable(Trim(PROJ.SecTbl & ""))
  If zsType = "Table" And zsTable Is Nothing Then
    PROJ.ProjErr = "The user table """ & PROJ.SecTbl & """ named by SecTbl is not in the database"
  End If
  zsTableSql = ""
  If Not zsTable Is Nothing Then zsTableSql = QuotedTableNameOf(zsTable)
  zsLogin = "" : zsPassword = "" : zsEmail = "" : zsLevel = "" : zsUserId = "" : zsParent = ""
  If Not zsTable Is Nothing Then
    zsLogin = SecurityColumn(zsTable, PROJ.SecLoginIDFld, "SecLoginIDFld")
    zsPassword = SecurityColumn(zsTable, PROJ.SecPasswdFld, "SecPasswdFld")
    zsEmail = SecurityColumn(zsTable, PROJ.SecEmailFld, "")
    zsLevel = SecurityColumn(zsTable, DB.SecUserLevelFld, "")
    zsUserId = SecurityColumn(zsTable, DB.SecuUserIDFld, "")
    zsParent = SecurityColumn(zsTable, DB.SecuParentUserIDFld, "")
  End If
  zsTables = GeneratedTables()
##-->
' Who may use the application, written by Vareru from the project's security settings.
' SEC_TYPE "None": no login. "Fixed": one administrator (SEC_ADMIN_LOGIN, SEC_ADMIN_PASSWORD).
' "Table": the users of SEC_USER_TABLE, and the fixed administrator when one is named.
Const SEC_TYPE = <!--##=AspString(zsType)##-->
Const SEC_ADMIN_LOGIN = <!--##=AspString(Trim(PROJ.SecLoginID & ""))##-->
' The administrator's password, or its hash as HashPassword makes it (preferred: the hash
' keeps the password itself out of the application's files).
Const SEC_ADMIN_PASSWORD = <!--##=AspString(PROJ.SecPasswd & "")##-->

' The user table and its columns as SQL names ("" where the project names none).
Const SEC_USER_TABLE = <!--##=AspString(zsTableSql)##-->
Const SEC_USER_TABLE_NAME = <!--##=AspString(IIfText(zsType = "Table", Trim(PROJ.SecTbl & ""), ""))##-->
Const SEC_LOGIN_COLUMN = <!--##=AspString(zsLogin)##-->
Const SEC_PASSWORD_COLUMN = <!--##=AspString(zsPassword)##-->
Const SEC_EMAIL_COLUMN = <!--##=AspString(zsEmail)##-->
Const SEC_LEVEL_COLUMN = <!--##=AspString(zsLevel)##-->
Const SEC_USERID_COLUMN = <!--##=AspString(zsUserId)##-->
Const SEC_PARENT_COLUMN = <!--##=AspString(zsParent)##-->

' The pages a user finds beside the login form.
Const SEC_REGISTER = <!--##=GenBool(zsType = "Table" And zvBool(PROJ.SecRegisterPage))##-->
Const SEC_REGISTER_EMAIL = <!--##=GenBool(zsType = "Table" And zvBool(PROJ.SecRegisterEmail) And zsEmail <> "")##-->
Const SEC_CHANGE_PASSWORD = <!--##=GenBool(zsType = "Table" And zvBool(PROJ.SecChangePwdPage))##-->
Const SEC_FORGOT_PASSWORD = <!--##=GenBool(zsType = "Table" And zvBool(PROJ.SecForgetPwdPage) And zsEmail <> "")##-->

' Mail (the forgot-password and register pages): the SMTP server and the sender's address.
Const MAIL_SERVER = <!--##=AspString(Trim(PROJ.SmtpServer & ""))##-->
Const MAIL_PORT = <!--##=GenInt(IIfText(CLng(zvNumber(PROJ.SmtpServerPort)) <= 0, 25, PROJ.SmtpServerPort))##-->
Const MAIL_SENDER = <!--##=AspString(Trim(PROJ.SecSenderEmail & ""))##-->
' The application's address as users reach it (for example "https://example.com/app/"), for
' the links in mail. Empty: the host name the request names, which a client can forge; set
' it on a public server.
Const APP_URL = ""

' Logins: rounds of the password hash (raise it on a fast server; stored hashes keep their
' own count), failed logins allowed per account and per address before a pause, the pause.
Const PASSWORD_ITERATIONS = 1000
Const MIN_PASSWORD_LENGTH = 8
Const MAX_FAILED_LOGINS = 5
Const LOCKOUT_MINUTES = 15
' The level registered users get (see the package's README on user levels).
Const REGISTER_USER_LEVEL = 1

' Each table's grants: "level=rights" entries separated by ";", rights being letters of
' L (list), V (view), S (search), A (add and copy), E (edit) and D (delete); level 0 is a
' visitor who has not logged in, * any user who has. "" gives every user all rights, except on
' the user table, which then only administrators reach.
Function TableSecurity(tableName)
  Select Case tableName
<!--## For zsI = 0 To UBound(zsTables) ##-->
    Case <!--##=AspString(zsTables(zsI).TblName)##--> : TableSecurity = <!--##=AspString(Trim(zsTables(zsI).TblSecurity & ""))##-->
<!--## Next ##-->
    Case Else : TableSecurity = ""
  End Select
End Function
%><!--##include common.asp/template_check##--><!--##/session##-->

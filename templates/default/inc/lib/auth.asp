<%
' Logins, user levels and record owners. The session holds who is logged in; every page asks
' RequireRight for its table before it reads anything, so a page reached by its URL is as
' closed as one left out of the menu.

Const LOGIN_PAGE = "login.asp"
Const LOGIN_TICKET_COOKIE = "zv_ticket"
Const LEVEL_ADMIN = -1
Const LEVEL_VISITOR = 0

' Whether the application asks for logins at all.
Function SecurityOn()
  SecurityOn = (SEC_TYPE = "Fixed" Or SEC_TYPE = "Table")
End Function

Function IsLoggedIn()
  IsLoggedIn = (zvText(Session("zv_login")) <> "")
End Function

Function CurrentLogin()
  CurrentLogin = zvText(Session("zv_login"))
End Function

Function CurrentLevel()
  If Not IsLoggedIn() Then
    CurrentLevel = LEVEL_VISITOR
  Else
    CurrentLevel = CLng(Session("zv_level"))
  End If
End Function

Function IsAdmin()
  IsAdmin = IsLoggedIn() And CurrentLevel() = LEVEL_ADMIN
End Function

' The value records of the user carry in their owner column.
Function CurrentUserId()
  CurrentUserId = Session("zv_userid")
End Function

' The rights letters the current user has on a table.
Function RightsOn(tableName)
  Dim spec, entries, i, p, lvl, who
  If Not SecurityOn() Or IsAdmin() Then RightsOn = "LVSAED" : Exit Function
  RightsOn = ""
  spec = Trim(TableSecurity(tableName))
  If spec = "" Then
    If IsLoggedIn() And tableName <> SEC_USER_TABLE_NAME Then RightsOn = "LVSAED"
    Exit Function
  End If
  lvl = CStr(CurrentLevel())
  entries = Split(spec, ";")
  For i = 0 To UBound(entries)
    p = InStr(entries(i), "=")
    If p > 0 Then
      who = Trim(Left(entries(i), p - 1))
      If who = lvl Or (who = "*" And IsLoggedIn()) Then RightsOn = RightsOn & UCase(Trim(Mid(entries(i), p + 1)))
    End If
  Next
End Function

' Whether the current user may do one thing (a rights letter) on a table.
Function HasRight(tableName, letter)
  HasRight = (InStr(RightsOn(tableName), letter) > 0)
End Function

' Ends the page unless the current user has the right: a visitor goes to the login page (and
' comes back after it), a user without the right gets "forbidden".
Sub RequireRight(tableName, letter)
  If HasRight(tableName, letter) Then Exit Sub
  If Not IsLoggedIn() Then RedirectTo LOGIN_PAGE & "?return=" & U(CurrentPageUrl())
  NoPermission
End Sub

' Ends the page unless someone is logged in.
Sub RequireLogin()
  If Not IsLoggedIn() Then RedirectTo LOGIN_PAGE & "?return=" & U(CurrentPageUrl())
End Sub

' The page being shown, as a URL relative to the application (where to return after login).
Function CurrentPageUrl()
  Dim path, q
  path = zvText(Request.ServerVariables("SCRIPT_NAME"))
  path = Mid(path, InStrRev(path, "/") + 1)
  q = zvText(Request.ServerVariables("QUERY_STRING"))
  If q <> "" And UCase(Request.ServerVariables("REQUEST_METHOD")) = "GET" Then path = path & "?" & q
  CurrentPageUrl = path
End Function

' A return address from the request, when it names a page of this application; else the
' start page. Only "page.asp" or "page.asp?query" is taken, so no login can send the browser
' to another site.
Function SafeReturnUrl(url)
  Dim s, page, i, c
  SafeReturnUrl = HOME_PAGE
  s = zvText(url)
  If s = "" Or Len(s) > 2000 Then Exit Function
  page = s
  If InStr(page, "?") > 0 Then page = Left(page, InStr(page, "?") - 1)
  If LCase(Right(page, 4)) <> ".asp" Or Len(page) < 5 Then Exit Function
  For i = 1 To Len(page)
    c = Mid(page, i, 1)
    If InStr("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.", c) = 0 Then Exit Function
  Next
  If LCase(page) = LCase(LOGIN_PAGE) Then Exit Function
  If InStr(s, vbCr) > 0 Or InStr(s, vbLf) > 0 Then Exit Function
  SafeReturnUrl = s
End Function

' Ends the page with "no permission" (logged in, but the user's level does not grant it).
Sub NoPermission()
  Response.Clear
  Response.Status = "403 Forbidden"
  PageStart P("ForbiddenTitle"), ""
  Response.Write Alert("error", P("NoPermission"))
  Response.Write "<p><a class=""btn"" href=""" & H(HOME_PAGE) & """>" & H(P("BackHome")) & "</a></p>"
  PageEnd
  CloseConn
  Response.End
End Sub

' --- Login ------------------------------------------------------------------------------------

' A login is finished in a new session, so that a session id an attacker planted before the
' login is worth nothing after it: the login leaves a one-time ticket in the application
' state and in a cookie, abandons the session, and the next request (in a fresh session)
' takes the ticket. The ticket is good for one minute.
Sub CompleteLogin(login, level, userId, returnUrl)
  Dim ticket
  SweepSecurityState
  ticket = NewToken()
  Application.Lock
  Application("zv_ticket_" & ticket) = Array(login, CLng(level), userId, DateAdd("n", 1, Now()))
  Application.Unlock
  Response.AddHeader "Set-Cookie", LOGIN_TICKET_COOKIE & "=" & ticket & "; path=/; HttpOnly; SameSite=Lax" & SecureCookieFlag()
  Session.Abandon
  RedirectTo SafeReturnUrl(returnUrl)
End Sub

' "; Secure" when the request came over HTTPS, to the server or to a proxy that ends TLS in
' front of it (X-Forwarded-Proto). A client that claims HTTPS falsely only makes the cookie
' stricter.
Function SecureCookieFlag()
  SecureCookieFlag = ""
  If LCase(zvText(Request.ServerVariables("HTTPS"))) = "on" Or LCase(zvText(Request.ServerVariables("HTTP_X_FORWARDED_PROTO"))) = "https" Then SecureCookieFlag = "; Secure"
End Function

' Run by every page: takes a login ticket the browser brings into the new session.
Sub TakeLoginTicket()
  Dim ticket, entry
  If Not SecurityOn() Then Exit Sub
  ticket = zvText(Request.Cookies(LOGIN_TICKET_COOKIE))
  If ticket = "" Then Exit Sub
  Response.AddHeader "Set-Cookie", LOGIN_TICKET_COOKIE & "=; path=/; Max-Age=0; HttpOnly; SameSite=Lax" & SecureCookieFlag()
  If Len(ticket) > 80 Then Exit Sub
  Application.Lock
  entry = Application("zv_ticket_" & ticket)
  Application.Contents.Remove "zv_ticket_" & ticket
  Application.Unlock
  If Not IsArray(entry) Then Exit Sub
  If entry(3) < Now() Then Exit Sub
  Session("zv_login") = entry(0)
  Session("zv_level") = entry(1)
  Session("zv_userid") = entry(2)
End Sub

' Failed logins are counted per account and per address in the application state; after
' MAX_FAILED_LOGINS in LOCKOUT_MINUTES, logins of that account (or from that address) wait.
Function LoginLocked(login)
  LoginLocked = FailureCount("a_" & LCase(login)) >= MAX_FAILED_LOGINS Or FailureCount("ip_" & ClientAddress()) >= MAX_FAILED_LOGINS * 4
End Function

Sub CountFailedLogin(login)
  AddFailure "a_" & LCase(login)
  AddFailure "ip_" & ClientAddress()
End Sub

Sub ClearFailedLogins(login)
  Application.Lock
  Application.Contents.Remove "zv_fail_a_" & LCase(login)
  Application.Unlock
End Sub

Function ClientAddress()
  ClientAddress = zvText(Request.ServerVariables("REMOTE_ADDR"))
End Function

' The failures of a name within the lockout window (older ones are forgotten).
Function FailureCount(name)
  Dim entry
  FailureCount = 0
  entry = Application("zv_fail_" & name)
  If Not IsArray(entry) Then Exit Function
  If DateDiff("n", entry(1), Now()) >= LOCKOUT_MINUTES Then Exit Function
  FailureCount = entry(0)
End Function

Sub AddFailure(name)
  Dim entry
  SweepSecurityState
  Application.Lock
  entry = Application("zv_fail_" & name)
  If IsArray(entry) Then
    If DateDiff("n", entry(1), Now()) >= LOCKOUT_MINUTES Then entry = Empty
  End If
  If IsArray(entry) Then
    entry(0) = entry(0) + 1
  Else
    entry = Array(1, Now())
  End If
  Application("zv_fail_" & name) = entry
  Application.Unlock
End Sub

' Forgets failure counts, login tickets and reset links that have run out, at most once a
' minute, so names an attacker makes up do not fill the server's memory.
Sub SweepSecurityState()
  Dim names, name, entry, n
  If IsDate(Application("zv_swept")) Then
    If DateDiff("s", Application("zv_swept"), Now()) < 60 Then Exit Sub
  End If
  Application.Lock
  Application("zv_swept") = Now()
  names = ""
  For Each name In Application.Contents
    If Left(name, 8) = "zv_fail_" Or Left(name, 10) = "zv_ticket_" Or Left(name, 9) = "zv_reset_" Then names = names & vbTab & name
  Next
  For Each name In Split(Mid(names, 2), vbTab)
    entry = Application(name)
    If Not IsArray(entry) Then
      Application.Contents.Remove name
    ElseIf Left(name, 8) = "zv_fail_" Then
      If DateDiff("n", entry(1), Now()) >= LOCKOUT_MINUTES Then Application.Contents.Remove name
    Else
      n = UBound(entry)
      If entry(n) < Now() Then Application.Contents.Remove name
    End If
  Next
  Application.Unlock
End Sub

' --- Users of the user table ------------------------------------------------------------------

' The user table's row of a login: Nothing when there is none.
Function FindUser(login)
  Dim cmd, rs, cols
  Set FindUser = Nothing
  If SEC_USER_TABLE = "" Or SEC_LOGIN_COLUMN = "" Then Exit Function
  cols = SEC_LOGIN_COLUMN & ", " & SEC_PASSWORD_COLUMN
  If SEC_LEVEL_COLUMN <> "" Then cols = cols & ", " & SEC_LEVEL_COLUMN
  If SEC_USERID_COLUMN <> "" Then cols = cols & ", " & SEC_USERID_COLUMN
  If SEC_EMAIL_COLUMN <> "" Then cols = cols & ", " & SEC_EMAIL_COLUMN
  Set cmd = NewCommand("SELECT " & cols & " FROM " & SEC_USER_TABLE & " WHERE " & SEC_LOGIN_COLUMN & " = ?")
  AddParam cmd, adVarWChar, login
  Set rs = OpenRows(cmd)
  If rs.EOF Then
    rs.Close
    Exit Function
  End If
  Set FindUser = rs
End Function

' The level of a user's row: the level column's number, 1 without one.
Function LevelOf(rs)
  Dim v
  LevelOf = 1
  If SEC_LEVEL_COLUMN = "" Then Exit Function
  v = rs(2).Value
  If IsNumeric(zvText(v)) And zvText(v) <> "" Then LevelOf = CLng(v)
End Function

' The owner value of a user's row: the user id column, else the login.
Function UserIdOf(rs)
  If SEC_USERID_COLUMN = "" Then
    UserIdOf = zvText(rs(0).Value)
  ElseIf SEC_LEVEL_COLUMN = "" Then
    UserIdOf = rs(2).Value
  Else
    UserIdOf = rs(3).Value
  End If
End Function

' Stores a new password (hashed) for a login. Returns False when the database refused it (a
' password column too short for the hash, for one: it needs 120 characters).
Function StorePassword(login, password)
  Dim cmd
  Set cmd = NewCommand("UPDATE " & SEC_USER_TABLE & " SET " & SEC_PASSWORD_COLUMN & " = ? WHERE " & SEC_LOGIN_COLUMN & " = ?")
  AddParam cmd, adVarWChar, HashPassword(password)
  AddParam cmd, adVarWChar, login
  StorePassword = (ExecuteChange(cmd) = 1)
End Function

' --- Record owners ---------------------------------------------------------------------------

' The condition that keeps a user to the records they own (with ownerColumn, the SQL name of
' the table's owner column), to append to a WHERE clause; "" for administrators and where
' the application has no logins. With a parent column, a user also owns the records of the
' users whose parent they are.
Function OwnerCondition(ownerColumn)
  OwnerCondition = ""
  If ownerColumn = "" Or Not SecurityOn() Or IsAdmin() Then Exit Function
  If SEC_PARENT_COLUMN <> "" And SEC_USERID_COLUMN <> "" Then
    OwnerCondition = " AND (" & ownerColumn & " = ? OR " & ownerColumn & " IN (SELECT " & SEC_USERID_COLUMN & " FROM " & SEC_USER_TABLE & " WHERE " & SEC_PARENT_COLUMN & " = ?))"
  Else
    OwnerCondition = " AND " & ownerColumn & " = ?"
  End If
End Function

' Binds the values OwnerCondition asks for.
Sub AddOwnerParams(cmd, ownerColumn, ownerType)
  If OwnerCondition(ownerColumn) = "" Then Exit Sub
  AddParam cmd, ownerType, CurrentUserId()
  If SEC_PARENT_COLUMN <> "" And SEC_USERID_COLUMN <> "" Then AddParam cmd, ownerType, CurrentUserId()
End Sub

' The same condition on a list's zvWhere.
Sub AddOwnerCondition(where, ownerColumn, ownerType)
  Dim c
  c = OwnerCondition(ownerColumn)
  If c = "" Then Exit Sub
  where.AddCondition Mid(c, 6)
  where.AddValue ownerType, CurrentUserId()
  If SEC_PARENT_COLUMN <> "" And SEC_USERID_COLUMN <> "" Then where.AddValue ownerType, CurrentUserId()
End Sub
%>
<%
' --- The account pages' forms ------------------------------------------------------------------

' One labelled input of an account form (login, password, e-mail).
Function AccountInput(name, label, kind, value, autocomplete, errs)
  AccountInput = "<div class=""field" & ErrorClass(errs, name) & """><label for=""" & name & """>" & H(label) & "<span class=""req"" aria-hidden=""true"">*</span></label>" & _
    "<div class=""control""><input type=""" & kind & """ id=""" & name & """ name=""" & name & """ value=""" & H(value) & """ autocomplete=""" & autocomplete & """ required maxlength=""200"">" & _
    FieldError(errs, name) & "</div></div>"
End Function

' The message box of a form's errors ("" when there are none).
Function FormErrors(errs)
  FormErrors = ""
  If errs.Has("") Then
    FormErrors = Alert("error", errs.Message(""))
  ElseIf errs.Count > 0 Then
    FormErrors = Alert("error", P("FormHasErrors"))
  End If
End Function

' Checks a login name chosen on the register page.
Sub CheckNewLogin(login, errs)
  Dim i
  If login = "" Then errs.Add "login", Replace(P("FieldRequired"), "%s", P("LoginName")) : Exit Sub
  If Len(login) > 100 Then errs.Add "login", Replace(P("FieldTooLong"), "%s", P("LoginName")) : Exit Sub
  For i = 1 To Len(login)
    If AscW(Mid(login, i, 1)) < 32 Then errs.Add "login", P("LoginInvalid") : Exit Sub
  Next
End Sub

' Checks a new password and its confirmation.
Sub CheckNewPassword(password, confirm, errs)
  If Len(password) < MIN_PASSWORD_LENGTH Then
    errs.Add "password", Replace(P("PasswordTooShort"), "%s", MIN_PASSWORD_LENGTH)
  ElseIf Len(password) > 200 Then
    errs.Add "password", Replace(P("FieldTooLong"), "%s", P("Password"))
  ElseIf password <> confirm Then
    errs.Add "confirm", P("PasswordsDiffer")
  End If
End Sub

' The e-mail column's value of a user row from FindUser.
Function EmailOf(rs)
  Dim i
  i = 2
  If SEC_LEVEL_COLUMN <> "" Then i = i + 1
  If SEC_USERID_COLUMN <> "" Then i = i + 1
  EmailOf = zvText(rs(i).Value)
End Function

' Whether a text looks like a mail address (one "@", a dot in the domain, no spaces or
' line breaks, which could add headers to a message).
Function IsMailAddress(s)
  Dim re
  Set re = New RegExp
  re.Pattern = "^[^\s@<>,;""]+@[^\s@<>,;""]+\.[^\s@<>,;""]+$"
  IsMailAddress = re.Test(zvText(s)) And Len(s) <= 254
End Function

' Sends a plain-text message through the project's SMTP server. Returns "" when it went,
' else the reason.
Function SendMail(toAddress, subject, body)
  Dim msg, conf, prefix
  SendMail = ""
  If MAIL_SENDER = "" Then SendMail = P("MailNotConfigured") : Exit Function
  prefix = "http://schemas.microsoft.com/cdo/configuration/"
  On Error Resume Next
  Set msg = Server.CreateObject("CDO.Message")
  If Err.Number <> 0 Then
    SendMail = P("MailNotConfigured")
    Err.Clear
    Exit Function
  End If
  Set conf = msg.Configuration
  conf.Fields.Item(prefix & "sendusing") = 2
  conf.Fields.Item(prefix & "smtpserver") = IIfValue(MAIL_SERVER = "", "localhost", MAIL_SERVER)
  conf.Fields.Item(prefix & "smtpserverport") = MAIL_PORT
  conf.Fields.Item(prefix & "smtpconnectiontimeout") = 10
  conf.Fields.Update
  msg.From = MAIL_SENDER
  msg.To = toAddress
  msg.Subject = subject
  msg.TextBody = body
  msg.Send
  If Err.Number <> 0 Then
    Response.AppendToLog "vareru-app mail: " & Replace(Replace(Err.Description, vbCr, " "), vbLf, " ")
    SendMail = P("MailFailed")
    Err.Clear
  End If
  On Error GoTo 0
End Function

' The absolute URL of a page of this application (for links in mail).
Function AbsolutePageUrl(page)
  Dim scheme, path
  If APP_URL <> "" Then
    AbsolutePageUrl = APP_URL & IIfValue(Right(APP_URL, 1) = "/", "", "/") & page
    Exit Function
  End If
  scheme = "http"
  If LCase(zvText(Request.ServerVariables("HTTPS"))) = "on" Then scheme = "https"
  path = zvText(Request.ServerVariables("SCRIPT_NAME"))
  path = Left(path, InStrRev(path, "/"))
  AbsolutePageUrl = scheme & "://" & zvText(Request.ServerVariables("HTTP_HOST")) & path & page
End Function
%>
<%
' Sets the owner column of a new or changed record to the current user (not for
' administrators, who may give a record to anyone).
Sub KeepOwner(chg, ownerColumn, ownerType)
  If ownerColumn = "" Or Not SecurityOn() Or IsAdmin() Then Exit Sub
  chg.Put ownerColumn, ownerType, CurrentUserId()
End Sub
%>
<%
' The top bar's account corner: who is logged in, with change password and log out; or the
' login link.
Function UserBox()
  Dim s
  If IsLoggedIn() Then
    s = "<div class=""userbox""><span class=""who"">" & H(Replace(P("LoggedInAs"), "%s", CurrentLogin())) & "</span>"
    If SEC_CHANGE_PASSWORD And LCase(CurrentLogin()) <> LCase(SEC_ADMIN_LOGIN) Then
      s = s & "<a href=""changepwd.asp"">" & H(P("ChangePasswordTitle")) & "</a>"
    End If
    s = s & "<form method=""post"" action=""logout.asp"">" & CsrfField() & "<button class=""btn sm"" type=""submit"">" & H(P("LogoutTitle")) & "</button></form></div>"
  Else
    s = "<div class=""userbox""><a class=""btn sm"" href=""" & LOGIN_PAGE & "?return=" & H(U(CurrentPageUrl())) & """>" & H(P("LoginTitle")) & "</a></div>"
  End If
  UserBox = s
End Function
%>

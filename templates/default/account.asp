<!--##session login##--><!--##include common.asp/page_top##--><%
' The login page, written by Vareru from the default template package.
Dim errs, login, password, returnUrl, rs, level, userId, stored, ok
Set errs = New zvErrors
returnUrl = SafeReturnUrl(Q("return"))
login = ""
If IsPost() Then
  If Not CsrfValid(Request.Form(CSRF_FIELD)) Then Forbidden
  login = Trim(zvText(Request.Form("login")))
  password = zvText(Request.Form("password"))
  returnUrl = SafeReturnUrl(Request.Form("return"))
  If login = "" Or password = "" Or Len(login) > 200 Or Len(password) > 200 Then
    errs.Add "", P("LoginFailed")
  ElseIf LoginLocked(login) Then
    errs.Add "", Replace(P("LoginLocked"), "%s", LOCKOUT_MINUTES)
  Else
    ok = False
    If SEC_ADMIN_LOGIN <> "" And LCase(login) = LCase(SEC_ADMIN_LOGIN) Then
      ok = PasswordMatches(password, SEC_ADMIN_PASSWORD)
      level = LEVEL_ADMIN
      userId = SEC_ADMIN_LOGIN
      login = SEC_ADMIN_LOGIN
    ElseIf SEC_TYPE = "Table" Then
      Set rs = FindUser(login)
      If Not rs Is Nothing Then
        stored = zvText(rs(1).Value)
        ok = PasswordMatches(password, stored)
        If ok Then
          login = zvText(rs(0).Value)
          level = LevelOf(rs)
          userId = UserIdOf(rs)
        End If
        rs.Close
        ' A password kept as typed (a table from before) is replaced by its hash now that
        ' it is known; a column too short for the hash keeps it as it was, and the server's log
        ' says why.
        If ok And Not IsPasswordHash(stored) And Not DbReadOnly() Then
          If Not StorePassword(login, password) Then Response.AppendToLog "vareru-app password hash not stored: " & Replace(Replace(zvLastDbError, vbCr, " "), vbLf, " ")
        End If
      Else
        ' The same work as for a known user, so the time taken does not tell which logins exist.
        PasswordMatches password, PASSWORD_SCHEME & "$" & PASSWORD_ITERATIONS & "$" & String(32, "0") & "$" & String(64, "0")
      End If
    End If
    If ok Then
      ClearFailedLogins login
      CompleteLogin login, level, userId, returnUrl
    End If
    CountFailedLogin login
    errs.Add "", P("LoginFailed")
  End If
End If
PageStart P("LoginTitle"), ""
%>
<div class="page-head"><div><h1><!--##@LoginTitle##--></h1></div></div>
<form method="post" action="<!--##=HtmlEncode(PageFile(Nothing, "login"))##-->" class="card form-card account-card">
<%= CsrfField() %>
<% If Q("out") = "1" And Not IsPost() Then Response.Write Alert("success", P("LoggedOut")) %>
<input type="hidden" name="return" value="<%= H(returnUrl) %>">
<%= FormErrors(errs) %>
<div class="form-grid">
<%= AccountInput("login", P("LoginName"), "text", login, "username", errs) %>
<%= AccountInput("password", P("Password"), "password", "", "current-password", errs) %>
</div>
<div class="form-actions">
  <button class="btn primary" type="submit"><!--##@LoginButton##--></button>
</div>
<p class="account-links">
<% If SEC_FORGOT_PASSWORD Then %><a href="<!--##=HtmlEncode(PageFile(Nothing, "forgotpwd"))##-->"><!--##@ForgotPasswordLink##--></a><% End If %>
<% If SEC_REGISTER Then %><a href="<!--##=HtmlEncode(PageFile(Nothing, "register"))##-->"><!--##@RegisterLink##--></a><% End If %>
</p>
</form>
<!--##include common.asp/page_bottom##-->
<!--##include common.asp/template_check##--><!--##/session##-->

<!--##session logout##--><!--##include common.asp/page_top##--><%
' The logout page, written by Vareru from the default template package. Logging out is a
' POST with the form token (a link on another site cannot log a user out); a GET shows the
' button.
If IsPost() Then
  If Not CsrfValid(Request.Form(CSRF_FIELD)) Then Forbidden
  Session.Abandon
  RedirectTo LOGIN_PAGE & "?out=1"
End If
PageStart P("LogoutTitle"), ""
%>
<div class="page-head"><div><h1><!--##@LogoutTitle##--></h1></div></div>
<form method="post" action="<!--##=HtmlEncode(PageFile(Nothing, "logout"))##-->" class="card form-card account-card">
<%= CsrfField() %>
<p><!--##@LogoutQuestion##--></p>
<div class="form-actions"><button class="btn primary" type="submit"><!--##@LogoutButton##--></button>
<a class="btn" href="<%= H(HOME_PAGE) %>"><!--##@Cancel##--></a></div>
</form>
<!--##include common.asp/page_bottom##-->
<!--##include common.asp/template_check##--><!--##/session##-->

<!--##session register##--><!--##include common.asp/page_top##--><%
' The register page, written by Vareru from the default template package: a new user of the
' user table, with a hashed password and the level REGISTER_USER_LEVEL.
Dim errs, login, password, confirm, email, cmd, cols, marks, sent
Set errs = New zvErrors
If Not SEC_REGISTER Then NotFound
login = "" : email = ""
If IsPost() Then
  If Not CsrfValid(Request.Form(CSRF_FIELD)) Then Forbidden
  login = Trim(zvText(Request.Form("login")))
  password = zvText(Request.Form("password"))
  confirm = zvText(Request.Form("confirm"))
  email = Trim(zvText(Request.Form("email")))
  CheckNewLogin login, errs
  CheckNewPassword password, confirm, errs
  If SEC_EMAIL_COLUMN <> "" And Not IsMailAddress(email) Then errs.Add "email", P("EmailInvalid")
  If errs.Count = 0 Then
    If DbReadOnly() Then
      errs.Add "", P("ReadOnlyDatabase")
    ElseIf Not FindUser(login) Is Nothing Then
      errs.Add "login", P("LoginTaken")
    Else
      cols = SEC_LOGIN_COLUMN & ", " & SEC_PASSWORD_COLUMN
      marks = "?, ?"
      If SEC_EMAIL_COLUMN <> "" Then cols = cols & ", " & SEC_EMAIL_COLUMN : marks = marks & ", ?"
      If SEC_LEVEL_COLUMN <> "" Then cols = cols & ", " & SEC_LEVEL_COLUMN : marks = marks & ", ?"
      Set cmd = NewCommand("INSERT INTO " & SEC_USER_TABLE & " (" & cols & ") VALUES (" & marks & ")")
      AddParam cmd, adVarWChar, login
      AddParam cmd, adVarWChar, HashPassword(password)
      If SEC_EMAIL_COLUMN <> "" Then AddParam cmd, adVarWChar, email
      If SEC_LEVEL_COLUMN <> "" Then AddParam cmd, adInteger, REGISTER_USER_LEVEL
      If ExecuteChange(cmd) = 1 Then
        If SEC_REGISTER_EMAIL Then
          sent = SendMail(email, P("RegisterMailSubject"), Replace(P("RegisterMailBody"), "%s", login) & vbCrLf & AbsolutePageUrl(LOGIN_PAGE))
        End If
        SetFlash "success", P("Registered")
        RedirectTo LOGIN_PAGE
      End If
      errs.Add "", ChangeFailedMessage("SaveFailed")
    End If
  End If
End If
PageStart P("RegisterTitle"), ""
%>
<div class="page-head"><div><h1><!--##@RegisterTitle##--></h1></div></div>
<form method="post" action="<!--##=HtmlEncode(PageFile(Nothing, "register"))##-->" class="card form-card account-card">
<%= CsrfField() %>
<%= FormErrors(errs) %>
<div class="form-grid">
<%= AccountInput("login", P("LoginName"), "text", login, "username", errs) %>
<% If SEC_EMAIL_COLUMN <> "" Then Response.Write AccountInput("email", P("Email"), "email", email, "email", errs) %>
<%= AccountInput("password", P("Password"), "password", "", "new-password", errs) %>
<%= AccountInput("confirm", P("ConfirmPassword"), "password", "", "new-password", errs) %>
</div>
<div class="form-actions">
  <button class="btn primary" type="submit"><!--##@RegisterButton##--></button>
  <a class="btn" href="<%= H(LOGIN_PAGE) %>"><!--##@Cancel##--></a>
</div>
</form>
<!--##include common.asp/page_bottom##-->
<!--##include common.asp/template_check##--><!--##/session##-->

<!--##session changepwd##--><!--##include common.asp/page_top##--><%
' The change-password page, written by Vareru from the default template package.
Dim errs, current, password, confirm, rs, ok
Set errs = New zvErrors
If Not SEC_CHANGE_PASSWORD Then NotFound
RequireLogin
If IsPost() Then
  If Not CsrfValid(Request.Form(CSRF_FIELD)) Then Forbidden
  current = zvText(Request.Form("current"))
  password = zvText(Request.Form("password"))
  confirm = zvText(Request.Form("confirm"))
  CheckNewPassword password, confirm, errs
  If errs.Count = 0 Then
    ok = False
    Set rs = FindUser(CurrentLogin())
    If Not rs Is Nothing Then
      ok = PasswordMatches(current, zvText(rs(1).Value))
      rs.Close
    End If
    If rs Is Nothing Then
      errs.Add "", P("NoPasswordToChange")
    ElseIf Not ok Then
      CountFailedLogin CurrentLogin()
      errs.Add "current", P("PasswordWrong")
    ElseIf StorePassword(CurrentLogin(), password) Then
      SetFlash "success", P("PasswordChanged")
      RedirectTo HOME_PAGE
    Else
      errs.Add "", ChangeFailedMessage("SaveFailed")
    End If
  End If
End If
PageStart P("ChangePasswordTitle"), ""
%>
<div class="page-head"><div><h1><!--##@ChangePasswordTitle##--></h1></div></div>
<form method="post" action="<!--##=HtmlEncode(PageFile(Nothing, "changepwd"))##-->" class="card form-card account-card">
<%= CsrfField() %>
<%= FormErrors(errs) %>
<div class="form-grid">
<%= AccountInput("current", P("CurrentPassword"), "password", "", "current-password", errs) %>
<%= AccountInput("password", P("NewPassword"), "password", "", "new-password", errs) %>
<%= AccountInput("confirm", P("ConfirmPassword"), "password", "", "new-password", errs) %>
</div>
<div class="form-actions">
  <button class="btn primary" type="submit"><!--##@ChangePasswordButton##--></button>
  <a class="btn" href="<%= H(HOME_PAGE) %>"><!--##@Cancel##--></a>
</div>
</form>
<!--##include common.asp/page_bottom##-->
<!--##include common.asp/template_check##--><!--##/session##-->

<!--##session forgotpwd##--><!--##include common.asp/page_top##--><%
' The forgot-password page, written by Vareru from the default template package. It mails a
' link with a one-time token (good for one hour) to the address of the account; the link
' opens this page again, where a new password is set. It answers the same whether or not the
' address is known, so it cannot be used to find out who has an account.
Dim errs, email, token, entry, password, confirm, cmd, rs, login, failure, phase
Set errs = New zvErrors
If Not SEC_FORGOT_PASSWORD Then NotFound
token = Trim(Q("t"))
If Len(token) > 80 Then token = ""
phase = "ask"
If token <> "" Then
  entry = Application("zv_reset_" & token)
  If IsArray(entry) Then
    If entry(1) >= Now() Then phase = "reset"
  End If
  If phase <> "reset" Then errs.Add "", P("ResetLinkInvalid")
End If
If IsPost() Then
  If Not CsrfValid(Request.Form(CSRF_FIELD)) Then Forbidden
  If phase = "reset" Then
    password = zvText(Request.Form("password"))
    confirm = zvText(Request.Form("confirm"))
    CheckNewPassword password, confirm, errs
    If errs.Count = 0 Then
      Application.Lock
      Application.Contents.Remove "zv_reset_" & token
      Application.Unlock
      If StorePassword(entry(0), password) Then
        ClearFailedLogins entry(0)
        SetFlash "success", P("PasswordChanged")
        RedirectTo LOGIN_PAGE
      End If
      errs.Add "", ChangeFailedMessage("SaveFailed")
    End If
  Else
    email = Trim(zvText(Request.Form("email")))
    If Not IsMailAddress(email) Then
      errs.Add "email", P("EmailInvalid")
    Else
      failure = ""
      Set cmd = NewCommand("SELECT " & SEC_LOGIN_COLUMN & " FROM " & SEC_USER_TABLE & " WHERE " & SEC_EMAIL_COLUMN & " = ?")
      AddParam cmd, adVarWChar, email
      Set rs = OpenRows(cmd)
      If Not rs.EOF Then
        login = zvText(rs(0).Value)
        SweepSecurityState
        token = NewToken()
        Application.Lock
        Application("zv_reset_" & token) = Array(login, DateAdd("h", 1, Now()))
        Application.Unlock
        failure = SendMail(email, P("ResetMailSubject"), Replace(P("ResetMailBody"), "%s", login) & vbCrLf & AbsolutePageUrl(<!--##=AspString(PageFile(Nothing, "forgotpwd"))##--> & "?t=" & token))
      End If
      rs.Close
      If failure <> "" Then
        errs.Add "", failure
      Else
        SetFlash "success", P("ResetMailSent")
        RedirectTo LOGIN_PAGE
      End If
    End If
  End If
End If
PageStart P("ForgotPasswordTitle"), ""
%>
<div class="page-head"><div><h1><!--##@ForgotPasswordTitle##--></h1></div></div>
<form method="post" action="<%= H(<!--##=AspString(PageFile(Nothing, "forgotpwd"))##--> & IIfValue(phase = "reset", "?t=" & U(token), "")) %>" class="card form-card account-card">
<%= CsrfField() %>
<%= FormErrors(errs) %>
<div class="form-grid">
<% If phase = "reset" Then %>
<%= AccountInput("password", P("NewPassword"), "password", "", "new-password", errs) %>
<%= AccountInput("confirm", P("ConfirmPassword"), "password", "", "new-password", errs) %>
<% Else %>
<p><!--##@ForgotPasswordIntro##--></p>
<%= AccountInput("email", P("Email"), "email", email, "email", errs) %>
<% End If %>
</div>
<div class="form-actions">
  <button class="btn primary" type="submit"><% If phase = "reset" Then Response.Write H(P("ChangePasswordButton")) Else Response.Write H(P("SendResetLink")) %></button>
  <a class="btn" href="<%= H(LOGIN_PAGE) %>"><!--##@Cancel##--></a>
</div>
</form>
<!--##include common.asp/page_bottom##-->
<!--##include common.asp/template_check##--><!--##/session##-->

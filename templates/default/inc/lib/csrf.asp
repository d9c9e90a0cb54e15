<%
' Protection against cross-site request forgery. Every request that changes data is a POST
' carrying the session's token in the field "zv_token"; a page of another site can make the
' browser send the session cookie, but it cannot read the token. Requests that name another
' origin in their Origin header are refused as well.

Const CSRF_FIELD = "zv_token"

' The session's token, made on first use: 32 hexadecimal digits.
Function CsrfToken()
  Dim t
  t = zvText(Session("zv_csrf"))
  If Len(t) < 32 Then
    t = NewToken()
    Session("zv_csrf") = t
  End If
  CsrfToken = t
End Function

' A new random token. GUIDs from the server's Scriptlet.TypeLib come from the operating
' system's random source where it is offered; the script's own generator is mixed in, and is
' the source when the object is missing.
Function NewToken()
  Dim t, g, i
  t = ""
  On Error Resume Next
  Set g = Server.CreateObject("Scriptlet.TypeLib")
  If Err.Number = 0 Then t = Replace(Mid(g.Guid, 2, 36), "-", "")
  Err.Clear
  On Error GoTo 0
  Randomize
  For i = 1 To 8
    t = t & Right("0000" & Hex(Int(Rnd * 65536)), 4)
  Next
  NewToken = LCase(Left(t, 64))
End Function

' The hidden form field that carries the token.
Function CsrfField()
  CsrfField = "<input type=""hidden"" name=""" & CSRF_FIELD & """ value=""" & H(CsrfToken()) & """>"
End Function

' Whether the request is a POST from this site carrying the session's token. submitted is
' the token as the form sent it (Request.Form, or the upload parser for multipart forms).
Function CsrfValid(submitted)
  Dim expected, origin, host, s, i, diff
  CsrfValid = False
  If UCase(Request.ServerVariables("REQUEST_METHOD")) <> "POST" Then Exit Function
  origin = zvText(Request.ServerVariables("HTTP_ORIGIN"))
  If origin <> "" And LCase(origin) <> "null" Then
    host = LCase(zvText(Request.ServerVariables("HTTP_HOST")))
    s = LCase(origin)
    s = Mid(s, InStr(s, "://") + 3)
    If s <> host Then Exit Function
  End If
  expected = zvText(Session("zv_csrf"))
  s = zvText(submitted)
  If Len(expected) < 32 Or Len(s) <> Len(expected) Then Exit Function
  ' Compare every character, so the time taken tells nothing about where they differ.
  diff = 0
  For i = 1 To Len(s)
    If Mid(s, i, 1) <> Mid(expected, i, 1) Then diff = diff + 1
  Next
  CsrfValid = (diff = 0)
End Function
%>

<%
' What every page does: response headers, messages carried across a redirect, the error and
' not-found pages, record keys in URLs and forms.

' Headers sent with every page: no sniffing of types, no framing by other sites, scripts only
' from this site (the pages have no inline script), no referrer to other sites.
Sub SendPageHeaders()
  Response.CodePage = 65001
  Response.Charset = "utf-8"
  Response.AddHeader "X-Content-Type-Options", "nosniff"
  Response.AddHeader "X-Frame-Options", "SAMEORIGIN"
  Response.AddHeader "Referrer-Policy", "same-origin"
  Response.AddHeader "Content-Security-Policy", "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; object-src 'none'; base-uri 'self'; form-action 'self'; frame-ancestors 'self'"
  Response.CacheControl = "no-store"
End Sub

' A message shown on the next page (after the redirect that follows a change).
Sub SetFlash(kind, message)
  Session("zv_flash_kind") = kind
  Session("zv_flash") = message
End Sub

' The waiting message as markup, once; "" when there is none.
Function TakeFlash()
  Dim m, k
  TakeFlash = ""
  m = zvText(Session("zv_flash"))
  If m = "" Then Exit Function
  k = zvText(Session("zv_flash_kind"))
  If k <> "error" And k <> "warning" Then k = "success"
  Session("zv_flash") = ""
  Session("zv_flash_kind") = ""
  TakeFlash = "<div class=""alert " & k & """ role=""status"">" & H(m) & "</div>"
End Function

' A message box in the page.
Function Alert(kind, message)
  Alert = "<div class=""alert " & kind & """ role=""alert"">" & H(message) & "</div>"
End Function

' Ends the page with a redirect to another page of the application (a relative URL the page
' built itself; never a URL from the request).
Sub RedirectTo(url)
  CloseConn
  Response.Redirect url
  Response.End
End Sub

' Ends the page with the error page. The detail (a provider message, which may hold SQL) is
' shown only when the application runs with APP_DEBUG; in production the browser gets the
' plain message and the detail goes to the server's log.
Sub AppFail(kind, detail)
  On Error Resume Next
  Response.Clear
  Response.Status = "500 Internal Server Error"
  Response.AppendToLog "vareru-app " & kind & ": " & Replace(Replace(zvText(detail), vbCr, " "), vbLf, " ")
  Err.Clear
  On Error GoTo 0
  PageStart P("ErrorTitle"), ""
  Response.Write "<div class=""alert error"" role=""alert""><p>" & H(P("ErrorText")) & "</p>"
  If APP_DEBUG Then Response.Write "<pre class=""detail"">" & H(detail) & "</pre>"
  Response.Write "</div><p><a class=""btn"" href=""" & H(HOME_PAGE) & """>" & H(P("BackHome")) & "</a></p>"
  PageEnd
  CloseConn
  Response.End
End Sub

' Ends the page with "not found" (a record key that matches nothing).
Sub NotFound()
  Response.Clear
  Response.Status = "404 Not Found"
  PageStart P("NotFoundTitle"), ""
  Response.Write Alert("warning", P("RecordNotFound"))
  Response.Write "<p><a class=""btn"" href=""" & H(HOME_PAGE) & """>" & H(P("BackHome")) & "</a></p>"
  PageEnd
  CloseConn
  Response.End
End Sub

' Ends the page with "forbidden": a change without a valid form token.
Sub Forbidden()
  Response.Clear
  Response.Status = "403 Forbidden"
  PageStart P("ForbiddenTitle"), ""
  Response.Write Alert("error", P("TokenInvalid"))
  Response.Write "<p><a class=""btn"" href=""" & H(HOME_PAGE) & """>" & H(P("BackHome")) & "</a></p>"
  PageEnd
  CloseConn
  Response.End
End Sub

' Ends the page with a 405 for a method the page does not take.
Sub MethodNotAllowed(allowed)
  Response.Clear
  Response.Status = "405 Method Not Allowed"
  Response.AddHeader "Allow", allowed
  PageStart P("ErrorTitle"), ""
  Response.Write Alert("error", P("MethodNotAllowed"))
  PageEnd
  CloseConn
  Response.End
End Sub

' The page shown instead of a form when the database takes no changes.
Sub ReadOnlyPage(title, backUrl)
  PageStart title, ""
  Response.Write Alert("warning", P("ReadOnlyDatabase"))
  Response.Write "<p><a class=""btn"" href=""" & H(backUrl) & """>" & H(P("BackToList")) & "</a></p>"
  PageEnd
  CloseConn
  Response.End
End Sub

' One record key as a single text: the values of its columns, each with "%" and "," escaped,
' joined by ",". Used for the check boxes of multiple delete.
Function KeyText(values)
  Dim i, s
  s = ""
  For i = 0 To UBound(values)
    If i > 0 Then s = s & ","
    s = s & Replace(Replace(zvText(values(i)), "%", "%25"), ",", "%2C")
  Next
  KeyText = s
End Function

' The column values of a key text, as an array (n values expected; Empty when it has not n).
Function KeyValues(text, n)
  Dim parts, i
  KeyValues = Empty
  parts = Split(zvText(text), ",")
  If UBound(parts) + 1 <> n Then Exit Function
  For i = 0 To UBound(parts)
    parts(i) = Replace(Replace(parts(i), "%2C", ","), "%25", "%")
  Next
  KeyValues = parts
End Function
%>

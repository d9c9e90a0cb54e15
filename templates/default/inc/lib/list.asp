<%
' List pages: the state in the query string (search, sort, page), sortable column headings,
' the pager and the record-count line.
' Sort styles (a table's sort type): 0 no sorting, 1 by one column (a click on its heading
' sorts by it, a second click reverses), 2 by up to three columns (a click makes the column
' the first key and keeps the earlier keys after it).
' Pager styles: 1 previous and next with a page number box, 2 numbered page links.

' The current query string rebuilt from its parameters, without those named in the
' comma-separated list exclude, every name and value encoded again.
Function StateQuery(exclude)
  Dim key, i, item, s, lk
  s = ""
  For Each key In Request.QueryString
    lk = LCase(key)
    If Not InList(lk, LCase(exclude)) Then
      Set item = Request.QueryString(key)
      For i = 1 To item.Count
        If s <> "" Then s = s & "&"
        s = s & U(key) & "=" & U(item(i))
      Next
    End If
  Next
  StateQuery = s
End Function

' A URL of this page: the base file name, the kept state, and the extra "name=value" text
' (already encoded) when it is not empty.
Function PageUrl(baseFile, kept, extra)
  Dim s
  s = kept
  If extra <> "" Then
    If s <> "" Then s = s & "&"
    s = s & extra
  End If
  If s = "" Then PageUrl = baseFile Else PageUrl = baseFile & "?" & s
End Function

' The sort keys of the request ("Title,-ArtistId": a "-" for descending), only the keys
' the page knows (keyList is the page's comma-separated list of sortable keys).
Function RequestedSort(keyList, sortType)
  Dim parts, i, k, out, n
  out = ""
  n = 0
  If sortType = 0 Then RequestedSort = "" : Exit Function
  parts = Split(Q("order"), ",")
  For i = 0 To UBound(parts)
    k = Trim(parts(i))
    If Left(k, 1) = "-" Then k = Mid(k, 2)
    If k <> "" And InList(k, keyList) And Not InList(k, Replace(out, "-", "")) Then
      If out <> "" Then out = out & ","
      out = out & Trim(parts(i))
      n = n + 1
      If sortType = 1 Or n = 3 Then Exit For
    End If
  Next
  RequestedSort = out
End Function

' The sort after a click on a column heading.
Function NextSort(currentSort, key, sortType)
  Dim parts, i, rest, first
  first = ""
  If currentSort <> "" Then first = Split(currentSort, ",")(0)
  If first = key Then
    first = "-" & key
  ElseIf first = "-" & key Then
    first = key
  Else
    first = key
  End If
  If sortType <> 2 Then NextSort = first : Exit Function
  rest = ""
  parts = Split(currentSort, ",")
  For i = 0 To UBound(parts)
    If parts(i) <> key And parts(i) <> "-" & key And parts(i) <> "" Then
      rest = rest & "," & parts(i)
    End If
  Next
  NextSort = first & rest
  parts = Split(NextSort, ",")
  If UBound(parts) > 2 Then NextSort = parts(0) & "," & parts(1) & "," & parts(2)
End Function

' "asc", "desc" or "" for a column under the current sort (the first key only shows).
Function SortState(currentSort, key)
  Dim parts, i
  SortState = ""
  parts = Split(currentSort, ",")
  For i = 0 To UBound(parts)
    If parts(i) = key Then SortState = "asc" : Exit Function
    If parts(i) = "-" & key Then SortState = "desc" : Exit Function
  Next
End Function

' A column heading: a link that sorts by the column when the list may be sorted.
Function SortHeading(caption, key, currentSort, sortType, baseFile, kept)
  Dim st, cls, arrow, label
  If sortType = 0 Or key = "" Then SortHeading = H(caption) : Exit Function
  st = SortState(currentSort, key)
  cls = "sort"
  arrow = ""
  If st = "asc" Then cls = "sort asc" : arrow = " <span class=""arrow"" aria-hidden=""true"">&#9650;</span>"
  If st = "desc" Then cls = "sort desc" : arrow = " <span class=""arrow"" aria-hidden=""true"">&#9660;</span>"
  label = P("SortBy")
  SortHeading = "<a class=""" & cls & """ href=""" & H(PageUrl(baseFile, kept, "order=" & U(NextSort(currentSort, key, sortType)))) & """ title=""" & H(Replace(label, "%s", caption)) & """>" & H(caption) & arrow & "</a>"
End Function

' "Records 21 to 40 of 347".
' A negative total is a count that stopped there: "of more than".
Function RecordCountText(firstRow, lastRow, total)
  Dim s
  If total = 0 Then RecordCountText = P("NoRecords") : Exit Function
  If total < 0 Then
    s = Replace(Replace(Replace(P("RecordsOfMore"), "%1", FormatNumber(firstRow, 0)), "%2", FormatNumber(lastRow, 0)), "%3", FormatNumber(-total, 0))
    RecordCountText = s
    Exit Function
  End If
  s = P("RecordsOf")
  s = Replace(s, "%1", FormatNumber(firstRow, 0))
  s = Replace(s, "%2", FormatNumber(lastRow, 0))
  RecordCountText = Replace(s, "%3", FormatNumber(total, 0))
End Function

' The pager of a list.
' A negative pageCount: that many pages are known and more follow (the count stopped), so
' there is a next page and no last one.
Function Pager(pageNo, pageCount, pagerStyle, baseFile, kept)
  Dim s, i, lo, hi, more
  more = (pageCount < 0)
  If more Then pageCount = -pageCount
  s = "<nav class=""pager"" aria-label=""" & H(P("Pages")) & """>"
  If pageCount <= 1 And Not more Then Pager = "" : Exit Function
  If pagerStyle = 1 Then
    s = s & PagerLink(pageNo > 1, pageNo - 1, "&lsaquo; " & H(P("Previous")), "prev", baseFile, kept)
    s = s & "<form class=""pager-jump"" method=""get"" action=""" & H(baseFile) & """>" & HiddenState(kept, "page") & "<label>" & H(P("Page")) & " <input type=""number"" name=""page"" min=""1""" & IIfValue(more, "", " max=""" & pageCount & """") & " value=""" & pageNo & """></label> <span>" & H(Replace(P(IIfValue(more, "OfMorePages", "OfPages")), "%s", FormatNumber(pageCount, 0))) & "</span></form>"
    s = s & PagerLink(pageNo < pageCount Or more, pageNo + 1, H(P("Next")) & " &rsaquo;", "next", baseFile, kept)
  Else
    s = s & PagerLink(pageNo > 1, 1, "&laquo;", "first", baseFile, kept)
    s = s & PagerLink(pageNo > 1, pageNo - 1, "&lsaquo;", "prev", baseFile, kept)
    lo = pageNo - 3
    If lo < 1 Then lo = 1
    hi = lo + 6
    If hi > pageCount Then hi = pageCount : lo = hi - 6
    If lo < 1 Then lo = 1
    If lo > 1 Then s = s & "<span class=""gap"">&hellip;</span>"
    For i = lo To hi
      If i = pageNo Then
        s = s & "<span class=""current"" aria-current=""page"">" & i & "</span>"
      Else
        s = s & PagerLink(True, i, CStr(i), "", baseFile, kept)
      End If
    Next
    If hi < pageCount Or more Then s = s & "<span class=""gap"">&hellip;</span>"
    s = s & PagerLink(pageNo < pageCount Or more, pageNo + 1, "&rsaquo;", "next", baseFile, kept)
    s = s & PagerLink(pageNo < pageCount And Not more, pageCount, "&raquo;", "last", baseFile, kept)
  End If
  Pager = s & "</nav>"
End Function

' One link of the pager, or a disabled mark when it leads nowhere. label is markup.
Function PagerLink(enabled, target, label, rel, baseFile, kept)
  Dim r
  r = ""
  If rel = "prev" Or rel = "next" Then r = " rel=""" & rel & """"
  If enabled Then
    PagerLink = "<a href=""" & H(PageUrl(baseFile, kept, "page=" & target)) & """" & r & ">" & label & "</a>"
  Else
    PagerLink = "<span class=""disabled"">" & label & "</span>"
  End If
End Function

' Hidden inputs that carry the kept query state through a GET form, without the parameters
' named in exclude.
Function HiddenState(kept, exclude)
  Dim pairs, i, p, s
  s = ""
  If kept = "" Then HiddenState = "" : Exit Function
  pairs = Split(kept, "&")
  For i = 0 To UBound(pairs)
    p = InStr(pairs(i), "=")
    If p > 0 Then
      If Not InList(LCase(UrlDecode(Left(pairs(i), p - 1))), LCase(exclude)) Then
        s = s & "<input type=""hidden"" name=""" & H(UrlDecode(Left(pairs(i), p - 1))) & """ value=""" & H(UrlDecode(Mid(pairs(i), p + 1))) & """>"
      End If
    End If
  Next
  HiddenState = s
End Function

' The reverse of Server.URLEncode for the texts StateQuery built (UTF-8 bytes).
Function UrlDecode(s)
  Dim i, c, out, b, bytes, n, code
  out = ""
  i = 1
  s = Replace(s, "+", " ")
  Do While i <= Len(s)
    c = Mid(s, i, 1)
    If c = "%" And i + 2 <= Len(s) Then
      b = CLng("&H" & Mid(s, i + 1, 2))
      If b < 128 Then
        out = out & Chr(b)
        i = i + 3
      Else
        ' A UTF-8 sequence: count its bytes from the lead byte.
        If b >= 240 Then
          n = 4 : code = b And 7
        ElseIf b >= 224 Then
          n = 3 : code = b And 15
        Else
          n = 2 : code = b And 31
        End If
        i = i + 3
        Do While n > 1 And i + 2 <= Len(s)
          If Mid(s, i, 1) <> "%" Then Exit Do
          code = code * 64 + (CLng("&H" & Mid(s, i + 1, 2)) And 63)
          i = i + 3
          n = n - 1
        Loop
        If code > 65535 Then
          code = code - 65536
          out = out & ChrW(55296 + (code \ 1024)) & ChrW(56320 + (code Mod 1024))
        Else
          out = out & ChrW(code)
        End If
      End If
    Else
      out = out & c
      i = i + 1
    End If
  Loop
  UrlDecode = out
End Function

' The choice of page sizes of a list: a small GET form with a select.
Function PageSizeChooser(sizes, current, baseFile, kept)
  Dim parts, i, s, v
  parts = Split(sizes, ",")
  If UBound(parts) < 1 Then PageSizeChooser = "" : Exit Function
  s = "<form class=""page-size"" method=""get"" action=""" & H(baseFile) & """>" & HiddenState(kept, "size,page") & "<label>" & H(P("RecordsPerPage")) & " <select name=""size"" data-autosubmit>"
  For i = 0 To UBound(parts)
    v = Trim(parts(i))
    If IsWholeNumber(v) Then
      s = s & "<option value=""" & H(v) & """"
      If CLng(v) = current Then s = s & " selected"
      s = s & ">" & H(v) & "</option>"
    End If
  Next
  PageSizeChooser = s & "</select></label><noscript><button type=""submit"">" & H(P("Go")) & "</button></noscript></form>"
End Function

' The page size of the request when it is one of the offered sizes, else the default.
Function RequestedPageSize(sizes, defaultSize)
  Dim v
  RequestedPageSize = defaultSize
  v = Trim(Q("size"))
  If v = "" Or Not IsWholeNumber(v) Or Len(v) > 6 Then Exit Function
  If InList(CStr(CLng(v)), Replace(sizes, " ", "")) Then RequestedPageSize = CLng(v)
End Function
%>

<%
' Report pages: the running summaries of a group, a page or the whole report. Every group's and
' the report's own summaries are counted by the database (GROUP BY); only the page total is
' added up here, from the rows the page shows.

' The summaries of one set of rows: the number of rows and, for each summarised column, the
' sum and count of its values (an average is their quotient), the lowest and the highest value.
Class zvTotals
  Public Rows
  Private sums, counts, lows, highs
  Public Sub Init(n)
    Rows = 0
    If n < 1 Then n = 1
    ReDim sums(n - 1)
    ReDim counts(n - 1)
    ReDim lows(n - 1)
    ReDim highs(n - 1)
  End Sub
  ' Adds the summaries of rows of column i: a sum and the count of values it holds, a lowest
  ' and a highest value (Null or Empty where there is none).
  Public Sub Merge(i, s, n, lo, hi)
    If Not IsNull(s) And Not IsEmpty(s) Then
      If IsEmpty(sums(i)) Then sums(i) = s Else sums(i) = sums(i) + s
    End If
    If Not IsNull(n) And Not IsEmpty(n) Then
      If IsEmpty(counts(i)) Then counts(i) = CLng(n) Else counts(i) = counts(i) + CLng(n)
    End If
    If Not IsNull(lo) And Not IsEmpty(lo) Then
      If IsEmpty(lows(i)) Then
        lows(i) = lo
      ElseIf lo < lows(i) Then
        lows(i) = lo
      End If
    End If
    If Not IsNull(hi) And Not IsEmpty(hi) Then
      If IsEmpty(highs(i)) Then
        highs(i) = hi
      ElseIf hi > highs(i) Then
        highs(i) = hi
      End If
    End If
  End Sub
  ' Adds one row's value of column i (what a page shows).
  Public Sub AddValue(i, v, summed)
    If IsNull(v) Or IsEmpty(v) Then Exit Sub
    If summed Then Merge i, v, 1, v, v Else Merge i, Empty, 1, v, v
  End Sub
  Public Function Sum(i)
    If IsEmpty(sums(i)) Then Sum = Null Else Sum = sums(i)
  End Function
  Public Function Average(i)
    Average = Null
    If IsEmpty(counts(i)) Or IsEmpty(sums(i)) Then Exit Function
    If counts(i) > 0 Then Average = sums(i) / counts(i)
  End Function
  Public Function Min(i)
    If IsEmpty(lows(i)) Then Min = Null Else Min = lows(i)
  End Function
  Public Function Max(i)
    If IsEmpty(highs(i)) Then Max = Null Else Max = highs(i)
  End Function
End Class

Function NewTotals(n)
  Dim t
  Set t = New zvTotals
  t.Init n
  Set NewTotals = t
End Function

' The text that identifies a group value in the summaries read from the database ("" stands
' for no value).
Function GroupValueKey(v)
  If IsNull(v) Or IsEmpty(v) Then GroupValueKey = Chr(1) Else GroupValueKey = InvariantText(v)
End Function

' The caption of a date group's value (a year, a quarter 20091, a month 200901, a day 20090131).
Function DateGroupText(v, kind, dtFormat)
  Dim n
  If IsNull(v) Or IsEmpty(v) Then DateGroupText = "" : Exit Function
  n = CLng(v)
  Select Case kind
    Case "YEAR" : DateGroupText = CStr(n)
    Case "QUARTER" : DateGroupText = CStr(n \ 10) & " Q" & CStr(n Mod 10)
    Case "MONTH" : DateGroupText = MonthName(n Mod 100) & " " & CStr(n \ 100)
    Case "DAY" : DateGroupText = FormatDateValue(DateSerial(n \ 10000, (n \ 100) Mod 100, n Mod 100), dtFormat)
    Case Else : DateGroupText = zvText(v)
  End Select
End Function

' One summary line of a report cell: its label and value, "" when there is no value.
Function SummaryLine(label, text)
  If zvText(text) = "" Then SummaryLine = "" : Exit Function
  SummaryLine = "<span class=""agg""><span class=""agg-label"">" & H(label) & "</span> <span class=""agg-value"">" & H(text) & "</span></span>"
End Function
%>

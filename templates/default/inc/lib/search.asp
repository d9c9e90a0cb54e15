<%
' Search conditions from the request. The column names come from the page (the generated
' list of searchable columns); the request only chooses among them and gives values, which
' are bound as parameters. Operators are looked up in the fixed list below.

' The type class of an ADO type: 1 number, 2 date, 3 text, 4 Boolean, 5 GUID, 6 other.
Function TypeClass(adoType)
  Select Case adoType
    Case 20, 3, 2, 16, 4, 5, 131, 6, 14, 17, 18, 19, 21, 139 : TypeClass = 1
    Case 7, 133, 134, 135 : TypeClass = 2
    Case 201, 203, 129, 130, 200, 202, 8 : TypeClass = 3
    Case 11 : TypeClass = 4
    Case 72 : TypeClass = 5
    Case Else : TypeClass = 6
  End Select
End Function

' The search operator named by the request, when it is one of the known ones; else "".
Function KnownOperator(op)
  KnownOperator = ""
  Select Case UCase(Trim(zvText(op)))
    Case "=", "<>", "<", "<=", ">", ">=", "LIKE", "NOT LIKE", "START WITH", "BETWEEN", "IS NULL", "IS NOT NULL"
      KnownOperator = UCase(Trim(zvText(op)))
  End Select
End Function

' A search value converted for its column, or Empty when it does not fit the column's type
' (the search then tells the user instead of failing in the database).
Function SearchValue(adoType, s, dateFormat)
  Dim t
  SearchValue = Empty
  t = Trim(zvText(s))
  Select Case TypeClass(adoType)
    Case 1
      If IsDecimalText(t) Then
        If adoType = 6 Or adoType = 131 Or adoType = 14 Or adoType = 4 Or adoType = 5 Or adoType = 139 Then
          SearchValue = DecimalValue(t)
        ElseIf IsWholeNumber(t) And Len(t) < 10 Then
          SearchValue = CLng(t)
        End If
      End If
    Case 2
      If adoType = 134 Then SearchValue = ParseTimeInput(t) Else SearchValue = ParseDateInput(t, dateFormat)
      If IsNull(SearchValue) Then SearchValue = Empty
    Case 4
      SearchValue = IsTrueValue(t)
    Case Else
      SearchValue = t
  End Select
End Function

' Adds the condition "column operator value(s)" to where. Returns False when a value does not
' fit the column (nothing is added then); an empty value adds nothing and passes.
Function AddSearchCondition(where, sqlName, adoType, op, value1, value2, dateFormat)
  Dim v1, v2, o, likeOp
  AddSearchCondition = True
  o = KnownOperator(op)
  If o = "" Then o = "="
  If o = "IS NULL" Or o = "IS NOT NULL" Then
    where.AddCondition sqlName & " " & o
    Exit Function
  End If
  If Trim(zvText(value1)) = "" And (o <> "BETWEEN" Or Trim(zvText(value2)) = "") Then Exit Function
  likeOp = LIKE_OPERATOR
  If o = "LIKE" Or o = "NOT LIKE" Or o = "START WITH" Then
    If TypeClass(adoType) <> 3 Then
      ' A pattern on a column that holds no text: compare for equality instead.
      o = "="
    Else
      Select Case o
        Case "LIKE" : where.AddCondition sqlName & " " & likeOp & " ?" : where.AddValue 202, "%" & Trim(zvText(value1)) & "%"
        Case "NOT LIKE" : where.AddCondition sqlName & " NOT " & likeOp & " ?" : where.AddValue 202, "%" & Trim(zvText(value1)) & "%"
        Case "START WITH" : where.AddCondition sqlName & " " & likeOp & " ?" : where.AddValue 202, Trim(zvText(value1)) & "%"
      End Select
      Exit Function
    End If
  End If
  If o = "BETWEEN" Then
    v1 = Empty : v2 = Empty
    If Trim(zvText(value1)) <> "" Then
      v1 = SearchValue(adoType, value1, dateFormat)
      If IsEmpty(v1) Then AddSearchCondition = False : Exit Function
    End If
    If Trim(zvText(value2)) <> "" Then
      v2 = SearchValue(adoType, value2, dateFormat)
      If IsEmpty(v2) Then AddSearchCondition = False : Exit Function
      ' A date without a time as the upper bound includes that whole day.
      If TypeClass(adoType) = 2 And adoType <> 134 Then
        If v2 = Int(v2) Then
          where.AddCondition sqlName & " < ?"
          where.AddValue adoType, v2 + 1
          v2 = Empty
        End If
      End If
    End If
    If Not IsEmpty(v1) Then
      where.AddCondition sqlName & " >= ?"
      where.AddValue adoType, v1
    End If
    If Not IsEmpty(v2) Then
      where.AddCondition sqlName & " <= ?"
      where.AddValue adoType, v2
    End If
    Exit Function
  End If
  v1 = SearchValue(adoType, value1, dateFormat)
  If IsEmpty(v1) Then AddSearchCondition = False : Exit Function
  ' "=" on a date without a time finds the whole day.
  If o = "=" And TypeClass(adoType) = 2 And adoType <> 134 Then
    If v1 = Int(v1) Then
      where.AddCondition sqlName & " >= ? AND " & sqlName & " < ?"
      where.AddValue adoType, v1
      where.AddValue adoType, v1 + 1
      Exit Function
    End If
  End If
  where.AddCondition sqlName & " " & o & " ?"
  where.AddValue adoType, v1
End Function

' The quick search of a list: every word of the text must appear in at least one of the
' columns (pairs of SQL name and ADO type). Text columns match parts of their text; number
' and date columns match a word that is a whole value of their type.
Sub AddQuickSearch(where, text, columns)
  Dim words, w, i, group, v, word, n
  words = Split(Trim(Replace(zvText(text), vbTab, " ")), " ")
  n = 0
  For w = 0 To UBound(words)
    word = Trim(words(w))
    If word <> "" Then
      n = n + 1
      If n > 8 Then Exit For
      group = ""
      For i = 0 To UBound(columns) - 1 Step 2
        If TypeClass(columns(i + 1)) = 3 Then
          If group <> "" Then group = group & " OR "
          group = group & columns(i) & " " & LIKE_OPERATOR & " ?"
        Else
          v = SearchValue(columns(i + 1), word, DEFAULT_DATE_FORMAT)
          If Not IsEmpty(v) And TypeClass(columns(i + 1)) <> 4 Then
            If group <> "" Then group = group & " OR "
            group = group & columns(i) & " = ?"
          End If
        End If
      Next
      If group = "" Then group = "1 = 0"
      where.AddCondition group
      For i = 0 To UBound(columns) - 1 Step 2
        If TypeClass(columns(i + 1)) = 3 Then
          where.AddValue 202, "%" & word & "%"
        Else
          v = SearchValue(columns(i + 1), word, DEFAULT_DATE_FORMAT)
          If Not IsEmpty(v) And TypeClass(columns(i + 1)) <> 4 Then where.AddValue columns(i + 1), v
        End If
      Next
    End If
  Next
End Sub
%>

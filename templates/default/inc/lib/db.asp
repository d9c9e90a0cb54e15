<%
' Database access of the pages: one connection per request, commands with bound parameters,
' and the DBMS's own paging. No statement of the application is ever built from request
' text: values are bound as parameters, and column names and sort orders come from the lists
' each page was generated with.

Const adCmdText = 1
Const adParamInput = 1
Const adStateOpen = 1
Const adModeRead = 1
Const adEmpty = 0, adSmallInt = 2, adInteger = 3, adSingle = 4, adDouble = 5, adCurrency = 6
Const adDate = 7, adBSTR = 8, adBoolean = 11, adDecimal = 14, adTinyInt = 16
Const adUnsignedTinyInt = 17, adUnsignedSmallInt = 18, adUnsignedInt = 19, adBigInt = 20
Const adUnsignedBigInt = 21, adGUID = 72, adBinary = 128, adChar = 129, adWChar = 130
Const adNumeric = 131, adDBDate = 133, adDBTime = 134, adDBTimeStamp = 135, adVarNumeric = 139
Const adVarChar = 200, adLongVarChar = 201, adVarWChar = 202, adLongVarWChar = 203
Const adVarBinary = 204, adLongVarBinary = 205

' DBMS kinds, as the generator classifies the database.
Const DBMS_ACCESS = 1, DBMS_SQLSERVER = 2, DBMS_MYSQL = 3, DBMS_ORACLE = 4, DBMS_OTHER = 5

Dim zvConn

' The request's connection, opened on first use. A failure ends the page with the error page.
Function Conn()
  Dim errText
  If IsEmpty(zvConn) Then
    Set zvConn = Server.CreateObject("ADODB.Connection")
    On Error Resume Next
    zvConn.Open DbConnectionString()
    If Err.Number <> 0 Then
      errText = Err.Description
      On Error GoTo 0
      AppFail "database", errText
    End If
    On Error GoTo 0
  End If
  Set Conn = zvConn
End Function

' Closes the request's connection (the end of every page calls it).
Sub CloseConn()
  If Not IsEmpty(zvConn) Then
    On Error Resume Next
    If zvConn.State = adStateOpen Then zvConn.Close
    Set zvConn = Nothing
    zvConn = Empty
    On Error GoTo 0
  End If
End Sub

' Whether the database takes no changes: set so in the configuration, or opened for reading
' only (the connection's Mode is adModeRead, as for an Access file under vareru serve).
Function DbReadOnly()
  DbReadOnly = DB_READONLY
  If DbReadOnly Then Exit Function
  If Conn().Mode = adModeRead Then DbReadOnly = True
End Function

' A text command on the request's connection.
Function NewCommand(sql)
  Dim cmd
  Set cmd = Server.CreateObject("ADODB.Command")
  Set cmd.ActiveConnection = Conn()
  cmd.CommandText = sql
  cmd.CommandType = adCmdText
  Set NewCommand = cmd
End Function

' The parameter type used to bind a value of a column of this ADO type.
Function ParamType(adoType)
  Select Case adoType
    Case adTinyInt, adUnsignedTinyInt, adSmallInt, adUnsignedSmallInt, adInteger
      ParamType = adInteger
    Case adUnsignedInt, adBigInt, adUnsignedBigInt
      ParamType = adBigInt
    Case adSingle, adDouble, adDecimal, adNumeric, adVarNumeric
      ParamType = adDouble
    Case adCurrency
      ParamType = adCurrency
    Case adBoolean
      ParamType = adBoolean
    Case adDate, adDBDate, adDBTimeStamp
      ParamType = adDBTimeStamp
    Case adDBTime
      ParamType = adDBTime
    Case adBinary, adVarBinary, adLongVarBinary
      ParamType = adLongVarBinary
    Case adChar, adVarChar, adLongVarChar
      ParamType = adVarChar
    Case Else
      ParamType = adVarWChar
  End Select
End Function

' Binds one value, already converted to its type (or Null), as the next "?" of a command.
Sub AddParam(cmd, adoType, value)
  Dim t, size, p
  t = ParamType(adoType)
  size = 0
  If IsNull(value) Or IsEmpty(value) Then
    If t = adVarWChar Or t = adVarChar Then size = 1
    If t = adLongVarBinary Then size = 1
    Set p = cmd.CreateParameter("p" & cmd.Parameters.Count, t, adParamInput, size, Null)
  Else
    If t = adVarWChar Or t = adVarChar Then
      size = Len(value)
      If size = 0 Then size = 1
    ElseIf t = adLongVarBinary Then
      size = LenB(value)
      If size = 0 Then size = 1
    End If
    Set p = cmd.CreateParameter("p" & cmd.Parameters.Count, t, adParamInput, size, value)
  End If
  cmd.Parameters.Append p
End Sub

' The rows of a command; a failure ends the page with the error page.
Function OpenRows(cmd)
  Dim errText
  On Error Resume Next
  Set OpenRows = cmd.Execute
  If Err.Number <> 0 Then
    errText = Err.Description
    On Error GoTo 0
    AppFail "database", errText & " [" & cmd.CommandText & "]"
  End If
  On Error GoTo 0
End Function

' Runs a statement without rows; gives the number of rows it changed, or -1 when it failed
' (the provider's message is then in zvLastDbError).
Dim zvLastDbError
Function ExecuteChange(cmd)
  Dim n
  n = 0
  zvLastDbError = ""
  On Error Resume Next
  cmd.Execute n
  If Err.Number <> 0 Then
    zvLastDbError = Err.Description
    n = -1
  End If
  On Error GoTo 0
  ExecuteChange = n
End Function

' The first column of the first row of a command (Null when there is no row).
Function ScalarValue(cmd)
  Dim rs
  Set rs = OpenRows(cmd)
  ScalarValue = Null
  If Not rs.EOF Then ScalarValue = rs(0).Value
  rs.Close
End Function

' The statement that fetches rows offset+1 to offset+count in the given order, by the
' DBMS's own paging. Access and the first page on SQL Server use TOP: Access then returns
' offset+count rows and the caller skips the first offset of them (PagingSkip).
' offset and count are numbers the page checked; orderBy is "" or " ORDER BY ...".
Function PagedSelect(columns, fromWhere, orderBy, offset, count)
  Dim sql
  Select Case DB_KIND
    Case DBMS_ACCESS
      sql = "SELECT TOP " & CLng(offset + count) & " " & columns & " " & fromWhere & orderBy
    Case DBMS_SQLSERVER
      If offset = 0 Or orderBy = "" Then
        sql = "SELECT TOP " & CLng(offset + count) & " " & columns & " " & fromWhere & orderBy
      Else
        sql = "SELECT " & columns & " " & fromWhere & orderBy & " OFFSET " & CLng(offset) & " ROWS FETCH NEXT " & CLng(count) & " ROWS ONLY"
      End If
    Case DBMS_ORACLE
      sql = "SELECT * FROM (SELECT zv_a.*, ROWNUM zv_rn FROM (SELECT " & columns & " " & fromWhere & orderBy & ") zv_a WHERE ROWNUM <= " & CLng(offset + count) & ") WHERE zv_rn > " & CLng(offset)
    Case Else
      sql = "SELECT " & columns & " " & fromWhere & orderBy & " LIMIT " & CLng(count) & " OFFSET " & CLng(offset)
  End Select
  PagedSelect = sql
End Function

' How many leading rows of a PagedSelect the caller must skip itself.
Function PagingSkip(offset, orderBy)
  PagingSkip = 0
  If DB_KIND = DBMS_ACCESS Then PagingSkip = offset
  If DB_KIND = DBMS_SQLSERVER And (offset = 0 Or orderBy = "") Then PagingSkip = offset
End Function

' Moves a forward-only recordset past n rows.
Sub SkipRows(rs, n)
  Dim i
  For i = 1 To n
    If rs.EOF Then Exit Sub
    rs.MoveNext
  Next
End Sub

' The search conditions of a statement and the values bound to them, so that the count and
' the page of a list use one and the same WHERE clause.
Class zvWhere
  Private parts, types, values, count
  Private Sub Class_Initialize()
    parts = ""
    count = 0
    ReDim types(15)
    ReDim values(15)
  End Sub
  ' Adds a condition (generated SQL text with "?" for each value added after it).
  Public Sub AddCondition(sqlText)
    If parts <> "" Then parts = parts & " AND "
    parts = parts & "(" & sqlText & ")"
  End Sub
  ' Adds a value for the next "?".
  Public Sub AddValue(adoType, value)
    If count > UBound(types) Then
      ReDim Preserve types(count * 2)
      ReDim Preserve values(count * 2)
    End If
    types(count) = adoType
    values(count) = value
    count = count + 1
  End Sub
  Public Property Get IsEmptyWhere()
    IsEmptyWhere = (parts = "")
  End Property
  ' " WHERE ..." or "".
  Public Function Clause()
    If parts = "" Then Clause = "" Else Clause = " WHERE " & parts
  End Function
  ' " AND ..." to join to a WHERE clause of its own, or "".
  Public Function AndClause()
    If parts = "" Then AndClause = "" Else AndClause = " AND " & parts
  End Function
  ' Binds every value to a command, in the order they were added.
  Public Sub Bind(cmd)
    Dim i
    For i = 0 To count - 1
      AddParam cmd, types(i), values(i)
    Next
  End Sub
End Class

' The number of rows that meet the conditions, counted no further than limit + 1: a list over a
' table of millions asks the database to count only the rows it could page to, so its first
' page answers as fast as over a small table. A result above limit means "more than limit".
Function CountRowsUpTo(fromText, where, keyColumn, limit)
  Dim cmd, rs, errNumber, sql
  Select Case DB_KIND
    Case DBMS_ACCESS, DBMS_SQLSERVER
      sql = "SELECT COUNT(*) FROM (SELECT TOP " & CLng(limit + 1) & " 1 AS zv_one " & fromText & where.Clause() & ") zv_count"
    Case DBMS_ORACLE
      If where.IsEmptyWhere Then sql = " WHERE " Else sql = where.Clause() & " AND "
      sql = "SELECT COUNT(*) FROM (SELECT 1 AS zv_one " & fromText & sql & "ROWNUM <= " & CLng(limit + 1) & ") zv_count"
    Case Else
      sql = "SELECT COUNT(*) FROM (SELECT 1 AS zv_one " & fromText & where.Clause() & " LIMIT " & CLng(limit + 1) & ") zv_count"
  End Select
  Set cmd = NewCommand(sql)
  where.Bind cmd
  On Error Resume Next
  Set rs = cmd.Execute
  errNumber = Err.Number
  On Error GoTo 0
  If errNumber = 0 Then
    CountRowsUpTo = CLng(rs(0).Value)
    rs.Close
    Exit Function
  End If
  ' A provider that takes no sub-select (the read-only Access provider).
  CountRowsUpTo = CountKeyRows(fromText, where, keyColumn, limit)
End Function

' The key column's rows read one by one, no further than limit + 1 (limit < 0: all of them): the
' count of a provider that answers only single-table SELECTs.
Function CountKeyRows(fromText, where, keyColumn, limit)
  Dim cmd, rs, n
  Set cmd = NewCommand("SELECT " & keyColumn & " " & fromText & where.Clause())
  where.Bind cmd
  Set rs = OpenRows(cmd)
  n = 0
  Do While Not rs.EOF
    If limit >= 0 And n > limit Then Exit Do
    n = n + 1
    rs.MoveNext
  Loop
  rs.Close
  CountKeyRows = n
End Function

' The number of rows of a table that meet the conditions, in one query. A provider that
' cannot count (the read-only Access provider answers single-table SELECTs only) is answered
' by counting the key column's rows instead.
Function CountRows(fromText, where, keyColumn)
  Dim cmd, rs, errNumber
  Set cmd = NewCommand("SELECT COUNT(*) " & fromText & where.Clause())
  where.Bind cmd
  On Error Resume Next
  Set rs = cmd.Execute
  errNumber = Err.Number
  On Error GoTo 0
  If errNumber = 0 Then
    CountRows = CLng(rs(0).Value)
    rs.Close
    Exit Function
  End If
  CountRows = CountKeyRows(fromText, where, keyColumn, -1)
End Function

' A value typed in a form, converted to the type of its column for binding; Null for an
' empty text. The page validated the text before, so the conversions here cannot fail.
Function ToDbValue(adoType, s, dateFormat)
  Dim t
  ToDbValue = Null
  If IsArray(s) Then ToDbValue = s : Exit Function
  t = Trim(zvText(s))
  Select Case adoType
    Case adTinyInt, adUnsignedTinyInt, adSmallInt, adUnsignedSmallInt, adInteger, adUnsignedInt, adBigInt, adUnsignedBigInt
      If t <> "" Then
        If Len(t) < 10 Then ToDbValue = CLng(t) Else ToDbValue = CDbl(t)
      End If
    Case adSingle, adDouble, adDecimal, adNumeric, adVarNumeric, adCurrency
      If t <> "" Then ToDbValue = DecimalValue(t)
    Case adBoolean
      ToDbValue = IsTrueValue(t)
    Case adDate, adDBDate, adDBTimeStamp
      If t <> "" Then ToDbValue = ParseDateInput(t, dateFormat)
    Case adDBTime
      If t <> "" Then ToDbValue = ParseTimeInput(t)
    Case Else
      If zvText(s) <> "" Then ToDbValue = zvText(s)
  End Select
End Function

' The columns an INSERT or UPDATE sets and their values. Column names are the page's own
' (generated) SQL names; the values are bound as parameters.
Class zvChanges
  Private cols, types, values, count
  Private Sub Class_Initialize()
    count = 0
    ReDim cols(15)
    ReDim types(15)
    ReDim values(15)
  End Sub
  Public Sub Add(sqlName, adoType, value)
    If count > UBound(cols) Then
      ReDim Preserve cols(count * 2)
      ReDim Preserve types(count * 2)
      ReDim Preserve values(count * 2)
    End If
    cols(count) = sqlName
    types(count) = adoType
    values(count) = value
    count = count + 1
  End Sub
  ' Sets a column, replacing the value the form gave it if it did.
  Public Sub Put(sqlName, adoType, value)
    Dim i
    For i = 0 To count - 1
      If cols(i) = sqlName Then
        types(i) = adoType
        values(i) = value
        Exit Sub
      End If
    Next
    Add sqlName, adoType, value
  End Sub
  Public Property Get IsEmptyChange()
    IsEmptyChange = (count = 0)
  End Property
  ' INSERT INTO table (a, b) VALUES (?, ?), its values bound.
  Public Function InsertCommand(tableSql)
    Dim i, names, marks, cmd
    names = "" : marks = ""
    For i = 0 To count - 1
      If i > 0 Then names = names & ", " : marks = marks & ", "
      names = names & cols(i)
      marks = marks & "?"
    Next
    If count = 0 Then
      Set cmd = NewCommand("INSERT INTO " & tableSql & " DEFAULT VALUES")
    Else
      Set cmd = NewCommand("INSERT INTO " & tableSql & " (" & names & ") VALUES (" & marks & ")")
    End If
    For i = 0 To count - 1
      AddParam cmd, types(i), values(i)
    Next
    Set InsertCommand = cmd
  End Function
  ' UPDATE table SET a = ?, b = ? WHERE keyCondition, the set values bound (the caller binds
  ' the key values after them).
  Public Function UpdateCommand(tableSql, keyCondition)
    Dim i, sets, cmd
    sets = ""
    For i = 0 To count - 1
      If i > 0 Then sets = sets & ", "
      sets = sets & cols(i) & " = ?"
    Next
    Set cmd = NewCommand("UPDATE " & tableSql & " SET " & sets & " WHERE " & keyCondition)
    For i = 0 To count - 1
      AddParam cmd, types(i), values(i)
    Next
    Set UpdateCommand = cmd
  End Function
End Class

' The message of a change the database refused: the provider's text only with APP_DEBUG, as
' it may show the statement.
Function ChangeFailedMessage(phraseId)
  ChangeFailedMessage = P(phraseId)
  If APP_DEBUG And zvLastDbError <> "" Then ChangeFailedMessage = ChangeFailedMessage & " (" & zvLastDbError & ")"
End Function
%>

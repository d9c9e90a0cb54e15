' Settings of the demo project (vareru demo, make run): what a user would set in a project to
' show the default template package at its best, made here by script through the object
' model. Run as: vareru run demo.vbs PROJECT.vpj
'
' - A column named like the single key column of another table (Album.ArtistId and
'   Artist.ArtistId) becomes a lookup select showing that table's first text column, and the
'   other table becomes the master of this one (Artist, then its Albums).
' - Text, date and lookup columns are searchable (quick search and the search page), dates get
'   the browser's date picker and a range search, e-mail columns a mail link and a check.
' - Prices and totals show as currency, every export is offered, and lists allow deleting
'   several records at once.
Option Explicit

Dim proj, projectFile, tables, t, i, j, f, target, keyOwner, display, display2

If WScript.Arguments.Count < 1 Then
  WScript.Echo "usage: vareru run demo.vbs PROJECT.vpj"
  WScript.Quit 2
End If
projectFile = WScript.Arguments(0)
Set proj = CreateObject("vareru.DIZ")
proj.Load projectFile
If proj.ProjErr <> "" Then
  WScript.Echo proj.ProjErr
  WScript.Quit 1
End If
Set tables = proj.db.Tables

' The table whose key is the single column named like this one (another table), or Nothing.
Function KeyOwnerOf(fieldName, ownTable)
  Dim k, other
  Set KeyOwnerOf = Nothing
  For k = 1 To tables.Count
    Set other = tables.Seq(k)
    If other.TblName <> ownTable.TblName And InStr(other.TblKey, ",") = 0 Then
      If LCase(Replace(Replace(other.TblKey, "[", ""), "]", "")) = LCase(fieldName) Then
        Set KeyOwnerOf = other
        Exit Function
      End If
    End If
  Next
End Function

' The n-th text column of a table that is not part of its key ("" when there is none).
Function TextColumn(tbl, n)
  Dim k, c, found
  TextColumn = ""
  found = 0
  For k = 1 To tbl.Fields.Count
    Set c = tbl.Fields.Seq(k)
    Select Case c.FldType
      Case 129, 130, 200, 202
        If Not c.FldIsPrimaryKey Then
          found = found + 1
          If found = n Then TextColumn = c.FldName : Exit Function
        End If
    End Select
  Next
End Function

For i = 1 To tables.Count
  Set t = tables.Seq(i)
  t.TblSrchType = "BOTH"
  t.TblMultiDelete = True
  t.TblExportCsv = True
  t.TblExportExcel = True
  t.TblExportHtml = True
  t.TblExportWord = True
  t.TblExportXml = True
  For j = 1 To t.Fields.Count
    Set f = t.Fields.Seq(j)
    Set keyOwner = KeyOwnerOf(f.FldName, t)
    If Not keyOwner Is Nothing Then
      display = TextColumn(keyOwner, 1)
      If display <> "" Then
        f.FldHtmlTag = "SELECT"
        f.FldSelectType = "Table"
        f.FldTagLnkTbl = keyOwner.TblName
        f.FldTagLnkFld = f.FldName
        ' People show as "Last, First" (Customer, Employee).
        display2 = ""
        If LCase(Right(display, 9)) = "firstname" Then
          display2 = display
          display = TextColumn(keyOwner, 2)
        End If
        f.FldTagLnkDisplay = display
        f.FldTagLnkOrderBy = display
        f.FldTagLnkDisp2 = display2
        f.FldCaption = keyOwner.TblCaption
        f.FldSearch = True
        f.FldSrchOpr = "="
        If t.TblMasterTbl = "" Then
          t.TblMasterTbl = keyOwner.TblName
          t.TblMasterFld = f.FldName
          t.TblDetailFld = f.FldName
        End If
      End If
    Else
      Select Case f.FldType
        Case 129, 130, 200, 202
          f.FldSearch = True
          f.FldSrchOpr = "LIKE"
          If InStr(1, f.FldName, "mail", 1) > 0 Then
            f.FldValidate = "EMAIL"
            f.FldViewTag = "EMAIL"
          End If
        Case 7, 133, 135
          f.FldSearch = True
          f.FldUseRange = True
          f.FldPopCalendar = True
          f.FldFmtType = "Date/Time"
          f.FldDtFormat = 5
        Case 6, 131, 14, 5
          If InStr(1, f.FldName, "price", 1) > 0 Or InStr(1, f.FldName, "total", 1) > 0 Then
            f.FldFmtType = "Currency"
            f.FldNumDigits = 2
          End If
          f.FldSearch = True
          f.FldSrchOpr = "USER SELECT"
      End Select
    End If
  Next
Next

proj.Save projectFile
WScript.Echo "Demo settings applied to " & projectFile

' The built-in validation code: checks of the project settings that the generated application
' needs, run in order by the script host before anything is generated.
'
' Every procedure of this module is a check: a Function without arguments that returns True
' when the project passes, or sets PROJ.ProjErr to a message saying what to change and returns
' False. Shared helpers are methods of the class zvProject (the module's object zv), since
' every procedure would be run as a check. Tables and fields are compared by exact name, as the
' project's collections compare them, and found by walking the collections so that the
' current table stays where it is.

Const zvProduct = "Vevuriv Avazu"

' The checks' shared helpers, reached through zv.
Class zvProject
  ' Returns the table named name (exact), or Nothing.
  Public Function Table(name)
    Dim t
    Set Table = Nothing
    For Each t In DB.Tables
      If t.TblName = name Then
        Set Table = t
        Exit Function
      End If
    Next
  End Function

  ' Returns True when table tbl has a field named name (exact).
  Public Function HasField(tbl, name)
    Dim f
    HasField = False
    For Each f In tbl.Fields
      If f.FldName = name Then
        HasField = True
        Exit Function
      End If
    Next
  End Function

  ' Returns the trimmed, non-empty items of a comma-separated list as an array.
  Public Function List(v)
    Dim parts, out(), i, n
    parts = Split(Text(v), ",")
    ReDim out(-1)
    n = 0
    For i = 0 To UBound(parts)
      If Trim(parts(i)) <> "" Then
        ReDim Preserve out(n)
        out(n) = Trim(parts(i))
        n = n + 1
      End If
    Next
    List = out
  End Function

  ' Returns a name without one pair of surrounding double quotes and then square brackets.
  Public Function Unquote(s)
    Dim t
    t = s
    If Len(t) >= 2 And Left(t, 1) = """" And Right(t, 1) = """" Then t = Replace(Mid(t, 2, Len(t) - 2), """""", """")
    If Len(t) >= 2 And Left(t, 1) = "[" And Right(t, 1) = "]" Then t = Mid(t, 2, Len(t) - 2)
    Unquote = t
  End Function

  ' Returns v as text, the empty text for Null and Empty.
  Public Function Text(v)
    If IsNull(v) Or IsEmpty(v) Then Text = "" Else Text = CStr(v)
  End Function

  ' Sets ProjErr to the product name and message and returns False.
  Public Function Fail(message)
    PROJ.ProjErr = zvProduct & ": " & message & " Please check the project settings."
    Fail = False
  End Function
  ' Returns v as a Boolean; Null, Empty and texts that are no Boolean are False.
  Public Function IsTrue(v)
    IsTrue = False
    If IsNull(v) Or IsEmpty(v) Then Exit Function
    If VarType(v) = vbBoolean Then
      IsTrue = v
    ElseIf IsNumeric(v) Then
      IsTrue = (CDbl(v) <> 0)
    ElseIf LCase(Trim(CStr(v))) = "true" Then
      IsTrue = True
    End If
  End Function
End Class

Dim zv
Set zv = New zvProject

' Returns True when the project has a destination folder to generate into.
Function ValidateDestination()
  ValidateDestination = True
  If Trim(CStr(PROJ.Destination)) = "" Then
    PROJ.ProjErr = zvProduct & ": No destination folder! Please set the folder the application is generated into."
    ValidateDestination = False
  End If
End Function

' Returns True when at least one table of the database is to be generated.
Function ValidateTablesToGenerate()
  Dim t
  ValidateTablesToGenerate = True
  For Each t In DB.Tables
    If zv.IsTrue(t.TblGen) Or Trim(CStr(t.TblSysGenUnits)) <> "" Then Exit Function
  Next
  PROJ.ProjErr = zvProduct & ": No table is selected for generation! Please select at least one table."
  ValidateTablesToGenerate = False
End Function

' Returns True when every generated table with view, edit, copy, delete or inline edit pages has
' a key, and every key field exists in its table: those pages find their record by the key.
Function ValidateKeys()
  Dim t, names, i
  ValidateKeys = True
  For Each t In DB.Tables
    If zv.IsTrue(t.TblGen) And t.TblType <> "REPORT" Then
      names = zv.List(t.TblKey)
      If UBound(names) < 0 Then
        If zv.IsTrue(t.TblView) Or zv.IsTrue(t.TblEdit) Or zv.IsTrue(t.TblCopy) Or zv.IsTrue(t.TblDelete) Or _
           zv.IsTrue(t.TblInlineEdit) Then
          PROJ.ProjErr = zvProduct & ": Table """ & t.TblName & """ has no key! Please set its key fields, " & _
                         "or turn off its view, edit, copy, delete and inline edit pages."
          ValidateKeys = False
          Exit Function
        End If
      Else
        For i = 0 To UBound(names)
          If Not zv.HasField(t, zv.Unquote(names(i))) Then
            PROJ.ProjErr = zvProduct & ": Key field """ & zv.Unquote(names(i)) & """ of table """ & t.TblName & _
                           """ does not exist! Please check the table's key."
            ValidateKeys = False
            Exit Function
          End If
        Next
      End If
    End If
  Next
End Function

' Returns True when the security settings name an existing user table and existing fields of
' it (login name, password, e-mail, user level, user id, parent user id), and a security type
' other than "None" has a user table or a fixed login to check against.
Function ValidateSecurity()
  Dim secType, tbl, setting, names, i
  ValidateSecurity = True
  secType = Trim(CStr(PROJ.SecType))
  If secType = "" Or LCase(secType) = "none" Then Exit Function
  If Trim(CStr(PROJ.SecTbl)) = "" Then
    If Trim(CStr(PROJ.SecLoginID)) = "" Then
      PROJ.ProjErr = zvProduct & ": Security is on but neither a user table nor a login name is set! " & _
                     "Please set the user table or the administrator's login."
      ValidateSecurity = False
    End If
    Exit Function
  End If
  Set tbl = zv.Table(PROJ.SecTbl)
  If tbl Is Nothing Then
    PROJ.ProjErr = zvProduct & ": Security table """ & PROJ.SecTbl & """ does not exist! Please check the security settings."
    ValidateSecurity = False
    Exit Function
  End If
  names = Array("SecLoginIDFld", "SecPasswdFld")
  For i = 0 To UBound(names)
    setting = Trim(CStr(PROJ.Properties.Item(names(i)).Value))
    If setting = "" Then
      PROJ.ProjErr = zvProduct & ": Security setting " & names(i) & " is empty! Please select the field of table """ & _
                     tbl.TblName & """ that holds it."
      ValidateSecurity = False
      Exit Function
    End If
  Next
  names = Array(Array(PROJ, "SecLoginIDFld"), Array(PROJ, "SecPasswdFld"), Array(PROJ, "SecEmailFld"), _
                Array(DB, "SecUserLevelFld"), Array(DB, "SecuUserIDFld"), Array(DB, "SecuParentUserIDFld"))
  For i = 0 To UBound(names)
    setting = Trim(zv.Text(names(i)(0).Properties.Item(names(i)(1)).Value))
    If setting <> "" And Not zv.HasField(tbl, setting) Then
      PROJ.ProjErr = zvProduct & ": Security field """ & setting & """ (" & names(i)(1) & ") does not exist in table """ & _
                     tbl.TblName & """! Please check the security settings."
      ValidateSecurity = False
      Exit Function
    End If
  Next
End Function

' Returns True when every generated table's user id field, master table and master and detail
' fields exist.
Function ValidateTableLinks()
  Dim t, master, fld, i, names
  ValidateTableLinks = True
  For Each t In DB.Tables
    If zv.IsTrue(t.TblGen) Then
      fld = Trim(zv.Text(t.TblUserIDFld))
      If fld <> "" And Not zv.HasField(t, fld) Then
        ValidateTableLinks = zv.Fail("User id field """ & fld & """ of table """ & t.TblName & """ does not exist!")
        Exit Function
      End If
      If Trim(zv.Text(t.TblMasterTbl)) <> "" Then
        Set master = zv.Table(Trim(zv.Text(t.TblMasterTbl)))
        If master Is Nothing Then
          ValidateTableLinks = zv.Fail("Master table """ & t.TblMasterTbl & """ of table """ & t.TblName & """ does not exist!")
          Exit Function
        End If
        names = zv.List(t.TblMasterFld)
        For i = 0 To UBound(names)
          If Not zv.HasField(master, names(i)) Then
            ValidateTableLinks = zv.Fail("Master field """ & names(i) & """ of table """ & t.TblName & _
                                        """ does not exist in table """ & master.TblName & """!")
            Exit Function
          End If
        Next
        names = zv.List(t.TblDetailFld)
        For i = 0 To UBound(names)
          If Not zv.HasField(t, names(i)) Then
            ValidateTableLinks = zv.Fail("Detail field """ & names(i) & """ does not exist in table """ & t.TblName & """!")
            Exit Function
          End If
        Next
      End If
    End If
  Next
End Function

' Returns True when every lookup of a generated field (FldTagLnkTbl) names an existing table and
' existing link and display fields of it.
Function ValidateLookups()
  Dim t, f, lnk, names, i, n
  ValidateLookups = True
  For Each t In DB.Tables
    If zv.IsTrue(t.TblGen) Then
      For Each f In t.Fields
        If zv.IsTrue(f.FldGenerate) And Trim(zv.Text(f.FldTagLnkTbl)) <> "" Then
          Set lnk = zv.Table(Trim(zv.Text(f.FldTagLnkTbl)))
          If lnk Is Nothing Then
            ValidateLookups = zv.Fail("Lookup table """ & f.FldTagLnkTbl & """ of field """ & t.TblName & "." & _
                                     f.FldName & """ does not exist!")
            Exit Function
          End If
          names = Array(zv.Text(f.FldTagLnkFld), zv.Text(f.FldTagLnkDisplay), zv.Text(f.FldTagLnkDisp2))
          For i = 0 To UBound(names)
            n = Trim(names(i))
            If n <> "" And Not zv.HasField(lnk, n) Then
              ValidateLookups = zv.Fail("Lookup field """ & n & """ of field """ & t.TblName & "." & f.FldName & _
                                       """ does not exist in table """ & lnk.TblName & """!")
              Exit Function
            End If
          Next
        End If
      Next
    End If
  Next
End Function

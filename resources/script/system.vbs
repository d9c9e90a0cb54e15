' The built-in system code: the functions that templates call while pages are generated.
'
' It runs in the script host's System module, after the common code, so the current control,
' table and field are CTRL, TABLE and FIELD (LoadCurrent sets them before every page) and the
' project objects are PROJ, DB, Controls, LANG, SCRPT and FILTERS. Every procedure here counts
' as a system function: a template calls it by name (<!--##=TableCaption()##-->), and a control
' condition can test it (custom:TableHasKey/Boolean/eq/True).
'
' zvIndentWrk holds the indentation of the line a "~" block stands on: compiled templates set it
' just before they output the block's value (the script host declares it).
'
' Conventions
' - Functions named ...Of take the table or field they work on; the same name without "Of"
'   works on the current TABLE or FIELD.
' - Tables and fields are looked up by exact name (letter case significant), walking the
'   collections: looking them up through Item would move the collections' current item, which
'   the generation loop has set for the page being built.
' - Texts for generated ASP code are VBScript literals (AspString); texts for the page are
'   encoded where they land (HtmlEncode, UrlEncode, JsString); SQL names are quoted with the
'   database's own quote characters (QuoteName) and SQL values are never built from texts
'   here: generated pages pass values as command parameters.
' - A Null or Empty argument counts as the empty text.

' ---------------------------------------------------------------------------------------------
' Output and includes

' Returns s with zvIndentWrk inserted after every line break, so a value of several lines output
' by a "~" block keeps the indentation of its first line.
Function IndentText(s)
  Dim t
  t = zvText(s)
  If zvIndentWrk = "" Or t = "" Then
    IndentText = t
    Exit Function
  End If
  t = Replace(t, vbCrLf, vbLf)
  t = Replace(t, vbLf, vbCrLf & zvIndentWrk)
  IndentText = t
End Function

' Returns s indented by n levels of two spaces on every line (the first line included).
Function IndentLines(s, n)
  Dim pad
  pad = Space(2 * CLng(n))
  IndentLines = pad & Replace(Replace(zvText(s), vbCrLf, vbLf), vbLf, vbCrLf & pad)
End Function

' Returns the server-side include directive for sFile: <!--#include virtual="sFile"--> when
' sParm is "virtual" (letter case ignored), otherwise <!--#include file="sFile"-->. An empty
' sFile gives the empty text.
Function Include_File(sFile, sParm)
  Dim f, kind
  f = Trim(zvText(sFile))
  If f = "" Then
    Include_File = ""
    Exit Function
  End If
  kind = "file"
  If LCase(Trim(zvText(sParm))) = "virtual" Then kind = "virtual"
  Include_File = "<!--#include " & kind & "=""" & Replace(f, """", "") & """-->"
End Function

' Returns the include directives for the project's extra include files (IncFiles, by file) and
' virtual includes (IncVirtuals), both comma-separated lists, one directive per line.
Function ProjectIncludes()
  Dim out, item
  out = ""
  For Each item In Split(zvText(PROJ.IncFiles), ",")
    If Trim(item) <> "" Then out = out & Include_File(item, "file") & vbCrLf
  Next
  For Each item In Split(zvText(PROJ.IncVirtuals), ",")
    If Trim(item) <> "" Then out = out & Include_File(item, "virtual") & vbCrLf
  Next
  ProjectIncludes = out
End Function

' ---------------------------------------------------------------------------------------------
' Literals and encodings

' Returns s as a VBScript string literal for generated ASP code: in double quotes, inner double
' quotes doubled, line breaks written as & vbCrLf & (or vbLf / vbCr), so "" for the empty text.
Function AspString(s)
  Dim t
  t = Replace(zvText(s), """", """""")
  t = Replace(t, vbCrLf, """ & vbCrLf & """)
  t = Replace(t, vbLf, """ & vbLf & """)
  t = Replace(t, vbCr, """ & vbCr & """)
  AspString = """" & t & """"
End Function

' Returns s as a JavaScript string literal in double quotes, with backslashes, quotes, line
' breaks, "<" and ">" escaped, so it is safe inside a <script> element too.
Function JsString(s)
  Dim t
  t = Replace(zvText(s), "\", "\\")
  t = Replace(t, """", "\""")
  t = Replace(t, "'", "\'")
  t = Replace(t, vbCr, "\r")
  t = Replace(t, vbLf, "\n")
  t = Replace(t, "<", "\x3C")
  t = Replace(t, ">", "\x3E")
  JsString = """" & t & """"
End Function

' Returns s with &, <, >, " and ' replaced by HTML character references, for text and attribute
' values in a page.
Function HtmlEncode(s)
  Dim t
  t = Replace(zvText(s), "&", "&amp;")
  t = Replace(t, "<", "&lt;")
  t = Replace(t, ">", "&gt;")
  t = Replace(t, """", "&quot;")
  t = Replace(t, "'", "&#39;")
  HtmlEncode = t
End Function

' Returns s percent-encoded for a URL (UTF-8 bytes; letters, digits and - _ . ~ stay).
Function UrlEncode(s)
  Dim t, i, c, cp, out
  t = zvText(s)
  out = ""
  For i = 1 To Len(t)
    c = Mid(t, i, 1)
    cp = AscW(c)
    If cp < 0 Then cp = cp + 65536
    If (cp >= 48 And cp <= 57) Or (cp >= 65 And cp <= 90) Or (cp >= 97 And cp <= 122) Or _
       c = "-" Or c = "_" Or c = "." Or c = "~" Then
      out = out & c
    ElseIf cp < &H80 Then
      out = out & zvHexByte(cp)
    ElseIf cp < &H800 Then
      out = out & zvHexByte(&HC0 + (cp \ &H40)) & zvHexByte(&H80 + (cp And &H3F))
    ElseIf cp < &H10000 Then
      out = out & zvHexByte(&HE0 + (cp \ &H1000)) & zvHexByte(&H80 + ((cp \ &H40) And &H3F)) & _
            zvHexByte(&H80 + (cp And &H3F))
    Else
      out = out & zvHexByte(&HF0 + (cp \ &H40000)) & zvHexByte(&H80 + ((cp \ &H1000) And &H3F)) & _
            zvHexByte(&H80 + ((cp \ &H40) And &H3F)) & zvHexByte(&H80 + (cp And &H3F))
    End If
  Next
  UrlEncode = out
End Function

' Returns s as an SQL text literal: in single quotes with inner single quotes doubled. For fixed
' texts of the template only; values that users enter go into commands as parameters.
Function SqlLiteral(s)
  SqlLiteral = "'" & Replace(zvText(s), "'", "''") & "'"
End Function

' Returns sName between the database's quote characters (DBQuoteS, DBQuoteE, for example
' [Order Details] or "Order Details"), a closing quote character inside the name doubled. A
' database without quote characters (SQLite and PostgreSQL under automatic quoting) gets the
' name alone when it is a plain identifier, else the standard double quotes: a name with a
' space, or one PostgreSQL would fold to lower case, needs them to be found at all.
Function QuoteName(sName)
  Dim qs, qe, n, re
  n = zvText(sName)
  qs = zvText(DB.DBQuoteS)
  qe = zvText(DB.DBQuoteE)
  If qs = "" And qe = "" Then
    Set re = New RegExp
    re.Pattern = "^[A-Za-z_][A-Za-z0-9_]*$"
    If re.Test(n) And Not (InStr(1, zvText(DB.DBDBMSName), "PostgreSQL", 1) > 0 And LCase(n) <> n) Then
      QuoteName = n
      Exit Function
    End If
    qs = """"
    qe = """"
  End If
  If qe <> "" Then n = Replace(n, qe, qe & qe)
  QuoteName = qs & n & qe
End Function

' Returns a safe identifier for generated code made from s: letters, digits and "_" kept, every
' other character as "_", and "x" in front when it does not begin with a letter.
Function SafeName(s)
  Dim t, i, c, out
  t = zvText(s)
  out = ""
  For i = 1 To Len(t)
    c = Mid(t, i, 1)
    If (c >= "a" And c <= "z") Or (c >= "A" And c <= "Z") Or (c >= "0" And c <= "9") Or c = "_" Then
      out = out & c
    Else
      out = out & "_"
    End If
  Next
  If out = "" Then
    out = "x"
  ElseIf Not ((Left(out, 1) >= "a" And Left(out, 1) <= "z") Or (Left(out, 1) >= "A" And Left(out, 1) <= "Z")) Then
    out = "x" & out
  End If
  SafeName = out
End Function

' ---------------------------------------------------------------------------------------------
' Tables

' Returns the table of the current database named sTable (exact name), or Nothing.
Function GetTable(sTable)
  Dim t
  Set GetTable = Nothing
  For Each t In DB.Tables
    If t.TblName = sTable Then
      Set GetTable = t
      Exit Function
    End If
  Next
End Function

' Returns True when the current database has a table named sTable (exact name).
Function TableExists(sTable)
  TableExists = Not (GetTable(sTable) Is Nothing)
End Function

' Returns the caption of table tbl, or its name when the caption is empty.
Function TableCaptionOf(tbl)
  TableCaptionOf = zvText(tbl.TblCaption)
  If Trim(TableCaptionOf) = "" Then TableCaptionOf = zvText(tbl.TblName)
End Function

' Returns the caption of the current table, or its name when the caption is empty.
Function TableCaption()
  TableCaption = TableCaptionOf(TABLE)
End Function

' Returns the script variable name of table tbl (TblVar, derived from its name when empty).
Function TableVarOf(tbl)
  TableVarOf = zvText(tbl.TblVar)
  If TableVarOf = "" Then TableVarOf = SafeName(tbl.TblName)
End Function

' Returns the script variable name of the current table.
Function TableVar()
  TableVar = TableVarOf(TABLE)
End Function

' Returns the name of table tbl quoted for SQL (QuoteName).
Function QuotedTableNameOf(tbl)
  QuotedTableNameOf = QuoteName(tbl.TblName)
End Function

' Returns the name of the current table quoted for SQL.
Function QuotedTableName()
  QuotedTableName = QuoteName(TABLE.TblName)
End Function

' Returns the key field names of table tbl as an array, in key order (an empty array when the
' table has no key). Names in the key list are unquoted (" and [ ] removed) and trimmed.
Function KeyFieldNamesOf(tbl)
  Dim parts, i, n, out()
  parts = Split(zvText(tbl.TblKey), ",")
  ReDim out(-1)
  n = 0
  For i = 0 To UBound(parts)
    If Trim(parts(i)) <> "" Then
      ReDim Preserve out(n)
      out(n) = zvUnquote(Trim(parts(i)))
      n = n + 1
    End If
  Next
  KeyFieldNamesOf = out
End Function

' Returns the key field names of the current table as an array.
Function KeyFieldNames()
  KeyFieldNames = KeyFieldNamesOf(TABLE)
End Function

' Returns the key fields of table tbl as an array of field objects, in key order; key names
' that name no field of the table are left out.
Function KeyFieldsOf(tbl)
  Dim names, i, f, out(), n
  names = KeyFieldNamesOf(tbl)
  ReDim out(-1)
  n = 0
  For i = 0 To UBound(names)
    Set f = GetFieldOf(tbl, names(i))
    If Not f Is Nothing Then
      ReDim Preserve out(n)
      Set out(n) = f
      n = n + 1
    End If
  Next
  KeyFieldsOf = out
End Function

' Returns the key fields of the current table as an array of field objects.
Function KeyFields()
  KeyFields = KeyFieldsOf(TABLE)
End Function

' Returns True when table tbl has a key whose fields all exist.
Function TableHasKeyOf(tbl)
  Dim names
  names = KeyFieldNamesOf(tbl)
  TableHasKeyOf = (UBound(names) >= 0) And (UBound(KeyFieldsOf(tbl)) = UBound(names))
End Function

' Returns True when the current table has a key whose fields all exist.
Function TableHasKey()
  TableHasKey = TableHasKeyOf(TABLE)
End Function

' Returns the number of key fields of the current table.
Function KeyCount()
  KeyCount = UBound(KeyFieldNamesOf(TABLE)) + 1
End Function

' Returns the tables of the current database that are generated (TblGen True), as an array of
' table objects in collection order.
Function GeneratedTables()
  Dim t, out(), n
  ReDim out(-1)
  n = 0
  For Each t In DB.Tables
    If zvBool(t.TblGen) Then
      ReDim Preserve out(n)
      Set out(n) = t
      n = n + 1
    End If
  Next
  GeneratedTables = out
End Function

' ---------------------------------------------------------------------------------------------
' Fields

' Returns the field of table tbl named sField (exact name), or Nothing.
Function GetFieldOf(tbl, sField)
  Dim f
  Set GetFieldOf = Nothing
  If tbl Is Nothing Then Exit Function
  For Each f In tbl.Fields
    If f.FldName = sField Then
      Set GetFieldOf = f
      Exit Function
    End If
  Next
End Function

' Returns the field of the current table named sField, or Nothing.
Function GetField(sField)
  Set GetField = GetFieldOf(TABLE, sField)
End Function

' Returns True when table tbl has a field named sField (exact name).
Function FieldExistsOf(tbl, sField)
  FieldExistsOf = Not (GetFieldOf(tbl, sField) Is Nothing)
End Function

' Returns the fields of table tbl whose Boolean setting sSetting (FldList, FldView, FldEdit,
' FldAdd, FldSearch ...) is True, as an array of field objects in field order.
Function FieldsWhereOf(tbl, sSetting)
  Dim f, out(), n
  ReDim out(-1)
  n = 0
  For Each f In tbl.Fields
    If zvBool(f.Properties.Item(sSetting).Value) Then
      ReDim Preserve out(n)
      Set out(n) = f
      n = n + 1
    End If
  Next
  FieldsWhereOf = out
End Function

' Returns the fields of the current table whose Boolean setting sSetting is True.
Function FieldsWhere(sSetting)
  FieldsWhere = FieldsWhereOf(TABLE, sSetting)
End Function

' Returns the caption of field fld, or its name when the caption is empty.
Function FieldCaptionOf(fld)
  FieldCaptionOf = zvText(fld.FldCaption)
  If Trim(FieldCaptionOf) = "" Then FieldCaptionOf = zvText(fld.FldName)
End Function

' Returns the caption of the current field, or its name when the caption is empty.
Function FieldCaption()
  FieldCaption = FieldCaptionOf(FIELD)
End Function

' Returns the script variable name of field fld (FldVar, "x_" and its safe name when empty).
Function FieldVarOf(fld)
  FieldVarOf = zvText(fld.FldVar)
  If FieldVarOf = "" Then FieldVarOf = "x_" & SafeName(fld.FldName)
End Function

' Returns the script variable name of the current field.
Function FieldVar()
  FieldVar = FieldVarOf(FIELD)
End Function

' Returns the name of field fld quoted for SQL (QuoteName). FldQuoteS and FldQuoteE are not
' used here: they delimit the field's literal values ("'" for text, "#" for Access dates), so
' a name between them would be a text constant, not the column.
Function QuotedFieldNameOf(fld)
  QuotedFieldNameOf = QuoteName(zvText(fld.FldName))
End Function

' Returns the name of the current field quoted for SQL.
Function QuotedFieldName()
  QuotedFieldName = QuotedFieldNameOf(FIELD)
End Function

' Returns the kind of field fld's type: 1 number, 2 date and time, 3 text, 4 Boolean, 5 GUID,
' 6 other (binary, long binary ...).
Function FieldClassOf(fld)
  Select Case CLng(zvNumber(fld.FldType))
    Case 20, 3, 2, 16, 4, 5, 131, 6, 17, 18, 19, 21, 14, 139
      FieldClassOf = 1
    Case 7, 133, 134, 135
      FieldClassOf = 2
    Case 201, 203, 129, 130, 200, 202, 8
      FieldClassOf = 3
    Case 11
      FieldClassOf = 4
    Case 72
      FieldClassOf = 5
    Case Else
      FieldClassOf = 6
  End Select
End Function

' Returns the kind of the current field's type (see FieldClassOf).
Function FieldClass()
  FieldClass = FieldClassOf(FIELD)
End Function

' Returns True when field fld is part of its table's key.
Function FieldIsKeyOf(fld)
  FieldIsKeyOf = zvBool(fld.FldIsPrimaryKey)
End Function

' Returns True when the current field is part of the current table's key.
Function FieldIsKey()
  FieldIsKey = FieldIsKeyOf(FIELD)
End Function

' Returns True when field fld holds text (FieldClassOf 3).
Function FieldIsTextOf(fld)
  FieldIsTextOf = (FieldClassOf(fld) = 3)
End Function

' Returns True when the current field holds long text (memo): types 201 and 203.
Function FieldIsMemo()
  Dim t
  t = CLng(zvNumber(FIELD.FldType))
  FieldIsMemo = (t = 201 Or t = 203)
End Function

' Returns the lines of field fld's value list (FldTagValues) as an array of two-element arrays
' (value, label). A line is "value,label", or "value","label" with each part in double quotes
' (as the field defaults write Boolean lists), or a single value that is its own label.
Function TagValuesOf(fld)
  Dim lines, i, p, out(), n, line, v, l
  lines = Split(Replace(zvText(fld.FldTagValues), vbCrLf, vbLf), vbLf)
  ReDim out(-1)
  n = 0
  For i = 0 To UBound(lines)
    line = Trim(lines(i))
    If line <> "" Then
      ReDim Preserve out(n)
      p = InStr(line, """,""")
      If Left(line, 1) = """" And p > 0 Then
        v = Replace(Mid(line, 2, p - 2), """""", """")
        l = Mid(line, p + 3)
        If Right(l, 1) = """" Then l = Left(l, Len(l) - 1)
        l = Replace(l, """""", """")
      Else
        p = InStr(line, ",")
        If p > 0 Then
          v = Left(line, p - 1)
          l = Mid(line, p + 1)
        Else
          v = line
          l = line
        End If
      End If
      out(n) = Array(v, l)
      n = n + 1
    End If
  Next
  TagValuesOf = out
End Function

' ---------------------------------------------------------------------------------------------
' Project and language

' Returns the phrase of the language file with id sId, or sDefault when it has none.
Function PhraseOr(sId, sDefault)
  PhraseOr = zvText(LANG.Phrase(sId))
  If PhraseOr = "" Then PhraseOr = zvText(sDefault)
End Function

' Returns the value of the project setting sName (its Properties entry), Empty when unknown.
Function ProjectSetting(sName)
  ProjectSetting = Empty
  If PROJ.Properties.PropertyExist(sName) Then ProjectSetting = PROJ.Properties.Item(sName).Value
End Function

' Returns the output file name of control sId for table tbl as the generation run names it
' (OutputNameType prefix, infix or suffix, OutputNameExt, lower case when OutputNameLCase);
' the empty text when there is no control sId.
Function PageNameOf(tbl, sId)
  Dim i, c, base, page, ext, a, kind
  PageNameOf = ""
  For i = 1 To Controls.Count
    Set c = zvControlAt(i)
    If Not c Is Nothing Then
      If c.CtrlID = sId Then
        page = c.CtrlOFile
        If zvBool(PROJ.AppCompat) And c.CtrlOFileCompat <> "" Then page = c.CtrlOFileCompat
        ext = PROJ.ResolveScriptExtension(c.CtrlOExt)
        base = ""
        If Not tbl Is Nothing Then base = TableVarOf(tbl)
        a = zvText(PROJ.OutputNameExt)
        kind = LCase(zvText(PROJ.OutputNameType))
        If kind = "prefix" Then
          base = a & base & page
        ElseIf kind = "infix" Then
          If base <> "" Then base = base & a & page Else base = page
        ElseIf kind = "suffix" Then
          base = base & page & a
        Else
          base = base & page
        End If
        base = base & "." & ext
        If zvBool(PROJ.OutputNameLCase) Then base = LCase(base)
        PageNameOf = base
        Exit Function
      End If
    End If
  Next
End Function

' Returns the output file name of control sId for the current table (see PageNameOf).
Function PageName(sId)
  PageName = PageNameOf(TABLE, sId)
End Function

' ---------------------------------------------------------------------------------------------
' Helpers of the functions above

' Returns v as text: the empty text for Null, Empty and objects.
Function zvText(v)
  If IsNull(v) Or IsEmpty(v) Or IsObject(v) Then
    zvText = ""
  Else
    zvText = CStr(v)
  End If
End Function

' Returns v as a Boolean: False for Null, Empty and texts that are no Boolean.
Function zvBool(v)
  zvBool = False
  If IsNull(v) Or IsEmpty(v) Or IsObject(v) Then Exit Function
  On Error Resume Next
  zvBool = CBool(v)
  If Err.Number <> 0 Then zvBool = False
  Err.Clear
End Function

' Returns v as a number: 0 for Null, Empty and texts that are no number.
Function zvNumber(v)
  zvNumber = 0
  If IsNull(v) Or IsEmpty(v) Or IsObject(v) Then Exit Function
  If IsNumeric(v) Then zvNumber = CDbl(v)
End Function

' Returns "%" and the two hexadecimal digits of byte b.
Function zvHexByte(b)
  zvHexByte = "%" & Right("0" & Hex(b), 2)
End Function

' Returns a name without one pair of surrounding double quotes (doubled quotes inside undone)
' and then one pair of square brackets.
Function zvUnquote(s)
  Dim t
  t = s
  If Len(t) >= 2 And Left(t, 1) = """" And Right(t, 1) = """" Then t = Replace(Mid(t, 2, Len(t) - 2), """""", """")
  If Len(t) >= 2 And Left(t, 1) = "[" And Right(t, 1) = "]" Then t = Mid(t, 2, Len(t) - 2)
  zvUnquote = t
End Function

' Returns the control at position i of the control list without making it current, or Nothing.
Function zvControlAt(i)
  Dim keep, back
  keep = Controls.curIndex
  Set zvControlAt = Controls(i)
  If keep >= 1 Then Set back = Controls(keep)
End Function

' The page helpers of the built-in system code: what the default template package asks of the
' project while it writes an ASP application, on top of the general functions of system.vbs
' (which come first in the System module: AspString, HtmlEncode, QuoteName, GetFieldOf,
' KeyFieldsOf, FieldsWhereOf, PageNameOf ...). They read the model and return text for the
' generated pages; none of them changes the project.
' Naming: Gen* functions return source text for the generated VBScript (or HTML attributes).

' ---- Literals -------------------------------------------------------------------------

' An HTML attribute (leading space, name, encoded value) for a setting's value; "" when empty.
Function GenAttr(name, value)
  If CStr(value & "") = "" Then GenAttr = "" Else GenAttr = " " & name & "=""" & HtmlEncode(value) & """"
End Function

' A VBScript Boolean literal.
Function GenBool(b)
  If b Then GenBool = "True" Else GenBool = "False"
End Function

' A whole number as VBScript source (0 for anything else).
Function GenInt(v)
  If IsNumeric(v & "") And CStr(v & "") <> "" Then GenInt = CStr(CLng(v)) Else GenInt = "0"
End Function

' ---- Database --------------------------------------------------------------------------

' The DBMS kind of the project's database: 1 Access, 2 SQL Server, 3 MySQL, 4 Oracle, 5 other.
Function DbmsKind()
  Dim n
  n = CStr(DB.DBDBMSName & "")
  If n = "MS Jet" Or n = "ACCESS" Or Left(n, 7) = "MS Jet " Or DB.DBType = "ACCESS" Then
    DbmsKind = 1
  ElseIf InStr(1, n, "Microsoft", 1) > 0 And InStr(1, n, "SQL", 1) > 0 Then
    DbmsKind = 2
  ElseIf InStr(1, n, "MySQL", 1) > 0 Or InStr(1, n, "MariaDB", 1) > 0 Then
    DbmsKind = 3
  ElseIf InStr(1, n, "ORA", 1) > 0 Then
    DbmsKind = 4
  Else
    DbmsKind = 5
  End If
End Function

' Whether the database is PostgreSQL (its LIKE is case-sensitive; ILIKE is not).
Function IsPostgres()
  IsPostgres = (InStr(1, DB.DBDBMSName & "", "PostgreSQL", 1) > 0)
End Function

' The connection string the generated pages open: the project's own, for a file database with
' the absolute path the project holds.
Function GenConnectionString()
  Dim s
  Select Case DB.DBType
    Case "ACCESS"
      s = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" & DB.DBPhyPath & ";"
      If DB.DBPwd <> "" Then s = s & "Jet OLEDB:Database Password=" & DB.DBPwd & ";"
    Case "ODBC"
      s = "dsn=" & DB.DBName & ";uid=" & DB.DBUID & ";pwd=" & DB.DBPwd
    Case Else
      s = DB.DBConnstr
      If DB.DBUID <> "" And InStr(1, s, "uid=", 1) = 0 And InStr(1, s, "user id=", 1) = 0 Then s = s & ";uid=" & DB.DBUID
      If DB.DBPwd <> "" And InStr(1, s, "pwd=", 1) = 0 And InStr(1, s, "password=", 1) = 0 Then s = s & ";pwd=" & DB.DBPwd
  End Select
  GenConnectionString = s
End Function

' ---- Tables and fields -------------------------------------------------------------------

' Whether a field holds bytes (a BLOB column).
Function IsBinaryField(fld)
  Select Case CLng(fld.FldType)
    Case 128, 204, 205 : IsBinaryField = True
    Case Else : IsBinaryField = False
  End Select
End Function

' The first n items of array a, which holds at least n: how the filters below end. An empty
' array when n is 0 (VBScript cannot ReDim an array to no elements).
Function FirstItems(a, n)
  If n = 0 Then
    FirstItems = Array()
  Else
    ReDim Preserve a(n - 1)
    FirstItems = a
  End If
End Function

' The fields of a table in order whose Boolean setting (FldList, FldView, FldAdd, FldEdit,
' FldSearch, FldBasicSearch) is set and that are generated, as an array (maybe empty).
Function PageFieldsOf(tbl, setting)
  Dim all, i, a, n
  all = FieldsWhereOf(tbl, setting)
  n = 0
  ReDim a(UBound(all) + 1)
  For i = 0 To UBound(all)
    If zvBool(all(i).FldGenerate) And Not (setting <> "FldAdd" And setting <> "FldEdit" And IsUserPasswordField(tbl, all(i))) Then
      Set a(n) = all(i)
      n = n + 1
    End If
  Next
  PageFieldsOf = FirstItems(a, n)
End Function

' The name of a field's variable without its "x_" prefix: a valid identifier, used for form
' field names, URL parameters and XML element names.
Function FieldId(fld)
  FieldId = Mid(FieldVarOf(fld), 3)
  If FieldId = "" Then FieldId = "f" & fld.FldSeq
End Function

' Whether a field is a lookup: a select or radio list filled from another table.
Function IsLookupField(fld)
  IsLookupField = False
  If fld.FldTagLnkTbl & "" = "" Or fld.FldTagLnkFld & "" = "" Then Exit Function
  Select Case UCase(fld.FldHtmlTag & "")
    Case "SELECT", "RADIO", "CHECKBOX"
      IsLookupField = (LCase(fld.FldSelectType & "") <> "values" Or fld.FldTagValues & "" = "")
  End Select
End Function

' Whether a field offers fixed values (a select, radio or check box list of FldTagValues).
Function HasFixedValues(fld)
  HasFixedValues = False
  If IsLookupField(fld) Then Exit Function
  Select Case UCase(fld.FldHtmlTag & "")
    Case "SELECT", "RADIO", "CHECKBOX"
      HasFixedValues = (fld.FldTagValues & "" <> "")
  End Select
End Function

' A field's fixed values (TagValuesOf) as VBScript source of an option array:
' Array("1", "Yes", "0", "No").
Function GenFixedOptions(fld)
  Dim pairs, i, out
  out = ""
  pairs = TagValuesOf(fld)
  For i = 0 To UBound(pairs)
    If out <> "" Then out = out & ", "
    out = out & AspString(pairs(i)(0)) & ", " & AspString(pairs(i)(1))
  Next
  GenFixedOptions = "Array(" & out & ")"
End Function

' The statement that lists a lookup's options: value column, display column(s), the
' lookup's filter and order. All names come from the project's settings.
Function GenLookupSql(fld)
  Dim lt, s, disp2, ord, dir
  s = "SELECT "
  If fld.FldTagLnkDistinct Then s = s & "DISTINCT "
  s = s & QuoteName(fld.FldTagLnkFld) & ", "
  If fld.FldTagLnkDisplay & "" <> "" Then s = s & QuoteName(fld.FldTagLnkDisplay) Else s = s & QuoteName(fld.FldTagLnkFld)
  disp2 = fld.FldTagLnkDisp2 & ""
  If disp2 <> "" Then s = s & ", " & QuoteName(disp2)
  Set lt = GetTable(fld.FldTagLnkTbl)
  If lt Is Nothing Then
    s = s & " FROM " & QuoteName(fld.FldTagLnkTbl)
  Else
    s = s & " FROM " & QuotedTableNameOf(lt)
  End If
  If fld.FldSelectFilter & "" <> "" Then s = s & " WHERE " & fld.FldSelectFilter
  ord = fld.FldTagLnkOrderBy & ""
  If ord = "" Then ord = fld.FldTagLnkDisplay & ""
  If ord = "" Then ord = fld.FldTagLnkFld & ""
  dir = UCase(fld.FldTagLnkOrderType & "")
  If dir <> "DESC" Then dir = "ASC"
  s = s & " ORDER BY " & QuoteName(ord) & " " & dir
  GenLookupSql = s
End Function

' The statement that reads the display text of one lookup value ("?" for the value).
Function GenLookupTextSql(fld)
  Dim lt, s
  s = "SELECT "
  If fld.FldTagLnkDisplay & "" <> "" Then s = s & QuoteName(fld.FldTagLnkDisplay) Else s = s & QuoteName(fld.FldTagLnkFld)
  If fld.FldTagLnkDisp2 & "" <> "" Then s = s & ", " & QuoteName(fld.FldTagLnkDisp2)
  Set lt = GetTable(fld.FldTagLnkTbl)
  If lt Is Nothing Then
    s = s & " FROM " & QuoteName(fld.FldTagLnkTbl)
  Else
    s = s & " FROM " & QuotedTableNameOf(lt)
  End If
  GenLookupTextSql = s & " WHERE " & QuoteName(fld.FldTagLnkFld) & " = ?"
End Function

' The column order a list starts with: the fields with an order number (FldOrderBy) in that
' order, each with its direction (FldOrder ASC or DESC); without any, the key ascending.
' Returned as the sort text the list pages use ("Title,-Year").
Function DefaultSortText(tbl)
  Dim i, f, best, text, n, k, keys, dir
  text = ""
  For n = 1 To 9
    For i = 1 To tbl.Fields.Count
      Set f = tbl.Fields.Seq(i)
      If Not f Is Nothing Then
        If CLng(zvNumber(f.FldOrderBy)) = n And f.FldGenerate Then
          If text <> "" Then text = text & ","
          If UCase(f.FldOrder & "") = "DESC" Then text = text & "-"
          text = text & FieldId(f)
        End If
      End If
    Next
  Next
  If text = "" Then
    For i = 1 To tbl.Fields.Count
      Set f = tbl.Fields.Seq(i)
      If Not f Is Nothing Then
        dir = UCase(f.FldOrder & "")
        If (dir = "ASC" Or dir = "DESC") And f.FldGenerate Then
          If text <> "" Then text = text & ","
          If dir = "DESC" Then text = text & "-"
          text = text & FieldId(f)
        End If
      End If
    Next
  End If
  DefaultSortText = text
End Function

' ---- Pages ----------------------------------------------------------------------------------

' The control with this id, or Nothing; the control list's current position is kept.
Function ControlById(id)
  Dim i, c
  Set ControlById = Nothing
  For i = 1 To Controls.Count
    Set c = zvControlAt(i)
    If Not c Is Nothing Then
      If c.CtrlID = id Then
        Set ControlById = c
        Exit Function
      End If
    End If
  Next
End Function

' The output file name of a field page as the generation run names it: the table's variable,
' the field's variable without its prefix, and the control's file name, joined by the
' project's output name settings.
Function OutputName(base, fldVar, page, ext)
  Dim name, a
  name = base
  If fldVar <> "" Then name = name & "_" & Mid(fldVar, 3)
  a = zvText(PROJ.OutputNameExt)
  Select Case LCase(zvText(PROJ.OutputNameType))
    Case "prefix" : name = a & name & page
    Case "infix"
      If name <> "" Then name = name & a & page Else name = page
    Case "suffix" : name = name & page & a
    Case Else : name = name & page
  End Select
  name = name & "." & PROJ.ResolveScriptExtension(ext)
  If zvBool(PROJ.OutputNameLCase) Then name = LCase(name)
  OutputName = name
End Function

' The URL of a control's page for a table, relative to the application folder: its output
' folder and the name PageNameOf gives ("simple" pages keep their plain file name); "" when
' the package has no such control.
Function PageFile(tbl, id)
  Dim c, folder
  PageFile = ""
  Set c = ControlById(id)
  If c Is Nothing Then Exit Function
  folder = Replace(c.CtrlOFolder & "", "\", "/")
  If Left(folder, 2) = "~/" Then folder = Mid(folder, 3)
  If c.CtrlType = "simple" Then
    PageFile = folder & c.CtrlOFile & "." & PROJ.ResolveScriptExtension(c.CtrlOExt)
  ElseIf c.CtrlType = "other" Then
    PageFile = folder & PageNameOf(Nothing, id)
  Else
    PageFile = folder & PageNameOf(tbl, id)
  End If
End Function

' The URL of a field's page (a field control) for a table.
Function FieldPageFile(tbl, fld, id)
  Dim c, page, folder
  FieldPageFile = ""
  Set c = ControlById(id)
  If c Is Nothing Then Exit Function
  page = c.CtrlOFile
  If zvBool(PROJ.AppCompat) And c.CtrlOFileCompat <> "" Then page = c.CtrlOFileCompat
  folder = Replace(c.CtrlOFolder & "", "\", "/")
  If Left(folder, 2) = "~/" Then folder = Mid(folder, 3)
  FieldPageFile = folder & OutputName(TableVarOf(tbl), FieldVarOf(fld), page, c.CtrlOExt)
End Function

' Whether the package writes a page kind for a table: the table is generated and its own
' setting asks for the page (list, view, add, edit, delete, search, copy).
Function HasPage(tbl, kind)
  HasPage = False
  If Not (tbl.TblGen Or tbl.TblSysGenUnits & "" <> "") Then Exit Function
  If tbl.TblType = "REPORT" Then Exit Function
  If ControlById(kind) Is Nothing And kind <> "copy" Then Exit Function
  Select Case LCase(kind)
    Case "list" : HasPage = tbl.TblList
    Case "view" : HasPage = tbl.TblView And UBound(KeyFieldsOf(tbl)) >= 0
    Case "add" : HasPage = tbl.TblAdd And tbl.TblUpdatable And IsWritableSource(tbl)
    Case "copy" : HasPage = tbl.TblCopy And tbl.TblAdd And tbl.TblUpdatable And IsWritableSource(tbl) And Not ControlById("add") Is Nothing
    Case "edit" : HasPage = tbl.TblEdit And tbl.TblUpdatable And IsWritableSource(tbl) And UBound(KeyFieldsOf(tbl)) >= 0
    Case "delete" : HasPage = tbl.TblDelete And tbl.TblUpdatable And IsWritableSource(tbl) And UBound(KeyFieldsOf(tbl)) >= 0
    Case "search" : HasPage = HasAdvancedSearch(tbl)
  End Select
End Function

' Whether a table offers the quick search box on its list.
Function HasQuickSearch(tbl)
  Dim t
  t = UCase(tbl.TblSrchType & "")
  HasQuickSearch = (InStr(t, "BASIC") > 0 Or t = "BOTH" Or t = "ALL") And UBound(PageFieldsOf(tbl, "FldBasicSearch")) >= 0
End Function

' Whether a table has an advanced search page.
Function HasAdvancedSearch(tbl)
  Dim t
  t = UCase(tbl.TblSrchType & "")
  HasAdvancedSearch = (InStr(t, "ADVANCED") > 0 Or t = "BOTH" Or t = "ALL") And UBound(PageFieldsOf(tbl, "FldSearch")) >= 0
End Function

' The tables whose master is this table (TblMasterTbl), as an array.
Function DetailTables(tbl)
  Dim i, t, a, n
  n = 0
  ReDim a(DB.Tables.Count)
  For i = 1 To DB.Tables.Count
    Set t = DB.Tables.Seq(i)
    If Not t Is Nothing Then
      If t.TblMasterTbl & "" = tbl.TblName And t.TblMasterFld & "" <> "" And t.TblDetailFld & "" <> "" And t.TblGen And t.TblList Then
        If Not GetFieldOf(t, t.TblDetailFld) Is Nothing And Not GetFieldOf(tbl, t.TblMasterFld) Is Nothing Then
          Set a(n) = t
          n = n + 1
        End If
      End If
    End If
  Next
  DetailTables = FirstItems(a, n)
End Function

' The master table of a table, or Nothing when it has none (or it is not generated).
Function MasterTable(tbl)
  Dim m
  Set MasterTable = Nothing
  If tbl.TblMasterTbl & "" = "" Or tbl.TblMasterFld & "" = "" Or tbl.TblDetailFld & "" = "" Then Exit Function
  Set m = GetTable(tbl.TblMasterTbl)
  If m Is Nothing Then Exit Function
  If Not m.TblGen Then Exit Function
  If GetFieldOf(m, tbl.TblMasterFld) Is Nothing Or GetFieldOf(tbl, tbl.TblDetailFld) Is Nothing Then Exit Function
  Set MasterTable = m
End Function

' The tables of the start page and menu: generated tables with a list page, in order.
Function MenuTables()
  Dim i, t, a, n
  n = 0
  ReDim a(DB.Tables.Count)
  For i = 1 To DB.Tables.Count
    Set t = DB.Tables.Seq(i)
    If Not t Is Nothing Then
      If HasPage(t, "list") Or HasReportPage(t) Then
        Set a(n) = t
        n = n + 1
      End If
    End If
  Next
  MenuTables = FirstItems(a, n)
End Function

' The URL of the style sheet the generation run writes (AppCssFolder and the project name).
Function StyleSheetUrl()
  Dim folder, name
  folder = Replace(Trim(PROJ.AppCssFolder & ""), "\", "/")
  If Left(folder, 2) = "~/" Then folder = Mid(folder, 3)
  If Left(folder, 1) = "/" Then folder = Mid(folder, 2)
  If folder <> "" And Right(folder, 1) <> "/" Then folder = folder & "/"
  name = PROJ.ProjName & ".css"
  If PROJ.OutputNameLCase Then name = LCase(name)
  StyleSheetUrl = folder & name
End Function

' ---- Code fragments of the pages ---------------------------------------------------------

' A condition-free choice between two values (VBScript has no IIf).
Function IIfText(condition, a, b)
  If condition Then IIfText = a Else IIfText = b
End Function

' VBScript source that reads a field's value from a recordset variable.
Function GenFieldValue(fld, rsVar)
  GenFieldValue = rsVar & "(" & AspString(fld.FldName) & ").Value"
End Function

' The comma-separated SQL select list of some fields (an array), each key field of tbl added
' when missing, so every row can be linked to its record.
Function GenSelectList(tbl, fields)
  Dim i, s, seen, keys, f
  Set seen = CreateObject("Scripting.Dictionary")
  seen.CompareMode = 1
  s = ""
  keys = KeyFieldsOf(tbl)
  For i = 0 To UBound(keys)
    If Not seen.Exists(keys(i).FldName) Then
      seen.Add keys(i).FldName, True
      If s <> "" Then s = s & ", "
      s = s & QuotedFieldNameOf(keys(i))
    End If
  Next
  For i = 0 To UBound(fields)
    Set f = fields(i)
    If Not seen.Exists(f.FldName) Then
      seen.Add f.FldName, True
      If s <> "" Then s = s & ", "
      s = s & QuotedFieldNameOf(f)
    End If
    ' A link's address may come from another column of the row.
    If f.FldHrefFld & "" <> "" And Not IsBinaryField(f) And UCase(f.FldHtmlTag & "") <> "FILE" Then
      If Not seen.Exists(f.FldHrefFld & "") And Not GetFieldOf(tbl, f.FldHrefFld) Is Nothing Then
        seen.Add f.FldHrefFld & "", True
        s = s & ", " & QuoteName(f.FldHrefFld)
      End If
    End If
  Next
  If s = "" Then s = "*"
  GenSelectList = s
End Function

' The URL parameter that names a key column's value on view, edit, delete and file pages.
Function KeyParamName(fld)
  KeyParamName = "k_" & FieldId(fld)
End Function

' VBScript source of the query text that identifies the record in rsVar ("k_Id=" & U(...)).
Function GenKeyQuery(tbl, rsVar)
  Dim keys, i, s
  keys = KeyFieldsOf(tbl)
  s = ""
  For i = 0 To UBound(keys)
    If s <> "" Then s = s & " & ""&"" & "
    s = s & AspString(KeyParamName(keys(i)) & "=") & " & U(InvariantText(" & GenFieldValue(keys(i), rsVar) & "))"
  Next
  If s = "" Then s = """"""
  GenKeyQuery = s
End Function

' VBScript source of the key of the record in rsVar as one text (multiple delete).
Function GenKeyText(tbl, rsVar)
  Dim keys, i, s
  keys = KeyFieldsOf(tbl)
  s = ""
  For i = 0 To UBound(keys)
    If s <> "" Then s = s & ", "
    s = s & "InvariantText(" & GenFieldValue(keys(i), rsVar) & ")"
  Next
  GenKeyText = "KeyText(Array(" & s & "))"
End Function

' The WHERE condition that selects one record by its key ("Id = ? AND Line = ?").
Function GenKeyWhere(tbl)
  Dim keys, i, s
  keys = KeyFieldsOf(tbl)
  s = ""
  For i = 0 To UBound(keys)
    If s <> "" Then s = s & " AND "
    s = s & QuotedFieldNameOf(keys(i)) & " = ?"
  Next
  GenKeyWhere = s
End Function

' The class names of a list or view cell from the field's alignment, wrapping and font.
Function CellClass(fld)
  Dim c
  c = ""
  Select Case LCase(fld.FldAlign & "")
    Case "left" : c = c & " align-left"
    Case "center" : c = c & " align-center"
    Case "right" : c = c & " align-right"
    Case Else
      If FieldClassOf(fld) = 1 And Not IsLookupField(fld) And Not HasFixedValues(fld) Then c = c & " num"
  End Select
  If Not fld.FldColumnWrap Then c = c & " nowrap"
  If fld.FldBold Then c = c & " bold"
  If fld.FldItalic Then c = c & " italic"
  CellClass = Trim(c)
End Function

' The style attribute of a list column with a width (FldColumnWidth: 120, 120px, 20%, 8em).
Function ColumnStyle(fld)
  Dim w, re
  ColumnStyle = ""
  w = Trim(fld.FldColumnWidth & "")
  If w = "" Then Exit Function
  Set re = New RegExp
  re.Pattern = "^\d+(\.\d+)?(px|%|em|rem|ch)?$"
  If Not re.Test(w) Then Exit Function
  If IsNumeric(w) Then w = w & "px"
  ColumnStyle = " style=""width:" & w & """"
End Function

' Whether a field is kept as an uploaded file (a file input, or a BLOB column).
Function IsFileField(fld)
  IsFileField = (UCase(fld.FldHtmlTag & "") = "FILE") Or IsBinaryField(fld)
End Function

' The prefix of a field's links (FldTagAPrefix; "None" for none).
Function LinkPrefix(fld)
  LinkPrefix = fld.FldTagAPrefix & ""
  If LCase(LinkPrefix) = "none" Then LinkPrefix = ""
End Function

' VBScript source of the HTML that shows a field's value from a recordset: formatted text,
' a lookup's or value list's label, Yes/No, a link, an image, or a file link. forList cuts
' long text; tbl is the table whose pages the links lead to.
Function GenValueHtml(tbl, fld, rsVar, forList)
  Dim v, e, fmt, viewTag, url, href, target, text, fieldPage
  v = GenFieldValue(fld, rsVar)
  viewTag = UCase(fld.FldViewTag & "")
  If IsFileField(fld) Then
    fieldPage = FieldPageFile(tbl, fld, "file")
    If fieldPage = "" Or UBound(KeyFieldsOf(tbl)) < 0 Then
      GenValueHtml = """"""
      Exit Function
    End If
    url = AspString(fieldPage & "?") & " & " & GenKeyQuery(tbl, rsVar)
    If IsBinaryField(fld) Then
      GenValueHtml = "FileCellHtml(" & url & ", Not IsNull(" & v & "), " & GenBool(viewTag = "IMAGE") & ", """", " & GenBool(forList) & ")"
    Else
      GenValueHtml = "FileCellHtml(" & url & ", zvText(" & v & ") <> """", " & GenBool(viewTag = "IMAGE") & ", " & v & ", " & GenBool(forList) & ")"
    End If
    Exit Function
  End If
  If IsLookupField(fld) Then
    If fld.FldSelectMultiple Then
      text = "LookupTexts(" & AspString(FieldId(fld)) & ", " & AspString(GenLookupTextSql(fld)) & ", " & CLng(fld.FldType) & ", " & v & ")"
    Else
      text = "LookupText(" & AspString(FieldId(fld)) & ", " & AspString(GenLookupTextSql(fld)) & ", " & CLng(fld.FldType) & ", " & v & ")"
    End If
  ElseIf HasFixedValues(fld) Then
    text = "OptionLabel(" & GenFixedOptions(fld) & ", " & v & ")"
  ElseIf FieldClassOf(fld) = 4 Then
    text = "FormatBoolean(" & v & ")"
  Else
    fmt = fld.FldFmtType & ""
    If LCase(fmt) = "none" Then fmt = ""
    If fmt = "" And FieldClassOf(fld) = 2 Then
      fmt = "Date/Time"
      text = "FormatValue(" & v & ", ""Date/Time"", 0, -2, -2, -2, " & IIfText(CLng(zvNumber(fld.FldDtFormat)) > 0, CLng(zvNumber(fld.FldDtFormat)), "DEFAULT_DATE_FORMAT") & ")"
    Else
      text = "FormatValue(" & v & ", " & AspString(fmt) & ", " & CLng(zvNumber(fld.FldNumDigits)) & ", " & CLng(zvNumber(fld.FldIncLeadDigit)) & ", " & CLng(zvNumber(fld.FldUseParen)) & ", " & CLng(zvNumber(fld.FldGpDigits)) & ", " & CLng(zvNumber(fld.FldDtFormat)) & ")"
    End If
  End If
  If forList And FieldClassOf(fld) = 3 Then text = "Shorten(" & text & ", LIST_TEXT_LENGTH)"
  Select Case viewTag
    Case "IMAGE"
      GenValueHtml = "ImageHtml(" & AspString(LinkPrefix(fld)) & " & zvText(" & v & ") & " & AspString(fld.FldTagASuffix & "") & ", " & GenInt(fld.FldTagImgWidth) & ", " & GenInt(fld.FldTagImgHeight) & ", " & GenBool(forList) & ")"
    Case "HYPERLINK", "LINK", "EMAIL", "MAILTO", "URL"
      href = v
      If fld.FldHrefFld & "" <> "" And fld.FldHrefFld & "" <> fld.FldName And Not GetFieldOf(tbl, fld.FldHrefFld) Is Nothing Then
        href = rsVar & "(" & AspString(fld.FldHrefFld) & ").Value"
      End If
      href = AspString(LinkPrefix(fld)) & " & zvText(" & href & ") & " & AspString(fld.FldTagASuffix & "")
      If viewTag = "EMAIL" Or viewTag = "MAILTO" Then
        If LinkPrefix(fld) = "" Then href = """mailto:"" & zvText(" & v & ")"
      End If
      target = fld.FldTagATarget & ""
      GenValueHtml = "LinkHtml(" & href & ", " & text & ", " & AspString(target) & ")"
    Case Else
      If Not forList And (FieldClassOf(fld) = 3) Then
        GenValueHtml = "HMultiline(" & text & ")"
      Else
        GenValueHtml = "H(" & text & ")"
      End If
  End Select
End Function

' VBScript source of the plain text of a field's value for exports: what the list shows
' for HTML, Word and Excel; the stored value (dates in ISO form) for CSV and XML.
Function GenExportText(tbl, fld, rsVar)
  Dim v
  v = GenFieldValue(fld, rsVar)
  If IsBinaryField(fld) Then
    GenExportText = """"""
  ElseIf IsLookupField(fld) And Not fld.FldSelectMultiple Then
    GenExportText = "ExportValue(ex.Format, " & v & ", LookupText(" & AspString(FieldId(fld)) & ", " & AspString(GenLookupTextSql(fld)) & ", " & CLng(fld.FldType) & ", " & v & "))"
  ElseIf HasFixedValues(fld) Then
    GenExportText = "ExportValue(ex.Format, " & v & ", OptionLabel(" & GenFixedOptions(fld) & ", " & v & "))"
  ElseIf FieldClassOf(fld) = 4 Then
    GenExportText = "ExportValue(ex.Format, " & v & ", FormatBoolean(" & v & "))"
  Else
    GenExportText = "ExportValue(ex.Format, " & v & ", " & Mid(GenValueText(fld, v), 1) & ")"
  End If
End Function

' VBScript source of a field value's formatted text (no HTML).
Function GenValueText(fld, v)
  Dim fmt
  fmt = fld.FldFmtType & ""
  If LCase(fmt) = "none" Then fmt = ""
  If fmt = "" And FieldClassOf(fld) = 2 Then
    GenValueText = "FormatValue(" & v & ", ""Date/Time"", 0, -2, -2, -2, " & IIfText(CLng(zvNumber(fld.FldDtFormat)) > 0, CLng(zvNumber(fld.FldDtFormat)), "DEFAULT_DATE_FORMAT") & ")"
  Else
    GenValueText = "FormatValue(" & v & ", " & AspString(fmt) & ", " & CLng(zvNumber(fld.FldNumDigits)) & ", " & CLng(zvNumber(fld.FldIncLeadDigit)) & ", " & CLng(zvNumber(fld.FldUseParen)) & ", " & CLng(zvNumber(fld.FldGpDigits)) & ", " & CLng(zvNumber(fld.FldDtFormat)) & ")"
  End If
End Function

' The field that names a record of a table in breadcrumbs and lookups: its first listed text
' field, else its first key field, else its first field.
Function MasterCaptionField(tbl)
  Dim fields, i, keys
  fields = PageFieldsOf(tbl, "FldList")
  For i = 0 To UBound(fields)
    If FieldClassOf(fields(i)) = 3 And Not fields(i).FldIsPrimaryKey Then Set MasterCaptionField = fields(i) : Exit Function
  Next
  keys = KeyFieldsOf(tbl)
  If UBound(keys) >= 0 Then Set MasterCaptionField = keys(0) : Exit Function
  Set MasterCaptionField = tbl.Fields.Seq(1)
End Function

' ---- Forms ------------------------------------------------------------------------------------

' The form input name of a field ("x_" and its identifier); search pages add "y_" (second
' value of a range) and "z_" (operator).
Function InputName(fld)
  InputName = "x_" & FieldId(fld)
End Function

' The page variable that holds a field's value as the form shows it.
Function ValueVar(fld)
  ValueVar = "v_" & FieldId(fld)
End Function

' The validation kind of a field: its own setting, else what its type needs (whole numbers,
' numbers, dates in the field's format, GUIDs); "" for free text.
Function ValidationKind(fld)
  Dim v
  v = UCase(Trim(fld.FldValidate & ""))
  If v <> "" Then ValidationKind = v : Exit Function
  Select Case FieldClassOf(fld)
    Case 1
      Select Case CLng(fld.FldType)
        Case 20, 3, 2, 16, 17, 18, 19, 21 : ValidationKind = "INTEGER"
        Case Else : ValidationKind = "FLOAT"
      End Select
    Case 2
      Select Case DateFormatOf(fld)
        Case 5 : ValidationKind = "DATE"
        Case 6 : ValidationKind = "USDATE"
        Case 7 : ValidationKind = "EURODATE"
        Case Else : ValidationKind = ""
      End Select
      If CLng(fld.FldType) = 134 Then ValidationKind = "TIME"
    Case 5
      ValidationKind = "GUID"
    Case Else
      ValidationKind = ""
  End Select
End Function

' The date format of a field: its own, else the project's default.
Function DateFormatOf(fld)
  DateFormatOf = CLng(zvNumber(fld.FldDtFormat))
  If DateFormatOf = 0 Then DateFormatOf = CLng(zvNumber(PROJ.defaultDateFormat))
End Function

' VBScript source of the date format a page uses for a field.
Function GenDateFormat(fld)
  If CLng(zvNumber(fld.FldDtFormat)) > 0 Then GenDateFormat = CStr(CLng(fld.FldDtFormat)) Else GenDateFormat = "DEFAULT_DATE_FORMAT"
End Function

' Whether a field's input is a browser date picker.
Function UsesDatePicker(fld)
  UsesDatePicker = fld.FldPopCalendar And FieldClassOf(fld) = 2 And CLng(fld.FldType) <> 134
End Function

' The largest number of characters a text field takes (0: no limit known).
Function MaxLengthOf(fld)
  MaxLengthOf = 0
  If FieldClassOf(fld) <> 3 Then Exit Function
  MaxLengthOf = CLng(zvNumber(fld.FldTagMaxLength))
  If MaxLengthOf <= 0 And CLng(zvNumber(fld.FldSize)) > 0 And CLng(zvNumber(fld.FldSize)) < 1000000 Then MaxLengthOf = CLng(fld.FldSize)
End Function

' Whether a form must have a value for a field (file and check box fields excepted).
Function IsRequiredInput(fld, mode)
  IsRequiredInput = False
  If mode = "search" Then Exit Function
  If Not fld.FldRequired Then Exit Function
  If UCase(fld.FldHtmlTag & "") = "CHECKBOX" And FieldClassOf(fld) = 4 Then Exit Function
  If IsFileField(fld) And mode = "edit" Then Exit Function
  IsRequiredInput = True
End Function

' The fixed attribute text of a field's input (already HTML-encoded), as generated source.
Function GenInputAttrs(fld, mode)
  Dim a, kind, ml, tag
  tag = InputKindOf(fld)
  a = " data-caption=""" & HtmlEncode(FieldCaptionOf(fld)) & """"
  kind = ValidationKind(fld)
  If UsesDatePicker(fld) Then kind = ""
  If kind <> "" And tag <> "SELECT" And tag <> "RADIO" And tag <> "CHECKBOX" And tag <> "FILE" Then a = a & " data-validate=""" & HtmlEncode(kind) & """"
  If mode <> "search" Then
    If IsRequiredInput(fld, mode) Then a = a & " data-required required"
    ml = MaxLengthOf(fld)
    If ml > 0 And (tag = "TEXT" Or tag = "TEXTAREA" Or tag = "PASSWORD" Or tag = "") Then a = a & " maxlength=""" & ml & """ data-maxlength=""" & ml & """"
    If fld.FldErrMsg & "" <> "" Then a = a & " data-msg=""" & HtmlEncode(fld.FldErrMsg) & """"
    If CStr(fld.FldMin & "") <> "" Then a = a & " data-min=""" & HtmlEncode(fld.FldMin) & """"
    If CStr(fld.FldMax & "") <> "" Then a = a & " data-max=""" & HtmlEncode(fld.FldMax) & """"
  End If
  If (tag = "TEXT" Or tag = "PASSWORD" Or tag = "") And CLng(zvNumber(fld.FldTagSize)) > 0 Then a = a & " size=""" & CLng(fld.FldTagSize) & """"
  If FieldClassOf(fld) = 1 And tag <> "SELECT" And tag <> "RADIO" And tag <> "CHECKBOX" Then
    If kind = "INTEGER" Then a = a & " inputmode=""numeric""" Else a = a & " inputmode=""decimal"""
  End If
  If FieldClassOf(fld) = 2 And Not UsesDatePicker(fld) And CLng(fld.FldType) <> 134 Then a = a & " placeholder=""" & HtmlEncode(DatePlaceholderText(DateFormatOf(fld))) & """"
  If CLng(fld.FldType) = 134 Then a = a & " placeholder=""hh:mm"""
  If kind = "EMAIL" Then a = a & " autocomplete=""email"""
  If tag = "PASSWORD" Then a = a & " autocomplete=""new-password"""
  If tag = "FILE" Then a = a & " accept="".jpg,.jpeg,.png,.gif,.webp,.bmp,.pdf,.txt,.csv,.zip,.mp3,.mp4,.doc,.docx,.xls,.xlsx,.ppt,.pptx,.odt,.ods"""
  GenInputAttrs = AspString(a)
End Function

' The placeholder of a date input in a format (the generated pages say it again at run time).
Function DatePlaceholderText(fmt)
  Dim sep
  sep = PROJ.DateSeparator & ""
  If sep = "" Then sep = "/"
  Select Case fmt
    Case 5 : DatePlaceholderText = "yyyy" & sep & "mm" & sep & "dd"
    Case 6 : DatePlaceholderText = "mm" & sep & "dd" & sep & "yyyy"
    Case 7 : DatePlaceholderText = "dd" & sep & "mm" & sep & "yyyy"
    Case Else : DatePlaceholderText = "yyyy-mm-dd"
  End Select
End Function

' VBScript source of a field's option list (a lookup read when the form is shown, fixed
' values, or Yes and No for a Boolean column); "" when the field has none.
Function GenOptions(fld)
  GenOptions = ""
  If IsLookupField(fld) Then
    GenOptions = "LookupOptions(" & AspString(GenLookupSql(fld)) & ", "", "")"
  ElseIf fld.FldTagValues & "" <> "" Then
    GenOptions = GenFixedOptions(fld)
  ElseIf FieldClassOf(fld) = 4 Then
    GenOptions = "Array(""1"", P(""Yes""), ""0"", P(""No""))"
  End If
End Function

' VBScript source that turns a field's stored value (from rsVar) into the text its input
' shows: numbers without locale marks, dates in the field's format, Booleans as the option
' that means the same.
Function GenInputValue(fld, rsVar)
  Dim v, opts
  v = GenFieldValue(fld, rsVar)
  If IsBinaryField(fld) Then GenInputValue = """""" : Exit Function
  Select Case FieldClassOf(fld)
    Case 1
      GenInputValue = "InvariantText(" & v & ")"
    Case 2
      If CLng(fld.FldType) = 134 Then
        GenInputValue = "TimeInputValue(" & v & ")"
      Else
        GenInputValue = "DateInputValue(" & v & ", " & GenDateFormat(fld) & ", " & GenBool(UsesDatePicker(fld)) & ")"
      End If
    Case 4
      opts = GenOptions(fld)
      GenInputValue = "ChoiceForBoolean(" & v & ", " & opts & ")"
    Case Else
      GenInputValue = "zvText(" & v & ")"
  End Select
End Function

' VBScript source of the HTML of a field's input on an add, edit or search form. The value
' comes from the field's page variable; fileLink is source of the current file's link.
Function GenInput(tbl, fld, mode, fileLink)
  Dim name, vv, tag, attrs, opts, itype, multi
  name = AspString(InputName(fld))
  vv = ValueVar(fld)
  tag = InputKindOf(fld)
  attrs = GenInputAttrs(fld, mode)
  opts = GenOptions(fld)
  multi = fld.FldSelectMultiple
  If mode = "search" Then
    ' A search offers a choice where the form offers one, and text otherwise.
    Select Case tag
      Case "SELECT", "RADIO", "CHECKBOX"
        If opts <> "" Then
          GenInput = "InputSelect(" & name & ", " & opts & ", " & vv & ", False, 0, P(""Any""), " & attrs & ")"
          Exit Function
        End If
    End Select
    If FieldClassOf(fld) = 4 Then
      GenInput = "InputSelect(" & name & ", " & opts & ", " & vv & ", False, 0, P(""Any""), " & attrs & ")"
      Exit Function
    End If
    If UsesDatePicker(fld) Then itype = "date" Else itype = "text"
    GenInput = "InputTag(""" & itype & """, " & name & ", " & vv & ", " & attrs & ")"
    Exit Function
  End If
  Select Case tag
    Case "TEXTAREA"
      GenInput = "InputTextArea(" & name & ", " & vv & ", " & CLng(zvNumber(fld.FldTagRows)) & ", " & CLng(zvNumber(fld.FldTagCols)) & ", " & attrs & ")"
    Case "PASSWORD"
      GenInput = "InputTag(""password"", " & name & ", """", " & attrs & ")"
    Case "SELECT"
      If opts = "" Then opts = "Array()"
      GenInput = "InputSelect(" & name & ", " & opts & ", " & vv & ", " & GenBool(multi) & ", " & CLng(zvNumber(fld.FldSelectSize)) & ", P(""PleaseSelect""), " & attrs & ")"
    Case "RADIO"
      If opts = "" Then opts = "Array()"
      GenInput = "InputChoices(""radio"", " & name & ", " & opts & ", " & vv & ", " & attrs & ")"
    Case "CHECKBOX"
      ' A Boolean column is one box (its two values only label the states); other columns
      ' with values get a box per value, their choices kept as a list.
      If opts <> "" And FieldClassOf(fld) <> 4 Then
        GenInput = "InputChoices(""checkbox"", " & name & ", " & opts & ", " & vv & ", " & attrs & ")"
      Else
        GenInput = "InputCheckbox(" & name & ", IsTrueValue(" & vv & "), " & attrs & ")"
      End If
    Case "HIDDEN"
      GenInput = "InputTag(""hidden"", " & name & ", " & vv & ", """")"
    Case "FILE"
      GenInput = "InputFile(" & name & ", " & fileLink & ", " & attrs & ")"
    Case Else
      If UsesDatePicker(fld) Then itype = "date" Else itype = "text"
      If ValidationKind(fld) = "EMAIL" Then itype = "email"
      GenInput = "InputTag(""" & itype & """, " & name & ", " & vv & ", " & attrs & ")"
  End Select
End Function

' VBScript source that reads a field's posted value into its page variable.
Function GenReadPosted(fld)
  Dim tag
  tag = UCase(fld.FldHtmlTag & "")
  If tag = "CHECKBOX" And FieldClassOf(fld) = 4 Then
    GenReadPosted = ValueVar(fld) & " = IIfValue(CheckboxPosted(" & AspString(InputName(fld)) & "), ""1"", ""0"")"
  Else
    GenReadPosted = ValueVar(fld) & " = FormValue(" & AspString(InputName(fld)) & ")"
  End If
End Function

' VBScript source of the server's checks of one posted field, adding to "errs".
Function GenValidation(fld, mode)
  Dim s, vv, nm, cap, own, kind, ml, fmt, opts
  vv = ValueVar(fld)
  nm = AspString(InputName(fld))
  cap = AspString(FieldCaptionOf(fld))
  own = AspString(fld.FldErrMsg & "")
  fmt = GenDateFormat(fld)
  s = ""
  If IsFileField(fld) Then
    GenValidation = "CheckUpload errs, " & nm & ", " & cap & ", " & own & ", " & GenBool(IsRequiredInput(fld, mode)) & vbCrLf
    Exit Function
  End If
  If IsRequiredInput(fld, mode) Then
    s = s & "If Trim(" & vv & ") = """" Then errs.Add " & nm & ", FieldMessage(" & own & ", ""FieldRequired"", " & cap & ")" & vbCrLf
  End If
  kind = ValidationKind(fld)
  If FieldClassOf(fld) = 2 And CLng(fld.FldType) <> 134 Then
    s = s & "If Not errs.Has(" & nm & ") And Trim(" & vv & ") <> """" Then" & vbCrLf & "  If IsNull(ParseDateInput(" & vv & ", " & fmt & ")) Then errs.Add " & nm & ", FieldMessage(" & own & ", ""FieldInvalid"", " & cap & ")" & vbCrLf & "End If" & vbCrLf
    If kind = "DATE" Or kind = "USDATE" Or kind = "EURODATE" Then kind = ""
  End If
  If kind <> "" Then
    s = s & "If Not errs.Has(" & nm & ") And Not IsValidAs(" & AspString(kind) & ", " & vv & ", " & fmt & ") Then errs.Add " & nm & ", FieldMessage(" & own & ", ""FieldInvalid"", " & cap & ")" & vbCrLf
  End If
  ml = MaxLengthOf(fld)
  If ml > 0 Then
    s = s & "If Not errs.Has(" & nm & ") And Len(" & vv & ") > " & ml & " Then errs.Add " & nm & ", FieldMessage(" & own & ", ""FieldTooLong"", " & cap & ")" & vbCrLf
  End If
  If CStr(fld.FldMin & "") <> "" Or CStr(fld.FldMax & "") <> "" Then
    s = s & "If Not errs.Has(" & nm & ") And Trim(" & vv & ") <> """" Then" & vbCrLf & "  If Not IsWithin(ToDbValue(" & CLng(fld.FldType) & ", " & vv & ", " & fmt & "), " & AspString(fld.FldMin) & ", " & AspString(fld.FldMax) & ") Then errs.Add " & nm & ", RangeMessage(" & own & ", " & cap & ", " & AspString(fld.FldMin) & ", " & AspString(fld.FldMax) & ")" & vbCrLf & "End If" & vbCrLf
  End If
  opts = ""
  If Not IsLookupField(fld) And fld.FldTagValues & "" <> "" Then
    Select Case UCase(fld.FldHtmlTag & "")
      Case "SELECT", "RADIO", "CHECKBOX"
        s = s & "If Not errs.Has(" & nm & ") And Not IsOffered(" & vv & ", " & GenFixedOptions(fld) & ") Then errs.Add " & nm & ", FieldMessage(" & own & ", ""FieldInvalid"", " & cap & ")" & vbCrLf
    End Select
  End If
  GenValidation = s
End Function

' VBScript source of the value a field gets in an INSERT or UPDATE from its page variable.
Function GenDbValue(fld)
  If IsUserPasswordField(TABLE, fld) Then
    GenDbValue = "HashPassword(" & ValueVar(fld) & ")"
    Exit Function
  End If
  GenDbValue = "ToDbValue(" & CLng(fld.FldType) & ", " & ValueVar(fld) & ", " & GenDateFormat(fld) & ")"
End Function

' The fields an add or edit form shows: FldAdd (or FldEdit) fields, without auto-increment
' fields and those whose tag says not to show them.
Function FormFields(tbl, mode)
  Dim all, i, a, n, f, tag
  If mode = "edit" Then all = PageFieldsOf(tbl, "FldEdit") Else all = PageFieldsOf(tbl, "FldAdd")
  n = 0
  ReDim a(UBound(all) + 1)
  For i = 0 To UBound(all)
    Set f = all(i)
    tag = UCase(f.FldHtmlTag & "")
    If Not (f.FldAutoIncrement And mode = "add") And tag <> "NO" And tag <> "NONE" Then
      If Not (IsBinaryField(f) And FieldPageFile(tbl, f, "file") = "") Then
        Set a(n) = f
        n = n + 1
      End If
    End If
  Next
  FormFields = FirstItems(a, n)
End Function

' Whether an add or edit form changes a field (shown, and not read-only).
Function IsWritable(fld, mode)
  IsWritable = Not fld.FldHtmlTagReadOnly And Not fld.FldAutoIncrement
End Function

' Whether any form field of a table is a file (the form is then sent as multipart data).
Function HasFileInput(fields)
  Dim i
  HasFileInput = False
  For i = 0 To UBound(fields)
    If IsFileField(fields(i)) Then HasFileInput = True
  Next
End Function

' The default value of a field on an add form, as generated source ("" when none).
Function GenDefaultValue(fld)
  Dim d
  d = CStr(fld.FldDefault & "")
  If UCase(fld.FldHtmlTag & "") = "HIDDEN" And fld.FldTagHiddenValue & "" <> "" Then d = fld.FldTagHiddenValue
  ' Database expressions (CURRENT_TIMESTAMP, nextval(...), quoted literals) are the database's to apply.
  If Left(d, 1) = "'" And Right(d, 1) = "'" And Len(d) >= 2 Then d = Replace(Mid(d, 2, Len(d) - 2), "''", "'")
  If InStr(d, "(") > 0 Or UCase(d) = "NULL" Or InStr(UCase(d), "CURRENT_") > 0 Then d = ""
  GenDefaultValue = AspString(d)
End Function

' ---- Search ----------------------------------------------------------------------------------

' The search operator of a field on the search page: its own (FldSrchOpr), BETWEEN for a
' range, "USER SELECT" when the user chooses.
Function SearchOperatorOf(fld)
  Dim o
  o = UCase(Trim(fld.FldSrchOpr & ""))
  If fld.FldUseRange Then o = "BETWEEN"
  If o = "" Then o = "="
  SearchOperatorOf = o
End Function

' The operators a user may choose for a field, as an array (from the project's FldSrchOprs).
Function SearchOperatorChoices(fld)
  Dim t, lines, i, a, n
  t = ""
  On Error Resume Next
  t = PROJ.FldSrchOprs(CInt(fld.FldType))
  On Error GoTo 0
  If t = "" Then
    Select Case FieldClassOf(fld)
      Case 4 : t = "USER SELECT" & vbCrLf & "=" & vbCrLf & "<>"
      Case 3 : t = "USER SELECT" & vbCrLf & "=" & vbCrLf & "<>" & vbCrLf & "<" & vbCrLf & "<=" & vbCrLf & ">" & vbCrLf & ">=" & vbCrLf & "BETWEEN" & vbCrLf & "LIKE" & vbCrLf & "NOT LIKE" & vbCrLf & "START WITH"
      Case Else : t = "USER SELECT" & vbCrLf & "=" & vbCrLf & "<>" & vbCrLf & "<" & vbCrLf & "<=" & vbCrLf & ">" & vbCrLf & ">=" & vbCrLf & "BETWEEN"
    End Select
  End If
  lines = Split(t, vbCrLf)
  n = 0
  ReDim a(UBound(lines))
  For i = 0 To UBound(lines)
    If lines(i) <> "" And UCase(lines(i)) <> "USER SELECT" Then
      a(n) = lines(i)
      n = n + 1
    End If
  Next
  If n = 0 Then
    SearchOperatorChoices = Array("=")
  Else
    ReDim Preserve a(n - 1)
    SearchOperatorChoices = a
  End If
End Function

' The phrase that names a search operator.
Function OperatorPhraseId(op)
  Select Case UCase(op)
    Case "=" : OperatorPhraseId = "OpEqual"
    Case "<>" : OperatorPhraseId = "OpNotEqual"
    Case "<" : OperatorPhraseId = "OpLess"
    Case "<=" : OperatorPhraseId = "OpLessOrEqual"
    Case ">" : OperatorPhraseId = "OpGreater"
    Case ">=" : OperatorPhraseId = "OpGreaterOrEqual"
    Case "LIKE" : OperatorPhraseId = "OpContains"
    Case "NOT LIKE" : OperatorPhraseId = "OpNotContains"
    Case "START WITH" : OperatorPhraseId = "OpStartsWith"
    Case "BETWEEN" : OperatorPhraseId = "OpBetween"
    Case Else : OperatorPhraseId = "OpEqual"
  End Select
End Function

' An array of fields without one of them.
Function WithoutField(fields, fld)
  Dim i, a, n
  n = 0
  ReDim a(UBound(fields) + 1)
  For i = 0 To UBound(fields)
    If fields(i).FldName <> fld.FldName Then
      Set a(n) = fields(i)
      n = n + 1
    End If
  Next
  WithoutField = FirstItems(a, n)
End Function

' " ORDER BY" the key columns of a table ("" for a table without key).
Function GenKeyOrderBy(tbl)
  Dim keys, i, s
  keys = KeyFieldsOf(tbl)
  s = ""
  For i = 0 To UBound(keys)
    If s <> "" Then s = s & ", "
    s = s & QuotedFieldNameOf(keys(i))
  Next
  If s <> "" Then s = " ORDER BY " & s
  GenKeyOrderBy = s
End Function

' ---------------------------------------------------------------------------------------------
' Logins and record owners

' Whether the generated application asks for logins.
Function SecurityOn()
  SecurityOn = (PROJ.SecType = "Fixed" Or PROJ.SecType = "Table")
End Function

' The SQL name of the user table's column named by a setting; "" when the setting is empty.
' A setting naming no column of the table stops the generation with a message naming it.
Function SecurityColumn(tbl, name, setting)
  Dim f
  SecurityColumn = ""
  If Trim(name & "") = "" Then
    If setting <> "" Then PROJ.ProjErr = "The setting " & setting & " names no column of the user table " & tbl.TblName
    Exit Function
  End If
  Set f = GetFieldOf(tbl, Trim(name & ""))
  If f Is Nothing Then
    PROJ.ProjErr = "The user table " & tbl.TblName & " has no column """ & name & """"
    Exit Function
  End If
  SecurityColumn = QuotedFieldNameOf(f)
End Function

' The field holding the owner of a table's records (TblUserIDFld), when the application has
' logins; Nothing otherwise.
Function OwnerFieldOf(tbl)
  Set OwnerFieldOf = Nothing
  If Not SecurityOn() Then Exit Function
  If Trim(tbl.TblUserIDFld & "") = "" Then Exit Function
  Set OwnerFieldOf = GetFieldOf(tbl, Trim(tbl.TblUserIDFld & ""))
End Function

' Whether fld is the password column of the application's user table: it is never listed,
' shown, searched or exported, its input is a password box, and what is typed is stored hashed.
Function IsUserPasswordField(tbl, fld)
  IsUserPasswordField = False
  If PROJ.SecType <> "Table" Then Exit Function
  If tbl.TblName <> Trim(PROJ.SecTbl & "") Then Exit Function
  IsUserPasswordField = (fld.FldName = Trim(PROJ.SecPasswdFld & ""))
End Function

' The kind of input a field gets (its FldHtmlTag, upper case; PASSWORD for the user table's
' password column whatever its setting).
Function InputKindOf(fld)
  If IsUserPasswordField(TABLE, fld) Then InputKindOf = "PASSWORD" Else InputKindOf = UCase(fld.FldHtmlTag & "")
End Function

' The owner column's SQL name ("" when the records have no owner) and its type.
Function OwnerColumnOf(tbl)
  Dim f
  Set f = OwnerFieldOf(tbl)
  If f Is Nothing Then OwnerColumnOf = "" Else OwnerColumnOf = QuotedFieldNameOf(f)
End Function

Function OwnerTypeOf(tbl)
  Dim f
  Set f = OwnerFieldOf(tbl)
  If f Is Nothing Then OwnerTypeOf = 200 Else OwnerTypeOf = CLng(f.FldType)
End Function

' ---- Reports, charts and custom views ------------------------------------------------------

' What a statement reads a table's rows FROM: the table itself; for a custom view its SQL as
' a derived table (without a closing ";"); for a report the FROM of its source table.
Function FromSourceOf(tbl)
  Dim sql, src, t, depth
  ' t, not tbl, walks to the source: tbl is the caller's variable (often TABLE itself).
  Set t = tbl
  FromSourceOf = QuotedTableNameOf(t)
  depth = 0
  Do While t.TblType = "REPORT" And depth < 8
    Set src = GetTable(t.TblRptSrc & "")
    If src Is Nothing Then Exit Function
    Set t = src
    depth = depth + 1
    FromSourceOf = QuotedTableNameOf(t)
  Loop
  If t.TblType = "CUSTOMVIEW" Then
    sql = Trim(Replace(Replace(t.TblCustomSQL & "", vbCr, " "), vbLf, " "))
    Do While Right(sql, 1) = ";"
      sql = Trim(Left(sql, Len(sql) - 1))
    Loop
    FromSourceOf = "(" & sql & ") zv_src"
  End If
End Function

' The group fields of a report (FldGroupBy 1, 2 ...), in their order, at most four levels.
Function ReportGroupFields(tbl)
  Dim a, n, lvl, i, f
  n = 0
  ReDim a(4)
  For lvl = 1 To 99
    For i = 1 To tbl.Fields.Count
      Set f = tbl.Fields.Seq(i)
      If Not f Is Nothing Then
        If CLng(zvNumber(f.FldGroupBy)) = lvl And zvBool(f.FldGenerate) And Not IsBinaryField(f) And n < 4 Then
          Set a(n) = f
          n = n + 1
        End If
      End If
    Next
  Next
  ReportGroupFields = FirstItems(a, n)
End Function

' Whether a field is one of a report's group fields.
Function IsGroupField(fld)
  IsGroupField = CLng(zvNumber(fld.FldGroupBy)) > 0
End Function

' Whether a report field has a summary: a sum or average (numbers only), a minimum or maximum.
Function HasAggregate(fld)
  If IsBinaryField(fld) Then HasAggregate = False : Exit Function
  HasAggregate = ((fld.FldRptAggSum Or fld.FldRptAggAvg) And FieldClassOf(fld) = 1) Or fld.FldRptAggMin Or fld.FldRptAggMax
End Function

' The columns of a report: its listed fields and those with a summary, without the group fields.
Function ReportColumns(tbl)
  Dim a, n, i, f
  n = 0
  ReDim a(tbl.Fields.Count)
  For i = 1 To tbl.Fields.Count
    Set f = tbl.Fields.Seq(i)
    If Not f Is Nothing Then
      If zvBool(f.FldGenerate) And Not IsGroupField(f) And Not IsBinaryField(f) And (zvBool(f.FldList) Or HasAggregate(f)) Then
        Set a(n) = f
        n = n + 1
      End If
    End If
  Next
  ReportColumns = FirstItems(a, n)
End Function

' How a report groups by a field (FldGroupByType): "" by the value itself; "YEAR", "QUARTER",
' "MONTH", "DAY" for a date; "INTERVAL" (FldGroupByInterval wide) for a number; "PREFIX" (the
' first FldGroupByInterval characters, 1 when unset) for a text.
Function GroupTypeOf(fld)
  Dim t
  t = UCase(Trim(fld.FldGroupByType & ""))
  GroupTypeOf = ""
  Select Case FieldClassOf(fld)
    Case 2
      Select Case t
        Case "YEAR", "QUARTER", "MONTH", "DAY" : GroupTypeOf = t
      End Select
    Case 1
      If (t = "INTERVAL" Or t = "") And CLng(zvNumber(fld.FldGroupByInterval)) > 0 Then GroupTypeOf = "INTERVAL"
    Case 3
      If t = "PREFIX" Or t = "FIRST LETTER" Or t = "FIRST LETTERS" Then GroupTypeOf = "PREFIX"
  End Select
End Function

' The group's width (an interval or the number of leading characters).
Function GroupWidthOf(fld)
  GroupWidthOf = CLng(zvNumber(fld.FldGroupByInterval))
  If GroupWidthOf <= 0 Then GroupWidthOf = 1
End Function

' The SQL of a group level's value in the DBMS's own dialect. Dates become whole numbers
' (2009, 20091 for a quarter, 200901, 20090131), so every DBMS hands back the same kind of value.
Function GroupExprOf(fld)
  Dim c, t, k, w, isSqlite
  c = QuotedFieldNameOf(fld)
  t = GroupTypeOf(fld)
  k = DbmsKind()
  w = GroupWidthOf(fld)
  isSqlite = (InStr(1, DB.DBDBMSName & "", "SQLite", 1) > 0)
  GroupExprOf = c
  Select Case t
    Case "YEAR", "QUARTER", "MONTH", "DAY"
      If isSqlite Then
        Select Case t
          Case "YEAR" : GroupExprOf = "CAST(strftime('%Y', " & c & ") AS INTEGER)"
          Case "QUARTER" : GroupExprOf = "(CAST(strftime('%Y', " & c & ") AS INTEGER) * 10 + (CAST(strftime('%m', " & c & ") AS INTEGER) + 2) / 3)"
          Case "MONTH" : GroupExprOf = "CAST(strftime('%Y%m', " & c & ") AS INTEGER)"
          Case "DAY" : GroupExprOf = "CAST(strftime('%Y%m%d', " & c & ") AS INTEGER)"
        End Select
      ElseIf k = 1 Then
        Select Case t
          Case "YEAR" : GroupExprOf = "Year(" & c & ")"
          Case "QUARTER" : GroupExprOf = "(Year(" & c & ") * 10 + (Month(" & c & ") + 2) \ 3)"
          Case "MONTH" : GroupExprOf = "(Year(" & c & ") * 100 + Month(" & c & "))"
          Case "DAY" : GroupExprOf = "(Year(" & c & ") * 10000 + Month(" & c & ") * 100 + Day(" & c & "))"
        End Select
      ElseIf k = 2 Or k = 3 Then
        Select Case t
          Case "YEAR" : GroupExprOf = "YEAR(" & c & ")"
          Case "QUARTER" : GroupExprOf = "(YEAR(" & c & ") * 10 + " & IIfText(k = 2, "DATEPART(quarter, " & c & ")", "QUARTER(" & c & ")") & ")"
          Case "MONTH" : GroupExprOf = "(YEAR(" & c & ") * 100 + MONTH(" & c & "))"
          Case "DAY" : GroupExprOf = "(YEAR(" & c & ") * 10000 + MONTH(" & c & ") * 100 + DAY(" & c & "))"
        End Select
      Else
        Select Case t
          Case "YEAR" : GroupExprOf = "CAST(EXTRACT(YEAR FROM " & c & ") AS INTEGER)"
          Case "QUARTER" : GroupExprOf = "CAST(EXTRACT(YEAR FROM " & c & ") * 10 + FLOOR((EXTRACT(MONTH FROM " & c & ") + 2) / 3) AS INTEGER)"
          Case "MONTH" : GroupExprOf = "CAST(EXTRACT(YEAR FROM " & c & ") * 100 + EXTRACT(MONTH FROM " & c & ") AS INTEGER)"
          Case "DAY" : GroupExprOf = "CAST(EXTRACT(YEAR FROM " & c & ") * 10000 + EXTRACT(MONTH FROM " & c & ") * 100 + EXTRACT(DAY FROM " & c & ") AS INTEGER)"
        End Select
      End If
    Case "INTERVAL"
      If isSqlite Then
        ' SQLite may lack FLOOR: a truncated quotient, one lower for a negative value between steps.
        GroupExprOf = "((CAST(" & c & " * 1.0 / " & w & " AS INTEGER) - (CASE WHEN " & c & " < 0 AND " & c & " * 1.0 / " & w & " <> CAST(" & c & " * 1.0 / " & w & " AS INTEGER) THEN 1 ELSE 0 END)) * " & w & ")"
      ElseIf k = 1 Then
        GroupExprOf = "(Int(" & c & " / " & w & ") * " & w & ")"
      Else
        GroupExprOf = "(FLOOR(" & c & " * 1.0 / " & w & ") * " & w & ")"
      End If
    Case "PREFIX"
      Select Case k
        Case 1 : GroupExprOf = "Left(" & c & ", " & w & ")"
        Case 2 : GroupExprOf = "SUBSTRING(" & c & ", 1, " & w & ")"
        Case Else : GroupExprOf = "SUBSTR(" & c & ", 1, " & w & ")"
      End Select
  End Select
End Function

' The recordset column of a group level: the field itself when it groups by its value (so it
' shows as the field does: lookups, formats), else zv_g1, zv_g2 ...
Function GroupColumnOf(fld, level)
  If GroupTypeOf(fld) = "" Then GroupColumnOf = fld.FldName Else GroupColumnOf = "zv_g" & level
End Function

' The select items of group levels 1 to n.
Function GroupSelectList(groups, n)
  Dim i, s
  s = ""
  For i = 0 To n - 1
    If s <> "" Then s = s & ", "
    If GroupTypeOf(groups(i)) = "" Then
      s = s & QuotedFieldNameOf(groups(i))
    Else
      s = s & GroupExprOf(groups(i)) & " AS zv_g" & (i + 1)
    End If
  Next
  GroupSelectList = s
End Function

' " GROUP BY" group levels 1 to n.
Function GroupByList(groups, n)
  Dim i, s
  s = ""
  For i = 0 To n - 1
    If s <> "" Then s = s & ", "
    s = s & GroupExprOf(groups(i))
  Next
  GroupByList = s
End Function

' The select items that summarise the report's columns: SUM and COUNT (for sums and
' averages), MIN, MAX, named zv_s<i>, zv_n<i>, zv_lo<i>, zv_hi<i> by column position.
Function AggregateSelectList(columns)
  Dim i, f, c, s
  s = "COUNT(*) AS zv_rows"
  For i = 0 To UBound(columns)
    Set f = columns(i)
    c = QuotedFieldNameOf(f)
    If HasAggregate(f) Then
      If (f.FldRptAggSum Or f.FldRptAggAvg) And FieldClassOf(f) = 1 Then s = s & ", SUM(" & c & ") AS zv_s" & i & ", COUNT(" & c & ") AS zv_n" & i
      If f.FldRptAggMin Then s = s & ", MIN(" & c & ") AS zv_lo" & i
      If f.FldRptAggMax Then s = s & ", MAX(" & c & ") AS zv_hi" & i
    End If
  Next
  AggregateSelectList = s
End Function

' The ORDER BY of a report's rows: the group levels, then the fields with an order number,
' then the key fields.
Function ReportOrderBy(tbl, groups)
  Dim s, i, n, f
  s = GroupByList(groups, UBound(groups) + 1)
  For n = 1 To 9
    For i = 1 To tbl.Fields.Count
      Set f = tbl.Fields.Seq(i)
      If Not f Is Nothing Then
        If CLng(zvNumber(f.FldOrderBy)) = n And zvBool(f.FldGenerate) And Not IsGroupField(f) Then
          If s <> "" Then s = s & ", "
          s = s & QuotedFieldNameOf(f)
          If UCase(f.FldOrder & "") = "DESC" Then s = s & " DESC"
        End If
      End If
    Next
  Next
  For i = 1 To tbl.Fields.Count
    Set f = tbl.Fields.Seq(i)
    If Not f Is Nothing Then
      If zvBool(f.FldIsPrimaryKey) And InStr(", " & s & ",", ", " & QuotedFieldNameOf(f) & ",") = 0 Then
        If s <> "" Then s = s & ", "
        s = s & QuotedFieldNameOf(f)
      End If
    End If
  Next
  If s <> "" Then s = " ORDER BY " & s
  ReportOrderBy = s
End Function

' VBScript source of a summary value's text for a report column (kind "sum", "avg", "min",
' "max"): the field's own format; an average of a field without one gets two decimals.
Function GenAggregateText(fld, kind, v)
  Dim fmt
  fmt = LCase(fld.FldFmtType & "")
  If kind = "avg" And (fmt = "" Or fmt = "none") Then
    GenAggregateText = "FormatValue(" & v & ", ""Number"", 2, -2, -2, -2, 0)"
  ElseIf (kind = "sum" Or kind = "avg") And (fmt = "date/time" Or fmt = "date") Then
    GenAggregateText = "FormatValue(" & v & ", """", 0, -2, -2, -2, 0)"
  Else
    GenAggregateText = GenValueText(fld, v)
  End If
End Function

' The page of a table that the menu and the start page open: its list, or a report's page.
Function MenuPageOf(tbl)
  If tbl.TblType = "REPORT" Then MenuPageOf = PageFile(tbl, "report") Else MenuPageOf = PageFile(tbl, "list")
End Function

' Whether a table has a generated report page.
Function HasReportPage(tbl)
  HasReportPage = False
  If tbl.TblType <> "REPORT" Then Exit Function
  If Not (tbl.TblGen Or tbl.TblSysGenUnits & "" <> "") Then Exit Function
  If ControlById("report") Is Nothing Then Exit Function
  HasReportPage = Not GetTable(tbl.TblRptSrc & "") Is Nothing
End Function

' A phrase of the package's language as a VBScript string literal.
Function PhraseCode(id)
  PhraseCode = AspString(LANG.Phrase(id))
End Function

' The number of leading report columns without a summary (where a summary row's label goes).
Function LeadColumnCount(columns)
  Dim i
  LeadColumnCount = 0
  For i = 0 To UBound(columns)
    If HasAggregate(columns(i)) Then Exit Function
    LeadColumnCount = i + 1
  Next
End Function

' VBScript source of the HTML caption of a group level's value in recordset rsVar.
Function GenGroupCaption(tbl, fld, level, rsVar)
  Dim v, t
  t = GroupTypeOf(fld)
  v = rsVar & "(" & AspString(GroupColumnOf(fld, level)) & ").Value"
  Select Case t
    Case ""
      GenGroupCaption = GenValueHtml(tbl, fld, rsVar, True)
    Case "YEAR", "QUARTER", "MONTH", "DAY"
      GenGroupCaption = "H(DateGroupText(" & v & ", " & AspString(t) & ", " & GenDateFormat(fld) & "))"
    Case "INTERVAL"
      GenGroupCaption = "H(IIfValue(IsNull(" & v & "), """", " & GenValueText(fld, v) & " & "" – "" & " & GenValueText(fld, "(" & v & " + " & GroupWidthOf(fld) & ")") & "))"
    Case "PREFIX"
      GenGroupCaption = "H(IIfValue(IsNull(" & v & "), """", zvText(" & v & ") & ""…""))"
  End Select
End Function

' ---- Charts ---------------------------------------------------------------------------------

' The charts of a table shown at a place: "top" (ChartPosition 1, above the table's list),
' "bottom" (2, below it) or "page" (any other, on the charts page). Only shown charts
' (ShowChart) whose label field (ChartXFldName) exists; a table that is not generated has none.
Function ChartsAt(tbl, place)
  Dim a, n, i, ch, pos, p
  n = 0
  ReDim a(tbl.Charts.Count)
  If tbl.TblGen Then
    For i = 1 To tbl.Charts.Count
      Set ch = tbl.Charts.Seq(i)
      If Not ch Is Nothing Then
        pos = CLng(zvNumber(ch.ChartPosition))
        Select Case pos
          Case 1 : p = "top"
          Case 2 : p = "bottom"
          Case Else : p = "page"
        End Select
        If tbl.TblType = "REPORT" Or Not HasPage(tbl, "list") Then p = "page"
        If zvBool(ch.ShowChart) And p = place And Not GetFieldOf(tbl, ch.ChartXFldName & "") Is Nothing Then
          Set a(n) = ch
          n = n + 1
        End If
      End If
    Next
  End If
  ChartsAt = FirstItems(a, n)
End Function

' Whether the application has a charts page (some chart shown on it).
Function HasChartsPage()
  Dim i, t
  HasChartsPage = False
  If ControlById("charts") Is Nothing Then Exit Function
  For i = 1 To DB.Tables.Count
    Set t = DB.Tables.Seq(i)
    If Not t Is Nothing Then
      If UBound(ChartsAt(t, "page")) >= 0 Then HasChartsPage = True : Exit Function
    End If
  Next
End Function

' The identifier of a chart in the application (page anchors, the charts page's ?c=).
Function ChartId(tbl, ch)
  ChartId = TableVarOf(tbl) & "_" & SafeName(ch.ChartVar & "")
  If ch.ChartVar & "" = "" Then ChartId = TableVarOf(tbl) & "_" & SafeName(ch.ChartName & "")
End Function

' The URL of a chart's style sheet, as the generation run copies it (AppChartCssFile into
' AppCssFolder, or one per chart when it does not use the shared one).
Function ChartStyleSheetUrl(tbl, ch)
  Dim folder, name, src
  folder = Replace(Trim(PROJ.AppCssFolder & ""), "\", "/")
  If Left(folder, 2) = "~/" Then folder = Mid(folder, 3)
  If Left(folder, 1) = "/" Then folder = Mid(folder, 2)
  If folder <> "" And Right(folder, 1) <> "/" Then folder = folder & "/"
  src = Replace(PROJ.AppChartCssFile & "", "\", "/")
  If InStrRev(src, "/") > 0 Then src = Mid(src, InStrRev(src, "/") + 1)
  If src = "" Then ChartStyleSheetUrl = "" : Exit Function
  If zvBool(ch.ChartUseGlobalCss) Then name = src Else name = TableVarOf(tbl) & ch.ChartVar & ".css"
  If PROJ.OutputNameLCase Then name = LCase(name)
  ChartStyleSheetUrl = folder & name
End Function

' A colour setting when it is a plain colour, else the default.
Function ChartColor(v, dflt)
  Dim re, s
  s = Trim(v & "")
  Set re = New RegExp
  re.Pattern = "^(#[0-9A-Fa-f]{3,8}|[A-Za-z]{3,24}|rgba?\([0-9., %]+\))$"
  If re.Test(s) Then ChartColor = s Else ChartColor = dflt
End Function

' VBScript source of a chart's colours (ChartColorPalette: "default", "pastel", "earth", or
' colours separated by commas), "" for the package's default.
Function GenChartPalette(ch)
  Dim p, parts, i, s
  p = Trim(ch.ChartColorPalette & "")
  Select Case LCase(p)
    Case "", "default" : GenChartPalette = "" : Exit Function
    Case "pastel" : p = "#93c5fd,#86efac,#fde68a,#fca5a5,#c4b5fd,#a5f3fc,#f9a8d4,#bef264"
    Case "earth" : p = "#92400e,#65a30d,#b45309,#0f766e,#78716c,#a16207,#4d7c0f,#9a3412"
  End Select
  parts = Split(p, ",")
  s = ""
  For i = 0 To UBound(parts)
    If ChartColor(parts(i), "") <> "" Then
      If s <> "" Then s = s & ", "
      s = s & AspString(Trim(parts(i)))
    End If
  Next
  If s = "" Then GenChartPalette = "" Else GenChartPalette = "Array(" & s & ")"
End Function

' Whether a chart adds up its value field (a number that is not a key); otherwise it counts rows.
Function ChartSums(tbl, ch)
  Dim yf
  ChartSums = False
  Set yf = GetFieldOf(tbl, ch.ChartYFldName & "")
  If yf Is Nothing Then Exit Function
  ChartSums = FieldClassOf(yf) = 1 And Not zvBool(yf.FldIsPrimaryKey) And Not IsLookupField(yf)
End Function

' The SQL of a chart point's value: the sum of its value field, or the number of rows.
Function ChartValueSql(tbl, ch)
  If ChartSums(tbl, ch) Then
    ChartValueSql = "SUM(" & QuotedFieldNameOf(GetFieldOf(tbl, ch.ChartYFldName & "")) & ")"
  Else
    ChartValueSql = "COUNT(*)"
  End If
End Function

' The statement of a chart's points without its WHERE: the label column and zv_y.
Function ChartSelectSql(tbl, ch)
  ChartSelectSql = "SELECT " & QuotedFieldNameOf(GetFieldOf(tbl, ch.ChartXFldName & "")) & ", " & ChartValueSql(tbl, ch) & " AS zv_y FROM " & FromSourceOf(tbl)
End Function

' GROUP BY and ORDER BY of a chart's points (ChartSortType 0 or 1: labels ascending, 2: labels
' descending, 3: values ascending, 4: values descending).
Function ChartGroupSql(tbl, ch)
  Dim x, y
  x = QuotedFieldNameOf(GetFieldOf(tbl, ch.ChartXFldName & ""))
  y = ChartValueSql(tbl, ch)
  Select Case CLng(zvNumber(ch.ChartSortType))
    Case 2 : ChartGroupSql = " GROUP BY " & x & " ORDER BY " & x & " DESC"
    Case 3 : ChartGroupSql = " GROUP BY " & x & " ORDER BY " & y & ", " & x
    Case 4 : ChartGroupSql = " GROUP BY " & x & " ORDER BY " & y & " DESC, " & x
    Case Else : ChartGroupSql = " GROUP BY " & x & " ORDER BY " & x
  End Select
End Function

' VBScript source of a chart point's label (a lookup's or value list's text, Yes/No, or the
' formatted value).
Function GenChartLabel(tbl, fld, rsVar)
  Dim v
  v = GenFieldValue(fld, rsVar)
  If IsLookupField(fld) Then
    GenChartLabel = "LookupText(" & AspString(FieldId(fld)) & ", " & AspString(GenLookupTextSql(fld)) & ", " & CLng(fld.FldType) & ", " & v & ")"
  ElseIf HasFixedValues(fld) Then
    GenChartLabel = "OptionLabel(" & GenFixedOptions(fld) & ", " & v & ")"
  ElseIf FieldClassOf(fld) = 4 Then
    GenChartLabel = "FormatBoolean(" & v & ")"
  Else
    GenChartLabel = GenValueText(fld, v)
  End If
End Function

' VBScript source of a chart point's value as shown.
Function GenChartValueText(tbl, ch, v)
  If ChartSums(tbl, ch) Then
    GenChartValueText = GenValueText(GetFieldOf(tbl, ch.ChartYFldName & ""), v)
  Else
    GenChartValueText = "FormatNumber(" & v & ", 0, -1, 0, -1)"
  End If
End Function

' ---- Custom views ---------------------------------------------------------------------------

' The table a custom view writes to: the one updatable table (type "TABLE") every column of
' the view comes from, each under its own name; Nothing when the view is read-only (columns of
' several tables, expressions, renamed columns).
Function CustomViewTarget(tbl)
  Dim i, f, src, t
  Set CustomViewTarget = Nothing
  If tbl.TblType <> "CUSTOMVIEW" Or tbl.Fields.Count = 0 Then Exit Function
  src = ""
  For i = 1 To tbl.Fields.Count
    Set f = tbl.Fields.Seq(i)
    If f Is Nothing Then Exit Function
    If f.FldSourceTable & "" = "" Or f.FldSourceField & "" = "" Then Exit Function
    If StrComp(f.FldSourceField & "", f.FldName & "", 1) <> 0 Then Exit Function
    If src = "" Then src = f.FldSourceTable & ""
    If StrComp(src, f.FldSourceTable & "", 1) <> 0 Then Exit Function
  Next
  Set t = GetTable(src)
  If t Is Nothing Then Exit Function
  If t.TblType <> "TABLE" Or Not t.TblUpdatable Then Exit Function
  Set CustomViewTarget = t
End Function

' Whether the add, edit and delete pages of a table can change it: always for a table or view,
' for a custom view only when it has a target table.
Function IsWritableSource(tbl)
  If tbl.TblType = "CUSTOMVIEW" Then IsWritableSource = Not CustomViewTarget(tbl) Is Nothing Else IsWritableSource = True
End Function

' The table that INSERT, UPDATE and DELETE statements of a table's pages name.
Function WriteTableOf(tbl)
  Dim t
  WriteTableOf = QuotedTableNameOf(tbl)
  If tbl.TblType <> "CUSTOMVIEW" Then Exit Function
  Set t = CustomViewTarget(tbl)
  If Not t Is Nothing Then WriteTableOf = QuotedTableNameOf(t)
End Function

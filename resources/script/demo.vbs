' Settings of the demo project (vareru demo, make run): what a user would set in a project to
' show the default template package at its best, made here by script through the object
' model. Run as: vareru run demo.vbs PROJECT.vpj
'
' - A column named like the single key column of another table (Album.ArtistId and
'   Artist.ArtistId) becomes a lookup select showing that table's first text column, and the
'   other table becomes the master of this one (Artist, then its Albums). Chinook's references
'   to an employee (Customer.SupportRepId, Employee.ReportsTo) are lookups of Employee too.
' - Text, date and lookup columns are searchable (quick search and the search page), dates get
'   the browser's date picker and a range search, e-mail columns a mail link and a check.
' - A wide table's list leaves out address and fax columns (they stay on the record's page).
' - Prices and totals show as currency, every export is offered, and lists allow deleting
'   several records at once.
Option Explicit

Dim proj, projectFile, tables, t, i, j, f, target, keyOwner, namedAfterKey, display, display2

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

' The table an employee reference of Chinook points at, for the two columns not named after its
' key (Customer.SupportRepId, Employee.ReportsTo), or Nothing.
Function EmployeeReferenceOwner(fieldName)
  Dim k
  Set EmployeeReferenceOwner = Nothing
  Select Case LCase(fieldName)
    Case "supportrepid", "reportsto"
      For k = 1 To tables.Count
        If LCase(tables.Seq(k).TblName) = "employee" Then Set EmployeeReferenceOwner = tables.Seq(k)
      Next
  End Select
End Function

' Columns of an address or a fax number: shown on a record's page, not in a wide list.
Function ListedOnlyOnItsPage(fieldName)
  Dim n
  n = LCase(fieldName)
  ListedOnlyOnItsPage = n = "fax" Or Right(n, 7) = "address" Or Right(n, 10) = "postalcode" Or Right(n, 5) = "state"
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
    ' A wide table's list leaves out what only the record's own page needs (Customer, Employee,
    ' Invoice): its rows stay one screen wide with their links in sight.
    If t.Fields.Count > 9 And ListedOnlyOnItsPage(f.FldName) Then f.FldList = False
    Set keyOwner = KeyOwnerOf(f.FldName, t)
    namedAfterKey = Not keyOwner Is Nothing
    If Not namedAfterKey Then Set keyOwner = EmployeeReferenceOwner(f.FldName)
    If Not keyOwner Is Nothing Then
      display = TextColumn(keyOwner, 1)
      If display <> "" Then
        f.FldHtmlTag = "SELECT"
        f.FldSelectType = "Table"
        f.FldTagLnkTbl = keyOwner.TblName
        f.FldTagLnkFld = Replace(Replace(keyOwner.TblKey, "[", ""), "]", "")
        ' People show as "Last, First" (Customer, Employee).
        display2 = ""
        If LCase(Right(display, 9)) = "firstname" Then
          display2 = display
          display = TextColumn(keyOwner, 2)
        ElseIf LCase(Right(display, 8)) = "lastname" And LCase(Right(TextColumn(keyOwner, 2), 9)) = "firstname" Then
          display2 = TextColumn(keyOwner, 2)
        End If
        f.FldTagLnkDisplay = display
        f.FldTagLnkOrderBy = display
        f.FldTagLnkDisp2 = display2
        If namedAfterKey Then f.FldCaption = keyOwner.TblCaption
        f.FldSearch = True
        f.FldSrchOpr = "="
        If t.TblMasterTbl = "" And keyOwner.TblName <> t.TblName Then
          t.TblMasterTbl = keyOwner.TblName
          t.TblMasterFld = f.FldTagLnkFld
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

' ---- Sales: a custom view, a report and charts --------------------------------------------
' The invoice lines with their invoice's country and date and their track's genre, as a custom
' view (its own list, record and search pages), a report of it grouped by country and then by
' year with sums, and charts of the sales.
Dim sales, report, chart
proj.LoadCustomView "Sales", "SELECT il.InvoiceLineId, i.InvoiceDate, i.BillingCountry, " & _
  "CAST(strftime('%Y', i.InvoiceDate) AS INTEGER) AS SaleYear, g.Name AS Genre, t.Name AS Track, " & _
  "il.UnitPrice, il.Quantity, il.UnitPrice * il.Quantity AS Amount FROM InvoiceLine il " & _
  "JOIN Invoice i ON i.InvoiceId = il.InvoiceId JOIN Track t ON t.TrackId = il.TrackId " & _
  "LEFT JOIN Genre g ON g.GenreId = t.GenreId", False
If proj.ProjErr = "" Then
  Set sales = tables("Sales")
  sales.TblGen = True
  sales.TblKey = "InvoiceLineId"
  sales.Fields("InvoiceLineId").FldIsPrimaryKey = True
  sales.TblView = True
  sales.TblSrchType = "BOTH"
  sales.TblCaption = "Sales"
  sales.Fields("InvoiceDate").FldFmtType = "Date/Time"
  sales.Fields("InvoiceDate").FldDtFormat = 5
  sales.Fields("InvoiceDate").FldSearch = True
  sales.Fields("InvoiceDate").FldUseRange = True
  sales.Fields("BillingCountry").FldCaption = "Country"
  sales.Fields("BillingCountry").FldSearch = True
  sales.Fields("BillingCountry").FldBasicSearch = True
  sales.Fields("Genre").FldSearch = True
  sales.Fields("Track").FldBasicSearch = True
  sales.Fields("SaleYear").FldCaption = "Year"
  For j = 1 To sales.Fields.Count
    Set f = sales.Fields.Seq(j)
    Select Case f.FldName
      Case "UnitPrice", "Amount"
        f.FldFmtType = "Currency"
        f.FldNumDigits = 2
    End Select
  Next

  If proj.LoadReport("Sales by Country", "Sales") Then
    Set report = tables("Sales by Country")
    report.TblCaption = "Sales by country and year"
    report.TblRptShowDetails = True
    report.TblRptShowPageTotal = True
    report.TblRptShowGrandTotal = True
    report.TblRecPerPage = 50
    report.Fields("BillingCountry").FldGroupBy = 1
    report.Fields("InvoiceDate").FldGroupBy = 2
    report.Fields("InvoiceDate").FldGroupByType = "Year"
    report.Fields("InvoiceLineId").FldList = False
    report.Fields("SaleYear").FldList = False
    report.Fields("Quantity").FldRptAggSum = True
    report.Fields("Amount").FldRptAggSum = True
    report.Fields("UnitPrice").FldRptAggAvg = True
    report.Fields("UnitPrice").FldRptAggMax = True
  End If

  If proj.LoadChart("Sales by Genre", "Sales") Then
    Set chart = sales.Charts("Sales by Genre")
    chart.ChartXFldName = "Genre"
    chart.ChartYFldName = "Amount"
    chart.ChartType = 2
    chart.ChartCaption = "Sales by genre"
    chart.ChartSortType = 4
    chart.ChartHeight = 620
    chart.ChartXAxisValueMaxChar = 22
    chart.ChartPosition = 4
  End If
  If proj.LoadChart("Sales by Year", "Sales") Then
    Set chart = sales.Charts("Sales by Year")
    chart.ChartXFldName = "SaleYear"
    chart.ChartYFldName = "Amount"
    chart.ChartType = 4
    chart.ChartCaption = "Sales by year"
    chart.ChartXAxisName = "Year"
    chart.ChartYAxisName = "Sales"
    chart.ChartSortType = 1
    chart.ChartPosition = 1
  End If
End If
If proj.LoadChart("Invoices by Country", "Invoice") Then
  Set chart = tables("Invoice").Charts("Invoices by Country")
  chart.ChartXFldName = "BillingCountry"
  chart.ChartYFldName = "Total"
  chart.ChartType = 1
  chart.ChartCaption = "Invoice totals by country"
  chart.ChartSortType = 4
  chart.ChartXAxisValueRotation = 45
  chart.ChartShowValues = False
  chart.ChartWidth = 900
  chart.ChartHeight = 420
  chart.ChartPosition = 4
End If
If proj.LoadChart("Tracks by Media Type", "Track") Then
  Set chart = tables("Track").Charts("Tracks by Media Type")
  chart.ChartXFldName = "MediaTypeId"
  chart.ChartYFldName = "TrackId"
  chart.ChartType = 6
  chart.ChartCaption = "Tracks by media type"
  chart.ChartPosition = 4
End If

proj.Save projectFile
WScript.Echo "Demo settings applied to " & projectFile

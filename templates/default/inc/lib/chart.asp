<%
' Charts drawn by the server as SVG: column, bar, line, area, pie and doughnut charts of one
' series of values. The page fills a zvChart with its settings and points and writes what
' Render returns; no script runs in the browser (hover texts are SVG titles). Every text is
' encoded; colours and sizes come from the generated page, never from the request.

Const CHART_COLUMN = 1, CHART_BAR = 2, CHART_LINE = 3, CHART_AREA = 4, CHART_PIE = 5, CHART_DOUGHNUT = 6

Class zvChart
  Public Id, Kind, Width, Height, Caption, Background, BorderLeft, BorderTop, BorderBottom, BorderRight
  Public PlotBackground, PlotBorder, GridLines, GridColor, XName, XNameRotated, XMaxChars, XRotation
  Public YName, YNameRotated, YMin, YMax, ShowNames, ShowValues, ShowHover, Alpha, Palette, EmptyText
  Private labels, values, texts, count, drawHeight

  Private Sub Class_Initialize()
    Kind = CHART_COLUMN : Width = 550 : Height = 400 : Caption = ""
    Background = "#ffffff" : BorderLeft = "" : BorderTop = "" : BorderBottom = "" : BorderRight = ""
    PlotBackground = "#ffffff" : PlotBorder = "#94a3b8" : GridLines = 4 : GridColor = "#e2e8f0"
    XName = "" : XNameRotated = False : XMaxChars = 0 : XRotation = 0
    YName = "" : YNameRotated = True : YMin = 0 : YMax = 0
    ShowNames = True : ShowValues = True : ShowHover = True : Alpha = 100
    Palette = Array("#2563eb", "#16a34a", "#f59e0b", "#dc2626", "#7c3aed", "#0891b2", "#db2777", "#65a30d", "#ea580c", "#475569")
    EmptyText = ""
    count = 0
    ReDim labels(15)
    ReDim values(15)
    ReDim texts(15)
  End Sub

  Public Property Get PointCount()
    PointCount = count
  End Property

  ' One point: its label, its value (a number; Null counts as 0) and the value as shown.
  Public Sub AddPoint(label, value, text)
    If count > UBound(labels) Then
      ReDim Preserve labels(count * 2)
      ReDim Preserve values(count * 2)
      ReDim Preserve texts(count * 2)
    End If
    labels(count) = zvText(label)
    If IsNull(value) Or IsEmpty(value) Then values(count) = 0 Else values(count) = CDbl(value)
    texts(count) = zvText(text)
    count = count + 1
  End Sub

  ' The figure: caption, SVG and, for screen readers, the values as a table.
  Public Function Render()
    Dim s, st, i, body
    If Width < 120 Then Width = 120
    If Height < 120 Then Height = 120
    st = "max-width:" & CLng(Width) & "px;background:" & Background
    If BorderLeft <> "" Then st = st & ";border-left:1px solid " & BorderLeft
    If BorderTop <> "" Then st = st & ";border-top:1px solid " & BorderTop
    If BorderBottom <> "" Then st = st & ";border-bottom:1px solid " & BorderBottom
    If BorderRight <> "" Then st = st & ";border-right:1px solid " & BorderRight
    s = "<figure class=""zv-chart kind-" & KindName() & """ id=""chart-" & H(Id) & """ style=""" & st & """>"
    If Caption <> "" Then s = s & "<figcaption>" & H(Caption) & "</figcaption>"
    If count = 0 Then
      Render = s & "<p class=""chart-empty"">" & H(EmptyText) & "</p></figure>"
      Exit Function
    End If
    drawHeight = Height
    Select Case Kind
      Case CHART_PIE, CHART_DOUGHNUT : body = RoundChart()
      Case Else : body = AxisChart()
    End Select
    s = s & "<svg class=""chart-svg"" viewBox=""0 0 " & CLng(Width) & " " & CLng(drawHeight) & """ role=""img"" aria-label=""" & H(Caption) & """ data-kind=""" & KindName() & """ data-points=""" & count & """>" & body
    s = s & "</svg><table class=""visually-hidden""><caption>" & H(Caption) & "</caption>"
    For i = 0 To count - 1
      s = s & "<tr><th scope=""row"">" & H(labels(i)) & "</th><td>" & H(texts(i)) & "</td></tr>"
    Next
    Render = s & "</table></figure>"
  End Function

  Public Function KindName()
    Select Case Kind
      Case CHART_BAR : KindName = "bar"
      Case CHART_LINE : KindName = "line"
      Case CHART_AREA : KindName = "area"
      Case CHART_PIE : KindName = "pie"
      Case CHART_DOUGHNUT : KindName = "doughnut"
      Case Else : KindName = "column"
    End Select
  End Function

  ' A coordinate as SVG text: a decimal point, one decimal.
  Private Function N(x)
    N = Replace(CStr(Round(x, 1)), Mid(CStr(1.5), 2, 1), ".")
  End Function

  Private Function Color(i)
    Color = Palette(i Mod (UBound(Palette) + 1))
  End Function

  Private Function Opacity()
    Dim a
    a = Alpha
    If a <= 0 Or a > 100 Then a = 100
    Opacity = N(a / 100)
  End Function

  ' A label cut to the longest the axis shows.
  Private Function ShortLabel(t)
    ShortLabel = t
    If XMaxChars > 0 And Len(t) > XMaxChars Then ShortLabel = Left(t, XMaxChars) & "…"
  End Function

  ' A legend has more room than an axis: labels are cut only past 28 characters.
  Private Function LegendLabel(t)
    LegendLabel = t
    If Len(t) > 28 And XMaxChars < 28 Then LegendLabel = Left(t, 28) & "…"
  End Function

  Private Function Hover(i)
    Hover = ""
    If ShowHover Then Hover = "<title>" & H(labels(i) & ": " & texts(i)) & "</title>"
  End Function

  Private Function PointAttrs(i)
    PointAttrs = " class=""pt"" data-label=""" & H(labels(i)) & """ data-value=""" & H(InvariantText(values(i))) & """"
  End Function

  ' A round step for the value axis (1, 2, 2.5 or 5 times a power of ten).
  Private Function NiceStep(raw)
    Dim p, f
    If raw <= 0 Then NiceStep = 1 : Exit Function
    p = 10 ^ Int(Log(raw) / Log(10))
    f = raw / p
    If f <= 1 Then
      f = 1
    ElseIf f <= 2 Then
      f = 2
    ElseIf f <= 2.5 Then
      f = 2.5
    ElseIf f <= 5 Then
      f = 5
    Else
      f = 10
    End If
    NiceStep = f * p
  End Function

  Private Function TickText(v, stp)
    Dim d
    d = 0
    If stp < 1 Then d = 2
    If Abs(v) < 0.0000001 Then v = 0
    TickText = FormatNumber(v, d, -1, 0, -1)
  End Function

  ' Column, bar, line and area charts: a value axis with grid lines and one band per point.
  Private Function AxisChart()
    Dim s, i, lo, hi, stp, lines, ml, mr, mt, mb, pw, ph, band, v, x, y, y0, bw, maxLen, rot, horizontal
    Dim pts, t, ax, ay, anchor, lbl
    horizontal = (Kind = CHART_BAR)
    lo = 0 : hi = 0
    For i = 0 To count - 1
      If values(i) < lo Then lo = values(i)
      If values(i) > hi Then hi = values(i)
    Next
    lines = GridLines
    If lines < 1 Then lines = 4
    If YMax > YMin Then
      lo = YMin : hi = YMax
      stp = (hi - lo) / lines
    Else
      If hi = lo Then hi = lo + 1
      stp = NiceStep((hi - lo) / lines)
      lo = Int(lo / stp) * stp
      hi = -Int(-hi / stp) * stp
    End If
    maxLen = 0
    For i = 0 To count - 1
      If Len(ShortLabel(labels(i))) > maxLen Then maxLen = Len(ShortLabel(labels(i)))
    Next
    rot = XRotation Mod 360
    mt = 18 : mr = 18
    If ShowValues Then mt = 26
    If horizontal Then
      ml = 12
      If ShowNames Then ml = ml + maxLen * 6.6
      If ml > Width * 0.4 Then ml = Width * 0.4
      If YName <> "" Then ml = ml + 20
      mb = 30
      If XName <> "" Then mb = mb + 20
      If ShowValues Then mr = 60
    Else
      ml = 58
      If YName <> "" Then ml = ml + 20
      mb = 28
      If ShowNames And rot <> 0 Then mb = mb + maxLen * 6.2 * Abs(Sin(rot * 3.14159265 / 180))
      If mb > Height * 0.45 Then mb = Height * 0.45
      If XName <> "" Then mb = mb + 20
    End If
    pw = Width - ml - mr
    ph = Height - mt - mb
    s = "<rect class=""plot"" x=""" & N(ml) & """ y=""" & N(mt) & """ width=""" & N(pw) & """ height=""" & N(ph) & """ fill=""" & PlotBackground & """ stroke=""" & PlotBorder & """/>"
    ' Grid lines and the value axis's numbers.
    s = s & "<g class=""grid"" stroke=""" & GridColor & """>"
    t = ""
    For i = 0 To lines
      v = lo + stp * i
      If v > hi + stp / 1000 Then Exit For
      If horizontal Then
        x = ml + (v - lo) / (hi - lo) * pw
        s = s & "<line x1=""" & N(x) & """ y1=""" & N(mt) & """ x2=""" & N(x) & """ y2=""" & N(mt + ph) & """/>"
        t = t & "<text x=""" & N(x) & """ y=""" & N(mt + ph + 16) & """ text-anchor=""middle"">" & H(TickText(v, stp)) & "</text>"
      Else
        y = mt + ph - (v - lo) / (hi - lo) * ph
        s = s & "<line x1=""" & N(ml) & """ y1=""" & N(y) & """ x2=""" & N(ml + pw) & """ y2=""" & N(y) & """/>"
        t = t & "<text x=""" & N(ml - 6) & """ y=""" & N(y + 4) & """ text-anchor=""end"">" & H(TickText(v, stp)) & "</text>"
      End If
    Next
    s = s & "</g><g class=""ticks"">" & t & "</g>"
    band = (IIfValue(horizontal, ph, pw)) / count
    If horizontal Then
      y0 = ml + (ClampValue(0, lo, hi) - lo) / (hi - lo) * pw
    Else
      y0 = mt + ph - (ClampValue(0, lo, hi) - lo) / (hi - lo) * ph
    End If
    s = s & "<g class=""series"" fill=""" & Color(0) & """ fill-opacity=""" & Opacity() & """>"
    pts = ""
    For i = 0 To count - 1
      v = ClampValue(values(i), lo, hi)
      Select Case Kind
        Case CHART_BAR
          y = mt + band * i + band * 0.15
          x = ml + (v - lo) / (hi - lo) * pw
          s = s & "<rect" & PointAttrs(i) & " x=""" & N(Min2(x, y0)) & """ y=""" & N(y) & """ width=""" & N(Abs(x - y0)) & """ height=""" & N(band * 0.7) & """>" & Hover(i) & "</rect>"
        Case CHART_LINE, CHART_AREA
          x = ml + band * i + band / 2
          y = mt + ph - (v - lo) / (hi - lo) * ph
          pts = pts & " " & N(x) & "," & N(y)
        Case Else
          x = ml + band * i + band * 0.15
          y = mt + ph - (v - lo) / (hi - lo) * ph
          s = s & "<rect" & PointAttrs(i) & " x=""" & N(x) & """ y=""" & N(Min2(y, y0)) & """ width=""" & N(band * 0.7) & """ height=""" & N(Abs(y - y0)) & """>" & Hover(i) & "</rect>"
      End Select
    Next
    If Kind = CHART_LINE Or Kind = CHART_AREA Then
      If Kind = CHART_AREA Then
        s = s & "<polygon class=""area"" points=""" & N(ml + band / 2) & "," & N(y0) & pts & " " & N(ml + band * (count - 1) + band / 2) & "," & N(y0) & """/>"
      End If
      s = s & "<polyline class=""line"" fill=""none"" stroke=""" & Color(0) & """ stroke-width=""2.5"" points=""" & Trim(pts) & """/>"
      For i = 0 To count - 1
        v = ClampValue(values(i), lo, hi)
        x = ml + band * i + band / 2
        y = mt + ph - (v - lo) / (hi - lo) * ph
        s = s & "<circle" & PointAttrs(i) & " cx=""" & N(x) & """ cy=""" & N(y) & """ r=""4"" fill=""" & Color(0) & """ fill-opacity=""1"">" & Hover(i) & "</circle>"
      Next
    End If
    s = s & "</g>"
    ' Value labels and category names.
    t = ""
    For i = 0 To count - 1
      v = ClampValue(values(i), lo, hi)
      If horizontal Then
        y = mt + band * i + band / 2
        x = ml + (v - lo) / (hi - lo) * pw
        If ShowValues Then t = t & "<text class=""value"" x=""" & N(Max2(x, y0) + 4) & """ y=""" & N(y + 4) & """>" & H(texts(i)) & "</text>"
        If ShowNames Then t = t & "<text class=""name"" x=""" & N(ml - 6) & """ y=""" & N(y + 4) & """ text-anchor=""end"">" & H(ShortLabel(labels(i))) & "</text>"
      Else
        x = ml + band * i + band / 2
        y = mt + ph - (v - lo) / (hi - lo) * ph
        If ShowValues Then t = t & "<text class=""value"" x=""" & N(x) & """ y=""" & N(Min2(y, y0) - 6) & """ text-anchor=""middle"">" & H(texts(i)) & "</text>"
        If ShowNames Then
          ax = x : ay = mt + ph + 16
          If rot <> 0 Then
            t = t & "<text class=""name"" x=""" & N(ax) & """ y=""" & N(ay) & """ text-anchor=""end"" transform=""rotate(" & -rot & " " & N(ax) & " " & N(ay - 4) & ")"">" & H(ShortLabel(labels(i))) & "</text>"
          Else
            t = t & "<text class=""name"" x=""" & N(ax) & """ y=""" & N(ay) & """ text-anchor=""middle"">" & H(ShortLabel(labels(i))) & "</text>"
          End If
        End If
      End If
    Next
    s = s & "<g class=""labels"">" & t & "</g>"
    ' Axis names.
    If XName <> "" Then
      If XNameRotated Then
        s = s & "<text class=""axis-name x"" x=""" & N(ml + pw / 2) & """ y=""" & N(Height - 6) & """ text-anchor=""middle"" transform=""rotate(-90 " & N(ml + pw / 2) & " " & N(Height - 6) & ")"">" & H(XName) & "</text>"
      Else
        s = s & "<text class=""axis-name x"" x=""" & N(ml + pw / 2) & """ y=""" & N(Height - 6) & """ text-anchor=""middle"">" & H(XName) & "</text>"
      End If
    End If
    If YName <> "" Then
      If YNameRotated Then
        s = s & "<text class=""axis-name y"" x=""14"" y=""" & N(mt + ph / 2) & """ text-anchor=""middle"" transform=""rotate(-90 14 " & N(mt + ph / 2) & ")"">" & H(YName) & "</text>"
      Else
        s = s & "<text class=""axis-name y"" x=""4"" y=""" & N(mt - 6) & """>" & H(YName) & "</text>"
      End If
    End If
    AxisChart = s
  End Function

  ' Pie and doughnut charts: one slice per positive value, with a legend of names and shares.
  Private Function RoundChart()
    Dim s, i, total, cx, cy, r, a0, a1, x0, y0, x1, y1, large, mid, share, legendX, ly, lg, inner
    total = 0
    For i = 0 To count - 1
      If values(i) > 0 Then total = total + values(i)
    Next
    If total <= 0 Then RoundChart = "" : Exit Function
    legendX = Width
    If ShowNames Then legendX = Width * 0.58
    r = Min2(legendX, Height) / 2 - 16
    ' A pie narrower than the drawing is high leaves no band of empty space below it.
    drawHeight = Max2(2 * r + 32, IIfValue(ShowNames, count * 22 + 24, 0))
    If drawHeight > Height Then drawHeight = Height
    cx = legendX / 2
    cy = drawHeight / 2
    s = "<g class=""series"" fill-opacity=""" & Opacity() & """ stroke=""" & Background & """ stroke-width=""1.5"">"
    a0 = -3.14159265 / 2
    For i = 0 To count - 1
      If values(i) > 0 Then
        share = values(i) / total
        a1 = a0 + share * 2 * 3.14159265
        If share >= 0.99999 Then
          s = s & "<circle" & PointAttrs(i) & " cx=""" & N(cx) & """ cy=""" & N(cy) & """ r=""" & N(r) & """ fill=""" & Color(i) & """>" & Hover(i) & "</circle>"
        Else
          x0 = cx + r * Cos(a0) : y0 = cy + r * Sin(a0)
          x1 = cx + r * Cos(a1) : y1 = cy + r * Sin(a1)
          If share > 0.5 Then large = 1 Else large = 0
          s = s & "<path" & PointAttrs(i) & " fill=""" & Color(i) & """ d=""M" & N(cx) & "," & N(cy) & " L" & N(x0) & "," & N(y0) & " A" & N(r) & "," & N(r) & " 0 " & large & " 1 " & N(x1) & "," & N(y1) & " Z"">" & Hover(i) & "</path>"
        End If
        a0 = a1
      End If
    Next
    s = s & "</g>"
    inner = 0
    If Kind = CHART_DOUGHNUT Then
      inner = r * 0.56
      s = s & "<circle class=""hole"" cx=""" & N(cx) & """ cy=""" & N(cy) & """ r=""" & N(inner) & """ fill=""" & Background & """/>"
    End If
    ' Shares on the slices big enough to hold them.
    If ShowValues Then
      s = s & "<g class=""labels"">"
      a0 = -3.14159265 / 2
      For i = 0 To count - 1
        If values(i) > 0 Then
          share = values(i) / total
          a1 = a0 + share * 2 * 3.14159265
          mid = (a0 + a1) / 2
          If share >= 0.04 Then
            lg = (r + inner) / 2
            If inner = 0 Then lg = r * 0.66
            s = s & "<text class=""share"" x=""" & N(cx + lg * Cos(mid)) & """ y=""" & N(cy + lg * Sin(mid) + 4) & """ text-anchor=""middle"">" & H(FormatPercent(share, 0)) & "</text>"
          End If
          a0 = a1
        End If
      Next
      s = s & "</g>"
    End If
    If ShowNames Then
      s = s & "<g class=""legend"">"
      ly = Max2(12, cy - count * 11)
      For i = 0 To count - 1
        If ly > drawHeight - 8 Then Exit For
        s = s & "<rect x=""" & N(legendX) & """ y=""" & N(ly - 10) & """ width=""12"" height=""12"" rx=""2"" fill=""" & Color(i) & """/>"
        s = s & "<text x=""" & N(legendX + 18) & """ y=""" & N(ly) & """>" & H(LegendLabel(labels(i))) & " <tspan class=""value"">" & H(texts(i)) & "</tspan></text>"
        ly = ly + 22
      Next
      s = s & "</g>"
    End If
    RoundChart = s
  End Function

  Private Function Min2(a, b)
    If a < b Then Min2 = a Else Min2 = b
  End Function

  Private Function Max2(a, b)
    If a > b Then Max2 = a Else Max2 = b
  End Function

  Private Function ClampValue(v, lo, hi)
    ClampValue = v
    If v < lo Then ClampValue = lo
    If v > hi Then ClampValue = hi
  End Function
End Class
%>

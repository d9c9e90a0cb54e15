' Creates a project through the automation classes, sets a few settings, saves it as a
' project file and reads it back into a second project object.
'   vareru run examples/new_project.vbs [out.xml]
Option Explicit

Dim file
If WScript.Arguments.Count > 0 Then file = WScript.Arguments(0) Else file = "demo-project.xml"

Dim proj
Set proj = CreateObject("vareru.DIZ")
proj.AddProj "Music store"
proj.RecPerPage = 25
proj.BodyTitle = "Chinook & friends"
proj.AddExtension "charts", "charts.zip"

' Every setting lives in the property bag, in the order of the setting table.
Dim p, shown
shown = 0
For Each p In proj.Properties
  If p.FileSave And shown < 3 Then
    WScript.Echo p.Name & " (" & p.DataType & ") = " & p.Value
    shown = shown + 1
  End If
Next

proj.Save file

Dim copy
Set copy = CreateObject("vareru.DIZ")
copy.Load file
' A project file without a database loads its settings and says so.
WScript.Echo "loaded:", copy.ProjName, copy.RecPerPage, copy.BodyTitle
WScript.Echo "message:", copy.ProjErr

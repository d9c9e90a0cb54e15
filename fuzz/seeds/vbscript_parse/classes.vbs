' Classes: fields, properties, default members, Me, initialise and terminate, references.
Class Counter
  Private mCount
  Public Name
  Public Items(2)
  Private Sub Class_Initialize()
    mCount = 0
    Name = "ctr"
    WScript.Echo "init"
  End Sub
  Private Sub Class_Terminate()
    WScript.Echo "terminate " & Name
  End Sub
  Public Default Property Get Count()
    Count = mCount
  End Property
  Public Property Let Count(v)
    mCount = v
  End Property
  Public Function Inc(by)
    mCount = mCount + by
    Set Inc = Me
  End Function
  Private Function Secret()
    Secret = "secret"
  End Function
  Public Function Reveal()
    Reveal = Secret() & " " & Me.Secret
  End Function
  Property Get Item(i)
    Item = "item" & i
  End Property
End Class
Dim c, d
Set c = New Counter
c.Inc(2).Inc 3
WScript.Echo c.Count, c, TypeName(c), CStr(c = 5), c + 1
c.Count = 10
WScript.Echo c.Count, c.Reveal
c.Name = "first"
c.Items(1) = "one"
WScript.Echo c.Items(1), c.Item(7), UBound(c.Items)
Set d = c
WScript.Echo CStr(d Is c), CStr(c Is Nothing)
Set c = Nothing
WScript.Echo "after c"
Set d = Nothing
WScript.Echo "after d"
With New Counter
  .Name = "with"
  .Inc 4
  WScript.Echo .Count
End With
WScript.Echo "after with"
Class Node
  Public Value, NextNode
End Class
Dim head, k, nd : Set head = Nothing
For k = 1 To 3
  Set nd = New Node
  nd.Value = k
  Set nd.NextNode = head
  Set head = nd
Next
k = ""
Do Until head Is Nothing
  k = k & head.Value
  Set head = head.NextNode
Loop
WScript.Echo "list", k
Sub Bump(ByRef n) : n = n + 1 : End Sub
Dim arr(1) : arr(0) = 1
Bump arr(0)
Set c = New Counter
c.Count = 7
Bump c.Count
WScript.Echo "byref element", arr(0), "property", c.Count
Dim o
Set o = c
o.Nope

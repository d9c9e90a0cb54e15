Option Explicit
Dim i, s, a(2, 3)
For i = 10 To 1 Step -2 : s = s & i : Next
For Each i In Array(1, "x", #2006-03-07 09:05#) : If i = "x" Then Exit For
Next
Do While i < 3 : i = i + 1 : Loop
Do : i = i - 1 : Loop Until i <= 0
While i : i = False : Wend
Select Case s
  Case "a", "b" : s = Empty
  Case Else
    ReDim Preserve a(2, 4) : Erase a
End Select

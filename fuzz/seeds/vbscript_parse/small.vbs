Class A : Public Default Property Get P(i) : P = i & "x" : End Property : End Class
Dim o : Set o = New A : x = o(1) & #1/2/2003# & &HFF& & 1.5E3 & [a b] _
  & "q""q" : If x Then y = 1 Else y = 2
With o : .P(1) = 2 : End With : On Error Resume Next : ReDim Preserve z(3, 4)

Function F(ByVal a, ByRef b, c())
  On Error Resume Next
  F = a ^ -b Mod 3 \ 2 & "t" Imp Not a Eqv b Xor c Or a And b Is Nothing
  Exit Function
End Function
Sub S : Call F(1, 2, x) : F (1), 2, y : On Error GoTo 0 : End Sub
Private Const K = -&O17&, N = "n"""
Public Default Sub G : End Sub

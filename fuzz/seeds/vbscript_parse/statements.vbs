' Every statement of the language once; run by `vareru run` too (exits with code 3).
Option Explicit
Dim a, b(2), i, s, c, m, n, x
Private p1
Public p2
Const PI = 3.14, NAME = "x"
a = 10
b(0) = "zero" : b(1) = 1 : b(2) = True
For i = 0 To UBound(b)
  WScript.Echo i, b(i), TypeName(b(i))
Next
For i = 10 To 1 Step -3 : s = s & i & "," : Next
WScript.Echo s
For Each x In Array(1, "two", 3.5)
  WScript.Echo "each", x
  If x = "two" Then Exit For
Next
i = 0
Do While i < 3
  i = i + 1
Loop
WScript.Echo "do while", i
Do
  i = i - 1
Loop Until i <= 0
WScript.Echo "loop until", i
Do Until i = 5 : i = i + 1 : Loop
Do
  i = i + 1
  If i > 8 Then Exit Do
Loop While True
WScript.Echo "exit do", i
While i > 0 : i = i - 2 : Wend
WScript.Echo "wend", i
Select Case 3
  Case 1, 2 : WScript.Echo "one or two"
  Case 3, 4
    WScript.Echo "three or four"
  Case Else
    WScript.Echo "else"
End Select
Select Case "b"
  Case "a" : WScript.Echo "a"
  Case Else : WScript.Echo "else b"
End Select
If a > 5 Then WScript.Echo "big" Else WScript.Echo "small"
If a = 1 Then
  WScript.Echo "1"
ElseIf a = 10 Then
  WScript.Echo "10"
Else
  WScript.Echo "other"
End If
Function Fact(n)
  If n <= 1 Then
    Fact = 1
    Exit Function
  End If
  Fact = n * Fact(n - 1)
End Function
WScript.Echo Fact(10), TypeName(Fact(10)), Fact(20)
Sub Swap(ByRef p, ByVal q)
  Dim t : t = p : p = q : q = t
  Exit Sub
  WScript.Echo "not reached"
End Sub
m = 1 : n = 2
Swap m, n
WScript.Echo m, n
m = 1
Call Swap(m, n)
WScript.Echo m, n
m = 1
Swap (m), n
WScript.Echo m, n
ReDim c(3)
c(3) = "last"
ReDim Preserve c(5)
WScript.Echo UBound(c), c(3), IsEmpty(c(5))
Dim d(1, 2)
d(1, 2) = "corner"
WScript.Echo UBound(d, 1), UBound(d, 2), d(1, 2)
Erase d
WScript.Echo IsEmpty(d(1, 2)), UBound(d, 2)
Class Box
  Private mValue
  Public Label
  Private Sub Class_Initialize() : mValue = 0 : End Sub
  Private Sub Class_Terminate() : WScript.Echo "box gone" : End Sub
  Public Default Property Get Value() : Value = mValue : End Property
  Public Property Let Value(v) : mValue = v : End Property
  Public Property Set Inner(o) : Set mValue = o : End Property
  Public Property Get Inner() : Set Inner = mValue : End Property
  Property Get Doubled
    Doubled = mValue * 2
    Exit Property
  End Property
End Class
Dim bx : Set bx = New Box
bx.Value = 21
WScript.Echo bx, bx.Doubled, TypeName(bx)
With bx
  .Label = "boxed"
  WScript.Echo .Label, .Value
End With
Set bx = Nothing
On Error Resume Next
x = 1 / 0
WScript.Echo "caught", Err.Number, Err.Description
On Error GoTo 0
Stop
Randomize 7
WScript.Echo PI, NAME
WScript.Quit 3
WScript.Echo "not reached"

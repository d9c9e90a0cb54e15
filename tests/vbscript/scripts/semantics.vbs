' Loops that change their variable, nested exits, arrays of arrays, ByRef rules, errors in If conditions.
Dim x, y, a, i, j, s
For x = 0 To 1 Step 0.25 : s = s & x & " " : Next
WScript.Echo s
s = ""
For i = 1 To 10
  If i = 3 Then i = i + 2
  s = s & i
Next
WScript.Echo s, i
s = ""
For i = 1 To 3
  For j = 1 To 3
    If j = 2 Then Exit For
    s = s & i & j & " "
  Next
Next
WScript.Echo s
Function MakeArr()
  MakeArr = Array(Array(1, 2), Array(3, 4))
End Function
a = MakeArr()
WScript.Echo a(1)(0), MakeArr()(0)(1), UBound(MakeArr())
If Not IsEmpty(a) Then WScript.Echo "not empty" : WScript.Echo "second" Else WScript.Echo "no"
Rem a remark
WScript.Echo "cont" & _
   "inued", 1.5 & "", 10 / 4, 1E+20, 123456789012345, 0.000001
Select Case "Abc"
Case "abc" : WScript.Echo "lower"
Case "Abc" : WScript.Echo "exact"
End Select
x = Empty
WScript.Echo CStr(x = ""), CStr(x = 0), CStr(IsEmpty(x)), Len(x)
Function Twice(n)
  Twice = n * 2
End Function
WScript.Echo Twice(Twice(3)), Twice((4))
y = 5
Sub AddOne(v) : v = v + 1 : End Sub
AddOne y : AddOne (y) : Call AddOne(y)
WScript.Echo y
Dim arr(2)
arr(0) = 1
AddOne arr(0)
WScript.Echo arr(0)
s = ""
Do
  s = s & "x"
  If Len(s) >= 3 Then Exit Do
Loop
WScript.Echo s
On Error Resume Next
x = 1
x = Twice("a")
WScript.Echo "err", Err.Number, x
Err.Clear
If 1 / 0 = 1 Then WScript.Echo "in then" Else WScript.Echo "in else"
WScript.Echo "after if", Err.Number
On Error GoTo 0
WScript.Echo CStr(#1/1/2000 10:30:00 PM#), CStr(#10:30#), IsNull(Null = Null), CStr(IsNull(Null = 1))
WScript.Echo 5 \ 2 * 2, 2 * 5 \ 2, 7 Mod 3 * 2, -3 Mod 2, 2 + 3 & 4, "a" & 2 + 3
WScript.Echo 1 < 2 = True, Not 1 = 2
If x Then : WScript.Echo "a" : End If
If x Then WScript.Echo "b" : End If
If x Then WScript.Echo "d" Else : WScript.Echo "e"
If Not x Then WScript.Echo "f" Else WScript.Echo "g" : WScript.Echo "h"

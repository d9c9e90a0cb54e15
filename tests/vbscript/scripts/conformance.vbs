' Rules of the language that scripts written for other engines rely on; each line prints a
' label and what the rule gives.
Dim n, i, v, d, hi, r, property
Set d = CreateObject("Scripting.Dictionary") : d.Add "k1", 1 : d.Add "k2", 2

' For converts its bounds and step to numbers once, when the loop starts.
n = 0 : For i = 1 To "3" : n = n + 1 : If n > 9 Then Exit For
Next : WScript.Echo "for to text", n
n = 0 : For i = "1" To 3 : n = n + 1 : If n > 9 Then Exit For
Next : WScript.Echo "for from text", n
n = 0 : For i = "2" To "10" : n = n + 1 : If n > 20 Then Exit For
Next : WScript.Echo "for texts compare as numbers", n
n = 0 : For i = 1 To 3 Step "1" : n = n + 1 : If n > 9 Then Exit For
Next : WScript.Echo "for step text", n

' Under On Error Resume Next an error in a loop or Select header goes on into the body once.
On Error Resume Next
n = 0 : Do While CInt("x") : n = n + 1 : Exit Do : Loop : WScript.Echo "do while error", n, Err.Number : Err.Clear
n = 0 : Do Until CInt("x") : n = n + 1 : Exit Do : Loop : WScript.Echo "do until error", n, Err.Number : Err.Clear
n = 0 : While CInt("x") : n = n + 1 : i = 0 : Wend : WScript.Echo "while error", n, Err.Number : Err.Clear
n = 0 : For Each v In 5 : n = n + 1 : Next : WScript.Echo "for each non-collection", n, Err.Number : Err.Clear
n = 0 : For i = CInt("x") To 3 : n = n + 1 : Next : WScript.Echo "for from error", n, Err.Number : Err.Clear
n = 0 : For i = 1 To CInt("x") : n = n + 1 : Next : WScript.Echo "for to error", n, Err.Number : Err.Clear
n = 0
Select Case CInt("x")
Case 1 : n = 1
Case Else : n = 2
End Select
WScript.Echo "select subject error", n, Err.Number : Err.Clear
n = 0
Select Case 1
Case CInt("x") : n = 1
Case Else : n = 2
End Select
WScript.Echo "case value error", n, Err.Number : Err.Clear
On Error GoTo 0

' A For Each that runs to its end leaves the variable Empty; Exit For keeps the item.
For Each v In d : Next : WScript.Echo "for each collection end", TypeName(v)
For Each v In Array(1, 2) : Next : WScript.Echo "for each array end", TypeName(v)
For Each v In d : If v = "k1" Then Exit For
Next : WScript.Echo "for each exit", v

' A number stops at its digits, a word after it being the next token; "&h" opens a number
' only when a hex digit follows.
hi = "there"
v = 1
WScript.Echo "number then word", v=1or v=2, 1or 2, 2and 3
WScript.Echo "x" &hi, &h01or&h02, &o7or&o10, TypeName(&h10&), TypeName(&h7FFF&), TypeName(&h8000&), TypeName(&hFFFF), &h10000&

' Words that are names in their place.
property = 1 : WScript.Echo "property variable", property
Sub UsesProperty : Dim property : property = 2 : WScript.Echo "property local", property : End Sub
UsesProperty
Class Bag
  Public [rem], Item
End Class
Dim box : Set box = New Bag
box.rem = 3 : WScript.Echo "member rem", box.rem

' End and Case without a separator; procedures declared inside a block of module code.
Sub EndSameLine
  r = 100 End Sub
Sub OneLine() r = r + 1 End Sub
EndSameLine : OneLine : WScript.Echo "one-line procedures", r
Select Case 1
Case 1  r = 200
Case 2  r = 300
End Select
WScript.Echo "case without colon", r
If r > 0 Then
  Sub DeclaredInIf
    WScript.Echo "sub declared in if"
  End Sub
  Function TwiceInIf(a)
    TwiceInIf = a * 2
  End Function
End If
DeclaredInIf : WScript.Echo "function declared in if", TwiceInIf(4)

' Comparisons written with the signs the other way round.
WScript.Echo "reversed comparisons", 2 => 1, 1 =< 2, 1 >< 2, 2 =< 1

' Parentheses around a callee leave it the callee.
Function AddOne(a) : AddOne = a + 1 : End Function
Dim arr : arr = Array(5, 6)
WScript.Echo "parenthesised callees", ((arr))(1), (AddOne)(1)
Call (((AddOne))) (arr(0))
WScript.Echo "call parenthesised", Err.Number

' Randomize has no value: used as one it compiles and raises Type mismatch.
On Error Resume Next
v = Randomize(0)
WScript.Echo "randomize as value", Err.Number : Err.Clear
On Error GoTo 0

' Values and conversions.
WScript.Echo "single meets double", CSng(0.1) = 0.1, 0.1 = CSng(0.1), CSng(0.1) < 0.1, CSng(0.1) > 0.1, CSng(0.5) = 0.5
WScript.Echo "true and false words", CBool("#TRUE#"), CBool("#FALSE#")
If "#TRUE#" Then WScript.Echo "if true word"
Class WithDefault
  Public Default Property Get Value() : Value = 42 : End Property
End Class
Dim o : Set o = New WithDefault
WScript.Echo "default property call", o()
WScript.Echo "array before dim", TypeName(lateArray)
Dim lateArray(3)
WScript.Echo "array after dim", TypeName(lateArray)
On Error Resume Next
Dim nothingHere : Set nothingHere = Nothing
nothingHere.Foo
WScript.Echo "member of nothing", Err.Number : Err.Clear

' Err.Raise keeps what was not cleared, maps system error codes, and the engine's own errors
' reset the help fields.
Err.Raise 6, "src", "desc"
Err.Raise 5
WScript.Echo "raise keeps source", Err.Number, Err.Source, Err.Description : Err.Clear
Err.Raise &h8007000E&
WScript.Echo "raise system code", Err.Number, Err.Description : Err.Clear
Err.Raise &h10000&
WScript.Echo "raise out of range", Err.Number : Err.Clear
Err.Raise 1, "s", "d", "help.chm", 7
v = 1 / 0
WScript.Echo "engine error resets help", Err.Number, "[" & Err.HelpFile & "]", Err.HelpContext : Err.Clear

' Runtime library (its functions' cases are in the case tables).
Dim fixedList(3)
ReDim fixedList("abc")
WScript.Echo "redim fixed", Err.Number : Err.Clear
On Error GoTo 0
WScript.Echo "message box constants", vbMsgBoxHelpButton, vbMsgBoxSetForeground, vbMsgBoxRight, vbMsgBoxRtlReading
Dim re
' A script class of a built-in class's name replaces it for New (and only for New).
Class RegExp
  Public Function Test(s) : Test = "script class" : End Function
End Class
Set re = New RegExp
WScript.Echo "script class RegExp", re.Test("a"), TypeName(CreateObject("VBScript.RegExp"))

' Result type and value of each operator on a table of operands.
Sub P(label, x)
 On Error Resume Next
 WScript.Echo label & " => " & TypeName(x) & " " & x
End Sub
Dim e
P "1 + 1", 1 + 1
P "32767 + 1", 32767 + 1
P "2147483647 + 1", 2147483647 + 1
P "CByte(200) + CByte(100)", CByte(200) + CByte(100)
P "CByte(2) + CByte(3)", CByte(2) + CByte(3)
P "True + True", True + True
P """1"" + 2", "1" + 2
P """1"" + ""2""", "1" + "2"
P "e + ""a""", e + "a"
P "e + 1", e + 1
P "e + e", e + e
P "CSng(1.5) + 1", CSng(1.5) + 1
P "CSng(1.5) + CLng(1)", CSng(1.5) + CLng(1)
P "CCur(1.5) + 1.5", CCur(1.5) + 1.5
P "CCur(1.5) * 2", CCur(1.5) * 2
P "#1/1/2000# + 1", #1/1/2000# + 1
P "#1/2/2000# - #1/1/2000#", #1/2/2000# - #1/1/2000#
P "7 \ 2", 7 \ 2
P "7.5 \ 2", 7.5 \ 2
P "7 Mod 2.5", 7 Mod 2.5
P "-7 Mod 3", -7 Mod 3
P "2 ^ 3 ^ 2", 2 ^ 3 ^ 2
P "-2 ^ 2", -2 ^ 2
P "5 / 2", 5 / 2
P "CSng(5) / CSng(2)", CSng(5) / CSng(2)
P "1 = ""1""", 1 = "1"
P "2 < ""10""", 2 < "10"
P """2"" < ""10""", "2" < "10"
P "e = 0", e = 0
P "e = """"", e = ""
P "Null & ""a""", Null & "a"
P "3 And 5", 3 And 5
P "True And 5", True And 5
P "Null Or True", Null Or True
P "Null And False", Null And False
P "Not 5", Not 5
P "Not True", Not True
P "CByte(3) And CByte(1)", CByte(3) And CByte(1)
P "1 & 2", 1 & 2
P "-32768", -32768
P "- (-32768)", - (-32768)
P "5 Xor 3", 5 Xor 3
P "0 Eqv 0", 0 Eqv 0
P "5 Imp 3", 5 Imp 3
P "CDbl(1) + CByte(1)", CDbl(1) + CByte(1)
P """a"" < ""B""", "a" < "B"
P "1.5 + ""2.5""", 1.5 + "2.5"
P "True + 1", True + 1
P "CByte(255) * 2", CByte(255) * 2
P "-CByte(5)", -CByte(5)
P "10 \ CByte(3)", 10 \ CByte(3)
P "CSng(2) * CLng(3)", CSng(2) * CLng(3)
P "CCur(10) / 4", CCur(10) / 4
P "#1/1/2000# * 1", #1/1/2000# * 1
P "Null + 1", Null + 1
P "Null And True", Null And True
P "False And Null", False And Null
P "Null Or False", Null Or False
P "Null Imp True", Null Imp True
P "False Imp Null", False Imp Null
P "Not Null", Not Null
P "Empty & 1", Empty & 1
P "-Empty", -Empty
P "CByte(1) - CByte(2)", CByte(1) - CByte(2)
P "32767 * 2", 32767 * 2
P "2147483647 * 2", 2147483647 * 2
P "-2147483648 \ 1", -2147483648 \ 1
P "&H7FFF + 1", &H7FFF + 1
P """10"" > 9", "10" > 9
P "Empty < ""a""", Empty < "a"
P "1 = 1.0", 1 = 1.0
P "True = -1", True = -1
P "#1/1/2000# > 36000", #1/1/2000# > 36000
P "CInt(-2.5)", CInt(-2.5)
P "CLng(""&HFF"")", CLng("&HFF")
P "CStr(1E+16)", CStr(1E+16)
P "CStr(0.1 + 0.2)", CStr(0.1 + 0.2)
P "CDbl(""1,000.5"")", CDbl("1,000.5")
P "CBool(""0"")", CBool("0")
P "CCur(""1.23456"")", CCur("1.23456")
P "Len(12.5)", Len(12.5)
P "Len(Null)", Len(Null)
P "Chr(65) & ChrW(955)", Chr(65) & ChrW(955)
P "AscW(ChrW(955))", AscW(ChrW(955))
P "IsNumeric(""1e3"")", IsNumeric("1e3")
P "IsNumeric(""abc"")", IsNumeric("abc")
P "IsNumeric(Empty)", IsNumeric(Empty)
P "IsEmpty(Empty)", IsEmpty(Empty)
P "LBound(Array(1,2))", LBound(Array(1,2))
P "UBound(Array())", UBound(Array())
P "VarType(CCur(1))", VarType(CCur(1))
P "vbTab & vbLf = Chr(9) & Chr(10)", vbTab & vbLf = Chr(9) & Chr(10)
P "vbTextCompare + vbBinaryCompare", vbTextCompare + vbBinaryCompare
P "vbObjectError", vbObjectError

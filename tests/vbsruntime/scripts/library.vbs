' Exercises the whole runtime library as a command-line script would: run as
'   vareru run library.vbs /mode:report /quiet first second < library.in
Option Explicit

Sub Show(label, value)
  WScript.Echo label & ": " & value
End Sub

' ---- host: arguments, standard input, dialogs
Dim args : Set args = WScript.Arguments
Show "arguments", args.Count & " named " & args.Named.Count & " unnamed " & args.Unnamed.Count
Show "mode", args.Named("mode") & " quiet=" & args.Named.Exists("quiet") & " missing=" & IsEmpty(args.Named("missing"))
Show "first unnamed", args.Unnamed(0)
Dim line, lines : lines = 0
Do Until WScript.StdIn.AtEndOfStream
  line = WScript.StdIn.ReadLine
  lines = lines + 1
  Show "stdin " & lines, line
Loop
Show "interactive", WScript.Interactive
Show "msgbox", MsgBox("Continue with the report?", vbYesNo + vbDefaultButton2, "Report")
Show "inputbox", InputBox("Title of the report?", "Report", "Monthly")

' ---- strings
Dim s : s = "The quick brown fox"
Show "case", UCase(Left(s, 3)) & LCase(Mid(s, 4, 6)) & Right(s, 3)
Show "search", InStr(s, "quick") & " " & InStr(1, s, "BROWN", vbTextCompare) & " " & InStrRev(s, "o")
Show "replace", Replace(s, "o", "0", 1, 1)
Dim words : words = Split(s)
Show "split/join", UBound(words) & " " & Join(words, "+")
Show "filter", Join(Filter(words, "o"), ",")
Show "trim", "[" & Trim("  padded  ") & "] [" & Space(2) & "] [" & String(3, "*") & "]"
Show "reverse", StrReverse("stressed") & " " & StrComp("a", "B", vbTextCompare) & " " & Len("naïve")
Show "escape", Escape("a b&c") & " " & Unescape("%41%u0042")
Show "chars", Asc("A") & " " & Chr(66) & " " & AscW(ChrW(955)) & " " & Hex(255) & " " & Oct(8)

' ---- math
Show "math", Abs(-2.5) & " " & Int(-2.5) & " " & Fix(-2.5) & " " & Round(2.5) & " " & Round(3.14159, 2) & " " & Sgn(-7)
Show "roots", Sqr(16) & " " & Round(Exp(1), 5) & " " & Round(Log(100) / Log(10), 5) & " " & Round(Atn(1) * 4, 6)
Dim r1, r2 : r1 = Rnd(-3) : r2 = Rnd(-3)
Show "rnd repeats", (r1 = r2) & " " & (Rnd >= 0 And Rnd < 1)
Show "rgb", RGB(255, 128, 0)

' ---- dates
Dim d : d = DateSerial(2006, 3, 7) + TimeSerial(21, 5, 7)
Show "date", d & " | " & FormatDateTime(d, vbLongDate) & " | " & FormatDateTime(d, vbShortTime)
Show "parts", Year(d) & "-" & Month(d) & "-" & Day(d) & " " & Hour(d) & ":" & Minute(d) & ":" & Second(d) & " " & WeekdayName(Weekday(d)) & " " & MonthName(Month(d), True)
Show "add", DateAdd("m", 1, #1/31/2006#) & " " & DateAdd("h", -22, d)
Show "diff", DateDiff("d", #1/1/2006#, d) & " " & DateDiff("m", #12/15/2005#, d) & " " & DatePart("ww", d) & " " & DatePart("q", d)
Show "values", DateValue("March 7, 2006") & " " & TimeValue("9:05 PM") & " " & IsDate("2006-03-07") & " " & IsDate("nonsense")

' ---- formatting
Show "numbers", FormatNumber(1234567.891) & " " & FormatNumber(-0.5, 1, vbFalse, vbTrue) & " " & FormatCurrency(-1234.5) & " " & FormatPercent(0.256, 1)
Show "locale", GetLocale() & " " & SetLocale(1031) & " " & GetLocale() & " " & SetLocale(1033)

' ---- arrays and types
Dim a : a = Array(1, "two", 3.5, Null, Nothing)
Show "types", TypeName(a) & " " & VarType(a) & " " & TypeName(a(1)) & " " & TypeName(a(2)) & " " & IsNull(a(3)) & " " & IsObject(a(4))
ReDim b(2, 3)
Show "bounds", LBound(b) & " " & UBound(b) & " " & UBound(b, 2)
Erase b
Show "engine", ScriptEngine() & " " & ScriptEngineMajorVersion() & "." & ScriptEngineMinorVersion() & " " & IsNumeric("1e3")

' ---- dynamic code
Dim n : n = 6
Show "eval", Eval("n * 7") & " " & Eval("n = 6")
Execute "n = n + 1"
ExecuteGlobal "Function Square(x) : Square = x * x : End Function"
Show "execute", n & " " & Square(n)
Dim sq : Set sq = GetRef("Square")
Show "getref", sq(9)

' ---- Dictionary
Dim dict : Set dict = CreateObject("Scripting.Dictionary")
dict.CompareMode = vbTextCompare
dict.Add "apple", 3
dict.Add "Banana", 5
dict("cherry") = 7
dict.Key("apple") = "Apricot"
Dim k, listing : listing = ""
For Each k In dict : listing = listing & k & "=" & dict(k) & " " : Next
Show "dictionary", dict.Count & " " & listing & dict.Exists("BANANA")
dict.Remove "banana"
Show "after remove", Join(dict.Keys, ",") & " " & Join(dict.Items, ",")
On Error Resume Next
dict.Add "CHERRY", 1
Show "duplicate key", Err.Number & " " & Err.Description
Err.Clear
On Error GoTo 0

' ---- RegExp
Dim re : Set re = New RegExp
re.Pattern = "(\w+)@(\w+)\.com"
re.Global = True
re.IgnoreCase = True
Dim m, found : found = ""
For Each m In re.Execute("Mail ann@example.com or BOB@test.COM today")
  found = found & m.Value & " at " & m.FirstIndex & " user " & m.SubMatches(0) & "; "
Next
Show "matches", found
Show "regex replace", re.Replace("ann@example.com", "$2:$1")
Show "regex test", re.Test("nobody") & " " & CreateObject("VBScript.RegExp").Test("anything")

' ---- FileSystemObject
Dim fso : Set fso = CreateObject("Scripting.FileSystemObject")
Dim base : base = fso.BuildPath(fso.GetSpecialFolder(2), "vareru-library-" & fso.GetTempName())
fso.CreateFolder base
Dim ts : Set ts = fso.CreateTextFile(fso.BuildPath(base, "notes.txt"))
ts.WriteLine "line one"
ts.WriteLine "line two"
ts.Close
Set ts = fso.OpenTextFile(base & "\notes.txt", 8)
ts.Write "line three"
ts.Close
Set ts = fso.OpenTextFile(base & "/notes.txt")
Do Until ts.AtEndOfStream
  Show "file line " & ts.Line, ts.ReadLine
Loop
ts.Close
fso.CopyFile base & "\notes.txt", base & "\copy.txt"
fso.CreateFolder base & "\sub"
fso.MoveFile base & "\copy.txt", base & "\sub\"
Dim folder : Set folder = fso.GetFolder(base)
Show "folder", folder.Files.Count & " file, " & folder.SubFolders.Count & " folder, size " & folder.Size
Show "file", fso.GetFile(base & "\sub\copy.txt").Size & " " & fso.GetBaseName(base & "\sub\copy.txt") & " " & fso.GetExtensionName("copy.txt")
On Error Resume Next
fso.OpenTextFile base & "\missing.txt"
Show "missing file", Err.Number & " " & Err.Description
Err.Clear
fso.GetFolder base & "\missing"
Show "missing folder", Err.Number & " " & Err.Description
Err.Clear
On Error GoTo 0
fso.DeleteFolder base
Show "cleaned up", Not fso.FolderExists(base)

WScript.Quit 0

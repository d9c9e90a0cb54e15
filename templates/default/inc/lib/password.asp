<%
' Password hashing of the application: PBKDF2 with HMAC-SHA-256, written in the script language
' itself so the application runs on any classic ASP server without a component. Words of 32
' bits are kept in Longs (And, Or, Xor work on them); sums and rotations go through Doubles,
' which hold 2^32 exactly.

Dim zvPw2(31), zvShaK(63), zvShaReady

Sub zvShaInit()
  Dim i, k
  If zvShaReady Then Exit Sub
  zvPw2(0) = 1
  For i = 1 To 30
    zvPw2(i) = zvPw2(i - 1) * 2
  Next
  zvPw2(31) = &H80000000
  k = Split("428a2f98 71374491 b5c0fbcf e9b5dba5 3956c25b 59f111f1 923f82a4 ab1c5ed5 d807aa98 12835b01 243185be 550c7dc3 72be5d74 80deb1fe 9bdc06a7 c19bf174 e49b69c1 efbe4786 0fc19dc6 240ca1cc 2de92c6f 4a7484aa 5cb0a9dc 76f988da 983e5152 a831c66d b00327c8 bf597fc7 c6e00bf3 d5a79147 06ca6351 14292967 27b70a85 2e1b2138 4d2c6dfc 53380d13 650a7354 766a0abb 81c2c92e 92722c85 a2bfe8a1 a81a664b c24b8b70 c76c51a3 d192e819 d6990624 f40e3585 106aa070 19a4c116 1e376c08 2748774c 34b0bcb5 391c0cb3 4ed8aa4a 5b9cca4f 682e6ff3 748f82ee 78a5636f 84c87814 8cc70208 90befffa a4506ceb bef9a3f7 c67178f2")
  For i = 0 To 63
    zvShaK(i) = CLng("&H" & k(i))
  Next
  zvShaReady = True
End Sub

' a + b modulo 2^32.
Function zvAdd(a, b)
  Dim s
  s = CDbl(a) + b
  If s > 2147483647 Then
    s = s - 4294967296
  ElseIf s < -2147483648 Then
    s = s + 4294967296
  End If
  zvAdd = CLng(s)
End Function

' x shifted right by n bits (0 < n < 32), filling with zeros.
Function zvShr(x, n)
  If x < 0 Then
    zvShr = ((x And &H7FFFFFFF) \ zvPw2(n)) Or zvPw2(31 - n)
  Else
    zvShr = x \ zvPw2(n)
  End If
End Function

' One 64-byte block (bytes b(off)..b(off+63)) into the state h(0..7). The rotations are
' written out in place: calls cost more than the arithmetic in the script engine.
Sub zvShaBlock(h, b, off)
  Dim w(63), i, a, bb, c, d, e, f, g, hh, s0, s1, t1, t2, ch, maj, x, u, q, r1, r2, r3, s
  For i = 0 To 15
    x = b(off + i * 4)
    If x And &H80 Then
      w(i) = ((x And &H7F) * &H1000000) Or &H80000000 Or (b(off + i * 4 + 1) * &H10000) Or (b(off + i * 4 + 2) * &H100) Or b(off + i * 4 + 3)
    Else
      w(i) = (x * &H1000000) Or (b(off + i * 4 + 1) * &H10000) Or (b(off + i * 4 + 2) * &H100) Or b(off + i * 4 + 3)
    End If
  Next
  For i = 16 To 63
    u = CDbl(w(i - 15)): If u < 0 Then u = u + 4294967296
    q = Int(u / 128): r1 = (u - q * 128) * 33554432 + q
    q = Int(u / 262144): r2 = (u - q * 262144) * 16384 + q
    r3 = Int(u / 8)
    If r1 >= 2147483648 Then r1 = r1 - 4294967296
    If r2 >= 2147483648 Then r2 = r2 - 4294967296
    s0 = CLng(r1) Xor CLng(r2) Xor CLng(r3)
    u = CDbl(w(i - 2)): If u < 0 Then u = u + 4294967296
    q = Int(u / 131072): r1 = (u - q * 131072) * 32768 + q
    q = Int(u / 524288): r2 = (u - q * 524288) * 8192 + q
    r3 = Int(u / 1024)
    If r1 >= 2147483648 Then r1 = r1 - 4294967296
    If r2 >= 2147483648 Then r2 = r2 - 4294967296
    s1 = CLng(r1) Xor CLng(r2) Xor CLng(r3)
    s = CDbl(w(i - 16)) + s0 + w(i - 7) + s1
    s = s - Int(s / 4294967296) * 4294967296
    If s >= 2147483648 Then s = s - 4294967296
    w(i) = CLng(s)
  Next
  a = h(0): bb = h(1): c = h(2): d = h(3): e = h(4): f = h(5): g = h(6): hh = h(7)
  For i = 0 To 63
    u = CDbl(e): If u < 0 Then u = u + 4294967296
    q = Int(u / 64): r1 = (u - q * 64) * 67108864 + q
    q = Int(u / 2048): r2 = (u - q * 2048) * 2097152 + q
    q = Int(u / 33554432): r3 = (u - q * 33554432) * 128 + q
    If r1 >= 2147483648 Then r1 = r1 - 4294967296
    If r2 >= 2147483648 Then r2 = r2 - 4294967296
    If r3 >= 2147483648 Then r3 = r3 - 4294967296
    s1 = CLng(r1) Xor CLng(r2) Xor CLng(r3)
    ch = (e And f) Xor ((Not e) And g)
    t1 = CDbl(hh) + s1 + ch + zvShaK(i) + w(i)
    u = CDbl(a): If u < 0 Then u = u + 4294967296
    q = Int(u / 4): r1 = (u - q * 4) * 1073741824 + q
    q = Int(u / 8192): r2 = (u - q * 8192) * 524288 + q
    q = Int(u / 4194304): r3 = (u - q * 4194304) * 1024 + q
    If r1 >= 2147483648 Then r1 = r1 - 4294967296
    If r2 >= 2147483648 Then r2 = r2 - 4294967296
    If r3 >= 2147483648 Then r3 = r3 - 4294967296
    s0 = CLng(r1) Xor CLng(r2) Xor CLng(r3)
    maj = (a And bb) Xor (a And c) Xor (bb And c)
    hh = g: g = f: f = e
    s = d + t1
    s = s - Int(s / 4294967296) * 4294967296
    If s >= 2147483648 Then s = s - 4294967296
    e = CLng(s)
    d = c: c = bb: bb = a
    s = t1 + s0 + maj
    s = s - Int(s / 4294967296) * 4294967296
    If s >= 2147483648 Then s = s - 4294967296
    a = CLng(s)
  Next
  h(0) = zvAdd(h(0), a): h(1) = zvAdd(h(1), bb): h(2) = zvAdd(h(2), c): h(3) = zvAdd(h(3), d)
  h(4) = zvAdd(h(4), e): h(5) = zvAdd(h(5), f): h(6) = zvAdd(h(6), g): h(7) = zvAdd(h(7), hh)
End Sub

Function zvShaStart()
  zvShaStart = Array(&H6a09e667, CLng(&Hbb67ae85), &H3c6ef372, CLng(&Ha54ff53a), &H510e527f, CLng(&H9b05688c), &H1f83d9ab, &H5be0cd19)
End Function

' The digest of message bytes m (an array of 0..255) continuing from state h after
' prefixLen bytes already hashed (a multiple of 64), as an array of 32 bytes.
Function zvShaFinish(h0, m, prefixLen)
  Dim h, n, total, b(), i, j, bits
  zvShaInit
  h = h0
  n = UBound(m) + 1
  total = ((n + 8) \ 64 + 1) * 64
  ReDim b(total - 1)
  For i = 0 To n - 1
    b(i) = m(i)
  Next
  b(n) = &H80
  For i = n + 1 To total - 1
    b(i) = 0
  Next
  bits = CDbl(n + prefixLen) * 8
  For i = total - 1 To total - 6 Step -1
    b(i) = bits - Int(bits / 256) * 256
    bits = Int(bits / 256)
  Next
  For i = 0 To total - 1 Step 64
    zvShaBlock h, b, i
  Next
  Dim out(31)
  For i = 0 To 7
    For j = 0 To 3
      out(i * 4 + j) = zvShr(h(i), 24 - j * 8) And &HFF
      If j = 3 Then out(i * 4 + j) = h(i) And &HFF
    Next
  Next
  zvShaFinish = out
End Function

Function Sha256Bytes(m)
  Sha256Bytes = zvShaFinish(zvShaStart(), m, 0)
End Function

' The bytes of a text in UTF-8.
Function Utf8Bytes(s)
  Dim out(), n, i, c, c2
  ReDim out(Len(s) * 3 + 1)
  n = 0
  i = 1
  Do While i <= Len(s)
    c = AscW(Mid(s, i, 1)) And &HFFFF&
    If c >= &HD800& And c <= &HDBFF& And i < Len(s) Then
      c2 = AscW(Mid(s, i + 1, 1)) And &HFFFF&
      If c2 >= &HDC00& And c2 <= &HDFFF& Then
        c = &H10000 + (c - &HD800&) * &H400& + (c2 - &HDC00&)
        i = i + 1
      End If
    End If
    If c < &H80 Then
      out(n) = c: n = n + 1
    ElseIf c < &H800 Then
      out(n) = &HC0 Or (c \ &H40): out(n + 1) = &H80 Or (c And &H3F): n = n + 2
    ElseIf c < &H10000 Then
      out(n) = &HE0 Or (c \ &H1000): out(n + 1) = &H80 Or ((c \ &H40) And &H3F): out(n + 2) = &H80 Or (c And &H3F): n = n + 3
    Else
      If n + 4 > UBound(out) Then ReDim Preserve out(n + 8)
      out(n) = &HF0 Or (c \ &H40000): out(n + 1) = &H80 Or ((c \ &H1000) And &H3F): out(n + 2) = &H80 Or ((c \ &H40) And &H3F): out(n + 3) = &H80 Or (c And &H3F): n = n + 4
    End If
    i = i + 1
  Loop
  If n = 0 Then
    Utf8Bytes = Array()
  Else
    ReDim Preserve out(n - 1)
    Utf8Bytes = out
  End If
End Function

Function BytesToHex(b)
  Dim i, s
  s = ""
  For i = 0 To UBound(b)
    s = s & Right("0" & Hex(b(i)), 2)
  Next
  BytesToHex = LCase(s)
End Function

Function HexToBytes(s)
  Dim out(), i, n
  n = Len(s) \ 2
  If n = 0 Then HexToBytes = Array(): Exit Function
  ReDim out(n - 1)
  For i = 0 To n - 1
    out(i) = CLng("&H" & Mid(s, i * 2 + 1, 2))
  Next
  HexToBytes = out
End Function

' HMAC-SHA-256 with the key's inner and outer states worked out once, as PBKDF2 uses the same
' key for every round.
Function zvHmacStates(keyBytes)
  Dim k, i, ib(63), ob(63), hi, ho
  k = keyBytes
  If UBound(k) >= 64 Then k = Sha256Bytes(k)
  For i = 0 To 63
    If i <= UBound(k) Then
      ib(i) = k(i) Xor &H36: ob(i) = k(i) Xor &H5C
    Else
      ib(i) = &H36: ob(i) = &H5C
    End If
  Next
  zvShaInit
  hi = zvShaStart()
  zvShaBlock hi, ib, 0
  ho = zvShaStart()
  zvShaBlock ho, ob, 0
  zvHmacStates = Array(hi, ho)
End Function

Function zvHmac(states, m)
  zvHmac = zvShaFinish(states(1), zvShaFinish(states(0), m, 64), 64)
End Function

' PBKDF2-HMAC-SHA-256 of a password (text) and a salt (bytes): 32 bytes.
Function Pbkdf2Sha256(password, salt, iterations)
  Dim states, u, t, i, j, m()
  states = zvHmacStates(Utf8Bytes(password))
  ReDim m(UBound(salt) + 4)
  For i = 0 To UBound(salt)
    m(i) = salt(i)
  Next
  m(UBound(salt) + 1) = 0: m(UBound(salt) + 2) = 0: m(UBound(salt) + 3) = 0: m(UBound(salt) + 4) = 1
  u = zvHmac(states, m)
  t = u
  For i = 2 To iterations
    u = zvHmac(states, u)
    For j = 0 To 31
      t(j) = t(j) Xor u(j)
    Next
  Next
  Pbkdf2Sha256 = t
End Function

' A stored password: "pbkdf2-sha256$<iterations>$<salt in hex>$<hash in hex>".
Const PASSWORD_SCHEME = "pbkdf2-sha256"

Function HashPassword(password)
  Dim salt
  salt = HexToBytes(Left(NewToken(), 32))
  HashPassword = PASSWORD_SCHEME & "$" & PASSWORD_ITERATIONS & "$" & BytesToHex(salt) & "$" & BytesToHex(Pbkdf2Sha256(password, salt, PASSWORD_ITERATIONS))
End Function

' Whether a stored value is a hash made by HashPassword (else it is a password kept as it
' was typed, from a table filled before the application hashed them).
Function IsPasswordHash(stored)
  IsPasswordHash = (Left(zvText(stored), Len(PASSWORD_SCHEME) + 1) = PASSWORD_SCHEME & "$")
End Function

' Whether password matches the stored value: a hash, or a plain password of an older table.
' The comparison looks at every character, so its time does not tell where they differ.
Function PasswordMatches(password, stored)
  Dim parts, iterations, expected, actual
  PasswordMatches = False
  If IsPasswordHash(stored) Then
    parts = Split(stored, "$")
    If UBound(parts) <> 3 Then Exit Function
    If Not IsNumeric(parts(1)) Or Len(parts(2)) < 16 Or Len(parts(3)) <> 64 Then Exit Function
    iterations = CLng(parts(1))
    If iterations < 1 Or iterations > 10000000 Then Exit Function
    expected = LCase(parts(3))
    actual = BytesToHex(Pbkdf2Sha256(password, HexToBytes(parts(2)), iterations))
  Else
    expected = zvText(stored)
    actual = zvText(password)
    If expected = "" Then Exit Function
  End If
  PasswordMatches = SameText(actual, expected)
End Function

' Equal texts, compared in a time that depends only on their lengths.
Function SameText(a, b)
  Dim i, diff
  SameText = False
  If Len(a) <> Len(b) Then Exit Function
  diff = 0
  For i = 1 To Len(a)
    If AscW(Mid(a, i, 1)) <> AscW(Mid(b, i, 1)) Then diff = diff + 1
  Next
  SameText = (diff = 0)
End Function
%>

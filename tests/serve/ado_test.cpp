// ADO for pages over the data layer, through pages served on loopback: reading with paging,
// parameterised commands, changes through recordsets, transactions, errors, streams, BLOBs,
// Access files read-only and connection pooling.
#include <gtest/gtest.h>

#include "data/data_fixtures.h"
#include "site_server.h"

using namespace vareru;
using namespace vareru::test;

namespace {

// A site with its own copy of Chinook (SQLite) and an include that opens it.
struct AdoSite : SiteServer {
  // Each site gets its own copy of the Chinook file, so pages that insert, update or delete rows
  // work on that copy and not on the sample itself.
  explicit AdoSite(const std::string& name) : SiteServer(name) {
    std::filesystem::copy_file(chinookSqlite(), root() / "chinook.db");
    // db.inc opens conn on the copy through Server.MapPath, so every page written by page() starts
    // with an open connection named conn.
    write("db.inc",
          "<% Dim conn: Set conn = Server.CreateObject(\"ADODB.Connection\")\n"
          "conn.Open \"Provider=SQLite;Data Source=\" & Server.MapPath(\"chinook.db\") %>");
  }
  // Writes the page with the include in front of its code and returns the URL path to request;
  // page("a.asp", code) returns "/a.asp".
  std::string page(const std::string& name, const std::string& code) {
    write(name, "<!--#include file=\"db.inc\"-->" + code);
    return "/" + name;
  }
};

TEST(Ado, ReadingPagingAndArrays) {
  AdoSite s("ado-read");
  // With PageSize 5 and AbsolutePage 2, the page starts at the sixth row. 275 artists give 55
  // pages and position 6, and the loop prints ids 6 to 10. MoveLast reads 275, one MoveNext past
  // it sets EOF, and Close sets State to 0.
  std::string paging = s.page("paging.asp",
      "<% Dim rs: Set rs = Server.CreateObject(\"ADODB.Recordset\")\n"
      "rs.PageSize = 5\n"
      "rs.Open \"SELECT ArtistId, Name FROM Artist ORDER BY ArtistId\", conn, 3, 1\n"
      "rs.AbsolutePage = 2\n"
      "Response.Write rs.RecordCount & \"|\" & rs.PageCount & \"|\" & rs.AbsolutePage & \"|\" & rs.AbsolutePosition & \"|\"\n"
      "Dim i: For i = 1 To rs.PageSize: Response.Write rs(\"ArtistId\") & \",\": rs.MoveNext: Next\n"
      "rs.MoveLast: Response.Write \"|\" & rs.Fields(0).Value & \"|\" & rs.EOF & rs.BOF\n"
      "rs.MoveNext: Response.Write \"|\" & rs.EOF & \"|\" & TypeName(rs.Fields(\"Name\")) & \"|\" & rs.Fields.Count\n"
      "rs.Close: Response.Write \"|\" & rs.State %>");
  // conn.Execute gives a recordset whose RecordCount is -1. GetRows(2) returns one field by two
  // rows, so the UBounds print 0 and 1 and a(0, 1) is Jazz. GetString then formats the next two
  // rows, Metal and Alternative & Punk.
  std::string forward = s.page("forward.asp",
      "<% Dim rs: Set rs = conn.Execute(\"SELECT Name FROM Genre ORDER BY GenreId\")\n"
      "Response.Write rs.RecordCount & \"|\" & rs(\"Name\") & \"|\"\n"
      "Dim a: a = rs.GetRows(2): Response.Write UBound(a, 1) & UBound(a, 2) & a(0, 1) & \"|\"\n"
      "Response.Write Replace(rs.GetString(2, 2, \",\", \";\"), vbTab, \"\") %>");
  // An empty result has EOF and BOF both True, and MoveNext on it raises an error that the page
  // prints in hex.
  std::string empty = s.page("empty.asp",
      "<% Dim rs: Set rs = conn.Execute(\"SELECT * FROM Genre WHERE 1 = 0\")\n"
      "Response.Write rs.EOF & rs.BOF\n"
      "On Error Resume Next: rs.MoveNext: Response.Write \"|\" & Hex(Err.Number) %>");
  // Composer is Null, so IsNull is True and VarType is 1, yet TypeName still reports Field.
  // TrackId gives VarType 3, and rs(0) is not Empty.
  std::string nulls = s.page("nulls.asp",
      "<% Dim rs: Set rs = conn.Execute(\"SELECT Composer, TrackId FROM Track WHERE Composer IS NULL\")\n"
      "Response.Write IsNull(rs(\"Composer\")) & VarType(rs(\"Composer\")) & TypeName(rs(\"Composer\")) & "
      "IsNull(rs(\"TrackId\")) & VarType(rs(\"TrackId\")) & IsEmpty(rs(0)) %>");
  s.start();
  // A field stands for its value in IsNull and VarType, as pages rely on.
  EXPECT_EQ(s.get(nulls).body, "True1FieldFalse3False");
  EXPECT_EQ(s.get(paging).body, "275|55|2|6|6,7,8,9,10,|275|FalseFalse|True|Field|2|0");
  EXPECT_EQ(s.get(forward).body, "-1|Rock|01Jazz|Metal;Alternative & Punk;");
  EXPECT_EQ(s.get(empty).body, "TrueTrue|800A0BCD");
}

TEST(Ado, CommandParametersAreBoundNotSpliced) {
  AdoSite s("ado-command");
  // The hostile name goes in only as a bound value. The insert reports 1 row, the count matches it
  // once with GenreId > 0 and not with GenreId > 1000 (passed through the Array argument), and
  // Genre still exists with 26 rows.
  std::string insert = s.page("insert.asp",
      "<% Dim cmd: Set cmd = Server.CreateObject(\"ADODB.Command\")\n"
      "Set cmd.ActiveConnection = conn\n"
      "cmd.CommandText = \"INSERT INTO Genre (Name) VALUES (?)\"\n"
      "cmd.Parameters.Append cmd.CreateParameter(\"name\", 202, 1, 120, Request.Form(\"name\"))\n"
      "Dim n: cmd.Execute n\n"
      "Set cmd = Server.CreateObject(\"ADODB.Command\")\n"
      "cmd.ActiveConnection = conn\n"
      "cmd.CommandText = \"SELECT COUNT(*) AS c FROM Genre WHERE Name = ? AND GenreId > ?\"\n"
      "cmd.Parameters.Append cmd.CreateParameter(\"n\", 202, 1, 120)\n"
      "cmd.Parameters.Append cmd.CreateParameter(\"id\", 3, 1)\n"
      "cmd(0) = Request.Form(\"name\"): cmd(1) = \"0\"\n"
      "Dim rs: Set rs = cmd.Execute\n"
      "Response.Write n & \"|\" & rs(\"c\") & \"|\"\n"
      "Set rs = cmd.Execute(, Array(Request.Form(\"name\"), 1000))\n"
      "Response.Write rs(0) & \"|\" & conn.Execute(\"SELECT COUNT(*) FROM Genre\")(0) %>");
  // The integer parameter is given the text "1 OR 1=1", and Execute raises an error instead of
  // running that text as SQL.
  std::string badType = s.page("badtype.asp",
      "<% Dim cmd: Set cmd = Server.CreateObject(\"ADODB.Command\")\n"
      "Set cmd.ActiveConnection = conn: cmd.CommandText = \"SELECT * FROM Genre WHERE GenreId = ?\"\n"
      "cmd.Parameters.Append cmd.CreateParameter(\"id\", 3, 1, 4, \"1 OR 1=1\")\n"
      "On Error Resume Next: cmd.Execute: Response.Write Hex(Err.Number) %>");
  s.start();
  std::string hostile = "x'); DROP TABLE Genre; --";
  // The form field decodes to the same text as hostile.
  EXPECT_EQ(s.post(insert, "name=x%27%29%3B+DROP+TABLE+Genre%3B+--").body, "1|1|0|26");
  EXPECT_EQ(s.get(badType).body, "800A0D5D");
  (void)hostile;
}

TEST(Ado, ChangesThroughRecordsetsAndTransactions) {
  AdoSite s("ado-change");
  // AddNew then Update gives the new row GenreId 26. The second Open finds the row by name and
  // Update renames it, so the direct query reads Polka Metal, and after Delete the count of id 26
  // is 0.
  std::string add = s.page("add.asp",
      "<% Dim rs: Set rs = Server.CreateObject(\"ADODB.Recordset\")\n"
      "rs.Open \"SELECT * FROM Genre WHERE 1 = 0\", conn, 1, 3\n"
      "rs.AddNew: rs(\"Name\") = \"Polka\": rs.Update\n"
      "Response.Write rs(\"GenreId\") & \"|\" & rs(\"Name\") & \"|\"\n"
      "rs.Close\n"
      "rs.Open \"SELECT GenreId, Name FROM Genre WHERE Name = 'Polka'\", conn, 1, 3\n"
      "rs(\"Name\") = \"Polka Metal\": rs.Update\n"
      "Response.Write conn.Execute(\"SELECT Name FROM Genre WHERE GenreId = 26\")(0) & \"|\"\n"
      "rs.Delete: rs.Close\n"
      "Response.Write conn.Execute(\"SELECT COUNT(*) FROM Genre WHERE GenreId = 26\")(0) %>");
  // A recordset from conn.Execute refuses a field assignment. Only the hex number and the
  // separator, the first nine characters, are checked, not the description.
  std::string readOnly = s.page("readonly.asp",
      "<% Dim rs: Set rs = conn.Execute(\"SELECT * FROM Genre\")\n"
      "On Error Resume Next: rs(\"Name\") = \"x\": Response.Write Hex(Err.Number) & \"|\" & Err.Description %>");
  // A recordset opened with the same arguments as add.asp but over a join still refuses a change,
  // with the same error number as the read-only case.
  std::string join = s.page("join.asp",
      "<% Dim rs: Set rs = Server.CreateObject(\"ADODB.Recordset\")\n"
      "rs.Open \"SELECT a.Name, b.Title FROM Artist a JOIN Album b ON a.ArtistId = b.ArtistId\", conn, 1, 3\n"
      "On Error Resume Next: rs(\"Title\") = \"x\": rs.Update: Response.Write Hex(Err.Number) %>");
  // The rollback keeps all 2240 invoice lines and the commit removes one, leaving 2239. The UPDATE
  // touches genres 1 to 3, so its affected-row count n is 3.
  std::string tx = s.page("tx.asp",
      "<% conn.BeginTrans: conn.Execute \"DELETE FROM InvoiceLine\": conn.RollbackTrans\n"
      "Response.Write conn.Execute(\"SELECT COUNT(*) FROM InvoiceLine\")(0) & \"|\"\n"
      "conn.BeginTrans: conn.Execute \"DELETE FROM InvoiceLine WHERE InvoiceLineId = 1\": conn.CommitTrans\n"
      "Dim n: conn.Execute \"UPDATE Genre SET Name = Name WHERE GenreId < 4\", n\n"
      "Response.Write conn.Execute(\"SELECT COUNT(*) FROM InvoiceLine\")(0) & \"|\" & n %>");
  // Opens a transaction that the page neither commits nor rolls back, then deletes every track.
  std::string forgotten = s.page("forgotten.asp", "<% conn.BeginTrans: conn.Execute \"DELETE FROM Track\" %>");
  std::string errors = s.page("errors.asp",
      "<% On Error Resume Next: conn.Execute \"SELECT * FROM NoSuchTable\"\n"
      "Response.Write Hex(Err.Number) & \"|\" & conn.Errors.Count & \"|\" & (InStr(conn.Errors(0).Description, "
      "\"NoSuchTable\") > 0) %>");
  s.start();
  EXPECT_EQ(s.get(add).body, "26|Polka|Polka Metal|0");
  EXPECT_EQ(s.get(readOnly).body.substr(0, 9), "800A0CB3|");
  EXPECT_EQ(s.get(join).body, "800A0CB3");
  EXPECT_EQ(s.get(tx).body, "2240|2239|3");
  // A transaction the page leaves open is rolled back when its connection goes back.
  s.get(forgotten);
  // Track still holds 3503 rows, so the DELETE in forgotten.asp did not last.
  EXPECT_EQ(s.get(s.page("count.asp", "<%= conn.Execute(\"SELECT COUNT(*) FROM Track\")(0) %>")).body, "3503");
  // Only the part from the first | is compared. It shows one entry in conn.Errors, and that
  // entry's description names the missing table.
  std::string e = s.get(errors).body;
  EXPECT_EQ(e.substr(e.find('|')), "|1|True");
  // After these pages end, at least one connection is idle in the site's connections.
  EXPECT_GE(s.site().connections().idleCount(), 1u);
}

TEST(Ado, StreamsUploadsAndBlobs) {
  AdoSite s("ado-stream");
  // Replaces the include so that each page here also creates the Files table when it is missing.
  s.write("db.inc",
          "<% Dim conn: Set conn = Server.CreateObject(\"ADODB.Connection\")\n"
          "conn.Open \"Provider=SQLite;Data Source=\" & Server.MapPath(\"chinook.db\")\n"
          "conn.Execute \"CREATE TABLE IF NOT EXISTS Files (Id INTEGER PRIMARY KEY, Data BLOB)\" %>");
  // Reads the whole body, stores it as a BLOB through a bound parameter, then reads the same bytes
  // back as UTF-8 text through a binary stream switched to text.
  std::string upload = s.page("upload.asp",
      "<% Dim n: n = Request.TotalBytes: Dim data: data = Request.BinaryRead(n)\n"
      "Dim cmd: Set cmd = Server.CreateObject(\"ADODB.Command\"): Set cmd.ActiveConnection = conn\n"
      "cmd.CommandText = \"INSERT INTO Files (Data) VALUES (?)\"\n"
      "cmd.Parameters.Append cmd.CreateParameter(\"d\", 205, 1, LenB(data), data)\n"
      "cmd.Execute\n"
      "Dim st: Set st = Server.CreateObject(\"ADODB.Stream\"): st.Type = 1: st.Open: st.Write data\n"
      "st.Position = 0: st.Type = 2: st.Charset = \"utf-8\"\n"
      "Response.Write LenB(data) & \"|\" & st.ReadText & \"|\" & st.Size %>");
  // Returns the newest Files row as raw bytes, then writes the TypeName of the field's value.
  std::string download = s.page("download.asp",
      "<% Dim rs: Set rs = conn.Execute(\"SELECT Data FROM Files ORDER BY Id DESC\")\n"
      "Response.ContentType = \"application/octet-stream\": Response.BinaryWrite rs(\"Data\")\n"
      "Response.Write TypeName(rs(\"Data\").Value) %>");
  // Saves héllo as UTF-8 text to a file, reloads the file as binary, reads its first 3 bytes, then
  // reads the rest.
  std::string files = s.page("files.asp",
      "<% Dim st: Set st = Server.CreateObject(\"ADODB.Stream\"): st.Open: st.Charset = \"utf-8\"\n"
      "st.WriteText \"héllo\": st.SaveToFile Server.MapPath(\"out.txt\"), 2: st.Close\n"
      "st.Open: st.Type = 1: st.LoadFromFile Server.MapPath(\"out.txt\"): Response.Write st.Size & \"|\"\n"
      "Dim b: b = st.Read(3): Response.Write AscB(b) & \"|\" & LenB(st.Read()) %>");
  s.start();
  // The 9-byte body holds a valid UTF-8 é followed by the bytes 0x00, 0x01 and 0xFF.
  std::string body = std::string("caf\xC3\xA9 \x00\x01\xFF", 9);
  // As text, the invalid 0xFF turns into the three-byte replacement character, so the reply is 15
  // bytes while LenB and Size both stay 9.
  EXPECT_EQ(s.post(upload, body, "application/octet-stream").body, std::string("9|caf\xC3\xA9 \x00\x01\xEF\xBF\xBD|9", 15));
  // The stored bytes come back unchanged, followed by Byte() as the value's TypeName.
  EXPECT_EQ(s.get(download).body, body + "Byte()");
  // héllo is 6 bytes in UTF-8 but the saved file is 9, with three leading bytes of which the first
  // is 239. After Read(3), the remaining 6 bytes are the text.
  EXPECT_EQ(s.get(files).body, "9|239|6");
}

TEST(Ado, AccessFilesAreReadOnly) {
  SiteServer s("ado-access");
  // The Access sample is copied into the site so the page can reach it through MapPath.
  std::filesystem::copy_file(sampleData("access/nwind.mdb"), s.root() / "nwind.mdb");
  // In order, the page prints the first CategoryID, the connection's Mode and a bound lookup of ID
  // 2, then tries an INSERT under On Error Resume Next and prints its description.
  s.write("a.asp",
          "<% Dim conn: Set conn = Server.CreateObject(\"ADODB.Connection\")\n"
          "conn.Open \"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\" & Server.MapPath(\"nwind.mdb\")\n"
          "Response.Write conn.Execute(\"SELECT CategoryID FROM Categories ORDER BY CategoryID\")(0) & \"|\"\n"
          "Response.Write conn.Mode & \"|\"\n"
          "Dim cmd: Set cmd = Server.CreateObject(\"ADODB.Command\"): Set cmd.ActiveConnection = conn\n"
          "cmd.CommandText = \"SELECT CategoryName FROM Categories WHERE CategoryID = ?\"\n"
          "cmd.Parameters.Append cmd.CreateParameter(\"id\", 3, 1, 0, 2)\n"
          "Response.Write cmd.Execute()(0) & \"|\"\n"
          "On Error Resume Next: conn.Execute \"INSERT INTO Categories (CategoryName) VALUES ('x')\"\n"
          "Response.Write Err.Description %>");
  s.start();
  std::string body = s.get("/a.asp").body;
  // The connection reports adModeRead, and statements take bound values.
  EXPECT_EQ(body.substr(0, 15), "1|1|Condiments|");
  // The failed INSERT's error description mentions read-only.
  EXPECT_NE(body.find("read-only"), std::string::npos) << body;
}

}  // namespace

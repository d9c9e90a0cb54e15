// The project file: exact text, round trips, and files that are damaged or hostile.
#include <gtest/gtest.h>

#include "model/diz.h"
#include "model/model_fixture.h"
#include "persist/project_file.h"
#include "model/db_context.h"
#include "support/common_utils.h"

using namespace vareru;

namespace {

// A project built through the API with every kind of value.
void buildProject(DIZ& p) {
  // The name holds &, quotes and angle brackets so that saving must escape all of them.
  p.AddProj("Demo & \"quoted\" <project>");
  p.setCache(true);
  p.setRecPerPage(25);
  p.setDestination("/srv/www/demo");
  p.setSmtpServer("mail.example.com");
  p.AddExtension("charts", "charts.zip");
  p.databases()->Add("Chinook");
  p.setCurrentDatabaseName("Chinook");
  Ref<DIZDatabase> db = p.db();
  db->setDBType("SQLITE");
  db->bag().at("DBDBMSName").setValue(Variant("SQLite"));
  // What loading sets them to again: SQLite takes the standard double-quoted names.
  db->setDBQuoteS("\"");
  // Without these quotes the reloaded project would differ from this one and the byte-for-byte
  // comparison would fail.
  db->setDBQuoteE("\"");
  Ref<DIZTables> tables = db->tables();
  tables->Add("Album");
  DIZTable* album = tables->find("Album");
  album->setTblType("TABLE");
  album->LoadTableDefault();
  album->setTblKey("AlbumId");
  album->Fields()->Add("AlbumId");
  album->Fields()->Add("Title");
  DIZField* id = album->Fields()->find("AlbumId");
  SetFldTypeADO(*id, 3);
  id->setFldIsPrimaryKey(true);
  id->setFldAutoIncrement(true);
  id->setFldMin(Variant(int32_t(1)));
  DIZField* title = album->Fields()->find("Title");
  SetFldTypeADO(*title, 202);
  title->setFldSize(160);
  // CRLF inside tag values is saved as "|" and turned back into CRLF on load.
  title->setFldTagValues("a\r\nb");
  title->setFldDefault(Variant("O'Brien"));
  album->Charts()->Add("Titles by Artist");
  album->Charts()->find("Titles by Artist")->setChartWidth(600);
  tables->Add("Artist Sales");
  tables->find("Artist Sales")->setTblType("VIEW");
}

// Splitting on CRLF leaves an empty last element after the file's final line ending.
std::vector<std::string> lines(const std::string& s) { return text::split(s, "\r\n"); }

}  // namespace

TEST_F(EmptyRegistry, SaveWritesTheExactTextAndRoundTripsByteForByte) {
  const auto file1 = dir_ / "one.xml", file2 = dir_ / "two.xml";
  {
    DIZ p;
    buildProject(p);
    // Storing the charset first makes the declaration name utf-8 whatever the system charset is.
    WriteRegistryValue("HKCU", engine().regKeys.general, "XMLEncodeCharSet", 1, Variant("utf-8"));
    SaveProject(p, file1.string());
  }
  const std::string text = test::readFile(file1);
  auto l = lines(text);
  // Fourteen elements: declaration, Project, Extension, Database, Table, Chart, two Fields,
  // closing Table, the view opened and closed, closing Database, closing Project, and the empty
  // string after the last CRLF. Charts come before fields.
  ASSERT_EQ(l.size(), 14u);  // the last line ends too
  EXPECT_EQ(l[0], "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>");
  // Attributes start in a fixed order, Version then ProjName, ProjMode and AppCompat, with &,
  // quotes and angle brackets written as entities.
  EXPECT_EQ(l[1].rfind("<Project Version=\"" + std::string(engine().LibraryVersion) +
                           "\" ProjName=\"Demo &amp; &quot;quoted&quot; &lt;project&gt;\" ProjMode=\"\" AppCompat=\"0\" ",
                       0),
            0u)
      << l[1];
  EXPECT_NE(l[1].find(" Cache=\"1\" "), std::string::npos);
  EXPECT_NE(l[1].find(" RecPerPage=\"25\" "), std::string::npos);
  EXPECT_EQ(l[1].find("AppCssFolder"), std::string::npos);  // not a file setting
  // Every opening tag with attributes ends with a space before ">".
  EXPECT_EQ(l[1].substr(l[1].size() - 2), " >");
  EXPECT_EQ(l[2], "<Extension Seq=\"1\" Name=\"charts\" Template=\"charts.zip\" />");
  EXPECT_EQ(l[3].rfind("<Database DBName=\"Chinook\" DBType=\"SQLITE\" ", 0), 0u);
  EXPECT_EQ(l[4].rfind("<Table TblSeq=\"1\" TblName=\"Album\" TblType=\"TABLE\" TblKey=\"AlbumId\" ", 0), 0u);
  EXPECT_EQ(l[5].rfind("<Chart ChartSeq=\"1\" ChartName=\"Titles by Artist\" ShowChart=\"0\" ", 0), 0u);
  EXPECT_EQ(l[6].rfind("<Field FldSeq=\"1\" FldName=\"AlbumId\" ", 0), 0u);
  EXPECT_NE(l[7].find(" FldTagValues=\"a|b\" "), std::string::npos);
  // Attributes are double-quoted, so the single quote in the default is written as is.
  EXPECT_NE(l[7].find(" FldDefault=\"O'Brien\" "), std::string::npos);
  EXPECT_EQ(l[8], "</Table>");
  EXPECT_EQ(l[9].rfind("<Table TblSeq=\"2\" TblName=\"Artist Sales\"", 0), 0u);
  EXPECT_EQ(l[10], "</Table>");
  EXPECT_EQ(l[11], "</Database>");
  EXPECT_EQ(l[12], "</Project>");
  EXPECT_EQ(l[13], "");

  // Loading restores the escaped name and the typed values. It also derives values the file does
  // not hold: TblVar, FldVar, the text field's "'" quote, FldAdd false for the auto-increment key,
  // and ChartVar with underscores.
  DIZ loaded;
  LoadProject(loaded, file1.string());
  EXPECT_EQ(loaded.ProjErr(), "");
  EXPECT_EQ(loaded.ProjName(), "Demo & \"quoted\" <project>");
  EXPECT_TRUE(loaded.Cache());
  EXPECT_EQ(loaded.RecPerPage(), 25);
  EXPECT_EQ(engine().destination, "/srv/www/demo");
  DIZTable* album = loaded.db()->tables()->find("Album");
  ASSERT_TRUE(album);
  EXPECT_EQ(album->TblVar(), "Album");
  DIZField* title = album->Fields()->find("Title");
  EXPECT_EQ(title->FldTagValues(), "a\r\nb");
  EXPECT_EQ(title->FldQuoteS(), "'");
  EXPECT_EQ(title->FldVar(), "x_Title");
  EXPECT_EQ(toString(title->FldDefault()), "O'Brien");
  EXPECT_FALSE(album->Fields()->find("AlbumId")->FldAdd());
  EXPECT_EQ(album->TblKey(), "AlbumId");
  EXPECT_EQ(album->Charts()->find("Titles by Artist")->ChartVar(), "Titles_by_Artist");
  // Extensions come from the registry, not the file.
  EXPECT_EQ(loaded.Extensions()->Count(), 0);
  // The extension is added back because loading skips it; with it restored, the second save must
  // match the first byte for byte.
  loaded.AddExtension("charts", "charts.zip");
  SaveProject(loaded, file2.string());
  EXPECT_TRUE(test::readFile(file2) == text) << "second save differs";
}

// With no charset stored, saving records the system charset in the registry and names it in the
// declaration. An empty system charset leaves the encoding attribute out.
TEST_F(EmptyRegistry, DeclarationCharsetComesFromTheRegistryOrTheSystem) {
  DIZ p;
  buildProject(p);
  SaveProject(p, (dir_ / "p.xml").string());
  const std::string system = GetSystemCharset();
  EXPECT_EQ(toString(ReadRegistryValue("HKCU", engine().regKeys.general, "XMLEncodeCharSet")), system);
  EXPECT_EQ(lines(test::readFile(dir_ / "p.xml"))[0],
            system.empty() ? "<?xml version=\"1.0\" standalone=\"yes\"?>"
                           : "<?xml version=\"1.0\" encoding=\"" + system + "\" standalone=\"yes\"?>");
}

// Under iso-8859-1 the é fits and is written as the single byte E9. The euro sign and the CJK
// character do not fit and become the references &#8364; and &#20013;, and loading turns all three
// back into the same UTF-8 name.
TEST_F(EmptyRegistry, EightBitCharsetKeepsEveryCharacter) {
  WriteRegistryValue("HKCU", engine().regKeys.general, "XMLEncodeCharSet", 1, Variant("iso-8859-1"));
  const std::string name = "Caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD";  // "Café € 中"
  {
    DIZ p;
    buildProject(p);
    p.setProjName(name);
    SaveProject(p, (dir_ / "latin1.xml").string());
  }
  const std::string bytes = test::readFile(dir_ / "latin1.xml");
  EXPECT_NE(bytes.find("ProjName=\"Caf\xE9 &#8364; &#20013;\""), std::string::npos);
  DIZ loaded;
  LoadProject(loaded, (dir_ / "latin1.xml").string());
  EXPECT_EQ(loaded.ProjErr(), "");
  EXPECT_EQ(loaded.ProjName(), name);
}

TEST_F(EmptyRegistry, LoadRules) {
  // The lower-case projname is not taken as ProjName, so attribute names are matched with their
  // case.
  const std::string head = "<?xml version=\"1.0\"?>\r\n<Project Version=\"1.0.0.1\" projname=\"ignored\" SmtpServer=\"\" >\r\n";
  test::writeFile(dir_ / "rules.xml",
                  head + "<Field FldName=\"Orphan\" />\r\n"
                         "<Extension Seq=\"1\" Name=\"x\" Template=\"x.zip\" />\r\n"
                         "<Database DBName=\"\" DBDBMSName=\"ACCESS\" >\r\n"
                         "<Table TblName=\"T\" TblSeq=\"1\" ><Field FldName=\"When\" FldType=\"135\" />"
                         "<Field FldName=\"Flag\" FldType=\"abc\" /></Table>\r\n"
                         "<Table TblName=\"T\" ><Field FldName=\"Second\" /></Table>\r\n"
                         "</Database>\r\n</Project>\r\n");
  DIZ p;
  LoadProject(p, (dir_ / "rules.xml").string());
  EXPECT_EQ(p.ProjErr(), "");
  EXPECT_EQ(p.ProjName(), "");
  // An empty SmtpServer loads as "localhost", with port 25.
  EXPECT_EQ(p.SmtpServer(), "localhost");
  EXPECT_EQ(p.SmtpServerPort(), 25);
  // The Extension element in the file is skipped, as is the Field that sits outside any Table.
  EXPECT_EQ(p.Extensions()->Count(), 0);
  // An empty DBName is replaced by "zv_db".
  EXPECT_EQ(p.currentDatabaseName(), "zv_db");
  DIZTable* t = p.db()->tables()->find("T");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Fields()->Count(), 2);  // the second T and its field are skipped
  EXPECT_EQ(t->Fields()->find("When")->FldQuoteS(), "#");
  // "abc" does not convert to a type number, so FldType is left empty instead of failing the load.
  EXPECT_TRUE(t->Fields()->find("Flag")->bag().at("FldType").Value().isEmpty());
  // DBDBMSName ACCESS alone gives the database "[" quoting.
  EXPECT_EQ(p.db()->DBQuoteS(), "[");
}

// None of these loads raises: each ends with ProjErr set. Most get the generic failure text, while
// a wrong root element and a missing Database each have their own message.
TEST_F(EmptyRegistry, DamagedAndHostileFilesEndWithAMessage) {
  const std::string failed = "Vevuriv Avazu: Load Project File failed! Please check!";
  std::string deep = "<Project Version=\"1.0\"><Database DBName=\"d\">";
  // 5000 nested, never-closed Table elements, which must fail like any other damaged file.
  for (int i = 0; i < 5000; ++i) deep += "<Table TblName=\"t" + std::to_string(i) + "\">";
  std::string laughs =
      "<?xml version=\"1.0\"?><!DOCTYPE Project [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]><Project Version=\"1.0\" ProjName=\"&c;\"><Database DBName=\"d\"/></Project>";
  struct Case {
    const char* name;
    std::string content;
    std::string expect;
  } cases[] = {
      {"missing", "", failed},
      {"binary", std::string("\x00\xff\xfe\x01garbage\x00", 13), failed},
      {"not xml", "hello, world", failed},
      {"truncated", "<?xml version=\"1.0\"?>\r\n<Project Version=\"1.0\" ProjName=\"x\" >\r\n<Database DBName=\"d\" >\r\n<Tab", failed},
      {"no version", "<Project><Database DBName=\"d\"/></Project>", failed},
      {"wrong root", "<Settings Version=\"1.0\"/>", "Vevuriv Avazu: Invalid Project File!"},
      {"no database", "<Project Version=\"1.0\" ProjName=\"kept\"/>", "Vevuriv Avazu: No Database Information in Project File!"},
      {"two databases", "<Project Version=\"1.0\"><Database DBName=\"a\"/><Database DBName=\"b\"/></Project>", failed},
      {"deep nesting", deep, failed},
      {"wrong charset", "<?xml version=\"1.0\" encoding=\"no-such-charset\"?><Project Version=\"1.0\"/>", failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto path = dir_ / "damaged.xml";
    // Removing the path makes sure no file from an earlier run is found.
    if (std::string(c.name) == "missing") std::filesystem::remove(path);
    else test::writeFile(path, c.content);
    DIZ p;
    LoadProject(p, path.string());
    EXPECT_EQ(p.ProjErr(), c.expect);
  }
  // Entities declared in the file are never expanded, so a small file cannot grow into a huge
  // one in memory; the reference stays as it is.
  test::writeFile(dir_ / "laughs.xml", laughs);
  {
    DIZ p;
    LoadProject(p, (dir_ / "laughs.xml").string());
    EXPECT_EQ(p.ProjErr(), "");
    EXPECT_EQ(p.ProjName(), "&c;");
  }
  // A huge attribute is only a long value.
  test::writeFile(dir_ / "huge.xml", "<Project Version=\"1.0\" ProjName=\"" + std::string(4 << 20, 'x') +
                                         "\"><Database DBName=\"d\"/></Project>");
  // 4 << 20 is 4,194,304 characters, which must be kept whole.
  DIZ p;
  LoadProject(p, (dir_ / "huge.xml").string());
  EXPECT_EQ(p.ProjErr(), "");
  EXPECT_EQ(p.ProjName().size(), size_t(4 << 20));
}

// Both failures below raise AutoError from SaveProject and leave what was at the target as it was.
TEST_F(EmptyRegistry, AFailedSaveLeavesThePreviousFile) {
  // Whoever runs the tests: a target that cannot be replaced (a folder) raises and stays.
  const auto blocked = dir_ / "blocked.xml";
  std::filesystem::create_directories(blocked / "inside");
  {
    DIZ p;
    buildProject(p);
    EXPECT_THROW(SaveProject(p, blocked.string()), AutoError);
  }
  EXPECT_TRUE(std::filesystem::is_directory(blocked / "inside"));
  // Saving works through a temporary file whose name contains ".blocked.xml."; none may remain
  // after the failure.
  for (const auto& entry : std::filesystem::directory_iterator(dir_))
    EXPECT_EQ(entry.path().filename().string().find(".blocked.xml."), std::string::npos) << "temporary file left";

  // A folder that cannot be written, made so that root cannot write it either (CI runs as
  // root): the parent "folder" is a plain file.
  const auto notAFolder = dir_ / "plain-file";
  test::writeFile(notAFolder, "previous");
  // Counting the entries before and after shows that the failed save created nothing next to the
  // plain file.
  const auto countBefore = std::distance(std::filesystem::directory_iterator(dir_), {});
  DIZ p;
  buildProject(p);
  EXPECT_THROW(SaveProject(p, (notAFolder / "p.xml").string()), AutoError);
  EXPECT_TRUE(std::filesystem::is_regular_file(notAFolder));
  EXPECT_EQ(test::readFile(notAFolder), "previous");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), countBefore);
}

TEST_F(EmptyRegistry, AFailedLoadLeavesAProjectThatWorks) {
  const std::string failed = "Vevuriv Avazu: Load Project File failed! Please check!";
  auto path = dir_ / "failing.xml";
  auto saved = dir_ / "saved.xml";
  // A second Database element, and a file loaded into a project that holds another database:
  // the load fails, and the database the project holds stays its current one.
  test::writeFile(path, "<Project Version=\"1.0\"><Database DBName=\"a\"><Table TblName=\"t\"/></Database>"
                        "<Database DBName=\"b\"/></Project>");
  // A new project keeps the file's first database with its table. A project already holding "x"
  // keeps x current with no tables. Either result saves and reloads without error.
  for (bool holdsOne : {false, true}) {
    SCOPED_TRACE(holdsOne ? "project with a database" : "new project");
    DIZ p;
    if (holdsOne) {
      p.databases()->Add("x");
      p.setCurrentDatabaseName("x");
    }
    LoadProject(p, path.string());
    EXPECT_EQ(p.ProjErr(), failed);
    ASSERT_EQ(p.DBCnt(), 1);
    EXPECT_EQ(p.db()->DBName(), holdsOne ? "x" : "a");
    EXPECT_EQ(p.db()->tables()->Count(), holdsOne ? 0 : 1);
    SaveProject(p, saved.string());
    DIZ q;
    LoadProject(q, saved.string());
    EXPECT_EQ(q.ProjErr(), "");
    EXPECT_EQ(q.db()->DBName(), holdsOne ? "x" : "a");
  }
}

TEST_F(EmptyRegistry, ReadsFilesSavedAsUtf16AndKeepsOtherBytesWellFormed) {
  // A file as a Windows editor saves it after a change: UTF-16 with a byte order mark (little
  // and big endian), or UTF-8 with one; the declaration may still name another charset.
  const std::u16string text = u"<?xml version=\"1.0\" encoding=\"utf-16\" standalone=\"yes\"?>\r\n"
                              u"<Project Version=\"1.0.0.1\" ProjName=\"Gr\u00fc\u00dfe \u20ac\" >\r\n"
                              u"<Database DBName=\"d\" >\r\n<Table TblName=\"T\u00e4\" >\r\n</Table>\r\n</Database>\r\n</Project>\r\n";
  // Each 16-bit unit is split into low and high bytes, in that order for little endian and
  // reversed for big endian, after the matching byte order mark.
  std::string le = "\xFF\xFE", be = "\xFE\xFF";
  for (char16_t c : text) {
    le += static_cast<char>(c & 0xFF);
    le += static_cast<char>(c >> 8);
    be += static_cast<char>(c >> 8);
    be += static_cast<char>(c & 0xFF);
  }
  // The declaration names iso-8859-1, but the UTF-8 byte order mark decides, since the name must
  // come back exactly as UTF-8.
  std::string utf8 = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><Project Version=\"1.0\" "
                     "ProjName=\"Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC\"><Database DBName=\"d\"><Table TblName=\"T\xC3\xA4\"/>"
                     "</Database></Project>";
  for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"le", le}, {"be", be}, {"utf8", utf8}}) {
    SCOPED_TRACE(name);
    auto path = dir_ / (name + ".xml");
    test::writeFile(path, bytes);
    DIZ p;
    LoadProject(p, path.string());
    EXPECT_EQ(p.ProjErr(), "");
    EXPECT_EQ(p.ProjName(), "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC");
    EXPECT_TRUE(p.db()->tables()->find("T\xC3\xA4"));
  }

  // A name that came from a database as bytes that are no UTF-8: the file stays well-formed
  // and loads, the bytes become U+FFFD.
  auto path = dir_ / "bytes.xml";
  {
    DIZ p;
    buildProject(p);
    // Each invalid byte becomes U+FFFD (EF BF BD), so the two bytes in the name give two
    // replacement characters and "T\xFF" becomes "T" followed by one.
    p.setProjName("bad \xFF\xFE name");
    p.db()->tables()->Add("T\xFF");
    SaveProject(p, path.string());
  }
  EXPECT_TRUE(text::isValidUtf8(test::readFile(path)));
  DIZ q;
  LoadProject(q, path.string());
  EXPECT_EQ(q.ProjErr(), "");
  EXPECT_EQ(q.ProjName(), "bad \xEF\xBF\xBD\xEF\xBF\xBD name");
  EXPECT_TRUE(q.db()->tables()->find("T\xEF\xBF\xBD"));
}

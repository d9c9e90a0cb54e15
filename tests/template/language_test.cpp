// Language and keyword files: adding and overriding phrases, root names, the 32,767 limit.
#include <gtest/gtest.h>

#include "template/diz_keyword.h"
#include "template/diz_language.h"
#include "test_env.h"

using namespace vareru;

namespace {

const std::string kFixtures = std::string(VARERU_TEST_FIXTURES) + "/template";

std::string writeXml(const std::string& name, const std::string& text) {
  const auto path = test::freshDir("language") / name;
  test::writeFile(path, text);
  return path.string();
}

}  // namespace

TEST(DIZLanguage, LaterFilesOverridePhrasesIgnoringLetterCase) {
  auto lang = makeRef<DIZLanguage>();
  ASSERT_TRUE(lang->Load(kFixtures + "/package/lang.xml"));
  EXPECT_EQ(lang->Count(), 5);  // four phrases and one without attributes
  EXPECT_EQ(lang->Phrase("BTN_OK"), "OK");
  EXPECT_EQ(lang->Phrase("btn_cancel"), "Cancel");  // attribute names in capitals
  EXPECT_EQ(lang->Phrase("Quote"), "Say \"hi\"");
  EXPECT_EQ(lang->Phrase("nope"), "");
  EXPECT_EQ(lang->Phrase("x"), "");  // not a phrase element

  // An extension's file, with a namespace prefix on its root, overrides and adds.
  ASSERT_TRUE(lang->Load(kFixtures + "/extension/lang.xml"));
  EXPECT_EQ(lang->Count(), 6);
  EXPECT_EQ(lang->Phrase("BTN_OK"), "Okay");
  EXPECT_EQ(lang->Phrase("audittitle"), "Audit trail");

  // Files that do not load, or belong to something else, change nothing.
  EXPECT_FALSE(lang->Load(kFixtures + "/missing.xml"));
  EXPECT_FALSE(lang->Load(kFixtures + "/package/keyword.xml"));
  EXPECT_FALSE(lang->Load(writeXml("bad.xml", "<zoroduv.language><phrase id='a' value='b'>")));
  EXPECT_FALSE(lang->Load(writeXml("bad.xml", "\x89PNG\r\n\x1a\n\x00\x00garbage")));
  EXPECT_EQ(lang->Count(), 6);
  EXPECT_EQ(lang->Phrase("Title"), "Customer list");

  EXPECT_TRUE(lang->Load(writeXml("upper.xml", "<ZORODUV.LANGUAGE><phrase id='Title' value='T'/></ZORODUV.LANGUAGE>")));
  EXPECT_EQ(lang->Phrase("title"), "T");
  EXPECT_EQ(toInteger(lang->get("curIndex")), 0);
  EXPECT_EQ(toString(lang->call("Phrase", {Variant("btn_ok")})), "Okay");
}

TEST(DIZLanguage, HoldsAtMost32767Phrases) {
  std::string body;
  for (int i = 0; i < 32768; ++i) body += "<phrase id='p" + std::to_string(i) + "' value='v'/>";
  auto lang = makeRef<DIZLanguage>();
  const std::string file = writeXml("big.xml", "<zoroduv.language>" + body + "</zoroduv.language>");
  try {
    lang->Load(file);
    ADD_FAILURE() << "no overflow";
  } catch (const AutoError& e) {
    EXPECT_EQ(e.number(), err::Overflow);
  }
  EXPECT_EQ(lang->Count(), 32767);
  EXPECT_EQ(lang->Phrase("P32766"), "v");
  // Overriding an existing phrase needs no room.
  EXPECT_TRUE(lang->Load(writeXml("one.xml", "<zoroduv.language><phrase id='p1' value='w'/></zoroduv.language>")));
  EXPECT_EQ(lang->Phrase("p1"), "w");
}

TEST(DIZKeyword, MatchesLanguageAndWordIgnoringLetterCase) {
  auto kw = makeRef<DIZKeyword>();
  EXPECT_FALSE(kw->Load(kFixtures + "/package/lang.xml"));
  ASSERT_TRUE(kw->Load(kFixtures + "/package/keyword.xml"));
  EXPECT_EQ(kw->Count(), 2);  // "SQL"/"SELECT" replaced "sql"/"Select"
  EXPECT_TRUE(kw->IsKeyword("SQL", "select"));
  EXPECT_TRUE(kw->IsKeyword("Vbs", "DIM"));
  EXPECT_FALSE(kw->IsKeyword("vbs", "Select"));  // only the word matches
  EXPECT_FALSE(kw->IsKeyword("sql", ""));
  EXPECT_EQ(toInteger(kw->get("curIndex")), 0);
}

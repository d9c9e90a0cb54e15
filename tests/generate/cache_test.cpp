// DIZCache: lookups by group and key, the cache file's exact format, and files that do not read.
#include <gtest/gtest.h>

#include "core/date_time.h"
#include "core/engine_state.h"
#include "generate/diz_cache.h"
#include "test_env.h"

using namespace vareru;

namespace {

// Builds a Date on 7 March 2006 at the given time; the cache writes that day as 2006/03/07.
Variant when(int h, int m, int s) {
  return Variant(Date{datetime::combine(datetime::serialFromDate(2006, 3, 7), datetime::serialFromTime(h, m, s))});
}

}  // namespace

TEST(Cache, LooksEntriesUpByGroupAndKeyIgnoringCase) {
  auto dir = test::freshDir("cache-lookup");
  DIZCache c(dir.string());
  // Group and key match without regard to letter case. CheckCache gives 0 when date and size both
  // match, 1 when the entry exists but either differs (even by one second), and 2 when no such
  // entry exists.
  EXPECT_TRUE(c.AddCache(Variant("temp"), Variant("list.tmp"), when(9, 5, 0), Variant(int32_t{120})));
  EXPECT_EQ(c.CheckCache(Variant("Temp"), Variant("LIST.TMP"), when(9, 5, 0), Variant(int32_t{120})), 0);
  EXPECT_EQ(c.CheckCache(Variant("temp"), Variant("list.tmp"), when(9, 5, 0), Variant(int32_t{121})), 1);
  EXPECT_EQ(c.CheckCache(Variant("temp"), Variant("list.tmp"), when(9, 5, 1), Variant(int32_t{120})), 1);
  EXPECT_EQ(c.CheckCache(Variant("temp"), Variant("view.tmp"), when(9, 5, 0), Variant(int32_t{120})), 2);
  EXPECT_EQ(toString(c.GetCacheDate(Variant("TEMP"), Variant("list.tmp"))), "2006/03/07 09:05:00");

  // A second AddCache updates the one entry.
  c.AddCache(Variant("TEMP"), Variant("List.tmp"), when(10, 0, 0), Variant(int32_t{7}));
  ASSERT_EQ(c.entries().size(), 1u);
  EXPECT_EQ(c.entries()[0].group, "temp");
  EXPECT_EQ(c.entries()[0].size, "7");

  // No entry: the zero time, as a date.
  Variant none = c.GetCacheDate(Variant("temp"), Variant("missing"));
  // A missing entry gives a Date with serial 0 rather than an Empty value.
  EXPECT_EQ(none.type(), VT::Date);
  EXPECT_EQ(none.dateValue().serial, 0.0);
}

TEST(Cache, DeletesEntriesAndGroups) {
  auto dir = test::freshDir("cache-delete");
  DIZCache c(dir.string());
  c.AddCache(Variant("temp"), Variant("a.tmp"), when(1, 0, 0), Variant(int32_t{1}));
  c.AddCache(Variant("control"), Variant("control"), when(1, 0, 0), Variant(int32_t{1}));
  c.AddCache(Variant("temp"), Variant("b.tmp"), when(1, 0, 0), Variant(int32_t{1}));
  // DeleteCacheGroup and DeleteCache return true when they removed entries and false when nothing
  // matched. DeleteAllCache returns false yet still empties a non-empty cache.
  EXPECT_TRUE(c.DeleteCacheGroup(Variant("TEMP")));
  ASSERT_EQ(c.entries().size(), 1u);
  EXPECT_EQ(c.entries()[0].group, "control");
  EXPECT_FALSE(c.DeleteCacheGroup(Variant("temp")));
  EXPECT_FALSE(c.DeleteCache(Variant("control"), Variant("other")));
  EXPECT_TRUE(c.DeleteCache(Variant("Control"), Variant("CONTROL")));
  EXPECT_TRUE(c.entries().empty());
  c.AddCache(Variant("temp"), Variant("a.tmp"), when(1, 0, 0), Variant(int32_t{1}));
  EXPECT_FALSE(c.DeleteAllCache());
  EXPECT_TRUE(c.entries().empty());
}

TEST(Cache, WritesTheFileLineByLineAndReadsItBack) {
  auto dir = test::freshDir("cache-file");
  {
    DIZCache c(dir.string());
    c.AddCache(Variant("template"), Variant("template"), when(9, 5, 0), Variant(int32_t{1234}));
    // WriteCacheFile saves cache.xml into the folder given to the constructor, with CRLF line
    // ends.
    c.WriteCacheFile();
  }
  std::string text = test::readFile(dir / "cache.xml");
  // Only the start of the XML declaration and its standalone attribute are fixed; anything between
  // them is left unchecked.
  std::string decl = text.substr(0, text.find("\r\n"));
  EXPECT_EQ(decl.rfind("<?xml version=\"1.0\"", 0), 0u) << decl;
  EXPECT_NE(decl.find("standalone=\"yes\"?>"), std::string::npos);
  EXPECT_NE(text.find("\r\n<Cache Product=\"Zoroduv\" Version=\"1.0\" >\r\n"
                      "<CacheEntry Group=\"template\" Key=\"template\" DateTime=\"2006/03/07 09:05:00\" "
                      "Size=\"1234\" />\r\n</Cache>\r\n"),
            std::string::npos)
      << text;

  // A new DIZCache on the same folder reads the file back when it is constructed.
  DIZCache again(dir.string());
  EXPECT_EQ(again.CheckCache(Variant("template"), Variant("template"), when(9, 5, 0), Variant(int32_t{1234})), 0);

  // Emptied and written: the declaration, the Cache element and nothing else.
  again.DeleteAllCache();
  again.WriteCacheFile();
  text = test::readFile(dir / "cache.xml");
  EXPECT_EQ(text.substr(text.find("\r\n") + 2), "<Cache Product=\"Zoroduv\" Version=\"1.0\" >\r\n</Cache>\r\n");
}

TEST(Cache, NamesWithXmlCharactersSurviveTheFile) {
  auto dir = test::freshDir("cache-escape");
  {
    DIZCache c(dir.string());
    // The key holds &, quotes and angle brackets, which must come back exactly after the write and
    // the read.
    c.AddCache(Variant("extension"), Variant("Tom & \"Jerry\" <1>"), when(1, 2, 3), Variant(int32_t{5}));
    c.AddCache(Variant("temp"), Variant("list.tmp"), when(1, 2, 3), Variant(int32_t{6}));
    c.WriteCacheFile();
  }
  DIZCache again(dir.string());
  ASSERT_EQ(again.entries().size(), 2u);
  EXPECT_EQ(again.CheckCache(Variant("extension"), Variant("Tom & \"Jerry\" <1>"), when(1, 2, 3), Variant(int32_t{5})),
            0);
  EXPECT_EQ(again.CheckCache(Variant("temp"), Variant("list.tmp"), when(1, 2, 3), Variant(int32_t{6})), 0);
}

TEST(Cache, AFileThatDoesNotReadGivesAnEmptyCache) {
  struct Case {
    const char* name;
    const char* content;
    size_t entries;
  } cases[] = {
      {"broken", "<Cache><CacheEntry Group=\"a\"", 0},
      {"other-root", "<Other><CacheEntry Group=\"a\" Key=\"b\"/></Other>", 0},
      // Only elements named exactly CacheEntry count; missing attributes stay empty.
      {"partial", "<Cache x=\"1\"><cacheentry Group=\"a\"/><CacheEntry Key=\"k\" Extra=\"1\"/>text</Cache>", 1},
  };
  // A file that fails to parse, or whose root is not Cache, gives no entries. In the partial case
  // only the exact-case CacheEntry counts, and its missing Group reads as empty.
  for (const Case& k : cases) {
    auto dir = test::freshDir(std::string("cache-") + k.name);
    test::writeFile(dir / "cache.xml", k.content);
    DIZCache c(dir.string());
    ASSERT_EQ(c.entries().size(), k.entries) << k.name;
    if (k.entries) {
      EXPECT_EQ(c.entries()[0].group, "");
      EXPECT_EQ(c.entries()[0].key, "k");
    }
  }
}

// Output names and folders: the naming settings, "~/" folders below the application root, the
// folder helpers and the shortened path of the overwrite dialog.
#include <gtest/gtest.h>

#include <filesystem>

#include "generate/output_paths.h"
#include "model/diz.h"
#include "test_env.h"

using namespace vareru;

TEST(OutputNames, FollowTheNamingSettings) {
  struct Case {
    const char* type;
    const char* affix;
    bool lower;
    const char* base;
    const char* fieldVar;
    const char* page;
    const char* ext;
    const char* expected;
  } cases[] = {
      {"", "_", false, "Orders", "", "list", "asp", "Orderslist.asp"},
      {"infix", "_", false, "Orders", "", "list", "asp", "Orders_list.asp"},
      {"PREFIX", "rpt", false, "Orders", "", "list", "asp", "rptOrderslist.asp"},
      {"suffix", "_x", false, "Orders", "", "list", "asp", "Orderslist_x.asp"},
      {"other", "_", false, "Orders", "", "list", "asp", "Orderslist.asp"},
      {"infix", "_", false, "", "", "default", "asp", "default.asp"},  // other pages: no base
      {"", "", false, "Orders", "", "list", "", "Orderslist."},
      {"infix", "_", true, "Orders", "x_ShipName", "blob", "ASP", "orders_shipname_blob.asp"},
      {"", "", false, "T", "x_", "p", "asp", "T_p.asp"},
  };
  Ref<DIZ> p = makeRef<DIZ>();
  for (const Case& c : cases) {
    p->setOutputNameType(c.type);
    p->setOutputNameExt(c.affix);
    p->setOutputNameLCase(c.lower);
    EXPECT_EQ(MakeOutputName(*p, c.base, c.fieldVar, c.page, c.ext), c.expected) << c.type << " " << c.base;
  }
}

TEST(OutputPaths, ResolveBelowTheDestinationOrTheApplicationRoot) {
  auto dir = test::freshDir("paths");
  Ref<DIZ> p = makeRef<DIZ>();
  p->setDestination((dir / "dest").string());
  p->setAppRootFolder((dir / "site").string());
  std::string dest = (dir / "dest").string(), site = (dir / "site").string();

  // An empty folder spec gives the destination itself and creates nothing.
  EXPECT_EQ(ResolveOutputPath(*p, "", "a.asp", false), dest + "/a.asp");
  EXPECT_FALSE(std::filesystem::exists(dir / "dest"));
  // "~/" is below the application root; the spec's own separator stays.
  EXPECT_EQ(ResolveOutputPath(*p, "~/admin/", "a.asp", true), site + "/admin/a.asp");
  EXPECT_FALSE(std::filesystem::exists(dir / "site"));
  EXPECT_EQ(ResolveOutputPath(*p, "~\\admin\\", "a.asp", false), site + "/admin\\a.asp");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "site" / "admin"));
  // Control folders come as "images\icons\": created level by level.
  EXPECT_EQ(ResolveOutputPath(*p, "images\\icons\\", "x.gif", false), dest + "/images\\icons\\x.gif");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "dest" / "images" / "icons"));

  // Without an application root, "~/" is below the destination, never the working folder.
  p->setAppRootFolder("");
  EXPECT_EQ(ResolveOutputPath(*p, "~/admin/", "a.asp", true), dest + "/admin/a.asp");
}

TEST(OutputPaths, CreateFolderPathMakesEveryLevelAndNeverFails) {
  auto dir = test::freshDir("mkpath");
  CreateFolderPath((dir / "a").string() + "/b\\c");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "a" / "b" / "c"));
  test::writeFile(dir / "file", "x");
  CreateFolderPath((dir / "file" / "sub").string());  // a file in the way: ignored
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "file"));
  EXPECT_EQ(WithTrailingSlash("  x  "), "x/");
  EXPECT_EQ(WithTrailingSlash("x\\"), "x\\");
  EXPECT_EQ(WithTrailingSlash("   "), "");
}

TEST(OutputPaths, ShortenPathKeepsTheLastFoldersWithinFiftyFiveCharacters) {
  EXPECT_EQ(ShortenPath("C:\\Inetpub\\wwwroot\\project\\admin\\reports\\daily\\orders_summary_list.asp"),
            "C:\\...\\admin\\reports\\daily\\orders_summary_list.asp");
  std::string exactly55 = "C:\\" + std::string(52, 'a');
  EXPECT_EQ(ShortenPath(exactly55), exactly55);
  EXPECT_EQ(ShortenPath("/home/someone/projects/shop/output/admin/reports/orders_list.asp"),
            "/.../projects/shop/output/admin/reports/orders_list.asp");
  // Nothing short enough: the first part and "..." only.
  EXPECT_EQ(ShortenPath("C:\\" + std::string(70, 'x')), "C:\\...");
}

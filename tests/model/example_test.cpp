// The example script in examples/ keeps working with the tool.
#include <gtest/gtest.h>

#include <cstdio>

#include "model_fixture.h"

using namespace vareru;

TEST_F(EmptyRegistry, NewProjectExampleRuns) {
  const auto out = dir_ / "example.xml";
  const std::string cmd = std::string(VARERU_TOOL) + " run " + VARERU_SOURCE_DIR + "/examples/new_project.vbs " +
                          out.string() + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_TRUE(p);
  std::string text;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) text.append(buf, n);
  EXPECT_EQ(pclose(p), 0) << text;
  EXPECT_EQ(text,
            "ProjName (String) = Music store\n"
            "ProjMode (String) = \n"
            "AppCompat (Boolean) = \n"
            "loaded: Music store 25 Chinook & friends\n"
            "message: Vevuriv Avazu: No Database Information in Project File!\n");
  EXPECT_TRUE(std::filesystem::exists(out));
}

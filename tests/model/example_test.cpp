// The example script in examples/ keeps working with the tool.
#include <gtest/gtest.h>

#include "model_fixture.h"
#include "tool_run.h"

using namespace vareru;

// The packaged example script runs through the tool's run command. Its output ends with the
// no-database message, yet the tool still exits 0, writes nothing to stderr, and creates the
// output file.
TEST_F(EmptyRegistry, NewProjectExampleRuns) {
  const auto out = dir_ / "example.xml";
  test::ToolRun r = test::runTool({"run", std::string(VARERU_SOURCE_DIR) + "/examples/new_project.vbs", out.string()});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "ProjName (String) = Music store\n"
            "ProjMode (String) = \n"
            "AppCompat (Boolean) = \n"
            "loaded: Music store 25 Chinook & friends\n"
            "message: Vevuriv Avazu: No Database Information in Project File!\n");
  EXPECT_TRUE(std::filesystem::exists(out));
}

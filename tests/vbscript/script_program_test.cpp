// Compile once, run many: one compiled program run by several threads at once, each run with
// its own values, host objects, Err, locale and random seed.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/member_table.h"
#include "core/variant_convert.h"
#include "vbscript/host/script_program.h"
#include "vbscript/lang/interpreter.h"
#include "vbscript/lang/run_state.h"

using namespace vareru;
using namespace vareru::vbs;

namespace {

// What a request gives its page: a number of its own and a place to write to.
class Request : public AutoClass<Request> {
 public:
  static const MemberTable& members() {
    static const MemberTable t("Request", {
        prop("Id", &Request::Id),
        method("Write", &Request::Write),
        prop("Item", &Request::Item).asDefault(),
    });
    return t;
  }
  explicit Request(int32_t id = 0) : id_(id) {}
  int32_t Id() const { return id_; }
  void Write(std::string s) { out += s; }
  std::string Item(std::string key) const { return key + std::to_string(id_); }
  std::string out;

 private:
  int32_t id_;
};

// A second kind of object at the same call sites, so cached member ids meet other tables.
class Other : public AutoClass<Other> {
 public:
  static const MemberTable& members() {
    static const MemberTable t("Other", {
        method("Write", &Other::Write),
        prop("Id", &Other::Id),
    });
    return t;
  }
  int32_t Id() const { return -1; }
  void Write(std::string) {}
};

// A page that touches every kind of run-time state: globals, arrays, classes, text literals,
// names found at run time, host members, Err, Execute and Eval, the locale and Rnd.
constexpr const char* kPage = R"(
Dim total, cells(9), log
Class Counter
  Public Count
  Private Sub Class_Initialize() : Count = 0 : End Sub
  Public Sub Add(n) : Count = Count + n : End Sub
End Class
Function Sum(n)
  Dim i, c : Set c = New Counter
  For i = 1 To n : c.Add i : cells(i Mod 10) = cells(i Mod 10) & "x" : Next
  Sum = c.Count
End Function
Function Page()
  Dim i, s, probe
  On Error Resume Next
  probe = 1 / 0
  If Err.Number <> 11 Then s = "err? "
  Err.Clear
  total = Sum(Request.Id * 10)
  For i = 0 To 9 : s = s & Len(cells(i)) & "," : Next
  ExecuteGlobal "late = Request.Id * 2"
  s = s & Eval("late + 1") & "|" & Request("k") & "|"
  SetLocale 1031 + Request.Id
  s = s & GetLocale() & "|"
  Randomize Request.Id
  s = s & (Rnd() < 1) & "|" & TypeName(Other) & "|"
  Request.Write "<p>" & s & total & "</p>"
  Page = total
End Function
Page
)";

std::string expectedFor(int32_t id) {
  std::string s;
  for (int i = 0; i < 10; ++i) {
    int count = 0;
    for (int k = 1; k <= id * 10; ++k)
      if (k % 10 == i) ++count;
    s += std::to_string(count) + ",";
  }
  s += std::to_string(id * 2 + 1) + "|k" + std::to_string(id) + "|" + std::to_string(1031 + id) + "|True|";
  int total = id * 10 * (id * 10 + 1) / 2;
  return "<p>" + s + "Other|" + std::to_string(total) + "</p>";
}

std::string runPage(const std::shared_ptr<const ScriptProgram>& page, int32_t id) {
  auto request = makeRef<Request>(id);
  ScriptRun run(page);
  run.addObject("Request", request);
  run.addObject("Other", makeRef<Other>());
  run.run();
  EXPECT_EQ(toLong(run.call("Sum", {Variant(int32_t{2})})), 3);
  return request->out;
}

ScriptProgram::Options pageOptions() {
  ScriptProgram::Options o;
  o.objects = {"Request"};
  return o;
}

TEST(ScriptProgram, RunsAreIndependentOfEachOther) {
  auto page = ScriptProgram::compile(kPage, pageOptions());
  EXPECT_EQ(runPage(page, 1), expectedFor(1));
  EXPECT_EQ(runPage(page, 2), expectedFor(2));
  EXPECT_EQ(runPage(page, 1), expectedFor(1));  // nothing left over from the earlier runs
  EXPECT_EQ(page->procedures(), (std::vector<std::string>{"Sum", "Page"}));
  // A procedure an included piece defines again is listed once, where it was first defined.
  const ScriptProgram::Piece pieces[] = {{"page.asp", "Sub P : End Sub"}, {"inc.asp", "Sub Q : End Sub\nSub p : End Sub"}};
  EXPECT_EQ(ScriptProgram::compile(pieces, pageOptions())->procedures(), (std::vector<std::string>{"P", "Q"}));
}

TEST(ScriptProgram, ManyThreadsRunOneProgramAtOnce) {
  auto page = ScriptProgram::compile(kPage, pageOptions());
  constexpr int kThreads = 8;
  constexpr int kRuns = 40;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int r = 0; r < kRuns; ++r) {
        int32_t id = 1 + (t + r) % 5;
        try {
          if (runPage(page, id) != expectedFor(id)) ++failures;
        } catch (const std::exception&) {
          ++failures;
        }
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
}

TEST(ScriptProgram, ErrorsNameTheirPlace) {
  const ScriptProgram::Piece pieces[] = {{"page.asp", "Dim a\na = 1"}, {"inc.asp", "b = 2\nIf b Then\n"}};
  try {
    ScriptProgram::compile(pieces, {});
    FAIL() << "compiled";
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.number(), 1014);  // Expected 'End'
    EXPECT_EQ(e.sourceName(), "inc.asp");
    EXPECT_EQ(e.line(), 3);
  }
  const ScriptProgram::Piece good[] = {{"page.asp", "Sub Fail()\n  x = 1 / 0\nEnd Sub"}, {"inc.asp", "Fail"}};
  ScriptRun run(ScriptProgram::compile(good, {}));
  try {
    run.run();
    FAIL() << "ran";
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.number(), 11);
    EXPECT_EQ(e.sourceName(), "page.asp");
    EXPECT_EQ(e.line(), 2);
    EXPECT_EQ(e.lineText(), "  x = 1 / 0");
  }
  // The run goes on being usable, with its own state.
  EXPECT_EQ(toLong(run.eval("2 * 21")), 42);
  run.execute("Dim kept : kept = 5");
  EXPECT_EQ(toLong(run.eval("kept")), 5);
  EXPECT_THROW(run.call("NoSuch"), AutoError);
}

TEST(ScriptProgram, EachRunHasItsOwnTimeOut) {
  auto spin = ScriptProgram::compile("Sub Spin() : Do : Loop : End Sub\nFunction Quick() : Quick = 1 : End Function");
  ScriptRun slow(spin);
  slow.setTimeout(50);
  EXPECT_THROW(slow.call("Spin"), AutoError);
  ScriptRun fast(spin);
  EXPECT_EQ(toLong(fast.call("Quick")), 1);
}

}  // namespace

// DIZStatus over a recording sink.
#include <gtest/gtest.h>
#include <signal.h>

#include <sstream>

#include "core/engine_state.h"
#include "generated/build_info.h"
#include "support/diz_status.h"
#include "support/paths.h"
#include "support/recording_progress.h"
#include "test_env.h"

using namespace vareru;

namespace {

// Members are built in declaration order, so sink exists before the scope takes it and status is
// made while the scope is alive; the tests show each progress call of status reaching this sink.
struct Recorded {
  std::shared_ptr<RecordingProgressSink> sink = std::make_shared<RecordingProgressSink>();
  ProgressSinkScope scope{sink};
  Ref<DIZStatus> status = makeRef<DIZStatus>();
};

}  // namespace

// The late-bound member table must list these names in exactly this order, and sharedStatus() must
// be the engine's own status object, the same one on every call.
TEST(DIZStatus, MembersInOrder) {
  std::vector<std::string> names;
  for (const MemberDef& m : DIZStatus::members().members()) names.push_back(m.name);
  EXPECT_EQ(names, (std::vector<std::string>{"mj1", "mj2", "mn1", "mn2", "DispStatus", "ShowStatus", "ShowStatus2",
                                             "ShowStatus3", "StatusIsCancelled", "CloseStatus", "SetStatus", "GetVer",
                                             "GetSysCode"}));
  DIZStatus* shared = &sharedStatus();
  EXPECT_EQ(shared, engine().status.get());
  EXPECT_EQ(shared, &sharedStatus());
}

// With no window open, the three calls leave nothing recorded, yet the sink still counts two
// rounds of pending work as processed.
TEST(DIZStatus, NoWindowMeansNoCallsButPendingWorkRuns) {
  Recorded r;
  r.status->DispStatus("hello");
  r.status->SetStatus(Variant("not a number"));  // not even converted without a window
  r.status->CloseStatus();
  EXPECT_TRUE(r.sink->calls.empty());
  EXPECT_EQ(r.sink->pendingProcessed, 2);
  // Cancellation is asked for all the same, with handle 0.
  r.sink->cancelled = true;
  // StatusIsCancelled still goes to the sink without a window, passing handle 0 and returning the
  // sink's flag.
  EXPECT_TRUE(r.status->StatusIsCancelled());
  ASSERT_EQ(r.sink->calls.size(), 1u);
  EXPECT_EQ(r.sink->calls[0].op, "isCancelled");
  EXPECT_EQ(r.sink->calls[0].handle, 0);
}

// The open call carries the window kind, here kGenerating, in its handle field; later calls carry
// the window's own handle, which is 1 for the first window.
TEST(DIZStatus, WindowLifecycleWithLengthPrefixes) {
  Recorded r;
  std::string caption = lengthPrefixed("Vareru - Loading Database...");
  r.status->call("ShowStatus3", {Variant(int32_t(0)), Variant(caption)});
  ASSERT_EQ(r.sink->calls.size(), 1u);
  EXPECT_EQ(r.sink->calls[0].handle, ProgressSink::kGenerating);
  EXPECT_EQ(r.sink->calls[0].text, caption);  // passed on unchanged

  r.status->call("DispStatus", {Variant("Please wait...")});
  const std::string line = r.sink->calls.back().text;
  // DispStatus adds a length prefix: "Please wait..." has 14 characters, so the line is the byte
  // 14 followed by the text, 15 bytes in all.
  ASSERT_EQ(line.size(), 15u);
  EXPECT_EQ(line[0], '\x0e');
  EXPECT_EQ(line.substr(1), "Please wait...");

  // SetStatus converts the Variant to an integer for the sink: 42.5 arrives as 42, sent to handle
  // 1.
  r.status->call("SetStatus", {Variant(42.5)});
  EXPECT_EQ(r.sink->calls.back().value, 42);
  EXPECT_EQ(r.sink->calls.back().handle, 1);

  r.status->CloseStatus();
  r.status->CloseStatus();
  EXPECT_EQ(r.sink->count("close"), 1u);
  EXPECT_EQ(r.status->windowHandle(), 0);
}

// Opening while a window is open closes it first, so the calls run open, close of handle 1, then
// open with kind kWaiting.
TEST(DIZStatus, WindowKindsAndFailedOpens) {
  Recorded r;
  r.status->ShowStatus(0, lengthPrefixed("one"));
  r.status->ShowStatus2(0, lengthPrefixed("two"));  // closes the first window
  EXPECT_EQ(r.sink->count("close"), 1u);
  EXPECT_EQ(r.sink->calls[1].op, "close");
  EXPECT_EQ(r.sink->calls[1].handle, 1);
  EXPECT_EQ(r.sink->calls[2].handle, ProgressSink::kWaiting);
  EXPECT_EQ(r.sink->texts("open"), (std::vector<std::string>{"one", "two"}));
  r.status->CloseStatus();

  r.sink->calls.clear();
  // With failOpen the open is recorded but no window results, so the display, value and close that
  // follow send nothing.
  r.sink->failOpen = true;
  r.status->ShowStatus(0, lengthPrefixed("none"));
  r.status->DispStatus("x");
  r.status->SetStatus(Variant(int32_t(5)));
  r.status->CloseStatus();
  EXPECT_EQ(r.sink->calls.size(), 1u);  // only the open
}

// The prefix is one character holding the count of characters, not bytes, so "ä" gets 1 though it
// takes two bytes. Longer text is cut to 255 characters, and the count 255 then takes two bytes
// itself.
TEST(DIZStatus, LengthPrefix) {
  EXPECT_EQ(lengthPrefixed(""), std::string(1, '\0'));
  EXPECT_EQ(withoutLengthPrefix(lengthPrefixed("Grüße")), "Grüße");
  std::string prefixed = lengthPrefixed("ä");
  EXPECT_EQ(prefixed, "\x01ä");
  std::string longText(300, 'x');
  std::string cut = lengthPrefixed(longText);
  EXPECT_EQ(withoutLengthPrefix(cut), std::string(255, 'x'));
  EXPECT_EQ(cut.substr(0, 2), "\xC3\xBF");  // character 255
}

// GetVer fills mj1, mj2, mn1 and mn2 from the file it is given: the library file, or a path naming
// the library, gives the build's version, while an unrelated binary leaves the four summing to 0.
TEST(DIZStatus, VersionsAndBuiltInCode) {
  auto s = makeRef<DIZStatus>();
  s->GetVer(paths::libraryFile());
  EXPECT_EQ(s->mj1(), VARERU_VERSION_MAJOR);
  EXPECT_EQ(s->mj2(), VARERU_VERSION_MINOR);
  EXPECT_EQ(s->mn1(), VARERU_VERSION_PATCH);
  EXPECT_EQ(s->mn2(), VARERU_VERSION_TWEAK);
  s->GetVer("/usr/lib/x86_64-linux-gnu/libvareru.so.1");
  EXPECT_EQ(s->get("mn2").intValue(), VARERU_VERSION_TWEAK);
  s->GetVer("/bin/sh");
  EXPECT_EQ(s->mj1() + s->mj2() + s->mn1() + s->mn2(), 0);

  // codeArgument always yields two characters, padding with spaces or cutting, and counts
  // characters, so "äöü" keeps two whole letters.
  EXPECT_EQ(DIZStatus::codeArgument("V"), "V ");
  EXPECT_EQ(DIZStatus::codeArgument("VBX"), "VB");
  EXPECT_EQ(DIZStatus::codeArgument(""), "  ");
  EXPECT_EQ(DIZStatus::codeArgument("äöü"), "äö");
}

// The built-in code is the text of the resource files as they are in the source tree, read here
// on their own rather than through the embedding that GetSysCode uses: the system code is the
// general functions, then the page helpers of the default template package.
TEST(DIZStatus, BuiltInCodeIsTheResourceFiles) {
  auto s = makeRef<DIZStatus>();
  const std::string resources = std::string(VARERU_SOURCE_DIR) + "/resources/script/";
  const std::string system = test::readFile(resources + "system.vbs");
  const std::string pages = test::readFile(resources + "pages.vbs");
  const std::string validate = test::readFile(resources + "validate.vbs");
  // Empty reads would let the substring checks below pass trivially, so the test stops here
  // instead.
  ASSERT_FALSE(system.empty() || pages.empty() || validate.empty());
  // "VB" gives system.vbs at the start and pages.vbs at the end; "VLX" is taken by its first two
  // characters and gives validate.vbs alone; unknown codes give an empty string.
  const std::string vb = s->GetSysCode(Variant("VB"));
  EXPECT_EQ(vb.substr(0, system.size()), system);
  EXPECT_EQ(vb.substr(vb.size() - pages.size()), pages);
  EXPECT_EQ(s->GetSysCode(Variant("VLX")), validate);
  EXPECT_EQ(s->GetSysCode(Variant("V")), "");
  EXPECT_EQ(s->GetSysCode(Variant("XX")), "");
}

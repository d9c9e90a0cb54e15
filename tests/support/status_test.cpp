// DIZStatus over a recording sink, and the terminal sink's drawing and Ctrl-C handling.
#include <gtest/gtest.h>
#include <signal.h>

#include <sstream>

#include "core/engine_state.h"
#include "generated/build_info.h"
#include "support/diz_status.h"
#include "support/paths.h"
#include "support/recording_progress.h"
#include "support/resources.h"
#include "support/terminal_progress.h"

using namespace vareru;

namespace {

struct Recorded {
  std::shared_ptr<RecordingProgressSink> sink = std::make_shared<RecordingProgressSink>();
  ProgressSinkScope scope{sink};
  Ref<DIZStatus> status = makeRef<DIZStatus>();
};

}  // namespace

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

TEST(DIZStatus, NoWindowMeansNoCallsButPendingWorkRuns) {
  Recorded r;
  r.status->DispStatus("hello");
  r.status->SetStatus(Variant("not a number"));  // not even converted without a window
  r.status->CloseStatus();
  EXPECT_TRUE(r.sink->calls.empty());
  EXPECT_EQ(r.sink->pendingProcessed, 2);
  // Cancellation is asked for all the same, with handle 0.
  r.sink->cancelled = true;
  EXPECT_TRUE(r.status->StatusIsCancelled());
  ASSERT_EQ(r.sink->calls.size(), 1u);
  EXPECT_EQ(r.sink->calls[0].op, "isCancelled");
  EXPECT_EQ(r.sink->calls[0].handle, 0);
}

TEST(DIZStatus, WindowLifecycleWithLengthPrefixes) {
  Recorded r;
  std::string caption = lengthPrefixed("Vareru - Loading Database...");
  r.status->call("ShowStatus3", {Variant(int32_t(0)), Variant(caption)});
  ASSERT_EQ(r.sink->calls.size(), 1u);
  EXPECT_EQ(r.sink->calls[0].handle, ProgressSink::kGenerating);
  EXPECT_EQ(r.sink->calls[0].text, caption);  // passed on unchanged

  r.status->call("DispStatus", {Variant("Please wait...")});
  const std::string line = r.sink->calls.back().text;
  ASSERT_EQ(line.size(), 15u);
  EXPECT_EQ(line[0], '\x0e');
  EXPECT_EQ(line.substr(1), "Please wait...");

  r.status->call("SetStatus", {Variant(42.5)});
  EXPECT_EQ(r.sink->calls.back().value, 42);
  EXPECT_EQ(r.sink->calls.back().handle, 1);

  r.status->CloseStatus();
  r.status->CloseStatus();
  EXPECT_EQ(r.sink->count("close"), 1u);
  EXPECT_EQ(r.status->windowHandle(), 0);
}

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
  r.sink->failOpen = true;
  r.status->ShowStatus(0, lengthPrefixed("none"));
  r.status->DispStatus("x");
  r.status->SetStatus(Variant(int32_t(5)));
  r.status->CloseStatus();
  EXPECT_EQ(r.sink->calls.size(), 1u);  // only the open
}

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

  EXPECT_EQ(DIZStatus::codeArgument("V"), "V ");
  EXPECT_EQ(DIZStatus::codeArgument("VBX"), "VB");
  EXPECT_EQ(DIZStatus::codeArgument(""), "  ");
  EXPECT_EQ(DIZStatus::codeArgument("äöü"), "äö");
  EXPECT_EQ(s->GetSysCode(Variant("VB")), std::string(*resources::find("script/system.vbs")));
  EXPECT_EQ(s->GetSysCode(Variant("VLX")), std::string(*resources::find("script/validate.vbs")));
  EXPECT_EQ(s->GetSysCode(Variant("V")), "");
  EXPECT_EQ(s->GetSysCode(Variant("XX")), "");
}

TEST(TerminalProgress, PlainLinesWithoutATerminal) {
  std::ostringstream out;
  TerminalProgressSink sink(out, false);
  int32_t h = sink.open(ProgressSink::kLoading, lengthPrefixed("Vareru - Loading Database..."));
  sink.setProgress(h, 10);
  sink.setInfo(h, lengthPrefixed("Orders"));
  sink.setInfo(h, lengthPrefixed("Orders"));
  sink.setInfo(h, lengthPrefixed("Customers"));
  sink.close(h);
  sink.setInfo(h, lengthPrefixed("after close"));
  EXPECT_EQ(out.str(), "Vareru - Loading Database...\n  Orders\n  Customers\n");
}

TEST(TerminalProgress, RedrawsOneLineOnATerminal) {
  std::ostringstream out;
  TerminalProgressSink sink(out, true, 60);
  int32_t h = sink.open(ProgressSink::kGenerating, lengthPrefixed("Generating"));
  sink.setProgress(h, 50);
  sink.setInfo(h, lengthPrefixed("customers_list.asp " + std::string(80, '.')));
  sink.close(h);
  std::string s = out.str();
  EXPECT_EQ(s.rfind("Generating\n", 0), 0u);
  EXPECT_NE(s.find("\r\033[K[##########----------]  50%  customers_list.asp"), std::string::npos);
  // Cut to the width, so the terminal never wraps, and cleared when the window closes.
  for (const std::string& part : text::split(s, "\r\033[K")) EXPECT_LE(text::length(part), 59u);
  EXPECT_EQ(s.substr(s.size() - 4), "\r\033[K");
}

TEST(TerminalProgress, CtrlCAsksToCancelTheGeneratingWindowOnly) {
  struct sigaction before {};
  sigaction(SIGINT, nullptr, &before);
  std::ostringstream out;
  {
    TerminalProgressSink sink(out, false);
    int32_t loading = sink.open(ProgressSink::kLoading, lengthPrefixed("load"));
    struct sigaction during {};
    sigaction(SIGINT, nullptr, &during);
    EXPECT_EQ(during.sa_handler, before.sa_handler);  // loading steps keep the usual Ctrl-C
    sink.close(loading);

    int32_t gen = sink.open(ProgressSink::kGenerating, lengthPrefixed("generate"));
    EXPECT_FALSE(sink.isCancelled(gen));
    raise(SIGINT);  // the process lives on
    EXPECT_TRUE(sink.isCancelled(gen));
    EXPECT_FALSE(sink.isCancelled(0));
    sink.close(gen);
    struct sigaction after {};
    sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);

    // A new run starts without the old request.
    gen = sink.open(ProgressSink::kGenerating, lengthPrefixed("again"));
    EXPECT_FALSE(sink.isCancelled(gen));
  }  // destroying the sink with a window open restores the handling too
  struct sigaction after {};
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

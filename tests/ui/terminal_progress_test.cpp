// The terminal progress sink: its drawing and its Ctrl-C handling.
#include <gtest/gtest.h>
#include <signal.h>

#include <sstream>

#include "core/engine_state.h"
#include "support/diz_status.h"
#include "ui/terminal_progress.h"

using namespace vareru;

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

/*
 * Keeps one progress sink per thread and encodes the length-prefixed captions sinks receive.
 * currentProgressSink fills an empty slot with a silent sink, so installing null leads back to
 * silence on the next read.
 */
#include "support/progress_sink.h"

#include "core/text.h"

namespace vareru {

namespace {

// Per thread, as every piece of engine state: two threads may report to different sinks.
std::shared_ptr<ProgressSink>& slot() {
  thread_local std::shared_ptr<ProgressSink> sink;
  return sink;
}

}  // namespace

std::shared_ptr<ProgressSink> currentProgressSink() {
  std::shared_ptr<ProgressSink>& s = slot();
  if (!s) s = std::make_shared<SilentProgressSink>();
  return s;
}

void setProgressSink(std::shared_ptr<ProgressSink> sink) { slot() = std::move(sink); }

ProgressSinkScope::ProgressSinkScope(std::shared_ptr<ProgressSink> sink) : previous_(slot()) {
  setProgressSink(std::move(sink));
}

ProgressSinkScope::~ProgressSinkScope() { slot() = std::move(previous_); }

std::string lengthPrefixed(std::string_view text) {
  // Example: "abc" becomes the character U+0003 followed by "abc"; a 300-character text keeps its
  // first 255 and gets U+00FF.
  std::string body = text::length(text) > 255 ? text::substr(text, 0, 255) : std::string(text);
  std::string out;
  text::append(out, static_cast<char32_t>(text::length(body)));
  return out + body;
}

std::string_view withoutLengthPrefix(std::string_view prefixed) {
  size_t i = 0;
  if (!prefixed.empty()) text::decode(prefixed, i);
  return prefixed.substr(i);
}

}  // namespace vareru

/*
 * Implements asking the user: a thread-local slot holds the calling thread's Dialogs, created
 * lazily as ConsoleDialogs on the standard streams, replaced by setDialogs and saved and restored
 * by DialogsScope. The base Dialogs builds each generation-run question on its own messageBox or
 * inputBox, so an implementation that overrides only those two still answers all of them.
 * ConsoleDialogs overrides the questions with text prompts. Without a terminal it prints the
 * question and returns a fixed answer without reading input, and when input ends, each prompt
 * returns a fallback answer instead of waiting.
 */
#include "support/dialogs.h"

#include <unistd.h>

#include <iostream>

#include "core/text.h"

namespace vareru {

namespace {

// thread_local gives each thread its own slot; it stays empty until currentDialogs or setDialogs
// fills it.
std::shared_ptr<Dialogs>& slot() {
  thread_local std::shared_ptr<Dialogs> dialogs;
  return dialogs;
}

// The first letter of each label also serves as the typed shortcut in messageBox; an unknown
// answer number gives an empty label.
const char* buttonName(int answer) {
  switch (answer) {
    case 1: return "OK";
    case 2: return "Cancel";
    case 3: return "Abort";
    case 4: return "Retry";
    case 5: return "Ignore";
    case 6: return "Yes";
    case 7: return "No";
    default: return "";
  }
}

// Message box styles and answers used by the generation questions.
constexpr int kYesNoCancel = 3, kYesNo = 4, kQuestion = 32, kExclamation = 48, kDefaultButton2 = 256;
// These equal the button numbers that messageButtons and messageBox return.
constexpr int kYes = 6, kNo = 7;

}  // namespace

// The low four bits choose the button set, and values 6 to 15 fall back to OK only; bits 8 and 9
// choose the default index, and an index past the set's count falls back to the first button.
// Example: 4|32|256 = 292 gives set 4 (Yes, No) and index 1, so No (7) is the default.
MessageButtons messageButtons(int style) {
  static const int kSets[6][3] = {{1, 0, 0}, {1, 2, 0}, {3, 4, 5}, {6, 7, 2}, {6, 7, 0}, {4, 2, 0}};
  static const int kCounts[6] = {1, 2, 3, 3, 2, 2};
  MessageButtons b;
  int set = style & 0xF;
  if (set > 5) set = 0;
  b.count = kCounts[set];
  for (int i = 0; i < 3; ++i) b.buttons[i] = kSets[set][i];
  int def = (style >> 8) & 0x3;
  b.defaultAnswer = b.buttons[def < b.count ? def : 0];
  return b;
}

int ConsoleDialogs::messageBox(std::string_view prompt, int style, std::string_view title) {
  MessageButtons b = messageButtons(style);
  std::ostream& out = *out_;
  if (!interactive_) {
    out << prompt << '\n' << std::flush;
    // Nothing is read, so an unattended run takes the default button at once.
    return b.defaultAnswer;
  }
  if (!title.empty()) out << title << ": ";
  out << prompt << '\n';
  for (;;) {
    for (int i = 0; i < b.count; ++i) {
      // The default button is shown in brackets, as in "Yes / [No]? ".
      out << (i ? " / " : "") << (b.buttons[i] == b.defaultAnswer ? "[" : "") << buttonName(b.buttons[i])
          << (b.buttons[i] == b.defaultAnswer ? "]" : "");
    }
    out << "? " << std::flush;
    std::string line;
    // When input ends, the default is returned rather than asking again forever.
    if (!std::getline(*in_, line)) return b.defaultAnswer;
    std::string_view answer = text::trimSpaces(line);
    if (answer.empty()) return b.defaultAnswer;
    for (int i = 0; i < b.count; ++i) {
      std::string_view name = buttonName(b.buttons[i]);
      // A full label or its first letter matches, in any letter case; any other text leaves the
      // loop to show the buttons again.
      if (text::iequals(answer, name) || text::iequals(answer, name.substr(0, 1))) return b.buttons[i];
    }
  }
}

std::optional<std::string> ConsoleDialogs::inputBox(std::string_view prompt, std::string_view title,
                                                    std::string_view defaultText) {
  std::ostream& out = *out_;
  if (!interactive_) {
    out << prompt << '\n' << std::flush;
    // Unattended, the default text counts as the answer, while end of input below counts as a
    // cancel.
    return std::string(defaultText);
  }
  if (!title.empty()) out << title << ": ";
  out << prompt << '\n';
  if (!defaultText.empty()) out << '[' << defaultText << "] ";
  out << std::flush;
  std::string line;
  if (!std::getline(*in_, line)) return std::nullopt;
  // Removes the carriage return left by CRLF input before the emptiness test.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty()) return std::string(defaultText);
  return line;
}

Dialogs::OverwriteAnswer Dialogs::askOverwrite(std::string_view message, std::string_view title) {
  std::string prompt(message);
  prompt += " Overwrite it?";
  // A message box cannot express "all", so `all` is false here, and any answer other than Yes or
  // No becomes Cancel.
  switch (messageBox(prompt, kYesNoCancel | kExclamation, title)) {
    case kYes: return {OverwriteAnswer::Overwrite, false};
    case kNo: return {OverwriteAnswer::Skip, false};
    default: return {OverwriteAnswer::Cancel, false};
  }
}

bool Dialogs::askKeepTemplate(std::string_view message, std::string_view title) {
  std::string prompt(message);
  prompt += " (Yes keeps the files in the template folder, No extracts the package over them.)";
  // Style 292 makes No the default button, so a messageBox that returns its default answer unpacks
  // the package over the files.
  return messageBox(prompt, kYesNo | kQuestion | kDefaultButton2, title) == kYes;
}

int Dialogs::askQuestion(Question, std::string_view prompt, std::string_view title) {
  // The question kind is ignored here; the raw button number is returned.
  return messageBox(prompt, kYesNoCancel | kQuestion, title);
}

namespace {

// Reads one answer line; nothing at the end of the input.
std::optional<std::string> answerLine(std::istream& in) {
  // End of input gives nothing; otherwise the answer is trimmed of spaces and lower-cased, so
  // callers compare with lower-case words only.
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  return text::lower(text::trimSpaces(line));
}

}  // namespace

Dialogs::OverwriteAnswer ConsoleDialogs::askOverwrite(std::string_view message, std::string_view title) {
  std::ostream& out = *out_;
  if (!interactive_) {
    out << message << " Overwritten.\n" << std::flush;
    // Unattended, the file is overwritten and `all` is set, so the choice applies to every later
    // file of the run.
    return {OverwriteAnswer::Overwrite, true};
  }
  if (!title.empty()) out << title << ": ";
  out << message << '\n';
  for (;;) {
    out << "[O]verwrite / Overwrite [a]ll / [s]kip / Skip a[l]l / [c]ancel? " << std::flush;
    std::optional<std::string> a = answerLine(*in_);
    // End of input skips just this file; an empty line overwrites, as the capital O in the prompt
    // shows, and unknown text asks again.
    if (!a) return {OverwriteAnswer::Skip, false};
    if (a->empty() || *a == "o" || *a == "overwrite") return {OverwriteAnswer::Overwrite, false};
    if (*a == "a" || *a == "overwrite all") return {OverwriteAnswer::Overwrite, true};
    if (*a == "s" || *a == "skip") return {OverwriteAnswer::Skip, false};
    if (*a == "l" || *a == "skip all") return {OverwriteAnswer::Skip, true};
    if (*a == "c" || *a == "cancel") return {OverwriteAnswer::Cancel, false};
  }
}

bool ConsoleDialogs::askKeepTemplate(std::string_view message, std::string_view title) {
  std::ostream& out = *out_;
  if (!interactive_) {
    out << message << " Extracting the package.\n" << std::flush;
    return false;
  }
  if (!title.empty()) out << title << ": ";
  out << message << '\n';
  for (;;) {
    out << "[k]eep / [O]verwrite? " << std::flush;
    std::optional<std::string> a = answerLine(*in_);
    // End of input and an empty line both unpack the package (false).
    if (!a) return false;
    if (*a == "k" || *a == "keep") return true;
    if (a->empty() || *a == "o" || *a == "overwrite") return false;
  }
}

Dialogs::KeepOrUpdate Dialogs::keepOrUpdate(std::string_view message, std::string_view title) {
  std::string prompt(message);
  prompt += "\n\nYes keeps the project's definition, No updates it to the database's.";
  // Any answer other than Yes or No reads as Closed.
  switch (messageBox(prompt, kYesNo, title)) {
    case kYes: return KeepOrUpdate::Keep;
    case kNo: return KeepOrUpdate::Update;
    default: return KeepOrUpdate::Closed;
  }
}

std::optional<std::string> Dialogs::chooseOne(std::string_view prompt, std::string_view title,
                                              const std::vector<std::string>& choices) {
  std::string text(prompt);
  for (const std::string& c : choices) text += "\n  " + c;
  // The choices are listed under the prompt and the first one is offered as the default text; the
  // answer is trimmed and matched in any letter case, and the list's own spelling is returned.
  std::optional<std::string> answer = inputBox(text, title, choices.empty() ? "" : choices.front());
  if (!answer) return std::nullopt;
  for (const std::string& c : choices)
    if (text::iequals(c, text::trimSpaces(*answer))) return c;
  return std::nullopt;
}

Dialogs::KeepOrUpdate ConsoleDialogs::keepOrUpdate(std::string_view message, std::string_view title) {
  std::ostream& out = *out_;
  // A fixed answer from the command line wins even on a terminal, and nothing is printed.
  if (keepOrUpdateAnswer_) return *keepOrUpdateAnswer_;
  if (!interactive_) {
    // The note goes to the note stream when one is set, so it can be kept apart from the prompt
    // output.
    std::ostream& note = notes_ ? *notes_ : out;
    note << message << '\n' << "Keeping the project's definition.";
    if (!unattendedHint_.empty()) note << ' ' << unattendedHint_;
    note << '\n' << std::flush;
    return KeepOrUpdate::Keep;
  }
  if (!title.empty()) out << title << ": ";
  out << message << '\n';
  for (;;) {
    out << "[Keep] / Update? " << std::flush;
    std::string line;
    // End of input reads as a closed window; an empty line takes Keep, the bracketed default.
    if (!std::getline(*in_, line)) return KeepOrUpdate::Closed;
    std::string_view answer = text::trimSpaces(line);
    if (answer.empty() || text::iequals(answer, "keep") || text::iequals(answer, "k")) return KeepOrUpdate::Keep;
    if (text::iequals(answer, "update") || text::iequals(answer, "u")) return KeepOrUpdate::Update;
  }
}

std::optional<std::string> ConsoleDialogs::chooseOne(std::string_view prompt, std::string_view title,
                                                     const std::vector<std::string>& choices) {
  std::ostream& out = *out_;
  // The choices are printed in both modes, numbered from 1, but the title only on a terminal.
  if (!title.empty() && interactive_) out << title << ": ";
  out << prompt << '\n';
  for (size_t i = 0; i < choices.size(); ++i) out << "  " << (i + 1) << ". " << choices[i] << '\n';
  if (!interactive_ || choices.empty()) {
    out << std::flush;
    return std::nullopt;
  }
  for (;;) {
    out << "Choose 1-" << choices.size() << " or a name: " << std::flush;
    std::string line;
    if (!std::getline(*in_, line)) return std::nullopt;
    std::string answer(text::trimSpaces(line));
    // trimSpaces removes only spaces, so a trailing carriage return is removed separately.
    if (!answer.empty() && answer.back() == '\r') answer.pop_back();
    if (answer.empty()) continue;
    // Up to five digits fit in size_t, so stoul cannot go out of range; an all-digit answer is
    // taken only as a number, and 0 or a number past the list asks again.
    if (answer.find_first_not_of("0123456789") == std::string::npos && answer.size() < 6) {
      size_t n = std::stoul(answer);
      if (n >= 1 && n <= choices.size()) return choices[n - 1];
      continue;
    }
    for (const std::string& c : choices)
      if (text::iequals(c, answer)) return c;
  }
}

bool standardStreamsInteractive() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

std::shared_ptr<Dialogs> currentDialogs() {
  std::shared_ptr<Dialogs>& d = slot();
  // Created on first use and again after setDialogs(nullptr) has emptied the slot.
  if (!d) d = std::make_shared<ConsoleDialogs>(std::cin, std::cout, standardStreamsInteractive());
  return d;
}

void setDialogs(std::shared_ptr<Dialogs> dialogs) { slot() = std::move(dialogs); }

// previous_ copies the slot, possibly empty, before the new dialogs replace it.
DialogsScope::DialogsScope(std::shared_ptr<Dialogs> dialogs) : previous_(slot()) { setDialogs(std::move(dialogs)); }

// Restoring an empty slot lets the next currentDialogs create the default again.
DialogsScope::~DialogsScope() { slot() = std::move(previous_); }

}  // namespace vareru

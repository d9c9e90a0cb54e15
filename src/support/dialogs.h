#pragma once
// Message boxes and input boxes. Whatever asks the user something (MsgBox and InputBox of
// scripts) asks through the calling thread's Dialogs. The default one asks on the terminal
// when standard input and output are one; without a terminal it prints the question and
// takes the default answer, so unattended runs never wait. Embedders and tests install their
// own.
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vareru {

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Shows a message with the buttons and default button that `style` selects (the MsgBox
  // style numbers: vbOKOnly 0 .. vbRetryCancel 5, vbDefaultButton2 256...). Returns the
  // button chosen: vbOK 1, vbCancel 2, vbAbort 3, vbRetry 4, vbIgnore 5, vbYes 6, vbNo 7.
  virtual int messageBox(std::string_view prompt, int style, std::string_view title) = 0;
  // Asks for a line of text; nothing when the user cancels.
  virtual std::optional<std::string> inputBox(std::string_view prompt, std::string_view title,
                                              std::string_view defaultText) = 0;

  // ---- The questions of a generation run ----
  // Each has a default built on messageBox, so every Dialogs answers them; the terminal and the
  // command line's policy give them their own choices.

  // An output file or folder exists ("File x already exists!"): overwrite it, skip it or cancel
  // the run; `all` applies the choice to every later file and folder of the run.
  struct OverwriteAnswer {
    enum Choice { Overwrite, Skip, Cancel } choice = Skip;
    bool all = false;
  };
  virtual OverwriteAnswer askOverwrite(std::string_view message, std::string_view title);
  // The template package differs from the unpacked copy in the work folder: true keeps the
  // unpacked files, false unpacks the package over them.
  virtual bool askKeepTemplate(std::string_view message, std::string_view title);
  // Yes/No/Cancel questions of the database copy (a message box style vbYesNoCancel); the
  // answer is vbYes 6, vbNo 7 or vbCancel 2.
  enum class Question { CreateFolder, OverwriteDatabase };
  virtual int askQuestion(Question which, std::string_view prompt, std::string_view title);

  // The synchronisation's question: keep the project's definition or update it to the
  // database's. Closed: the window was closed without an answer. By default asked as a Yes
  // (keep) / No (update) message box.
  enum class KeepOrUpdate { Keep, Update, Closed };
  virtual KeepOrUpdate keepOrUpdate(std::string_view message, std::string_view title);
  // Asks for one of `choices` (the owner schema of a database); nothing when the dialog is
  // closed without a choice. By default asked as an input box listing the choices.
  virtual std::optional<std::string> chooseOne(std::string_view prompt, std::string_view title,
                                               const std::vector<std::string>& choices);
};

// The buttons of a message box style, in order, and the one answered by default.
struct MessageButtons {
  int buttons[3] = {1, 0, 0};
  int count = 1;
  int defaultAnswer = 1;
};
MessageButtons messageButtons(int style);

// Asks on a pair of streams. Interactive: shows title, prompt and choices on `out` and reads
// the answer from `in`; otherwise writes the prompt to `out` and returns the default answer.
//
// Keep-or-update follows a policy: a fixed answer when one is set (a command line's --keep or
// --update), else the question on a terminal, else Keep, printed with `unattendedHint` (how to
// choose next time). Without a terminal chooseOne prints the choices and chooses nothing.
class ConsoleDialogs : public Dialogs {
 public:
  ConsoleDialogs(std::istream& in, std::ostream& out, bool interactive)
      : in_(&in), out_(&out), interactive_(interactive) {}
  int messageBox(std::string_view prompt, int style, std::string_view title) override;
  std::optional<std::string> inputBox(std::string_view prompt, std::string_view title,
                                      std::string_view defaultText) override;
  // On a terminal: the choices Overwrite, Skip, Cancel, each with or without All.
  OverwriteAnswer askOverwrite(std::string_view message, std::string_view title) override;
  // On a terminal: Keep or Overwrite.
  bool askKeepTemplate(std::string_view message, std::string_view title) override;

  KeepOrUpdate keepOrUpdate(std::string_view message, std::string_view title) override;
  std::optional<std::string> chooseOne(std::string_view prompt, std::string_view title,
                                       const std::vector<std::string>& choices) override;

  void setKeepOrUpdateAnswer(std::optional<KeepOrUpdate> answer) { keepOrUpdateAnswer_ = answer; }
  void setUnattendedHint(std::string hint) { unattendedHint_ = std::move(hint); }
  // Where an unattended keep-or-update note goes (null: the output stream).
  void setNoteStream(std::ostream* notes) { notes_ = notes; }

 private:
  std::istream* in_;
  std::ostream* out_;
  bool interactive_;
  std::optional<KeepOrUpdate> keepOrUpdateAnswer_;
  std::string unattendedHint_;
  std::ostream* notes_ = nullptr;
};

// The calling thread's dialogs; never null (console dialogs on the standard streams, asking
// only when both are a terminal, until others are installed).
std::shared_ptr<Dialogs> currentDialogs();
// Whether the default dialogs would ask on a terminal.
bool standardStreamsInteractive();
// Installs dialogs for the calling thread; null restores the default.
void setDialogs(std::shared_ptr<Dialogs> dialogs);

// Installs dialogs for the life of the scope and restores the ones before.
class DialogsScope {
 public:
  explicit DialogsScope(std::shared_ptr<Dialogs> dialogs);
  ~DialogsScope();
  DialogsScope(const DialogsScope&) = delete;
  DialogsScope& operator=(const DialogsScope&) = delete;

 private:
  std::shared_ptr<Dialogs> previous_;
};

}  // namespace vareru

// MsgBox and InputBox, through the calling thread's dialogs.
#include "core/variant_convert.h"
#include "support/dialogs.h"
#include "vbscript/lib/builtin_args.h"
#include "vbscript/lib/builtins.h"

namespace vareru::vbs {

namespace {

constexpr std::string_view kDefaultTitle = "VBScript";

std::string textArg(std::span<Variant> a, size_t i, std::string_view dflt) {
  if (!given(a, i)) return std::string(dflt);
  Variant v = plain(a[i]);
  if (v.isNull()) throw AutoError(err::InvalidUseOfNull);
  return toString(v);
}

// MsgBox(prompt[, buttons[, title[, helpfile, context]]])
Variant fnMsgBox(CallContext&, std::span<Variant> a) {
  std::string prompt = textArg(a, 0, "");
  int32_t style = optLong(a, 1, 0);
  std::string title = textArg(a, 2, kDefaultTitle);
  return Variant(static_cast<int16_t>(currentDialogs()->messageBox(prompt, style, title)));
}

// InputBox(prompt[, title[, default[, xpos, ypos[, helpfile, context]]]]): the empty text when
// the user cancels.
Variant fnInputBox(CallContext&, std::span<Variant> a) {
  std::string prompt = textArg(a, 0, "");
  std::string title = textArg(a, 1, kDefaultTitle);
  std::string dflt = textArg(a, 2, "");
  return Variant(currentDialogs()->inputBox(prompt, title, dflt).value_or(std::string()));
}

const BuiltinDef kTable[] = {
    {"MsgBox", fnMsgBox, 1, 5},
    {"InputBox", fnInputBox, 1, 7},
};

}  // namespace

std::span<const BuiltinDef> dialogBuiltins() { return kTable; }

}  // namespace vareru::vbs

/*
 * Keeps the module-level names of a compiled program. addGlobal appends a slot and indexes its
 * name; the define calls then set that slot's kind and payload. adopt takes ownership of bound
 * units and numbers them in arrival order.
 */
#include "vbscript/lang/program.h"

namespace vareru::vbs {

Variant ownCopy(const Variant& v) {
  // Strings are rebuilt from their text so the copy shares no storage with the program's value;
  // other kinds are returned as they are.
  if (v.isString()) return Variant(std::string(v.stringValue()));
  return v;
}

void Program::declareObject(std::string_view name) {
  // A repeated name is ignored, so each object keeps its first position.
  if (findObject(name) < 0) objectNames_.emplace_back(name);
}

void Program::adopt(std::unique_ptr<Unit> unit) {
  unit->layout = this;
  // Taken before push_back, so the first unit gets index 0.
  unit->layoutIndex = static_cast<uint32_t>(units_.size());
  // Any one unit turns the option on for the whole program; nothing turns it off.
  if (unit->optionExplicit) optionExplicit_ = true;
  units_.push_back(std::move(unit));
}

int Program::findGlobal(std::string_view name) const {
  auto it = index_.find(name);
  return it == index_.end() ? -1 : static_cast<int>(it->second);
}

uint32_t Program::addGlobal(std::string_view name, GlobalKind kind) {
  uint32_t slot = static_cast<uint32_t>(globals_.size());
  Global g;
  g.name = std::string(name);
  g.kind = kind;
  // emplace leaves an existing entry alone, so a name added twice still finds its first slot.
  index_.emplace(g.name, slot);
  globals_.push_back(std::move(g));
  return slot;
}

void Program::defineConst(uint32_t slot, const Variant& value) {
  globals_[slot].kind = GlobalKind::Const;
  globals_[slot].value = ownCopy(value);
}

void Program::defineVariable(uint32_t slot) { globals_[slot].kind = GlobalKind::Variable; }

void Program::defineProcedure(uint32_t slot, const Procedure& proc) {
  Global& g = globals_[slot];
  // A name is listed when it first becomes a procedure; defining it again replaces the body
  // only (a list searched for every definition made large scripts compile in quadratic time).
  if (g.kind != GlobalKind::Procedure || !g.proc) procNames_.push_back(proc.name);
  g.kind = GlobalKind::Procedure;
  g.proc = &proc;
  // Clears any constant value the slot held before.
  g.value = Variant();
}

void Program::defineClass(uint32_t slot, const ClassDecl& cls) {
  globals_[slot].kind = GlobalKind::Class;
  globals_[slot].cls = &cls;
}

int Program::findObject(std::string_view name) const {
  for (size_t i = 0; i < objectNames_.size(); ++i)
    if (text::iequals(objectNames_[i], name)) return static_cast<int>(i);
  return -1;
}

}  // namespace vareru::vbs

#include "vbscript/lang/module.h"

#include <unordered_set>

#include "core/text.h"
#include "vbscript/lang/run_state.h"

namespace vareru::vbs {

void UnitState::prepare(const Unit& unit) {
  if (sites) return;
  sites = std::make_unique<SiteCache[]>(unit.siteCount + 1);
  texts = std::make_unique<Variant[]>(unit.texts.size() + 1);
}

Module::Module(std::string name, Ref<RunState> run, std::shared_ptr<const Program> program)
    : name_(std::move(name)), run_(std::move(run)), program_(std::move(program)) {
  if (!program_) return;
  for (size_t i = 0; i < program_->globalCount(); ++i) {
    const Program::Global& g = program_->global(static_cast<uint32_t>(i));
    SlotState& s = push();
    s.kind = g.kind;
    s.proc = g.proc;
    s.cls = g.cls;
    if (g.kind == GlobalKind::Const) s.value = ownCopy(g.value);
  }
  programSlots_ = size_;
  programStates_.resize(program_->units().size());
}

Module::~Module() = default;

SlotState& Module::push() {
  if (size_ % kChunk == 0) chunks_.push_back(std::make_unique<SlotState[]>(kChunk));
  return slot(static_cast<uint32_t>(size_++));
}

int Module::findGlobal(std::string_view name) const {
  if (program_) {
    int g = program_->findGlobal(name);
    if (g >= 0) return g;
  }
  auto it = ownIndex_.find(name);
  return it == ownIndex_.end() ? -1 : static_cast<int>(it->second);
}

uint32_t Module::addGlobal(std::string_view name, GlobalKind kind) {
  uint32_t i = static_cast<uint32_t>(size_);
  push().kind = kind;
  ownIndex_.emplace(std::string(name), i);
  ++version_;
  return i;
}

void Module::defineConst(uint32_t s, const Variant& value) {
  slot(s).kind = GlobalKind::Const;
  slot(s).value = ownCopy(value);
}

void Module::defineVariable(uint32_t s) { slot(s).kind = GlobalKind::Variable; }

void Module::defineProcedure(uint32_t s, const Procedure& proc) {
  SlotState& st = slot(s);
  // Listed when the slot first becomes a procedure, as in Program::defineProcedure.
  if (st.kind != GlobalKind::Procedure || !st.proc) ownProcNames_.push_back(proc.name);
  st.kind = GlobalKind::Procedure;
  st.value = Variant();
  st.proc = &proc;
}

void Module::defineClass(uint32_t s, const ClassDecl& cls) {
  slot(s).kind = GlobalKind::Class;
  slot(s).cls = &cls;
}

int Module::findObject(std::string_view name) const { return run_->findObject(name); }

std::vector<std::string> Module::procedureNames() const {
  std::vector<std::string> names;
  if (!alive_) return names;
  if (program_) names = program_->procedureNames();
  names.reserve(names.size() + ownProcNames_.size());  // the set below views these texts
  // A procedure of the program that code added later defines again is listed once.
  std::unordered_set<std::string_view, text::IHash, text::IEqual> seen(names.begin(), names.end());
  for (const std::string& n : ownProcNames_)
    if (seen.insert(n).second) names.push_back(n);
  return names;
}

const Unit& Module::adopt(std::unique_ptr<Unit> unit) {
  unit->layout = this;
  unit->layoutIndex = static_cast<uint32_t>(ownUnits_.size());
  ownUnits_.push_back(std::move(unit));
  ownStates_.emplace_back();
  return *ownUnits_.back();
}

UnitState* Module::stateFor(const Unit& unit) {
  UnitState* st = nullptr;
  if (unit.layout == this) st = &ownStates_[unit.layoutIndex];
  else if (program_ && unit.layout == program_.get()) st = &programStates_[unit.layoutIndex];
  if (st) st->prepare(unit);
  return st;
}

void Module::shutdown() {
  // Values go first while the module still runs code, so Class_Terminate of instances held in
  // globals runs; terminate handlers may store values again, so a few rounds empty everything.
  for (int round = 0; round < 4; ++round) {
    bool any = false;
    for (size_t i = 0; i < size_; ++i) {
      SlotState& g = slot(static_cast<uint32_t>(i));
      if (g.value.isEmpty()) continue;
      any = true;
      Variant old = std::move(g.value);
      g.value = Variant();
    }
    if (!any) break;
  }
  alive_ = false;
  for (size_t i = 0; i < size_; ++i) {
    SlotState& g = slot(static_cast<uint32_t>(i));
    g.value = Variant();
    g.proc = nullptr;
    g.cls = nullptr;
  }
  // The units stay: an instance of a script class the host kept may still call into them.
}

}  // namespace vareru::vbs

#pragma once
// A module instance: one name space of globals with their values, running a compiled program
// (shared, read-only) plus any code added to the instance itself (AddCode of the script
// control, ExecuteGlobal). It also holds what running code learns as it goes, in tables per
// code unit indexed by the unit's site numbers: the compiled tree is never written while it
// runs, so instances on different threads never touch the same memory.
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/auto_object.h"
#include "core/text.h"
#include "vbscript/lang/program.h"

namespace vareru::vbs {

class RunState;

// What a run-time site of the tree learned, per module instance.
struct SiteCache {
  // A name unknown when compiled: what it meant while the module's names and the host's
  // objects were the same as now.
  uint32_t version = 0;
  uint32_t objects = 0;
  Binding found;
  // A member access: the member id found for objects of one member table.
  const void* memberKey = nullptr;
  DispId memberId = kDispUnknown;
};

// The per-instance tables of one code unit: its site caches and its text literals as values
// of this instance (a literal's text is shared by the program, its value is not).
struct UnitState {
  std::unique_ptr<SiteCache[]> sites;
  std::unique_ptr<Variant[]> texts;
  void prepare(const Unit& unit);
};

// A module-level slot as the instance sees it: a procedure added again replaces the one the
// program declared, in this instance only.
struct SlotState {
  Variant value;
  GlobalKind kind = GlobalKind::Variable;
  const Procedure* proc = nullptr;
  const ClassDecl* cls = nullptr;
};

class Module : public RefCounted, public GlobalScope {
 public:
  // An instance of `program` (null: an empty module that code is added to) in run `run`.
  Module(std::string name, Ref<RunState> run, std::shared_ptr<const Program> program = nullptr);
  ~Module() override;

  const std::string& name() const { return name_; }
  RunState& run() const { return *run_; }
  const Program* program() const { return program_.get(); }

  int find(std::string_view n) const { return findGlobal(n); }
  // Slots never move while the module lives: code keeps slot numbers and the addresses of
  // variables passed by reference.
  SlotState& slot(uint32_t i) { return chunks_[i / kChunk][i % kChunk]; }
  size_t size() const { return size_; }
  // Bumped whenever a name is added; names looked up at run time cache against it.
  uint32_t version() const { return version_; }

  // Procedures in the order they were first defined.
  std::vector<std::string> procedureNames() const;

  // Keeps a unit compiled into this instance for as long as the instance lives.
  const Unit& adopt(std::unique_ptr<Unit> unit);
  // The instance's tables of a unit of its program or of its own; null for a unit of neither
  // (code compiled for one call, which brings its own).
  UnitState* stateFor(const Unit& unit);

  // Drops every value (running Class_Terminate of instances that go), which breaks the
  // reference cycles between script objects and the module.
  void shutdown();
  bool alive() const { return alive_; }

  int findGlobal(std::string_view name) const override;
  GlobalKind globalKind(uint32_t s) const override { return const_cast<Module*>(this)->slot(s).kind; }
  Variant constValue(uint32_t s) const override { return ownCopy(const_cast<Module*>(this)->slot(s).value); }
  uint32_t addGlobal(std::string_view name, GlobalKind kind) override;
  void defineConst(uint32_t s, const Variant& value) override;
  void defineVariable(uint32_t s) override;
  void defineProcedure(uint32_t s, const Procedure& proc) override;
  void defineClass(uint32_t s, const ClassDecl& cls) override;
  int findObject(std::string_view name) const override;

 private:
  static constexpr size_t kChunk = 64;
  SlotState& push();

  std::string name_;
  Ref<RunState> run_;
  std::shared_ptr<const Program> program_;
  std::vector<std::unique_ptr<SlotState[]>> chunks_;
  size_t size_ = 0;
  size_t programSlots_ = 0;
  // Names added to this instance (slots from programSlots_ on).
  std::unordered_map<std::string, uint32_t, text::IHash, text::IEqual> ownIndex_;
  std::vector<std::string> ownProcNames_;
  std::vector<std::unique_ptr<Unit>> ownUnits_;
  std::deque<UnitState> programStates_;
  std::deque<UnitState> ownStates_;
  uint32_t version_ = 1;
  bool alive_ = true;
};

}  // namespace vareru::vbs

#pragma once
// A compiled program: units of code with the module-level names they declare. Once compiled
// it is only read, so many module instances (one per request of a server, on as many
// threads) run it at once; each instance keeps its own values and caches (module.h).
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/text.h"
#include "vbscript/lang/ast.h"

namespace vareru::vbs {

enum class GlobalKind : uint8_t { Variable, Const, Procedure, Class };

// What the resolver needs of the module it binds code to: the module-level names, and the
// host's objects by name. A program being compiled and a running module instance both
// provide it.
class GlobalScope {
 public:
  virtual int findGlobal(std::string_view name) const = 0;
  virtual GlobalKind globalKind(uint32_t slot) const = 0;
  // The value of a constant slot.
  virtual Variant constValue(uint32_t slot) const = 0;
  virtual uint32_t addGlobal(std::string_view name, GlobalKind kind) = 0;
  virtual void defineConst(uint32_t slot, const Variant& value) = 0;
  virtual void defineVariable(uint32_t slot) = 0;
  virtual void defineProcedure(uint32_t slot, const Procedure& proc) = 0;
  virtual void defineClass(uint32_t slot, const ClassDecl& cls) = 0;
  virtual int findObject(std::string_view name) const = 0;

 protected:
  ~GlobalScope() = default;
};

// A copy of a value that shares nothing with the original: values kept by a shared program
// are copied this way into each instance, so no two threads touch one reference count.
Variant ownCopy(const Variant& v);

class Program final : public GlobalScope {
 public:
  // What a module slot holds when an instance starts.
  struct Global {
    std::string name;
    GlobalKind kind = GlobalKind::Variable;
    const Procedure* proc = nullptr;
    const ClassDecl* cls = nullptr;
    Variant value;  // constants
  };

  Program() = default;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Names of the host's objects the instances will be given; code binds them by position.
  void declareObject(std::string_view name);
  const std::vector<std::string>& objectNames() const { return objectNames_; }

  // Takes a unit the resolver has bound against this program.
  void adopt(std::unique_ptr<Unit> unit);
  const std::vector<std::unique_ptr<Unit>>& units() const { return units_; }

  size_t globalCount() const { return globals_.size(); }
  const Global& global(uint32_t slot) const { return globals_[slot]; }
  // Procedures in the order they were first defined.
  const std::vector<std::string>& procedureNames() const { return procNames_; }
  bool optionExplicit() const { return optionExplicit_; }

  int findGlobal(std::string_view name) const override;
  GlobalKind globalKind(uint32_t slot) const override { return globals_[slot].kind; }
  Variant constValue(uint32_t slot) const override { return ownCopy(globals_[slot].value); }
  uint32_t addGlobal(std::string_view name, GlobalKind kind) override;
  void defineConst(uint32_t slot, const Variant& value) override;
  void defineVariable(uint32_t slot) override;
  void defineProcedure(uint32_t slot, const Procedure& proc) override;
  void defineClass(uint32_t slot, const ClassDecl& cls) override;
  int findObject(std::string_view name) const override;

 private:
  std::deque<Global> globals_;
  std::unordered_map<std::string, uint32_t, text::IHash, text::IEqual> index_;
  std::vector<std::string> procNames_;
  std::vector<std::unique_ptr<Unit>> units_;
  std::vector<std::string> objectNames_;
  bool optionExplicit_ = false;
};

}  // namespace vareru::vbs

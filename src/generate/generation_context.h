#pragma once
// The generation state a project keeps, during a run and between runs: the main control list
// (the template's control file merged with its extensions'), the list that extension control
// files are read into, and the control loop's position (the current table and field and the
// current table's variable name) that conditions, the compiler and the page writers read, and
// the counters behind the compile progress.
//
//   GenerationContext& g = generationContext(project);
//   g.CurrentTable = table;                       // the control loop
//   if (EvaluateCondition(g, control.CtrlCond())) ...
#include <cstdint>
#include <string>

#include "core/ref.h"
#include "model/diz.h"
#include "template/diz_controls.h"

namespace vareru {

class GenerationContext : public RefCounted {
 public:
  explicit GenerationContext(DIZ& project) : project_(&project) {}

  // The project this state belongs to (which owns it).
  DIZ& project() const { return *project_; }

  // The main control list, and the second list used only to read extension control files.
  Ref<DIZControls> controls = makeRef<DIZControls>();
  Ref<DIZControls> extensionControls = makeRef<DIZControls>();

  // The table and field being generated; null outside the control loop's reach.
  Ref<DIZTable> CurrentTable;
  Ref<DIZField> CurrentField;
  // The current table's TblVar, the base of field page names.
  std::string tableVar;

  // Sessions compiled so far and sessions to compile in this run (compile progress).
  int32_t sessionsDone = 0;
  int32_t sessionsToCompile = 0;

  // The control at the control list's curIndex (the one scripts and conditions see as current),
  // or null when none has been selected.
  Ref<DIZControl> currentControl() const;
  // Makes `control` the current control by selecting its position in the control list; a
  // control that is not in the list leaves the selection as it was.
  void selectControl(const DIZControl& control);

 private:
  DIZ* project_;
};

// The project's generation state, created on first use and kept by the project.
GenerationContext& generationContext(DIZ& project);

}  // namespace vareru

/*
 * Resolves and selects the current control by its 1-based list position, and creates a project's
 * state lazily.
 */
#include "generate/generation_context.h"

namespace vareru {

Ref<DIZControl> GenerationContext::currentControl() const {
  const int16_t i = controls->curIndex();
  // curIndex is 1-based, so 0 or a value past Count yields null.
  if (i < 1 || i > controls->Count()) return nullptr;
  return controls->items()[static_cast<size_t>(i - 1)];
}

void GenerationContext::selectControl(const DIZControl& control) {
  const auto& items = controls->items();
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].get() == &control) {
      controls->Item(static_cast<int16_t>(i + 1));
      return;
    }
}

GenerationContext& generationContext(DIZ& project) {
  // The state is stored under its base type, hence the cast below.
  if (!project.generationState) project.generationState = makeRef<GenerationContext>(project);
  return static_cast<GenerationContext&>(*project.generationState);
}

}  // namespace vareru

/*
 * Creates an extension for the collection with Name set; nothing else is filled in.
 */
#include "model/diz_extensions.h"

namespace vareru {

Ref<DIZExtension> DIZExtensionsTraits::make(const std::string& name) {
  auto e = makeRef<DIZExtension>();
  e->setName(name);
  return e;
}

}  // namespace vareru

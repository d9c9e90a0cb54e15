#include "model/diz_extensions.h"

namespace vareru {

const MemberTable& DIZExtensions::members() {
  static const MemberTable t("DIZExtensions", {
      prop("curName", &DIZExtensions::curName),
      prop("curSeq", &DIZExtensions::curSeq),
      method("Add", &DIZExtensions::Add),
      prop("Count", &DIZExtensions::Count),
      method("Delete", &DIZExtensions::Delete),
      method("ExtensionExist", &DIZExtensions::ExtensionExist),
      prop("Item", &DIZExtensions::Item).asDefault(),
      method("Seq", &DIZExtensions::Seq),
      method("NewEnum_ext", &DIZExtensions::NewEnum_ext),
  });
  return t;
}

bool DIZExtensions::Add(const std::string& Name) {
  return list_.addOrSelect(Name, [&] {
    auto e = makeRef<DIZExtension>();
    e->setName(Name);
    return e;
  });
}

}  // namespace vareru

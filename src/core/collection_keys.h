#pragma once
// CKeys: the keys of a CSuperCollection in key order, each enumerated as a cKey that names the
// key and the position of its item. A CKeys does not keep its collection alive; once the
// collection is gone it counts and enumerates nothing.
#include <cstdint>
#include <memory>
#include <string>

#include "core/super_collection.h"

namespace vareru {

class cKey : public AutoClass<cKey> {
 public:
  cKey(std::string name, int32_t associatedIndex) : name_(std::move(name)), associatedIndex_(associatedIndex) {}
  static const MemberTable& members();

  const std::string& Name() const { return name_; }
  int32_t AssociatedIndex() const { return associatedIndex_; }

 private:
  std::string name_;
  int32_t associatedIndex_;
};

class CKeys : public AutoClass<CKeys> {
 public:
  explicit CKeys(std::shared_ptr<CollectionLink> link) : link_(std::move(link)) {}
  static const MemberTable& members();

  int32_t Count() const;
  // The keys as they are now; later changes of the collection do not reach a running loop.
  Ref<AutoEnumerator> NewEnum();
  Ref<AutoEnumerator> newEnum() override { return NewEnum(); }

 private:
  std::shared_ptr<CollectionLink> link_;
};

}  // namespace vareru

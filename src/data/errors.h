#pragma once
// The error collection of a connection: the records the provider gave for the last failed
// operation (cleared when the next operation fails, as ADO does).
#include <vector>

#include "core/member_table.h"
#include "data/provider.h"

namespace vareru::data {

class Error : public AutoClass<Error> {
 public:
  static const MemberTable& members();
  explicit Error(ErrorRecord r) : r_(std::move(r)) {}
  int32_t Number() const { return r_.number; }
  std::string Description() const { return r_.description; }
  std::string Source() const { return r_.source; }
  std::string SQLState() const { return r_.sqlState; }
  int32_t NativeError() const { return r_.nativeError; }

 private:
  ErrorRecord r_;
};

class Errors : public AutoClass<Errors> {
 public:
  static const MemberTable& members();
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // By position from 0.
  Ref<Error> Item(int32_t index) const;
  void Clear() { items_.clear(); }
  Ref<AutoEnumerator> newEnum() override;

  void assign(const std::vector<ErrorRecord>& records);

 private:
  std::vector<Ref<Error>> items_;
};

}  // namespace vareru::data

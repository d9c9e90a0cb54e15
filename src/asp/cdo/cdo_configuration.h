#pragma once
// CDO.Configuration: the settings a message is sent with, as Fields named by URI
// ("http://schemas.microsoft.com/cdo/configuration/smtpserver"). Pages set them with
// Fields.Item(name) = value (or Fields(name) = value, or Fields.Item(name).Value = value) and
// call Fields.Update. A changed value counts at once: a page that forgets Update still sends
// where it says instead of failing on a setting it did make.
#include <map>
#include <string>

#include "core/member_table.h"

namespace vareru::asp {

class CdoField : public AutoClass<CdoField> {
 public:
  static const MemberTable& members();
  explicit CdoField(std::string name) : name_(std::move(name)) {}
  std::string Name() const { return name_; }
  Variant Value() const { return value_; }
  void setValue(const Variant& v);

 private:
  std::string name_;
  Variant value_;
};

class CdoFields : public AutoClass<CdoFields> {
 public:
  static const MemberTable& members();
  Ref<CdoField> Item(const std::string& name);
  void setItem(const std::string& name, const Variant& value) { Item(name)->setValue(value); }
  int32_t Count() const { return static_cast<int32_t>(fields_.size()); }
  void Update() {}
  void Resync() {}
  // The value of a configuration field by its last part ("smtpserver"); Empty when unset.
  Variant setting(const std::string& shortName) const;

 private:
  std::map<std::string, Ref<CdoField>> fields_;  // by lower-case name
};

class CdoConfiguration : public AutoClass<CdoConfiguration> {
 public:
  static const MemberTable& members();
  CdoConfiguration() : fields_(makeRef<CdoFields>()) {}
  Ref<CdoFields> Fields() const { return fields_; }

 private:
  Ref<CdoFields> fields_;
};

}  // namespace vareru::asp

#pragma once
// ADODB.Command with Parameters: a statement whose "?" markers take the values of its
// parameters, bound by the provider (never spliced into the text), so a value can never
// change what the statement does.
#include <string>
#include <vector>

#include "core/member_table.h"
#include "data/provider.h"

namespace vareru::asp {

class AdoConnection;
class AdoRecordset;

class AdoParameter : public AutoClass<AdoParameter> {
 public:
  static const MemberTable& members();
  std::string Name() const { return name_; }
  void setName(const std::string& n) { name_ = n; }
  int32_t Type() const { return type_; }
  void setType(int32_t t) { type_ = t; }
  int32_t Direction() const { return direction_; }
  void setDirection(int32_t d) { direction_ = d; }
  int32_t Size() const { return size_; }
  void setSize(int32_t s) { size_ = s; }
  Variant Value() const { return value_; }
  void setValue(const Variant& v);
  int32_t Precision() const { return precision_; }
  void setPrecision(int32_t p) { precision_ = p; }
  int32_t NumericScale() const { return scale_; }
  void setNumericScale(int32_t s) { scale_ = s; }
  int32_t Attributes() const { return attributes_; }
  void setAttributes(int32_t a) { attributes_ = a; }
  void AppendChunk(const Variant& data);
  // The value converted to the parameter's type, ready to bind; raises for a value of the
  // wrong type.
  data::BoundValue bound() const;

 private:
  std::string name_;
  int32_t type_ = 0;  // adEmpty: the value's own type
  int32_t direction_ = 1;  // adParamInput
  int32_t size_ = 0;
  int32_t precision_ = 0, scale_ = 0, attributes_ = 0;
  Variant value_;
};

class AdoParameters : public AutoClass<AdoParameters> {
 public:
  static const MemberTable& members();
  void Append(const Ref<AdoParameter>& p);
  void Delete(const Variant& index);
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  Ref<AdoParameter> Item(const Variant& index) const;
  void Refresh() {}
  Ref<AutoEnumerator> newEnum() override;
  const std::vector<Ref<AdoParameter>>& list() const { return items_; }

 private:
  std::vector<Ref<AdoParameter>> items_;
};

class AdoCommand : public AutoClass<AdoCommand> {
 public:
  static const MemberTable& members();
  AdoCommand();

  Variant ActiveConnection() const;
  void setActiveConnection(const Variant& c);
  std::string CommandText() const { return text_; }
  void setCommandText(const std::string& t) { text_ = t; }
  int32_t CommandType() const { return type_; }
  void setCommandType(int32_t t) { type_ = t; }
  int32_t CommandTimeout() const { return timeout_; }
  void setCommandTimeout(int32_t t) { timeout_ = t < 0 ? 0 : t; }
  bool Prepared() const { return prepared_; }
  void setPrepared(bool p) { prepared_ = p; }
  std::string Name() const { return name_; }
  void setName(const std::string& n) { name_ = n; }
  int32_t State() const { return 0; }
  Ref<AdoParameters> ParametersOf() const { return parameters_; }
  Ref<AdoParameter> CreateParameter(const std::string& name, int32_t type, int32_t direction, int32_t size,
                                    const Variant& value);
  Ref<AdoRecordset> Execute(Variant& recordsAffected, const Variant& parameters, int32_t options);
  void Cancel() {}

  // Runs the command into `rs` (Recordset.Open with a Command as its source).
  Ref<AdoRecordset> executeInto(Ref<AdoRecordset> rs, int32_t cursorType, int32_t lockType);

 private:
  std::string statement() const;
  std::vector<data::BoundValue> boundValues(const Variant& given) const;
  Ref<AdoConnection> connection_;
  std::string text_, name_;
  int32_t type_ = 1;  // adCmdText
  int32_t timeout_ = 30;
  bool prepared_ = false;
  Ref<AdoParameters> parameters_;
};

}  // namespace vareru::asp

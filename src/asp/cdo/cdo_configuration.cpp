/*
 * Stores configuration fields by lower-cased name and creates each one on first use, so pages can
 * set any URI-named field. setting lets the mail code read a field by its short name.
 * Configuration.Fields, through raw accessors, gives the collection or one field, or sets a value
 * in one call.
 */
#include "asp/cdo/cdo_configuration.h"

#include "core/text.h"

namespace vareru::asp {

namespace {
constexpr std::string_view kConfigurationSchema = "http://schemas.microsoft.com/cdo/configuration/";
}

void CdoField::setValue(const Variant& v) { value_ = valueOf(v); }

Ref<CdoField> CdoFields::Item(const std::string& name) {
  // Any lookup creates the field if it is missing, so reading an unknown name still adds it and
  // raises Count; the key ignores case, while Name keeps the first spelling used.
  Ref<CdoField>& f = fields_[text::lower(name)];
  if (!f) f = makeRef<CdoField>(name);
  return f;
}

Variant CdoFields::setting(const std::string& shortName) const {
  // The short name is appended to the lower-case schema without being lowered, so it must be given
  // in lower case to match a stored key.
  auto it = fields_.find(std::string(kConfigurationSchema) + shortName);
  return it == fields_.end() ? Variant() : it->second->Value();
}

const MemberTable& CdoField::members() {
  static const MemberTable t("Field", {
      prop("Value", &CdoField::Value, &CdoField::setValue).asDefault(),
      prop("Name", &CdoField::Name),
  });
  return t;
}

const MemberTable& CdoFields::members() {
  static const MemberTable t("Fields", {
      prop("Item", &CdoFields::Item, &CdoFields::setItem).asDefault(),
      prop("Count", &CdoFields::Count),
      method("Update", &CdoFields::Update),
      method("Resync", &CdoFields::Resync),
  });
  return t;
}

const MemberTable& CdoConfiguration::members() {
  static const MemberTable t("Configuration", {
      // Fields(name) and Fields(name) = value reach the field in one step, as pages write them.
      raw("Fields",
          [](AutoObject& o, std::span<Variant> a) -> Variant {
            auto fields = static_cast<CdoConfiguration&>(o).Fields();
            if (a.size() > 1) throw AutoError(err::WrongArgCount);
            // No argument, or a Missing one, gives the whole collection; one name gives that
            // field; more arguments raise a wrong-count error.
            if (a.empty() || a[0].isMissing()) return Variant(fields);
            return Variant(fields->Item(toString(valueOf(a[0]))));
          },
          [](AutoObject& o, std::span<Variant> a) -> Variant {
            // Assignment needs exactly the name and the value.
            if (a.size() != 2) throw AutoError(err::WrongArgCount);
            static_cast<CdoConfiguration&>(o).Fields()->setItem(toString(valueOf(a[0])), a[1]);
            return Variant();
          }),
  });
  return t;
}

}  // namespace vareru::asp

#pragma once
// Connection: an open session with a database, shaped like the ADO Connection the schema
// readers call. The connection string chooses the provider (see connection_string.h). Every
// failure of an operation fills the error collection with the provider's records before the
// error is raised, so callers can report each of them.
#include <memory>
#include <string>

#include "core/member_table.h"
#include "data/errors.h"
#include "data/properties.h"
#include "data/provider.h"

namespace vareru::data {

class Recordset;

class Connection : public AutoClass<Connection> {
 public:
  static const MemberTable& members();
  Connection();
  ~Connection() override;

  // Opens the connection. Arguments left missing keep the ConnectionString already set; user
  // and password override those of the string.
  void Open(const Variant& connectionString, const Variant& user, const Variant& password, int32_t options);
  void Close();
  int32_t State() const { return provider_ ? ado::StateOpen : ado::StateClosed; }
  std::string Version() const { return "2.8"; }
  std::string ConnectionString() const { return connectionString_; }
  void setConnectionString(const std::string& s);
  std::string Provider() const;
  int32_t ConnectionTimeout() const { return connectionTimeout_; }
  void setConnectionTimeout(int32_t s);
  int32_t CommandTimeout() const { return commandTimeout_; }
  void setCommandTimeout(int32_t s);
  Ref<Properties> PropertiesOf() const { return properties_; }
  Ref<data::Errors> ErrorsOf() const { return errors_; }
  // A schema rowset: 20 tables, 4 columns, 28 primary keys, 12 indexes. `criteria` is an
  // array of restrictions in the rowset's order; an Empty entry restricts nothing.
  Ref<Recordset> OpenSchema(int32_t query, const Variant& criteria, const Variant& schemaId);
  // Runs a statement; a statement returning rows gives an open recordset.
  Ref<Recordset> Execute(const std::string& sql, Variant& recordsAffected, int32_t options);

  // C++ side: the open provider, raising "object is closed" when not open.
  ProviderConnection& provider() const;
  // Runs an operation against the provider; a provider failure fills the error collection
  // and is raised again.
  template <class F>
  auto guarded(F&& f) -> decltype(f()) {
    try {
      return f();
    } catch (const ProviderError& e) {
      errors_->assign(e.records());
      throw;
    } catch (const AutoError& e) {
      errors_->assign({ErrorRecord{e.number(), e.description(), e.source(), "", 0}});
      throw;
    }
  }
  // The names of the views (ADOX Catalog.Views).
  std::vector<std::string> viewNames();

 private:
  std::shared_ptr<ProviderConnection> provider_;
  std::string connectionString_;
  int32_t connectionTimeout_ = 15;
  int32_t commandTimeout_ = 30;
  Ref<data::Properties> properties_;
  Ref<data::Errors> errors_;
};

// Builds the criteria array of OpenSchema from values (Empty for "no restriction").
Variant schemaCriteria(std::initializer_list<Variant> values);

}  // namespace vareru::data

#pragma once
// ADODB.Connection for pages: a pooled connection to the database of a connection string
// (SQLite natively, ODBC sources, Access files read-only). Statements run with Execute, in
// transactions with BeginTrans/CommitTrans/RollbackTrans; every failure fills Errors before it
// is raised. Close (or the end of the page) hands the connection back to the pool.
#include <memory>
#include <span>
#include <string>

#include "core/member_table.h"
#include "data/errors.h"
#include "data/provider.h"

namespace vareru::asp {

class AdoRecordset;

class AdoConnection : public AutoClass<AdoConnection> {
 public:
  static const MemberTable& members();
  AdoConnection();
  ~AdoConnection() override;

  std::string ConnectionString() const { return connectionString_; }
  void setConnectionString(const std::string& s);
  void Open(const Variant& connectionString, const Variant& user, const Variant& password, int32_t options);
  void Close();
  int32_t State() const { return conn_ ? 1 : 0; }
  Ref<AdoRecordset> Execute(const std::string& sql, Variant& recordsAffected, int32_t options);
  int32_t BeginTrans();
  void CommitTrans();
  void RollbackTrans();
  Ref<data::Errors> ErrorsOf() const { return errors_; }
  int32_t CommandTimeout() const { return commandTimeout_; }
  void setCommandTimeout(int32_t s) { commandTimeout_ = s < 0 ? 0 : s; }
  int32_t ConnectionTimeout() const { return connectionTimeout_; }
  void setConnectionTimeout(int32_t s) { connectionTimeout_ = s < 0 ? 0 : s; }
  int32_t CursorLocation() const { return cursorLocation_; }
  void setCursorLocation(int32_t c) { cursorLocation_ = c; }
  int32_t Mode() const { return mode_; }
  void setMode(int32_t m) { mode_ = m; }
  std::string Provider() const;
  std::string Version() const { return "2.8"; }

  // C++ side: the open provider connection (raises when closed), and a guard that records a
  // failure in Errors before it goes on.
  data::ProviderConnection& provider() const;
  std::shared_ptr<data::ProviderConnection> providerRef() const { return conn_; }
  template <class F>
  auto guarded(F&& f) -> decltype(f()) {
    try {
      return f();
    } catch (const data::ProviderError& e) {
      errors_->assign(e.records());
      throw;
    } catch (const AutoError& e) {
      errors_->assign({data::ErrorRecord{e.number(), e.description(), e.source(), "", 0}});
      throw;
    }
  }
  // Runs a statement with bound values (Command.Execute, recordset updates).
  std::unique_ptr<data::RowSource> run(const std::string& sql, std::span<const data::BoundValue> params, int32_t timeout);

 private:
  void giveBack();
  std::shared_ptr<data::ProviderConnection> conn_;
  std::string connectionString_;
  std::string poolKey_;
  Ref<data::Errors> errors_;
  int32_t commandTimeout_ = 30;
  int32_t connectionTimeout_ = 15;
  int32_t cursorLocation_ = 2;  // adUseServer
  int32_t mode_ = 0;
  int transactionLevel_ = 0;
};

// ADO's "object is closed / open" errors, shared by the ADO classes.
[[noreturn]] void adoClosed(const char* source);
[[noreturn]] void adoOpen(const char* source);
[[noreturn]] void adoError(int32_t number, const std::string& text, const char* source);

}  // namespace vareru::asp

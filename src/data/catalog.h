#pragma once
// Catalog, shaped like ADOX's: attached to an open connection, it lists the views (and
// tables) of the database by name.
#include <string>
#include <vector>

#include "core/member_table.h"
#include "data/connection.h"

namespace vareru::data {

// An entry of Catalog.Views or Catalog.Tables.
class CatalogItem : public AutoClass<CatalogItem> {
 public:
  static const MemberTable& members();
  CatalogItem(std::string name, std::string type) : name_(std::move(name)), type_(std::move(type)) {}
  std::string Name() const { return name_; }
  std::string Type() const { return type_; }

 private:
  std::string name_, type_;
};

class CatalogItems : public AutoClass<CatalogItems> {
 public:
  static const MemberTable& members();
  explicit CatalogItems(std::vector<Ref<CatalogItem>> items) : items_(std::move(items)) {}
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  Ref<CatalogItem> Item(const Variant& index) const;
  Ref<AutoEnumerator> newEnum() override;

 private:
  std::vector<Ref<CatalogItem>> items_;
};

class Catalog : public AutoClass<Catalog> {
 public:
  static const MemberTable& members();
  Ref<Connection> ActiveConnection() const { return connection_; }
  // An open Connection object, or a connection string to open one.
  void setActiveConnection(const Variant& connection);
  Ref<CatalogItems> Views() const;
  Ref<CatalogItems> Tables() const;

 private:
  Connection& requireConnection() const;
  Ref<Connection> connection_;
};

}  // namespace vareru::data

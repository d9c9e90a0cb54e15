/*
 * Exposes an ADOX-style catalog over an open Connection. Catalog holds the connection. Each call
 * to Views or Tables asks the connection afresh and builds a new CatalogItems snapshot, which can
 * be indexed or enumerated. The members tables make these reachable by name from automation
 * callers.
 */
#include "data/catalog.h"

#include "core/variant_convert.h"
#include "data/item_lookup.h"
#include "data/properties.h"

namespace vareru::data {

Ref<CatalogItem> CatalogItems::Item(const Variant& index) const {
  // When lookupItem finds nothing, the call raises item-not-found.
  if (auto i = lookupItem(items_, index)) return i;
  throwItemNotFound("ADOX.Catalog");
}

Ref<AutoEnumerator> CatalogItems::newEnum() {
  // The enumerator walks a copy of the items as Variants, so it is unaffected by later changes to
  // the list.
  std::vector<Variant> items(items_.begin(), items_.end());
  return makeRef<ListEnumerator>(std::move(items));
}

void Catalog::setActiveConnection(const Variant& connection) {
  // An object is kept as given. Anything else is taken as a connection string and opened on a new
  // Connection with default arguments.
  if (connection.isObject()) {
    connection_ = toObject<Connection>(connection);
    return;
  }
  auto c = makeRef<Connection>();
  c->Open(connection, Variant::missing(), Variant::missing(), -1);
  connection_ = c;
}

Connection& Catalog::requireConnection() const {
  // Raised both when no connection has been set and when the connection has been closed.
  if (!connection_ || connection_->State() != ado::StateOpen)
    throw ProviderError(hr::ObjectClosed, "Operation is not allowed when the object is closed.", "ADOX.Catalog");
  return *connection_;
}

Ref<CatalogItems> Catalog::Views() const {
  std::vector<Ref<CatalogItem>> items;
  // Every entry is typed "VIEW"; any failure has already filled the connection's Errors through
  // viewNames.
  for (auto& name : requireConnection().viewNames()) items.push_back(makeRef<CatalogItem>(name, "VIEW"));
  return makeRef<CatalogItems>(std::move(items));
}

Ref<CatalogItems> Catalog::Tables() const {
  Connection& c = requireConnection();
  std::vector<Ref<CatalogItem>> items;
  // guarded records a provider failure in the connection's Errors before it propagates.
  for (auto& t : c.guarded([&] { return c.provider().tables({}); }))
    items.push_back(makeRef<CatalogItem>(t.name, t.type));
  return makeRef<CatalogItems>(std::move(items));
}

const MemberTable& CatalogItem::members() {
  static const MemberTable t("View", {
      prop("Name", &CatalogItem::Name).asDefault(),
      prop("Type", &CatalogItem::Type),
  });
  return t;
}

const MemberTable& CatalogItems::members() {
  static const MemberTable t("Views", {
      prop("Item", &CatalogItems::Item).asDefault(),
      prop("Count", &CatalogItems::Count),
  });
  return t;
}

const MemberTable& Catalog::members() {
  static const MemberTable t("Catalog", {
      raw("ActiveConnection",
          [](AutoObject& o, std::span<Variant>) { return Variant(static_cast<Catalog&>(o).ActiveConnection()); },
          [](AutoObject& o, std::span<Variant> a) {
            // The value being assigned is the last argument.
            static_cast<Catalog&>(o).setActiveConnection(a.back());
            return Variant();
          }),
      prop("Views", &Catalog::Views),
      prop("Tables", &Catalog::Tables),
  });
  return t;
}

}  // namespace vareru::data

#include "platform/provider.h"
namespace vareru::data {
std::shared_ptr<ProviderConnection> openAccess(const ConnectionString&, const OpenOptions&) {
  throw ProviderError(hr::Fail, "not yet", "x");
}
}

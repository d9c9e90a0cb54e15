/*
 * Opening an Access connection always fails with a provider-not-found error, whatever the
 * arguments.
 */
#include "platform/provider.h"

namespace vareru::data {

std::shared_ptr<ProviderConnection> openAccess(const ConnectionString&, const OpenOptions&) {
  throw ProviderError(hr::ProviderNotFound, "The Access provider is not available in this build yet.",
                      "Vareru Access Provider");
}

}  // namespace vareru::data

#pragma once
// The tables as the service created them before it kept a schema version: what a data
// directory or database of that time holds, for the upgrade tests.
#include <span>

#include "server/storage/schema.h"

namespace Orvanta::Server::Testing {

std::span<const char* const> LegacyTables(SqlDialect dialect);

}  // namespace Orvanta::Server::Testing

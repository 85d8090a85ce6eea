#pragma once

#include <string>

#include "platform/firebird/connection.h"

namespace korvo::platform::firebird {

// Creating and dropping whole databases: for test fixtures and the demo data,
// never for a store's ERP database.
struct NewDatabase {
  int pageSize = 8192;
  std::string defaultCharacterSet = "WIN1252";
  // Off for scratch databases: the server then leaves writes to the OS cache.
  bool forcedWrites = true;
  // The database's own page cache, in pages, kept in its header; 0 leaves the
  // server's default (Firebird 3 SuperServer: 2048 pages).
  int pageBuffers = 0;
};

// Creates the database that options.database names; throws FirebirdError
// (for instance when the file exists).
void createDatabase(const ConnectionOptions& options, const NewDatabase& database);
// Drops the database that options.database names, with its file.
void dropDatabase(const ConnectionOptions& options);

}  // namespace korvo::platform::firebird

#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "platform/firebird/attachment_pool.h"
#include "platform/firebird/code_page.h"
#include "platform/firebird/statement_watch.h"

namespace korvo::platform {
class Settings;
}

namespace korvo::platform::firebird {

class ConnectionState;

// Loads the Firebird client library. It reads the process's character type once,
// at its first use, to convert connection texts; ours are UTF-8, so this sets
// LC_CTYPE to C.UTF-8 when it names another code set. The first connection does
// it otherwise; a program with threads calls it before starting them.
void loadClientLibrary();

// How a connection logs in and reads text. Defaults are those of the ERP
// connection of the integration methods, apart from the password.
struct ConnectionOptions {
  std::string database = "database.fdb";
  std::string userName = "sysdba";
  std::string password;
  std::string roleName = "RoleName";
  // The code page of text in columns of character set NONE or OCTETS and of the
  // text of every statement (no connection character set is requested, so the
  // server passes stored bytes through unchanged).
  CodePage codePage = CodePage::windows1252;
  // Where close() leaves the attachment and open() looks first; none: every
  // open attaches and every close detaches.
  std::shared_ptr<AttachmentPool> pool;
  // How long a statement may run (and a transaction's start, commit or
  // rollback) before `watch` cancels it; zero or no watch: unbounded.
  std::chrono::milliseconds statementTimeout{0};
  // How long a new attachment may take to reach its server (a TCP connect
  // made first, see probeServer) and then to log in (the client's own
  // time-out, whole seconds rounded up); zero: the system's TCP time-outs.
  std::chrono::milliseconds connectTimeout{0};
  std::shared_ptr<StatementWatch> watch;
  // How long a statement waits for a row another transaction holds before it
  // fails with Firebird's lock time-out (whole seconds, rounded up); zero:
  // as long as the lock lasts.
  std::chrono::milliseconds lockTimeout{0};

  // The ERP connection: administrator password, code page and time-outs
  // from the settings (the watch and the pool are the caller's).
  static ConnectionOptions erp(const Settings& settings);
};

// A connection to one Firebird database: SQL dialect 3, read-committed
// transactions that wait on locks (bounded by the lock time-out when one is
// set), no connection character set, and always
// through a server (a text without a host goes to the local one, never to an
// engine inside this process).
//
// The database is named by the "DATABASE" parameter, a Firebird connection
// text such as host/3050:/path/to/file.fdb; it can be changed at any time and
// counts at the next open. A statement run on a closed connection opens it
// first. Statements run in a transaction of their own, committed when they
// end, unless startTransaction() began one for the connection.
//
// A connection and its queries belong to one thread at a time. Queries must
// not be used after their connection is destroyed (they then fail cleanly).
class Connection {
 public:
  explicit Connection(ConnectionOptions options);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Parameter names are matched without regard to case; "DATABASE" is the
  // only one. Throws korvo::Error for any other name.
  void setParam(std::string_view name, std::string value);
  const std::string& param(std::string_view name) const;

  // Throws FirebirdError with the server's message when the database cannot
  // be reached. Opening an open connection does nothing.
  void open();
  // Rolls back a transaction still in progress. Never throws.
  void close();
  bool isOpen() const;

  // Opens the connection if needed. Throws korvo::Error when one is in progress.
  void startTransaction();
  void commit();
  void rollback();
  bool inTransaction() const;

  CodePage codePage() const;

 private:
  friend class Query;
  std::unique_ptr<ConnectionState> state_;
};

}  // namespace korvo::platform::firebird

/*
 * Manages the life of a Firebird attachment and the transactions on it. open() reuses the current
 * attachment, takes one from the pool or attaches anew; close() frees statements, rolls back, then
 * cuts, pools or detaches. Transaction starts, commits and rollbacks run inside a
 * WatchedOperation, which registers the attachment with the statement watch and afterwards records
 * in the connection whether the call was cancelled or its socket cut. Those two flags steer the
 * next open() and close(), while a third marks a pooled attachment whose first transaction start
 * may be retried.
 */
#include "platform/firebird/connection.h"
#include "platform/ascii.h"

#include <algorithm>

#include "platform/error.h"
#include "platform/firebird/attachment_pool_state.h"
#include "platform/firebird/connection_state.h"
#include "platform/firebird/query_state.h"
#include "platform/firebird/server_probe.h"
#include "platform/settings.h"

namespace korvo::platform::firebird {
namespace {

constexpr std::string_view kDatabaseParam = "DATABASE";

void requireDatabaseParam(std::string_view name) {
  if (!equalsIgnoringAsciiCase(name, kDatabaseParam)) {
    throw Error("Unknown connection parameter '" + std::string(name) + "'");
  }
}

// Firebird counts these time-outs in whole seconds.
int wholeSecondsUp(std::chrono::milliseconds duration) { return static_cast<int>((duration.count() + 999) / 1000); }

std::chrono::milliseconds millisecondsSetting(const Settings& settings, std::string_view key) {
  return std::chrono::milliseconds(settings.integer(key));
}

}  // namespace

void loadClientLibrary() { client::master(); }

client::ParameterBlock& describeAttachment(client::ParameterBlock& block, const ConnectionOptions& options) {
  block.text(isc_dpb_user_name, options.userName)
      .text(isc_dpb_password, options.password)
      .integer(isc_dpb_sql_dialect, 3)
      // Our connection texts are UTF-8, whatever the server's file system uses.
      .tag(isc_dpb_utf8_filename)
      // Never an engine inside this process: a path without a host reaches the
      // local server, which checks the login and owns the file locks.
      .text(isc_dpb_config, "Providers=Remote,Loopback");
  // An empty role name is left out of the block, so that no role is requested at login.
  if (!options.roleName.empty()) block.text(isc_dpb_sql_role_name, options.roleName);
  // Bounds the wait for the server's answer once connected; the TCP connect
  // itself is bounded by probeServer (see attach()).
  if (options.connectTimeout.count() > 0) {
    block.integer(isc_dpb_connect_timeout, wholeSecondsUp(options.connectTimeout));
  }
  return block;
}

// Fields not set here keep their defaults. An unknown code page name throws here, before any
// connection is made with these options.
ConnectionOptions ConnectionOptions::erp(const Settings& settings) {
  ConnectionOptions options;
  options.password = settings.text(setting::kErpAdminPassword);
  options.codePage = parseCodePage(settings.text(setting::kErpCodePage));
  options.statementTimeout = millisecondsSetting(settings, setting::kErpStatementTimeoutMs);
  options.connectTimeout = millisecondsSetting(settings, setting::kErpConnectTimeoutMs);
  options.lockTimeout = millisecondsSetting(settings, setting::kErpLockTimeoutMs);
  return options;
}

// The NUL between the parts keeps different logins apart: user "ab" with password "c" and user "a"
// with password "bc" would otherwise give the same key. The password is part of the key so that a
// connection with another password does not pick up an attachment it could not have opened itself.
std::string ConnectionState::poolKey() const {
  std::string key = options.database;
  for (const auto* part : {&options.userName, &options.password, &options.roleName}) {
    key += '\0';
    key += *part;
  }
  return key;
}

void ConnectionState::open() {
  // Every statement passes here first.
  if (options.watch && options.watch->state_->refusing()) {
    throw FirebirdError("The ERP statement was cancelled: the service is stopping", isc_cancelled);
  }
  // A cut attachment is let go and the statement attaches anew; never in
  // the middle of a transaction, whose work went with the attachment.
  if (attachment && cut) {
    if (explicitTransaction) {
      throw FirebirdError("The ERP connection was cut during the transaction; nothing of it was committed",
                          isc_network_error);
    }
    // cut is set together with cancelled, so this close() takes the abort path and does not put
    // the dead attachment into the pool.
    close();
  }
  if (attachment) return;
  // A kept attachment is used without a round trip to check it first: the
  // first transaction start on it is the check (see startTransaction).
  if (options.pool) {
    if (auto reused = options.pool->state_->take(poolKey())) {
      attachment = std::move(*reused);
      cancelled = false;
      cut = false;
      // Lets startTransaction() replace this attachment once if the server dropped it while it
      // waited.
      unproven = true;
      return;
    }
  }
  attach();
}

void ConnectionState::attach() {
  const auto recordReach = [this](bool reached) {
    if (!options.watch) return;
    auto& server = options.watch->state_->figures.server;
    if (reached) {
      server.succeeded();
    } else {
      server.failed();
    }
  };
  // After a failed probe, further attempts on the same database rethrow the stored error without
  // touching the network. With a connectTimeout of 3000 ms, a probe that fails at second 3 blocks
  // new ones until second 6. Another database name or a close() ends the wait early.
  if (options.connectTimeout.count() > 0) {
    const auto now = std::chrono::steady_clock::now();
    if (unreachable && unreachable->database == options.database && now < unreachable->until) throw unreachable->error;
    unreachable.reset();
    try {
      probeServer(options.database, options.connectTimeout);
    } catch (const FirebirdError& failure) {
      recordReach(false);
      // The clock is read again because the probe may have used up the whole time-out; counting
      // from the earlier reading could give a window that has already passed.
      unreachable = Unreachable{options.database, failure, std::chrono::steady_clock::now() + options.connectTimeout};
      throw;
    }
  }
  client::ParameterBlock block(Firebird::IXpbBuilder::DPB);
  describeAttachment(block, options);
  client::Status status;
  client::Handle<Firebird::IAttachment> opened(
      client::provider().attachDatabase(status.get(), options.database.c_str(), block.length(), block.data()));
  // Recorded before check(), which throws on failure and would skip it.
  recordReach(static_cast<bool>(opened));
  status.check();
  attachment = std::move(opened);
  cancelled = false;
  cut = false;
  unproven = false;
}

// Null means the operation runs without a time limit. open() asks options.watch directly, so a
// stopping service refuses statements even when no statement time-out is set.
std::shared_ptr<StatementWatchState> ConnectionState::watchState() const {
  if (!options.watch || options.statementTimeout.count() <= 0) return nullptr;
  return options.watch->state_;
}

WatchedOperation::WatchedOperation(ConnectionState& connection) : connection_(connection) {
  // Without an attachment there is nothing to cancel, and watch_ stays null, which turns release()
  // into a no-op. close() relies on this when the connection was never opened.
  if (!connection_.attachment) return;
  watch_ = connection_.watchState();
  if (!watch_) return;
  started_ = StatementWatchState::Clock::now();
  ticket_ = watch_->watch(*connection_.attachment, started_ + connection_.options.statementTimeout);
}

// Can be called repeatedly: the first call clears watch_, and later ones return at once. cancel_
// survives the call so that rethrowIfCancelled() can still tell why the operation ended.
void WatchedOperation::release() noexcept {
  if (!watch_) return;
  const auto outcome = watch_->release(ticket_);
  watch_->figures.operations.observe(StatementWatchState::Clock::now() - started_);
  if (outcome.cancel == StatementWatchState::Cancel::timedOut) watch_->figures.timedOut.add();
  watch_.reset();
  if (outcome.cancel == StatementWatchState::Cancel::none) return;
  cancel_ = static_cast<int>(outcome.cancel);
  connection_.cancelled = true;
  // Once set, cut stays set until open() takes or attach() makes another attachment; a later
  // operation that was cancelled without a cut must not clear it.
  connection_.cut = connection_.cut || outcome.cut;
}

// Releases first, since only the watch's outcome tells a cancelled call from an ordinary server
// error. Returns normally when nothing was cancelled, so the caller must then rethrow or handle
// the failure itself. Firebird's code is kept in the new error.
void WatchedOperation::rethrowIfCancelled(const FirebirdError& failure) {
  release();
  switch (static_cast<StatementWatchState::Cancel>(cancel_)) {
    case StatementWatchState::Cancel::timedOut:
      throw FirebirdError("The ERP statement was cancelled: it ran longer than " +
                              std::to_string(connection_.options.statementTimeout.count()) + " ms (" + failure.what() +
                              ")",
                          failure.code());
    case StatementWatchState::Cancel::stopping:
      throw FirebirdError(
          std::string("The ERP statement was cancelled: the service is stopping (") + failure.what() + ")",
          failure.code());
    case StatementWatchState::Cancel::none:
      break;
  }
}

// Prepared statements go first, then the transaction, and the attachment last, because both depend
// on it. The inner scope ends the watched operation before cancelled is read, so a time-out during
// this very rollback also leads to the abort below.
void ConnectionState::close() noexcept {
  unreachable.reset();
  {
    WatchedOperation watched(*this);
    for (auto* query : queries) query->dropPrepared();
    rollback(explicitTransaction);
  }
  if (!attachment) return;
  if (cancelled) {
    // A detach could wait on the server that stopped answering, or meet the
    // cancel still pending; cutting the attachment makes the server roll
    // back whatever it held.
    client::Status status;
    attachment->cancelOperation(status.get(), fb_cancel_abort);
    attachment.reset();
    return;
  }
  if (options.pool) {
    options.pool->state_->give(poolKey(), std::move(attachment));
    return;
  }
  AttachmentPoolState::detach(attachment);
}

namespace {

// Errors that say the attachment's connection is gone, not that the server
// refused what was asked.
bool lostConnection(std::intptr_t code) {
  switch (code) {
    case isc_network_error:
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_lost_db_connection:
    case isc_att_shutdown:
    case isc_shutdown:
      return true;
    default:
      return false;
  }
}

}  // namespace

client::Handle<Firebird::ITransaction> ConnectionState::startTransaction() {
  // Read and cleared before the attempt, so an attachment gets one chance of replacement, and an
  // error on a later start reaches the caller.
  const bool firstUse = unproven;
  unproven = false;
  {
    WatchedOperation watched(*this);
    try {
      return beginTransaction();
    } catch (const FirebirdError& failure) {
      // Comes before the test for a lost connection: a start that the watch cancelled may also
      // report a network error, and must not be tried again on a fresh attachment.
      watched.rethrowIfCancelled(failure);
      if (!firstUse || !lostConnection(failure.code())) throw;
    }
  }
  // The watch has let go of the dead attachment; nothing of it is used again.
  attachment.reset();
  attach();
  WatchedOperation watched(*this);
  try {
    return beginTransaction();
  } catch (const FirebirdError& failure) {
    watched.rethrowIfCancelled(failure);
    throw;
  }
}

client::Handle<Firebird::ITransaction> ConnectionState::beginTransaction() {
  // Read committed, newest committed version, wait for locks, read-write.
  // (The builder writes the block's version itself.)
  client::ParameterBlock block(Firebird::IXpbBuilder::TPB);
  block.tag(isc_tpb_write).tag(isc_tpb_read_committed).tag(isc_tpb_rec_version).tag(isc_tpb_wait);
  // Rounded up so that a short limit does not become zero: 1500 ms gives 2 seconds, and 1 ms gives
  // 1.
  if (options.lockTimeout.count() > 0) block.integer(isc_tpb_lock_timeout, wholeSecondsUp(options.lockTimeout));
  client::Status status;
  client::Handle<Firebird::ITransaction> transaction(
      attachment->startTransaction(status.get(), block.length(), block.data()));
  status.check();
  return transaction;
}

void ConnectionState::commit(client::Handle<Firebird::ITransaction>& transaction) {
  client::Status status;
  transaction->commit(status.get());
  // Throws before abandon(), so after a failed commit the handle still holds the transaction and
  // the caller can roll it back.
  status.check();
  transaction.abandon();
}

void ConnectionState::rollback(client::Handle<Firebird::ITransaction>& transaction) noexcept {
  // close() calls this whether or not a transaction was started, so an empty handle is normal.
  if (!transaction) return;
  client::Status status;
  transaction->rollback(status.get());
  if (status.failed()) {
    transaction.reset();
  } else {
    transaction.abandon();
  }
}

Connection::Connection(ConnectionOptions options) : state_(std::make_unique<ConnectionState>(std::move(options))) {}

// close() walks the query list and needs the connection intact, so the queries lose their pointer
// to it only afterwards.
Connection::~Connection() {
  close();
  for (auto* query : state_->queries) query->connection = nullptr;
}

void Connection::setParam(std::string_view name, std::string value) {
  requireDatabaseParam(name);
  state_->options.database = std::move(value);
}

const std::string& Connection::param(std::string_view name) const {
  requireDatabaseParam(name);
  return state_->options.database;
}

void Connection::open() { state_->open(); }
void Connection::close() { state_->close(); }
bool Connection::isOpen() const { return static_cast<bool>(state_->attachment); }

void Connection::startTransaction() {
  // Checked before open(), so a second start fails with this message and leaves the running
  // transaction alone.
  if (inTransaction()) throw Error("A transaction is already in progress");
  state_->open();
  state_->explicitTransaction = state_->startTransaction();
}

void Connection::commit() {
  if (!inTransaction()) throw Error("No transaction is in progress");
  WatchedOperation watched(*state_);
  try {
    ConnectionState::commit(state_->explicitTransaction);
  } catch (const FirebirdError& failure) {
    watched.rethrowIfCancelled(failure);
    throw;
  }
}

void Connection::rollback() {
  if (!inTransaction()) throw Error("No transaction is in progress");
  WatchedOperation watched(*state_);
  client::Status status;
  state_->explicitTransaction->rollback(status.get());
  // The handle is emptied before the error is thrown, so inTransaction() is false after a failed
  // rollback, unlike after a failed commit.
  if (status.failed()) {
    // The server ends the transaction itself when the attachment goes.
    state_->explicitTransaction.reset();
    try {
      status.check();
    } catch (const FirebirdError& failure) {
      watched.rethrowIfCancelled(failure);
      throw;
    }
  }
  state_->explicitTransaction.abandon();
}

bool Connection::inTransaction() const { return static_cast<bool>(state_->explicitTransaction); }

CodePage Connection::codePage() const { return state_->options.codePage; }

}  // namespace korvo::platform::firebird

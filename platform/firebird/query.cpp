/*
 * Runs SQL on a connection and keeps the fetched rows in memory. setSql translates the parameters
 * and forgets their values, and the setters fill them in. After that prepare, open and execute go
 * through inTransaction, which supplies the transaction and the time-out watch, and
 * prepareStatement, which reuses the statement while its text stays the same. open reads all rows
 * and blobs before inTransaction returns, so moving through the rows and reading fields needs no
 * server. Each query registers with its connection and takes itself off that list when destroyed.
 */
#include "platform/firebird/query.h"
#include "platform/ascii.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/error.h"
#include "platform/firebird/connection_state.h"
#include "platform/firebird/input_message.h"
#include "platform/firebird/query_state.h"

namespace korvo::platform::firebird {
namespace {

constexpr unsigned kDialect = 3;

ConnectionState& connectionOf(QueryState& query) {
  if (!query.connection) throw Error("The query's connection no longer exists");
  return *query.connection;
}

// SELECT ... FOR UPDATE has a statement type of its own but is read through a cursor as well.
bool answersRows(unsigned statementType) {
  return statementType == isc_info_sql_stmt_select || statementType == isc_info_sql_stmt_select_for_upd;
}

// Runs `work` in the connection's transaction, or in one of its own that ends
// with it: committed when it succeeds, rolled back when it fails.
// The whole run, its own transaction's start and end included, is one
// operation under the statement time-out.
template <typename Work>
auto inTransaction(ConnectionState& connection, Work work) {
  connection.open();
  client::Handle<Firebird::ITransaction> implicit;
  // Started under a watch of its own: it may have to replace the attachment.
  if (!connection.explicitTransaction) implicit = connection.startTransaction();
  // Declared outside the try so that the handler can still ask it whether it cancelled the work.
  WatchedOperation watched(connection);
  try {
    Firebird::ITransaction* transaction = implicit ? implicit.get() : connection.explicitTransaction.get();
    auto result = work(transaction);
    // The commit stands inside the try, so when it fails the caller gets the error and not the
    // result.
    if (implicit) ConnectionState::commit(implicit);
    return result;
  } catch (const FirebirdError& failure) {
    // The rollback comes first because rethrowIfCancelled ends the watch. Only the implicit
    // transaction is rolled back here; an explicit one stays with whoever started it.
    ConnectionState::rollback(implicit);
    watched.rethrowIfCancelled(failure);
    throw;
  } catch (...) {
    // Errors of our own, such as a missing parameter value, also have to end the implicit
    // transaction.
    ConnectionState::rollback(implicit);
    throw;
  }
}

void prepareStatement(QueryState& query, Firebird::ITransaction* transaction) {
  // The comparison uses the text after parameter translation, so setting the same SQL again, or
  // only new values, keeps the prepared statement.
  if (query.statement && query.preparedText == query.positional.text) return;
  query.dropPrepared();
  auto& connection = connectionOf(query);
  auto text = encodeCodePage(query.positional.text, connection.options.codePage);
  client::Status status;
  client::Handle<Firebird::IStatement> statement(
      connection.attachment->prepare(status.get(), transaction, static_cast<unsigned>(text.size()), text.c_str(),
                                     kDialect, Firebird::IStatement::PREPARE_PREFETCH_METADATA));
  status.check();
  auto type = statement->getType(status.get());
  status.check();
  client::Handle<Firebird::IMessageMetadata> output(statement->getOutputMetadata(status.get()));
  status.check();
  // The query takes these over only after every call has succeeded. A failure before this point
  // leaves it unprepared, and the next run prepares afresh.
  query.statement = std::move(statement);
  query.outputMetadata = std::move(output);
  query.statementType = type;
  query.preparedText = query.positional.text;
}

ResultSet emptyResult(QueryState& query) {
  client::Status status;
  auto& metadata = *query.outputMetadata;
  auto count = metadata.getCount(status.get());
  status.check();
  std::vector<Column> columns(count);
  for (unsigned i = 0; i < count; ++i) {
    auto& column = columns[i];
    const char* alias = metadata.getAlias(status.get(), i);
    status.check();
    column.name = alias && *alias ? alias : metadata.getField(status.get(), i);
    // Clearing the lowest bit removes the nullable mark, so that 497 becomes 496, SQL_LONG, and
    // Field can switch on the plain type.
    column.type = metadata.getType(status.get(), i) & ~1u;
    column.subType = metadata.getSubType(status.get(), i);
    column.scale = metadata.getScale(status.get(), i);
    column.charSet = metadata.getCharSet(status.get(), i);
    column.length = metadata.getLength(status.get(), i);
    column.offset = metadata.getOffset(status.get(), i);
    column.nullOffset = metadata.getNullOffset(status.get(), i);
    status.check();
  }
  auto messageLength = metadata.getMessageLength(status.get());
  status.check();
  return ResultSet(std::move(columns), messageLength, connectionOf(query).options.codePage);
}

// Blob identifiers only last as long as the transaction: read them whole now.
void readBlobs(Firebird::IAttachment& attachment, Firebird::ITransaction* transaction, ResultSet& result,
               const unsigned char* row, std::size_t rowIndex) {
  for (const auto& column : result.columns()) {
    if (column.type != SQL_BLOB) continue;
    std::int16_t nullFlag = 0;
    std::memcpy(&nullFlag, row + column.nullOffset, sizeof nullFlag);
    // A NULL blob has no identifier to open, so no text is set for it.
    if (nullFlag != 0) continue;
    ISC_QUAD id;
    std::memcpy(&id, row + column.offset, sizeof id);
    client::Status status;
    client::Handle<Firebird::IBlob> blob(attachment.openBlob(status.get(), transaction, &id, 0, nullptr));
    status.check();
    std::string value;
    std::array<char, 32768> segment;
    for (;;) {
      unsigned length = 0;
      int outcome = blob->getSegment(status.get(), static_cast<unsigned>(segment.size()), segment.data(), &length);
      // RESULT_SEGMENT means that the segment did not fit the buffer and the next call continues
      // it. A segment of 40000 bytes arrives as 32768 and then 7232 bytes.
      if (outcome == Firebird::IStatus::RESULT_OK || outcome == Firebird::IStatus::RESULT_SEGMENT) {
        value.append(segment.data(), length);
      } else if (outcome == Firebird::IStatus::RESULT_NO_DATA) {
        break;
      } else {
        status.check();
      }
    }
    blob->close(status.get());
    status.check();
    blob.abandon();
    result.setBlob(rowIndex, column.blobSlot, std::move(value));
  }
}

ResultSet fetchAll(QueryState& query, Firebird::ITransaction* transaction, InputMessage& input) {
  auto result = emptyResult(query);
  auto& attachment = *connectionOf(query).attachment;
  client::Status status;
  // The cursor gets the same output metadata from which emptyResult took the offsets, so the rows
  // arrive in the layout that the columns describe.
  client::Handle<Firebird::IResultSet> cursor(query.statement->openCursor(status.get(), transaction, input.metadata(),
                                                                          input.data(), query.outputMetadata.get(), 0));
  status.check();
  for (;;) {
    // The row is added before the fetch so that fetchNext can write straight into the result. When
    // no row comes, the spare one is dropped again.
    auto* row = result.appendRow();
    int outcome = cursor->fetchNext(status.get(), row);
    if (outcome != Firebird::IStatus::RESULT_OK) {
      result.dropLastRow();
      if (outcome == Firebird::IStatus::RESULT_NO_DATA) break;
      status.check();
    }
    if (result.blobColumnCount() > 0) readBlobs(attachment, transaction, result, row, result.size() - 1);
  }
  cursor->close(status.get());
  status.check();
  // The successful close has released the cursor, so the handle must not release it again.
  cursor.abandon();
  return result;
}

}  // namespace

// A successful free releases the statement's interface, so the handle only forgets it; after a
// failed one the handle still has to release it. The failure goes no further, since the destructor
// calls this too. Clearing preparedText makes the next run prepare again.
void QueryState::dropPrepared() noexcept {
  outputMetadata.reset();
  if (statement) {
    client::Status status;
    statement->free(status.get());
    if (status.failed()) {
      statement.reset();
    } else {
      statement.abandon();
    }
  }
  preparedText.clear();
  statementType = 0;
}

Query::Query(Connection& connection) : state_(std::make_unique<QueryState>()) {
  state_->connection = connection.state_.get();
  state_->connection->queries.push_back(state_.get());
}

Query::~Query() {
  // Without a connection there is no list to leave and no attachment on which to free the
  // statement.
  if (!state_->connection) return;
  state_->dropPrepared();
  auto& queries = state_->connection->queries;
  // Otherwise the connection would keep a pointer to a destroyed query.
  queries.erase(std::remove(queries.begin(), queries.end(), state_.get()), queries.end());
}

void Query::setSql(std::string sql) {
  close();
  PositionalSql positional;
  if (state_->paramCheck) {
    // This may throw, so it fills a local first: SQL that is refused leaves the old text and
    // values in place, though the result is already closed.
    positional = toPositionalMarkers(sql);
  } else {
    positional.text = sql;
  }
  state_->values.clear();
  // A name used twice gets a single entry, so one call sets both markers. Each starts as nullopt,
  // which InputMessage refuses until a value is set.
  for (const auto& name : positional.names) state_->values.emplace(name, std::nullopt);
  state_->positional = std::move(positional);
  state_->sql = std::move(sql);
}

const std::string& Query::sql() const { return state_->sql; }

void Query::setParamCheck(bool check) {
  state_->paramCheck = check;
  // Colons are interpreted when the text is set, so the text must pass through setSql again, which
  // also closes the result and clears the values.
  setSql(state_->sql);
}

namespace {

void assign(QueryState& query, std::string_view name, ParameterValue value) {
  // Names are stored in upper case, so the lookup ignores the case of ASCII letters.
  auto found = query.values.find(toAsciiUpper(name));
  if (found == query.values.end()) {
    throw Error("Parameter '" + std::string(name) + "' not found");
  }
  found->second = std::move(value);
}

}  // namespace

void Query::setInteger(std::string_view name, std::int64_t value) { assign(*state_, name, value); }
void Query::setText(std::string_view name, std::string value) { assign(*state_, name, std::move(value)); }
void Query::setMoney(std::string_view name, Money value) { assign(*state_, name, value); }
void Query::setDateTime(std::string_view name, DateTime value) { assign(*state_, name, value); }
void Query::setNull(std::string_view name) { assign(*state_, name, std::monostate{}); }

void Query::prepare() {
  close();
  inTransaction(connectionOf(*state_), [&](Firebird::ITransaction* transaction) {
    prepareStatement(*state_, transaction);
    // inTransaction stores what the work returns, so the work cannot be void.
    return true;
  });
}

void Query::open() {
  close();
  auto& connection = connectionOf(*state_);
  // Assigned only once the whole run has succeeded, an implicit commit included; after a failure
  // the query stays closed.
  state_->result = inTransaction(connection, [&](Firebird::ITransaction* transaction) {
    prepareStatement(*state_, transaction);
    if (!answersRows(state_->statementType)) throw Error("The statement answers no rows");
    InputMessage input(state_->positional, *state_, connection.options.codePage);
    return fetchAll(*state_, transaction, input);
  });
  state_->cursor = 0;
}

std::uint64_t Query::execute() {
  close();
  auto& connection = connectionOf(*state_);
  return inTransaction(connection, [&](Firebird::ITransaction* transaction) -> std::uint64_t {
    prepareStatement(*state_, transaction);
    InputMessage input(state_->positional, *state_, connection.options.codePage);
    client::Status status;
    if (answersRows(state_->statementType)) {
      // A SELECT run this way has its cursor opened and closed without fetching a row, and counts
      // as 0 changed records.
      client::Handle<Firebird::IResultSet> cursor(state_->statement->openCursor(
          status.get(), transaction, input.metadata(), input.data(), state_->outputMetadata.get(), 0));
      status.check();
      cursor->close(status.get());
      status.check();
      cursor.abandon();
      return 0;
    }
    auto outputLength = state_->outputMetadata->getMessageLength(status.get());
    status.check();
    // The extra word keeps the buffer from being empty when the statement returns nothing: 0 bytes
    // give 1 word, 13 bytes give 3. Values that the statement does return are discarded with it.
    std::vector<std::uint64_t> output((outputLength + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t) + 1);
    state_->statement->execute(status.get(), transaction, input.metadata(), input.data(), state_->outputMetadata.get(),
                               output.data());
    status.check();
    auto changed = state_->statement->getAffectedRecords(status.get());
    status.check();
    return changed;
  });
}

void Query::close() {
  state_->result.reset();
  state_->cursor = 0;
}

bool Query::isOpen() const { return state_->result.has_value(); }

const ResultSet& Query::result() const {
  if (!state_->result) throw Error("The query is not open");
  return *state_->result;
}

std::size_t Query::recordCount() const { return result().size(); }
bool Query::eof() const { return state_->cursor >= result().size(); }
void Query::first() { state_->cursor = 0; }

void Query::next() {
  // The cursor stops at the row count, one past the last row. On a closed query eof() throws
  // through result().
  if (!eof()) ++state_->cursor;
}

Field Query::field(std::string_view name) const {
  const auto& rows = result();
  auto column = rows.columnIndex(name);
  // Past the last row the answer is a NULL of that column, so the caller reads empty text or 0
  // instead of getting an error.
  if (state_->cursor >= rows.size()) return Field(rows.columns()[column]);
  return rows.row(state_->cursor).field(column);
}

}  // namespace korvo::platform::firebird

// ERP operations bounded in time against the real server: a lock held by
// another transaction, a statement that runs too long, a stop that cancels.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/firebird/attachment_pool.h"
#include "platform/firebird/firebird_error.h"
#include "platform/firebird/query.h"
#include "platform/firebird/statement_watch.h"
#include "platform/firebird/transaction.h"
#include "tests/erp/erp_server_test.h"

namespace korvo::platform::firebird {
namespace {

using namespace std::chrono_literals;
using erp_testing::ErpServerTest;
using erp_testing::Receber;

// Billions of rows: no server finishes it within a test's life.
constexpr const char* kEndlessSelect =
    "select count(*) as N from RDB$TYPES a cross join RDB$TYPES b cross join RDB$TYPES c cross join RDB$TYPES d";
// The loop spins inside the server and returns no rows, so it tests the cancel through execute(),
// where the select above tests it through open().
constexpr const char* kEndlessBlock =
    "execute block as declare i bigint = 0; begin while (i < 9000000000000) do i = i + 1; end";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Each test starts from a single RECEBER row, movement 1, which the lock tests fight over. The
// endless statements read only system tables or nothing, so they do not depend on it.
class StatementBoundTest : public ErpServerTest {
 protected:
  void prepareDatabase() override {
    erp_testing::ErpFixture fixture(connection());
    fixture.add(Receber{.mcx = 1});
  }

  // Connections made from these options report to the one watch_ of the test, so running() and
  // cancelAll() cover them together. The time-out is per call of this helper, which lets one test
  // mix short and long limits.
  ConnectionOptions bounded(std::chrono::milliseconds statementTimeout) const {
    auto options = database().options();
    options.statementTimeout = statementTimeout;
    options.watch = watch_;
    return options;
  }

  // Runs in the connection's open transaction if there is one, and so keeps the row locked until
  // that ends. Otherwise the update commits by itself.
  static void setGuid(Connection& on, std::int64_t guid) {
    Query update(on);
    update.setSql("update RECEBER set REC_GUID = :GUID where REC_MCX = 1");
    update.setInteger("GUID", guid);
    update.execute();
  }

  // A trivial statement that shows whether a connection can still serve. It goes through the same
  // watch as the endless ones when the connection has one.
  static std::int64_t one(Connection& on) {
    Query query(on);
    query.setSql("select 1 as N from RDB$DATABASE");
    query.open();
    return query.field("N").asInteger();
  }

  std::shared_ptr<StatementWatch> watch_ = std::make_shared<StatementWatch>();
};

// The same write is tried with and without an explicit transaction, because the lock time-out has
// to reach both kinds. The holder stays open through both rounds, so neither write can get the
// row.
TEST_F(StatementBoundTest, AWriteOnARowAnotherTransactionHoldsFailsAtTheLockTimeoutAndSucceedsOnceReleased) {
  Connection holder(database().options());
  holder.startTransaction();
  setGuid(holder, 7);  // held, not committed

  for (const bool explicitTransaction : {false, true}) {
    SCOPED_TRACE(explicitTransaction ? "in a transaction of the connection" : "in a transaction of its own");
    auto options = database().options();
    options.lockTimeout = 1ms;  // one second: Firebird counts whole seconds
    Connection writer(options);
    writer.open();
    std::optional<Transaction> transaction;
    // Declared after writer, so it is destroyed first, while the connection it works on still
    // exists. It is left uncommitted, since the write is expected to fail.
    if (explicitTransaction) transaction.emplace(writer);
    try {
      setGuid(writer, 8);
      FAIL() << "the write did not wait for the lock";
    } catch (const FirebirdError& error) {
      // Firebird reports the wait's end as the conflict it waited on.
      EXPECT_TRUE(contains(error.what(), "update conflicts with concurrent update")) << error.what();
    }
  }

  // A rollback leaves no newer committed version of the row, so the next write meets neither a
  // lock nor a conflict and the value read back must be 8.
  holder.rollback();
  Connection writer(database().options());
  setGuid(writer, 8);
  Query guid(writer);
  guid.setSql("select REC_GUID from RECEBER where REC_MCX = 1");
  guid.open();
  EXPECT_EQ(guid.field("REC_GUID").asInteger(), 8);
}

// Both ways of running a statement are covered: open() for a select and execute() for a block. A
// cancel must surface as an error with the limit in its text, leave the connection usable, and yet
// keep its attachment out of the pool.
TEST_F(StatementBoundTest, AStatementRunningPastItsTimeIsCancelledAndTheAttachmentIsNotKept) {
  struct Case {
    const char* name;
    std::function<void(Query&)> run;
  };
  const Case cases[] = {
      {"a select",
       [](Query& query) {
         query.setSql(kEndlessSelect);
         query.open();
       }},
      {"a procedure block",
       [](Query& query) {
         query.setSql(kEndlessBlock);
         query.execute();
       }},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    // A new pool for each case, so idle() at the end counts only the attachment this case used.
    auto pool = std::make_shared<AttachmentPool>();
    auto options = bounded(300ms);
    options.pool = pool;
    Connection connection(options);
    Query query(connection);
    try {
      each.run(query);
      FAIL() << "the statement ended by itself";
    } catch (const FirebirdError& error) {
      EXPECT_TRUE(contains(error.what(), "The ERP statement was cancelled: it ran longer than 300 ms")) << error.what();
    }
    // The connection goes on serving within the same call...
    EXPECT_EQ(one(connection), 1);
    // A cancelled statement must leave the watch's count as well; a leftover entry would make the
    // polling loops of other tests see a statement that is gone.
    EXPECT_EQ(watch_->running(), 0U);
    // ...but an attachment that had a cancel is not handed to the next call.
    connection.close();
    EXPECT_EQ(pool->idle(), 0U);
  }
}

TEST_F(StatementBoundTest, StatementsWithinTheirTimeAreNotDisturbedAndTheAttachmentIsKept) {
  auto pool = std::make_shared<AttachmentPool>();
  // The limit is far above what these small statements need, so a cancel here would mean that the
  // watch hit the wrong statement. The counterpart of the test above: with no cancel, close()
  // gives the attachment back and idle() is 1.
  auto options = bounded(60s);
  options.pool = pool;
  Connection connection(options);
  for (int i = 0; i < 20; ++i) {
    setGuid(connection, i);
    EXPECT_EQ(one(connection), 1);
  }
  EXPECT_EQ(watch_->running(), 0U);
  connection.close();
  EXPECT_EQ(pool->idle(), 1U);
}

// The watch wakes only for a deadline earlier than the one it waits for;
// every statement must still end at its own.
TEST_F(StatementBoundTest, EachStatementIsCancelledAtItsOwnDeadlineWhateverTheWatchAwaitedBefore) {
  // The query's connection must come from bounded(300ms), since the limit in the message is the
  // only proof of whose deadline ended the statement.
  const auto expectCancelledAfter300ms = [](Query& query) {
    query.setSql(kEndlessSelect);
    try {
      query.open();
      ADD_FAILURE() << "the statement ended by itself";
    } catch (const FirebirdError& error) {
      EXPECT_TRUE(contains(error.what(), "it ran longer than 300 ms")) << error.what();
    }
  };
  {
    SCOPED_TRACE("started after earlier statements ended, with a later deadline than theirs");
    Connection connection(bounded(300ms));
    EXPECT_EQ(one(connection), 1);
    // Leaves the watch with an outdated deadline: the first statement's falls at about 300 ms,
    // while the next one starts after 150 ms and is due at about 450 ms. Waking for the old
    // deadline must not make the watch forget or shorten the new one.
    std::this_thread::sleep_for(150ms);
    Query query(connection);
    expectCancelledAfter300ms(query);
  }
  {
    SCOPED_TRACE("started while a statement with a far deadline runs");
    Connection far(bounded(600s));
    // Opened here so that the thread has nothing to do but run its statement, and the polling
    // below waits for that alone.
    far.open();
    std::thread farCaller([&] {
      Query query(far);
      query.setSql(kEndlessSelect);
      try {
        query.open();
      } catch (const FirebirdError&) {
      }
    });
    // Polls for up to 3000 times 10 ms, about thirty seconds. The short statement must start only
    // once the far deadline is registered, or the case would not test an earlier deadline arriving
    // second.
    for (int i = 0; i < 3000 && watch_->running() == 0; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(watch_->running(), 1U);
    Connection near(bounded(300ms));
    Query query(near);
    expectCancelledAfter300ms(query);
    EXPECT_EQ(watch_->running(), 1U);  // the far one runs on
    // The far statement would otherwise run towards its 600 s limit and hold up the join. The
    // watch then refuses new statements, so it is reopened.
    watch_->cancelAll();
    farCaller.join();
    watch_->reopen();
  }
}

TEST_F(StatementBoundTest, CancelAllEndsTheStatementsRunningNowAndSaysWhy) {
  Connection connection(bounded(600s));
  connection.open();
  // Written by the caller thread and read here only after join(), which orders the two accesses
  // without a lock.
  std::string failure;
  std::thread caller([&] {
    Query query(connection);
    query.setSql(kEndlessSelect);
    try {
      query.open();
    } catch (const FirebirdError& error) {
      failure = error.what();
    }
  });
  // Bounded: the statement registers as soon as it starts.
  for (int i = 0; i < 3000 && watch_->running() == 0; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(watch_->running(), 1U);
  watch_->cancelAll();
  caller.join();
  EXPECT_TRUE(contains(failure, "The ERP statement was cancelled: the service is stopping")) << failure;

  // Nothing new starts until the watch is reopened, not even a fresh attachment.
  try {
    one(connection);
    ADD_FAILURE() << "a statement ran after cancelAll";
  } catch (const FirebirdError& error) {
    EXPECT_TRUE(contains(error.what(), "the service is stopping")) << error.what();
  }
  // A connection that has not attached yet tests the other path: the refusal must come from
  // open(), not just from a statement on a live attachment.
  Connection fresh(bounded(600s));
  EXPECT_THROW(fresh.open(), FirebirdError);
  watch_->reopen();
  // Reopening is enough for both: the connection whose statement was cancelled and the one whose
  // open() was refused serve again without being rebuilt.
  EXPECT_EQ(one(connection), 1);
  EXPECT_EQ(one(fresh), 1);
}

}  // namespace
}  // namespace korvo::platform::firebird

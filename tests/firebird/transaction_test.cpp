/*
 * Exercises transactions on real ERP connections: what commit, rollback and close leave behind,
 * what other connections see meanwhile, and how an update behaves on a row that is locked. The
 * simple tests change rows through the fixture's connection and count the result through a
 * separate one. The lock tests hold a row on one connection while a helper updates it from a
 * thread of its own; they wait until the server shows that update running before they end the
 * holder, then join the thread and read its outcome.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/firebird/firebird_error.h"
#include "platform/firebird/query.h"
#include "tests/erp/erp_server_test.h"

namespace korvo::platform::firebird {
namespace {

using erp_testing::ErpServerTest;
using erp_testing::Receber;

class TransactionTest : public ErpServerTest {
 protected:
  void prepareDatabase() override {
    erp_testing::ErpFixture fixture(connection());
    fixture.add(Receber{.mcx = 1});
    fixture.add(Receber{.mcx = 2});
  }

  // Counts through a new connection, so it sees only what has been committed. count(REC_GUID)
  // skips nulls, and the fixture's rows start without a value, so the result is the number of rows
  // a test has changed for good.
  std::int64_t guidsSet() {
    Connection observer(database().options());
    Query query(observer);
    query.setSql("select count(REC_GUID) as N from RECEBER");
    query.open();
    return query.field("N").asInteger();
  }

  static std::uint64_t setGuid(Connection& on, std::int64_t movement, std::int64_t guid) {
    return setGuidOn(on, movement, guid);
  }

 public:
  // Public and static because BlockedUpdate below is not derived from the fixture and has to run
  // the same update from its thread. The result is the number of rows changed, 1 for a movement
  // that exists.
  static std::uint64_t setGuidOn(Connection& on, std::int64_t movement, std::int64_t guid) {
    Query update(on);
    update.setSql("update RECEBER set REC_GUID = :GUID where REC_MCX = :MCX");
    update.setInteger("GUID", guid);
    update.setInteger("MCX", movement);
    return update.execute();
  }
};

TEST_F(TransactionTest, CommitKeepsEveryChange) {
  connection().startTransaction();
  EXPECT_TRUE(connection().inTransaction());
  setGuid(connection(), 1, 10);
  setGuid(connection(), 2, 20);
  EXPECT_EQ(guidsSet(), 0);  // not visible to others before the commit
  connection().commit();
  EXPECT_FALSE(connection().inTransaction());
  EXPECT_EQ(guidsSet(), 2);
}

TEST_F(TransactionTest, RollbackUndoesEveryChange) {
  connection().startTransaction();
  setGuid(connection(), 1, 10);
  setGuid(connection(), 2, 20);
  connection().rollback();
  EXPECT_FALSE(connection().inTransaction());
  EXPECT_EQ(guidsSet(), 0);
}

// The observer sees the change at once although no commit was called, so the statement must have
// committed by itself.
TEST_F(TransactionTest, OutsideATransactionEachStatementCommitsAlone) {
  EXPECT_EQ(setGuid(connection(), 1, 10), 1u);
  EXPECT_FALSE(connection().inTransaction());
  EXPECT_EQ(guidsSet(), 1);
}

TEST_F(TransactionTest, ATransactionSeesWhatOthersCommitWhileItRuns) {
  connection().startTransaction();
  Query guids(connection());
  guids.setSql("select count(REC_GUID) as N from RECEBER");
  guids.open();
  EXPECT_EQ(guids.field("N").asInteger(), 0);
  Connection other(database().options());
  setGuid(other, 1, 10);  // committed on its own
  // Opening the same query again runs it anew in the same transaction. Under a snapshot isolation
  // it would still count 0; read committed must show the other connection's change.
  guids.open();
  EXPECT_EQ(guids.field("N").asInteger(), 1);  // read committed
  connection().commit();
}

TEST_F(TransactionTest, ClosingTheConnectionRollsBack) {
  connection().startTransaction();
  setGuid(connection(), 1, 10);
  // The change is made but not committed before the close, so a count of 0 afterwards can only
  // come from a rollback.
  connection().close();
  EXPECT_FALSE(connection().inTransaction());
  EXPECT_EQ(guidsSet(), 0);
}

// Ending a transaction that was not started, or starting a second one inside the first, must
// throw. The last rollback also shows that the refused second start left the first transaction in
// place.
TEST_F(TransactionTest, TransactionCallsOutOfOrderAreErrors) {
  EXPECT_THROW(connection().commit(), Error);
  EXPECT_THROW(connection().rollback(), Error);
  connection().startTransaction();
  EXPECT_THROW(connection().startTransaction(), Error);
  connection().rollback();
}

TEST_F(TransactionTest, AStartedTransactionOpensTheConnection) {
  connection().close();
  connection().startTransaction();
  EXPECT_TRUE(connection().isOpen());
  connection().rollback();
}

// Whether the other attachment has a statement running (waiting for the lock).
bool statementRunning(Connection& observer, std::int64_t attachment) {
  Query query(observer);
  // The monitoring tables give a transaction one fixed snapshot, so the observer must not keep a
  // transaction open between polls, or it would go on seeing the first state.
  query.setSql("select count(*) as N from MON$STATEMENTS where MON$ATTACHMENT_ID = :A and MON$STATE = 1");
  query.setInteger("A", attachment);
  query.open();
  return query.field("N").asInteger() > 0;
}

// A second connection that sets REC_GUID of movement 1 in a thread of its own,
// and the means to see it blocked on the server.
class BlockedUpdate {
 public:
  // Asks the server for the waiter's attachment number first, because once the thread runs only
  // the thread may use waiter_. The observer can then look that number up from outside.
  explicit BlockedUpdate(const ConnectionOptions& options) : waiter_(options), observer_(options) {
    {
      // Gone before the thread starts: a connection serves one thread at a time.
      Query who(waiter_);
      who.setSql("select current_connection as ID from RDB$DATABASE");
      who.open();
      waiterId_ = who.field("ID").asInteger();
    }
    // The exception is caught inside the thread, since one that left it would end the whole
    // program. Its text is kept for the test to read after the join.
    worker_ = std::thread([this] {
      try {
        waiter_.startTransaction();
        changed_ = TransactionTest::setGuidOn(waiter_, 1, 222);
        waiter_.commit();
      } catch (const std::exception& error) {
        failure_ = error.what();
        // The failure may come from startTransaction() itself, when there is nothing to roll back
        // and a rollback would throw out of the handler.
        if (waiter_.inTransaction()) waiter_.rollback();
      }
      // Set last, on success and failure alike, so that a poll that sees it knows the update is
      // over.
      finished_ = true;
    });
  }
  ~BlockedUpdate() { finish(); }
  BlockedUpdate(const BlockedUpdate&) = delete;
  BlockedUpdate& operator=(const BlockedUpdate&) = delete;

  // Polls (for at most about thirty seconds) until the update waits on the server.
  bool waitsOnTheServer() {
    // Gives up as soon as the update has ended, since it can no longer be found waiting. A result
    // of false therefore means either that or the end of the polling time.
    for (int attempt = 0; attempt < 3000 && !finished_; ++attempt) {
      if (statementRunning(observer_, waiterId_)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  bool finished() const { return finished_; }
  // Waits for the update, so the holder must have ended its transaction before this is called. May
  // be called again by the destructor, when the thread is no longer joinable. failure() and
  // changed() are read after it.
  void finish() {
    if (worker_.joinable()) worker_.join();
  }
  const std::string& failure() const { return failure_; }
  std::uint64_t changed() const { return changed_; }
  Connection& observer() { return observer_; }

 private:
  Connection waiter_;
  Connection observer_;
  std::int64_t waiterId_ = 0;
  // Atomic because the test's thread polls it while the worker is running. The other results need
  // no such care, as the join comes before they are read.
  std::atomic<bool> finished_{false};
  std::string failure_;
  std::uint64_t changed_ = 0;
  std::thread worker_;
};

TEST_F(TransactionTest, ALockedRowIsWaitedForAndTheUpdateProceedsWhenItIsFreed) {
  Connection holder(database().options());
  holder.startTransaction();
  setGuid(holder, 1, 111);  // row locked until holder ends

  BlockedUpdate update(database().options());
  EXPECT_TRUE(update.waitsOnTheServer());
  EXPECT_FALSE(update.finished());

  // The holder's change disappears with the rollback, so the waiting update finds the row as it
  // was and goes on. The final value must be the waiter's 222, not the holder's 111.
  holder.rollback();
  update.finish();
  EXPECT_EQ(update.failure(), "");
  EXPECT_EQ(update.changed(), 1u);
  Query check(update.observer());
  check.setSql("select REC_GUID from RECEBER where REC_MCX = 1");
  check.open();
  EXPECT_EQ(check.field("REC_GUID").asInteger(), 222);
}

// Same setting as the test above, but the holder commits, so the waiter wakes to a newer version
// of the row than the one it set out to change.
TEST_F(TransactionTest, ALockHeldByATransactionThatCommitsIsAnUpdateConflict) {
  Connection holder(database().options());
  holder.startTransaction();
  setGuid(holder, 1, 111);

  BlockedUpdate update(database().options());
  EXPECT_TRUE(update.waitsOnTheServer());
  holder.commit();
  update.finish();
  // Firebird 3 read-committed transactions refuse to overwrite a change
  // committed while they waited; the message is the server's.
  EXPECT_NE(update.failure().find("update conflicts with concurrent update"), std::string::npos) << update.failure();
}

}  // namespace
}  // namespace korvo::platform::firebird

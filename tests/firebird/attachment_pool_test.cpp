// The attachment pool and the transaction guard, on the real server.
#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/firebird/attachment_pool.h"
#include "platform/firebird/query.h"
#include "platform/firebird/transaction.h"
#include "tests/erp/erp_server_test.h"
#include "tests/support/first_row.h"

namespace korvo::platform::firebird {
namespace {

using erp_testing::ErpServerTest;
using erp_testing::Receber;

std::int64_t attachmentId(Connection& connection) {
  Query query(connection);
  query.setSql("select current_connection as ID from rdb$database");
  query.open();
  return query.field("ID").asInteger();
}

std::int64_t receivables(Connection& connection) {
  return korvo::testing::firstRowInteger(connection, "select count(*) as N from RECEBER");
}

class AttachmentPoolTest : public ErpServerTest {
 protected:
  void TearDown() override {
    pool_->clear();  // the scratch database is dropped next
    ErpServerTest::TearDown();
  }

  ConnectionOptions pooled() const {
    auto options = database().options();
    options.pool = pool_;
    return options;
  }

  std::shared_ptr<AttachmentPool> pool_ = std::make_shared<AttachmentPool>(2);
};

TEST_F(AttachmentPoolTest, ACloseLeavesTheAttachmentForTheNextOpenClean) {
  Connection first(pooled());
  first.open();
  const auto id = attachmentId(first);
  // A transaction left open at close is rolled back, not handed on.
  first.startTransaction();
  erp_testing::ErpFixture(first).add(Receber{.mcx = 1});
  first.close();
  EXPECT_FALSE(first.isOpen());
  EXPECT_EQ(pool_->idle(), 1U);

  Connection second(pooled());
  second.open();
  EXPECT_EQ(attachmentId(second), id);
  EXPECT_EQ(receivables(second), 0);
  EXPECT_EQ(pool_->idle(), 0U);

  // Two at once get two attachments; at most two wait afterwards.
  Connection third(pooled());
  Connection fourth(pooled());
  third.open();
  fourth.open();
  EXPECT_NE(attachmentId(third), attachmentId(second));
  second.close();
  third.close();
  fourth.close();
  EXPECT_EQ(pool_->idle(), 2U);
  pool_->clear();
  EXPECT_EQ(pool_->idle(), 0U);
}

TEST_F(AttachmentPoolTest, AnAttachmentTheServerDroppedIsReplaced) {
  Connection pooledConnection(pooled());
  pooledConnection.open();
  const auto id = attachmentId(pooledConnection);
  pooledConnection.close();

  Query kill(connection());
  kill.setSql("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = :ID");
  kill.setInteger("ID", id);
  kill.execute();

  pooledConnection.open();
  EXPECT_NE(attachmentId(pooledConnection), id);
  EXPECT_EQ(receivables(pooledConnection), 0);
}

// Every kept attachment dropped by the server at once (a restart, a sweep of
// idle attachments): each is let go at its first use and the read, or the
// batch's transaction, runs on a fresh one, once.
TEST_F(AttachmentPoolTest, EveryDroppedAttachmentIsReplacedAtItsFirstStartAndNothingRunsTwice) {
  Connection a(pooled());
  Connection b(pooled());
  a.open();
  b.open();
  const auto idA = attachmentId(a);
  const auto idB = attachmentId(b);
  a.close();
  b.close();
  ASSERT_EQ(pool_->idle(), 2U);
  Query kill(connection());
  kill.setSql("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID in (:A, :B)");
  kill.setInteger("A", idA);
  kill.setInteger("B", idB);
  kill.execute();

  Connection reader(pooled());
  EXPECT_EQ(receivables(reader), 0);
  EXPECT_NE(attachmentId(reader), idA);
  EXPECT_NE(attachmentId(reader), idB);

  // The other dead one, taken by a batch: its transaction starts on a fresh attachment.
  Connection writer(pooled());
  writer.open();
  writer.startTransaction();
  erp_testing::ErpFixture(writer).add(Receber{.mcx = 7});
  writer.commit();
  EXPECT_EQ(receivables(reader), 1);
}

// Once the attachment has been used, a lost connection is the call's error:
// the work may have reached the server, so it is never run again.
TEST_F(AttachmentPoolTest, AConnectionLostAfterItsFirstUseIsAnErrorAndNothingIsRunAgain) {
  Connection writer(pooled());
  writer.open();
  writer.startTransaction();
  erp_testing::ErpFixture(writer).add(Receber{.mcx = 8});
  Query kill(connection());
  kill.setSql("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = :ID");
  kill.setInteger("ID", attachmentId(writer));
  kill.execute();
  EXPECT_THROW(writer.commit(), Error);
  writer.close();
  EXPECT_EQ(receivables(connection()), 0);
}

TEST_F(AttachmentPoolTest, TheTransactionGuardRollsBackUnlessCommittedAndRefusesAClosedConnection) {
  Connection writer(database().options());
  EXPECT_THROW(Transaction{writer}, Error);

  writer.open();
  {
    Transaction transaction(writer);
    erp_testing::ErpFixture(writer).add(Receber{.mcx = 1});
    EXPECT_EQ(receivables(writer), 1);
  }
  EXPECT_FALSE(writer.inTransaction());
  EXPECT_EQ(receivables(connection()), 0);
  {
    Transaction transaction(writer);
    erp_testing::ErpFixture(writer).add(Receber{.mcx = 2});
    transaction.commit();
    EXPECT_TRUE(transaction.committed());
  }
  EXPECT_EQ(receivables(connection()), 1);
}

}  // namespace
}  // namespace korvo::platform::firebird

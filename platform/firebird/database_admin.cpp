/*
 * Creates or drops a whole database directly through the client's provider, with no
 * ConnectionState involved. Both functions build a parameter block with describeAttachment, obtain
 * an attachment and check the status after each step. Creation ends its attachment by detaching,
 * while a drop ends it together with the database.
 */
#include "platform/firebird/database_admin.h"

#include "platform/firebird/client.h"
#include "platform/firebird/connection_state.h"

namespace korvo::platform::firebird {

void createDatabase(const ConnectionOptions& options, const NewDatabase& database) {
  client::ParameterBlock block(Firebird::IXpbBuilder::DPB);
  describeAttachment(block, options)
      .integer(isc_dpb_page_size, database.pageSize)
      .integer(isc_dpb_force_write, database.forcedWrites ? 1 : 0);
  if (!database.defaultCharacterSet.empty()) {
    block.text(isc_dpb_set_db_charset, database.defaultCharacterSet);
  }
  if (database.pageBuffers > 0) block.integer(isc_dpb_set_page_buffers, database.pageBuffers);
  client::Status status;
  client::Handle<Firebird::IAttachment> attachment(
      client::provider().createDatabase(status.get(), options.database.c_str(), block.length(), block.data()));
  status.check();
  attachment->detach(status.get());
  status.check();
  // A successful detach has already released the interface, so the handle must only forget it.
  // When the check above throws, the handle still owns it.
  attachment.abandon();
}

void dropDatabase(const ConnectionOptions& options) {
  client::ParameterBlock block(Firebird::IXpbBuilder::DPB);
  describeAttachment(block, options);
  client::Status status;
  client::Handle<Firebird::IAttachment> attachment(
      client::provider().attachDatabase(status.get(), options.database.c_str(), block.length(), block.data()));
  status.check();
  attachment->dropDatabase(status.get());
  status.check();
  attachment.abandon();
}

}  // namespace korvo::platform::firebird

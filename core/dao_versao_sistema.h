#pragma once

#include <string>
#include <string_view>

#include "platform/sqlite_query.h"

namespace korvo::core {

// The schema of the local configuration database: a fixed chain of numbered
// steps, each leaving its row in VERSAO. Runs on the process-wide data module.
class TDAOVersao {
 public:
  static constexpr int kVersaoFinal = 18;

  // Runs step 1, then for n = 1..17 re-reads the version and runs step n + 1
  // when it equals n, all under the data-module lock. A failed statement is
  // reported as a notice and the chain goes on; a failed version row leaves
  // the version where it was, so the rest of the chain is skipped. An error
  // of versaoAtual itself reaches the caller.
  static void atualizarBancoDados() { atualizarBancoDados(kVersaoFinal); }
  // The same chain, stopping after step `versaoAlvo` (for building a database
  // at an earlier version, as an older release of the family left it).
  static void atualizarBancoDados(int versaoAlvo);

  // The highest VERSAO (0 for an empty table).
  static int versaoAtual();
  // The same, read through `query` on a connection of the caller's own (the
  // installation check reads without the data module); takes no lock.
  static int versaoAtual(platform::SqliteQuery& query);

  // Executes one statement on QryVersao; failures become notices.
  static void executarSQL(const std::string& sql);
};

}  // namespace korvo::core

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/sqlite_query.h"

namespace korvo::core {

class TFrmDM;

// The schema of the local configuration database: a fixed chain of numbered
// steps, each leaving its row in VERSAO. Runs on the data module `dm`, which
// outlives the object.
class TDAOVersao {
 public:
  static constexpr int kVersaoFinal = 18;

  explicit TDAOVersao(TFrmDM& dm) : dm_(dm) {}

  // Runs step 1, then for n = 1..17 re-reads the version and runs step n + 1
  // when it equals n, all under the data-module lock. A failed statement is
  // reported as a notice and the chain goes on; a failed version row leaves
  // the version where it was, so the rest of the chain is skipped. An error
  // of versaoAtual itself reaches the caller.
  void atualizarBancoDados() { atualizarBancoDados(kVersaoFinal); }
  // The same chain, stopping after step `versaoAlvo` (for building a database
  // at an earlier version, as an older release of the family left it).
  void atualizarBancoDados(int versaoAlvo);

  // The highest VERSAO (0 for an empty table).
  int versaoAtual();
  // The same, read through `query` on a connection of the caller's own (the
  // installation check reads without the data module); takes no lock.
  static int versaoAtual(platform::SqliteQuery& query);

  // Executes one statement on QryVersao; failures become notices.
  void executarSQL(const std::string& sql);

 private:
  // Runs a step's statements, then its version row. Only the version row's
  // failure matters to the chain, and it shows as the version staying put.
  void executarPasso(int numero, const std::vector<std::string>& statements, const std::string& closing);

  TFrmDM& dm_;
};

}  // namespace korvo::core

// The reads the installation check makes through a read-only connection of
// its own give what the data module's reads give.
#include <gtest/gtest.h>

#include "core/controller_estacao.h"
#include "core/controller_servico.h"
#include "core/controller_versao_sistema.h"
#include "core/dao_estacao.h"
#include "core/dao_servico.h"
#include "core/dao_versao_sistema.h"
#include "tests/core/data_modulo_fixture.h"

namespace korvo::core {
namespace {

// Joins contract, platform and file, leaving out the branch, which is 1 for all stations here.
// Since the file paths begin with a slash, a key has two in a row, as in "B/3//b.fdb".
std::vector<std::string> keys(const std::vector<TModelEstacao>& stations) {
  std::vector<std::string> found;
  for (const auto& s : stations)
    found.push_back(s.FContrato + "/" + std::to_string(s.FPlataforma) + "/" + s.FArquivoFDB);
  return found;
}

TEST_F(DataModuloTest, AConnectionOfTheCallersOwnReadsWhatTheDataModuleReads) {
  TControllerVersaoSistema(dm()).AtualizarBancoDados();
  executeSql(
      "INSERT INTO SERVICO (CODIGO, SISTEMA, EXECUTAR) VALUES (9, 'INTEGRADOR SERVICE', 'S'), (6, 'RAVIDUDA SERVICE', "
      "'N');"
      "INSERT INTO ESTACAO (CONTRATO, FILIAL, PLATAFORMA, SITUACAO, MAC, MAQUINA, IPLOCAL, ARQ_FDB) VALUES "
      "('A', 1, 1, 'A', 'm', 's', 'i', '/a.fdb'), ('B', 1, 3, 'A', 'm', 's', 'i', '/b.fdb'), "
      "('C', 1, 2, 'I', 'm', 's', 'i', '/c.fdb');");

  // A read-only connection does not create a missing file or schema, so it is opened after the
  // migration and the inserts have been committed.
  platform::SqliteDatabase::Options options;
  options.readOnly = true;
  platform::SqliteDatabase own(databasePath(), options);
  platform::SqliteQuery query(own);
  EXPECT_EQ(TDAOVersao::versaoAtual(query), TDAOVersao(dm()).versaoAtual());
  EXPECT_EQ(TDAOVersao::versaoAtual(query), TDAOVersao::kVersaoFinal);
  EXPECT_EQ(keys(TDAOEstacao::listagemAtivas(query)), keys(TControllerEstacao(dm()).listagemAtivas()));
  // The literal list guards against both paths agreeing on a wrong answer: C is inactive and left
  // out, and platform 3 comes before 1.
  EXPECT_EQ(keys(TDAOEstacao::listagemAtivas(query)), (std::vector<std::string>{"B/3//b.fdb", "A/1//a.fdb"}));
  // One service row says S and the other N, so the comparison does not rest on a single flag
  // value.
  for (const auto sistema : {util::TEnumSistema::DavudizevuRazidiz, util::TEnumSistema::RivudiziRururer}) {
    EXPECT_EQ(TDAOServico::podeExecutar(query, sistema), TControllerServico(dm()).podeExecutar(sistema));
  }
  EXPECT_TRUE(TDAOServico::podeExecutar(query, util::TEnumSistema::DavudizevuRazidiz));
}

}  // namespace
}  // namespace korvo::core

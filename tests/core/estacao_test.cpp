/*
 * Checks how rows of ESTACAO become TModelEstacao objects and which values the model derives from
 * them. The database tests migrate a fresh file first, since the migration creates the table, then
 * insert rows and read them through TControllerEstacao. Listing errors reach the caller, while
 * inativarEstacao keeps them to itself. The last test fills model fields by hand and needs no
 * database.
 */
#include <gtest/gtest.h>

#include "core/controller_estacao.h"
#include "core/controller_versao_sistema.h"
#include "platform/error.h"
#include "tests/core/data_modulo_fixture.h"
#include "tests/support/station_row.h"

namespace korvo::core {
namespace {

class EstacaoTest : public DataModuloTest {
 protected:
  // The base SetUp runs first, then the migration creates ESTACAO with all its columns. Without it
  // each insert below would fail.
  void SetUp() override {
    DataModuloTest::SetUp();
    TControllerVersaoSistema(dm()).AtualizarBancoDados();
  }

  // The fixed machine, address and mac values reappear in the expected getConexao and ToString
  // texts, so changing them here breaks those checks.
  void inserir(const std::string& contrato, int filial, int plataforma, const std::string& situacao,
               const std::string& web = "N") {
    auto guard = dm().bloquear();
    korvo::testing::insertStation(dm().SQLiteConnection(), {.contract = contrato,
                                                            .branch = filial,
                                                            .platform = plataforma,
                                                            .status = situacao,
                                                            .mac = "mac",
                                                            .machine = "srv",
                                                            .localIp = "10.0.0.1",
                                                            .webDodoDodo = web});
  }

  // Builds contract/branch/platform keys such as "C1/2/1" in the order received, so comparing two
  // lists checks the sort order as well as the content.
  static std::vector<std::string> chaves(const std::vector<TModelEstacao>& stations) {
    std::vector<std::string> result;
    for (const auto& e : stations) {
      result.push_back(e.FContrato + "/" + std::to_string(e.FFilial) + "/" + std::to_string(e.FPlataforma));
    }
    return result;
  }
};

// Platforms go in as 0, 2, 5, 3, 1, so insertion order cannot pass for the expected one. Status
// "a" is left out along with "I", which makes the match case-sensitive.
TEST_F(EstacaoTest, ActiveStationsComeByPlatformDescendingAndOnlyWithSituacaoA) {
  EXPECT_TRUE(TControllerEstacao(dm()).listagemAtivas().empty());
  inserir("C0", 1, 0, "A");
  inserir("C2", 1, 2, "A");
  inserir("Cx", 1, 5, "a");
  inserir("Ci", 1, 3, "I");
  inserir("C1", 2, 1, "A");
  EXPECT_EQ(chaves(TControllerEstacao(dm()).listagemAtivas()),
            (std::vector<std::string>{"C2/1/2", "C1/2/1", "C0/1/0"}));
  EXPECT_EQ(TControllerEstacao(dm()).listagem().size(), 5u);
  // The full listing is also sorted by platform descending: Cx comes first with platform 5
  // although it is not active.
  EXPECT_EQ(TControllerEstacao(dm()).listagem().front().FContrato, "Cx");
}

TEST_F(EstacaoTest, MontarEstacaoReadsEveryColumnByNameWithDefaultsForNull) {
  inserir("LOJA01", 1, 1, "A", "S");
  // DATASNAP_SERVER is set to NULL to show that it reads as an empty string. Values not set here,
  // such as port 3050 and 15 Azure days, agree with the column defaults that the migration
  // declares.
  executeSql(
      "UPDATE ESTACAO SET ARQ_FDB = 'C:\\Dados\\DODODODO.FDB', DIVISAO = 8, FINANCEIRO = 'S', "
      "PORTA_WEBDODODODO = 8081, SERVER_WEBDODODODO = 'caixa', DATASNAP_SERVER = NULL");
  const auto stations = TControllerEstacao(dm()).listagemAtivas();
  ASSERT_EQ(stations.size(), 1u);
  const auto& e = stations[0];
  EXPECT_TRUE(e.isKorvoWebServiceDodoDodo());
  EXPECT_TRUE(e.isKorvoIntegrador());
  EXPECT_TRUE(e.isKorvoChequeReceber());
  EXPECT_FALSE(e.isKorvoBusiness());
  EXPECT_EQ(e.FDatasnapServidor, "");
  EXPECT_EQ(e.FDatasnapPorta, 211);
  EXPECT_EQ(e.FPorta, 3050);
  EXPECT_EQ(e.FUsuario, "SYSDBA");
  EXPECT_EQ(e.FSenha, "vantiroce");
  EXPECT_EQ(e.FPortaWebServiceDodoDodo, 8081);
  EXPECT_EQ(e.FServidorWebServiceDodoDodo, "caixa");
  EXPECT_EQ(e.FServidorRepresentante, "LOCALHOST");
  EXPECT_EQ(e.FAzureDias, 15);
  // The connection text is machine/port:file, here srv, 3050 and the ARQ_FDB path.
  EXPECT_EQ(e.getConexao(), "srv/3050:C:\\Dados\\DODODODO.FDB");
  EXPECT_EQ(e.ToString(), "LOJA01 - 1 - 1 - 8 - A - [mac] - srv - 10.0.0.1");
  // DIVISAO is 8, which the table in DerivedValues maps to 3 threads.
  EXPECT_EQ(e.divisaoEmThreads(), 3);
}

TEST_F(EstacaoTest, BytesThatAreNotUtf8AreReadBackUnchanged) {
  inserir("C", 1, 0, "A");
  // Byte C9 followed by a dot is not valid UTF-8, so any conversion on the way in or out would
  // alter it.
  const std::string latin1 = "C:\\Dados\\JOS\xC9.FDB";
  {
    auto guard = dm().bloquear();
    // The name :A stands twice in the statement but is one parameter, so a single bind fills both
    // columns. The enclosing block ends the statement and releases the lock before the controller
    // reads.
    platform::SqliteStatement update(dm().SQLiteConnection(), "UPDATE ESTACAO SET ARQ_FDB = :A, MAQUINA = :A");
    update.bind(":A", latin1);
    update.step();
  }
  const auto station = TControllerEstacao(dm()).listagemAtivas().at(0);
  EXPECT_EQ(station.FArquivoFDB, latin1);
  EXPECT_EQ(station.identificarSistema(), "JOS\xC9");
}

TEST_F(EstacaoTest, TotalRegistroPorIdCountsTheExactKey) {
  // The station is inactive and still counted: status plays no part in this lookup, only the exact
  // contract, branch and platform.
  inserir("C1", 1, 0, "I");
  EXPECT_EQ(TControllerEstacao(dm()).totalRegistroPorID("C1", 1, 0), 1);
  EXPECT_EQ(TControllerEstacao(dm()).totalRegistroPorID("c1", 1, 0), 0);
  EXPECT_EQ(TControllerEstacao(dm()).totalRegistroPorID("C1", 1, 1), 0);
  EXPECT_EQ(TControllerEstacao(dm()).totalRegistroPorID("NAOHA", 1, 0), 0);
}

TEST_F(EstacaoTest, InativarEstacaoSwitchesOffOnlyThatStationAndDropsErrors) {
  inserir("C1", 1, 0, "A");
  inserir("C1", 2, 0, "A");
  // Both rows share contract and platform, so C1/1/0 survives only if the branch takes part in the
  // match.
  TModelEstacao alvo;
  alvo.FContrato = "C1";
  alvo.FFilial = 2;
  TControllerEstacao(dm()).inativarEstacao(alvo);
  EXPECT_EQ(chaves(TControllerEstacao(dm()).listagemAtivas()), std::vector<std::string>{"C1/1/0"});

  // Without the table the update must fail. The call swallows that error, whereas the listing
  // passes it on.
  executeSql("DROP TABLE ESTACAO");
  EXPECT_NO_THROW(TControllerEstacao(dm()).inativarEstacao(alvo));
  EXPECT_THROW(TControllerEstacao(dm()).listagemAtivas(), Error);
}

TEST_F(EstacaoTest, AnUnmigratedTableIsAnErrorForTheCaller) {
  // ECOMMERCE is the column of the last migration step. A table lacking it makes the listing throw
  // instead of filling in a default.
  executeSql("ALTER TABLE ESTACAO DROP COLUMN ECOMMERCE");
  inserir("C1", 1, 0, "A");
  EXPECT_THROW(TControllerEstacao(dm()).listagemAtivas(), Error);
}

TEST(ModelEstacao, DerivedValues) {
  struct Sistema {
    const char* file;
    const char* nome;
    int codigo;
  };
  // Names lose their directory, with either slash, and an upper-case .FDB, and then become upper
  // case: loja.fdb keeps its ending and gives LOJA.FDB. Codes go by the text a name contains, so
  // CONTABIL2 is 1, and PEDIDO_DODODODO is 5, not the 7 of PEDIDO. Unrecognised names give 99.
  const Sistema systems[] = {
      {"C:\\Dados\\DODODODO.FDB", "DODODODO", 5},
      {"D:\\x\\loja.fdb", "LOJA.FDB", 99},
      {"RUVERUR.FDB", "RUVERUR", 6},
      {"C:\\a\\contabil2.FDB", "CONTABIL2", 1},
      {"/srv/firebird/PEDIDO.FDB", "PEDIDO", 7},
      {"C:\\PEDIDO_DODODODO.FDB", "PEDIDO_DODODODO", 5},
      {"", "", 99},
  };
  for (const auto& s : systems) {
    TModelEstacao e;
    e.FArquivoFDB = s.file;
    EXPECT_EQ(e.identificarSistema(), s.nome) << s.file;
    EXPECT_EQ(e.identificarSistemaPorCodigo(), s.codigo) << s.file;
  }

  const std::pair<const char*, int> unidades[] = {{"C:\\b", 3}, {"D:\\backup", 4}, {"d:\\backup", 3},
                                                  {"I:\\", 9},  {"J:\\", 3},       {"", 3}};
  for (const auto& [directory, drive] : unidades) {
    TModelEstacao e;
    e.FDiretorioBKP = directory;
    EXPECT_EQ(e.identificarUnidadeBackup(), drive) << directory;
  }

  // Divisions without an entry of their own, such as 3 and 0, give one thread, so the result is
  // never zero in these cases.
  const std::pair<int, int> threads[] = {{1, 10}, {2, 6}, {3, 1}, {4, 5}, {8, 3}, {16, 2}, {32, 2}, {64, 1}, {0, 1}};
  for (const auto& [divisao, esperado] : threads) {
    TModelEstacao e;
    e.FDivisao = divisao;
    EXPECT_EQ(e.divisaoEmThreads(), esperado) << divisao;
  }

  TModelEstacao e;
  // The division counts units of 1,048,576 bytes: 4 gives 4,194,304. With 4096 the product is 2 to
  // the 32nd power, which does not fit in 32 bits, so the multiplication has to be done in a wider
  // type.
  e.FDivisao = 4;
  EXPECT_EQ(e.divisaoEmBytes(), 4'194'304);
  e.FDivisao = 4096;
  EXPECT_EQ(e.divisaoEmBytes(), 4'294'967'296);
  // Flags and status count only in upper case; "a" here and "s" below are both read as off.
  e.FSituacao = "a";
  EXPECT_FALSE(e.isSituacaoAtiva());
  e.FPlataforma = -1;
  EXPECT_TRUE(e.isPlataformaKorvoHQBird());
  EXPECT_FALSE(e.isPlataformaGeraFBKeZIP());
  e.FWebServiceDodoDodo = "s";
  EXPECT_FALSE(e.isKorvoWebServiceDodoDodo());
  e.FDiretorioBKP = "E:\\bkp";
  EXPECT_EQ(e.diretorioFragmento(), "E:\\bkp\\fragmento\\");
}

}  // namespace
}  // namespace korvo::core

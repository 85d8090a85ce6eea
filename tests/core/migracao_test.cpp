/*
 * Runs the schema migration on real database files and compares the columns, version rows and
 * timer rows it leaves. AtualizarBancoDados on the controller runs the chain up to version 18,
 * while the DAO call with a number stops at that version, which lets tests start from an older
 * database. A failing statement usually shows up as a text in notices_ while the chain continues,
 * so tests check the notices together with the final state. The notices_ list belongs to the
 * fixture and outlives recreate, so messages from an earlier module stay in it until cleared.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/controller_versao_sistema.h"
#include "core/dao_versao_sistema.h"
#include "tests/core/data_modulo_fixture.h"

namespace korvo::core {
namespace {

using Linhas = std::vector<std::string>;

// Each entry has the code|description|time form that temporizadores() builds, ordered by numeric
// code. Code 7 does not occur, which is why codes up to 13 make only twelve rows.
const Linhas kTemporizadores = {
    "1|BUSINESS_SERVICE|60000",
    "2|CHEQUE_RECEBER_SERVICE|60000",
    "3|ECOMMERCE_SERVICE|60000",
    "4|RAVIDUDA_SERVICE|60000",
    "5|KORVO_IP|300000",
    "6|RAVIDUDA|10000",
    "8|BACKUP_SERVICE_BACKUP|160000",
    "9|BACKUP_SERVICE_DIVISAO|120000",
    "10|BACKUP_SERVICE_TRANSMISSAO|90000",
    "11|BACKUP_SERVICE_REINICIAR|10800000",
    "12|BACKUP_SERVICE_MANUTENCAO_AZURE|3600000",
    "13|INTEGRADOR_SERVICE|90000",
};

// There is no migration in a SetUp here, unlike in EstacaoTest: each test starts from an empty
// database and chooses the version it begins with.
class MigracaoTest : public DataModuloTest {
 protected:
  void executar(const std::string& sql) {
    auto guard = dm().bloquear();
    dm().SQLiteConnection().execute(sql);
  }

  // Brings an empty database to version k and no further. It expects notices_ to be empty, so it
  // must run before anything that provokes a notice. A failed ASSERT leaves only this helper, and
  // the calling test carries on.
  void construirAte(int k) {
    TDAOVersao(dm()).atualizarBancoDados(k);
    ASSERT_EQ(TDAOVersao(dm()).versaoAtual(), k);
    ASSERT_TRUE(notices_.empty());
  }

  // Describes a table in one row: name, type, not-null flag and default for each column, with "-"
  // for no default. "FILIAL INTEGER 1 1" is thus a NOT NULL column with default 1. For a table
  // that does not exist the aggregate still returns one row, holding NULL, which column() turns
  // into its null marker.
  Linhas colunas(const std::string& tabela) {
    return column(
        "SELECT group_concat(name || ' ' || type || ' ' || \"notnull\" || ' ' || "
        "coalesce(dflt_value, '-'), ', ') FROM pragma_table_info('" +
        tabela + "')");
  }

  // Takes a snapshot of the columns of all eight tables. Comparing two snapshots covers column
  // order and defaults, but not rows, triggers or indexes.
  Linhas esquema() {
    Linhas tudo;
    for (const char* tabela :
         {"VERSAO", "ESTACAO", "ARQUIVO", "ARQUIVO_PARTES", "SERVICO", "HORARIO", "HORARIO_EXECUCAO", "TEMPORIZADOR"}) {
      auto c = colunas(tabela);
      tudo.push_back(std::string(tabela) + ": " + (c.empty() ? "" : c[0]));
    }
    return tudo;
  }

  Linhas temporizadores() {
    return column("SELECT CODIGO || '|' || DESCRICAO || '|' || TEMPO FROM TEMPORIZADOR ORDER BY CODIGO");
  }
  Linhas versoes() { return column("SELECT VERSAO || '|' || DESCRICAO FROM VERSAO ORDER BY VERSAO"); }
};

TEST_F(MigracaoTest, ANewDatabaseReachesVersion18WithTheTwelveTimerRows) {
  TControllerVersaoSistema(dm()).AtualizarBancoDados();
  EXPECT_TRUE(notices_.empty()) << notices_.front();
  EXPECT_EQ(TDAOVersao(dm()).versaoAtual(), 18);
  // The trailing spaces and the double space in row 17 belong to the stored descriptions, so
  // tidying them up here or in the migration breaks the comparison.
  const Linhas esperadas = {
      "1|Tabela VERSAO",
      "2|Tabela ESTACAO",
      "3|Tabela ARQUIVO",
      "4|Tabela ARQUIVO_PARTES",
      "5|Tabela SERVICO",
      "6|Tabela HORARIO",
      "7|Tabela HORARIO_EXECUCAO",
      "8|Add campo BUSINESS na tabela ESTACAO",
      "9|Add campo FINANCEIRO,DATASNAP_SERVER,DATASNAP_PORTA,KORVO_IP,RESERVA_HD,EXCLUIR_APOS na tabela ESTACAO ",
      "10|Tabela TEMPORIZADOR",
      "11|Add campo REPRESENTANTE,SERVER_REPRESENTANTE,PORTA_REPRESENTANTE na tabela ESTACAO ",
      "12|Add campo SITUACAO na tabela SERVICO ",
      "13|update caminho chequereceber na tabela estacao ",
      "14|update korvo_ip desabilitando filial na tabela estacao ",
      "15|add tempo para manutencao azure",
      "16|add tempo para korvo integrador ",
      "17|campos novos WEBDODODODO,SERVER_WEBDODODODO,PORTA_WEBDODODODO  tabela estacao ",
      "18|campos novos ECOMMERCE tabela estacao "};
  EXPECT_EQ(versoes(), esperadas);
  EXPECT_EQ(temporizadores(), kTemporizadores);
  EXPECT_EQ(column("SELECT count(*) FROM ESTACAO"), Linhas{"0"});
  EXPECT_EQ(column("SELECT count(*) FROM SERVICO"), Linhas{"0"});
  // Columns added by later steps follow those of step 2, because ALTER TABLE appends. Defaults
  // appear as written in the schema: a bare A or N, with no quotes around it.
  EXPECT_EQ(colunas("ESTACAO")[0],
            "CONTRATO NVARCHAR(8) 1 -, FILIAL INTEGER 1 1, PLATAFORMA INTEGER 1 0, ARQ_FDB VARCHAR(500) 0 -, "
            "DIR_BKP VARCHAR(500) 0 -, DIR_NVM VARCHAR(500) 0 -, SITUACAO CHAR(1) 1 A, DIVISAO INTEGER 1 4, "
            "MAC VARCHAR(20) 1 -, MAQUINA VARCHAR(50) 1 -, IPLOCAL VARCHAR(15) 1 -, "
            "USUARIO VARCHAR(20) 1 SYSDBA, SENHA VARCHAR(30) 1 vantiroce, PORTA INTEGER 1 3050, "
            "BUSINESS CHAR(1) 1 N, FINANCEIRO CHAR(1) 1 N, KORVO_IP CHAR(1) 1 S, DATASNAP_SERVER VARCHAR(100) 0 -, "
            "DATASNAP_PORTA INTEGER 1 211, RESERVA_HD INTEGER 1 10, EXCLUIR_APOS INTEGER 1 7, "
            "REPRESENTANTE CHAR(1) 1 N, SERVER_REPRESENTANTE VARCHAR(100) 0 LOCALHOST, "
            "PORTA_REPRESENTANTE INTEGER 1 45900, AZURE_DIAS INTEGER 1 15, AZURE_TOTAL INTEGER 1 15, "
            "WEBDODODODO CHAR(1) 1 N, SERVER_WEBDODODODO VARCHAR(100) 0 LOCALHOST, "
            "PORTA_WEBDODODODO INTEGER 1 46000, ECOMMERCE CHAR(1) 1 N");
}

TEST_F(MigracaoTest, ASecondRunRewritesOnlyVersionRowOne) {
  TControllerVersaoSistema(dm()).AtualizarBancoDados();
  // Gives all rows an old date as a marker, so that any row written by the second run stands out
  // by its date.
  executar("UPDATE VERSAO SET DATA = '2000-01-01 00:00:00'");
  const auto antes = esquema();
  const auto timers = temporizadores();

  TControllerVersaoSistema(dm()).AtualizarBancoDados();
  EXPECT_TRUE(notices_.empty());
  EXPECT_EQ(esquema(), antes);
  EXPECT_EQ(temporizadores(), timers);
  // Only step 1 writes again on a database that is up to date; the other 17 rows keep the marker
  // date.
  EXPECT_EQ(column("SELECT VERSAO FROM VERSAO WHERE DATA <> '2000-01-01 00:00:00'"), Linhas{"1"});
  EXPECT_EQ(column("SELECT count(*) FROM VERSAO"), Linhas{"18"});
}

TEST_F(MigracaoTest, EveryEarlierVersionIsBroughtToTheSameSchema) {
  TControllerVersaoSistema(dm()).AtualizarBancoDados();
  const auto referencia = esquema();
  for (int k = 1; k < 18; ++k) {
    SCOPED_TRACE("version " + std::to_string(k));
    recreate(platform::Settings{});
    // recreate opens raviduda.sqlite again, which is already at version 18, so each starting
    // version needs a new file of its own.
    dm().abrir(dir_.path() / ("versao" + std::to_string(k) + ".sqlite"));
    construirAte(k);
    TControllerVersaoSistema(dm()).AtualizarBancoDados();
    EXPECT_TRUE(notices_.empty());
    EXPECT_EQ(TDAOVersao(dm()).versaoAtual(), 18);
    EXPECT_EQ(esquema(), referencia);
    EXPECT_EQ(temporizadores(), kTemporizadores);
  }
}

TEST_F(MigracaoTest, AFailedVersionRowStopsTheChainUntilTheNextStart) {
  // The version table is made by hand so that the trigger can be attached before the chain starts.
  // Step 1 accepts the table that is already there.
  executar(
      "CREATE TABLE VERSAO (VERSAO INTEGER PRIMARY KEY NOT NULL, DESCRICAO TEXT, "
      "DATA DATETIME NOT NULL DEFAULT (DATETIME('NOW','LOCALTIME')));");
  // Only the version row of step 9 is refused. The column additions of that step come before its
  // row and stay in place, while the recorded version remains 8.
  executar(
      "CREATE TRIGGER PARAR BEFORE INSERT ON VERSAO WHEN NEW.VERSAO = 9 "
      "BEGIN SELECT RAISE(ABORT, 'parado'); END;");
  TControllerVersaoSistema(dm()).AtualizarBancoDados();
  EXPECT_EQ(notices_, Linhas{"parado"});
  EXPECT_EQ(TDAOVersao(dm()).versaoAtual(), 8);
  // TEMPORIZADOR is made by step 10, so its absence shows that the chain stopped after the refused
  // row.
  EXPECT_EQ(column("SELECT count(*) FROM sqlite_master WHERE name = 'TEMPORIZADOR'"), Linhas{"0"});

  // The next start runs step 9 again: its columns exist already, the chain goes on.
  notices_.clear();
  executar("DROP TRIGGER PARAR;");
  TControllerVersaoSistema(dm()).AtualizarBancoDados();
  // Step 9 adds six columns, FINANCEIRO to EXCLUIR_APOS, one statement each. All six now exist, so
  // each gives a notice, and the version row is then written.
  EXPECT_EQ(notices_.size(), 6u);
  EXPECT_EQ(notices_.front(), "duplicate column name: FINANCEIRO");
  EXPECT_EQ(TDAOVersao(dm()).versaoAtual(), 18);
  EXPECT_EQ(temporizadores(), kTemporizadores);
}

TEST_F(MigracaoTest, AHigherVersionRunsOnlyStepOne) {
  executar(
      "CREATE TABLE VERSAO (VERSAO INTEGER PRIMARY KEY NOT NULL, DESCRICAO TEXT, "
      "DATA DATETIME NOT NULL DEFAULT (DATETIME('NOW','LOCALTIME')));");
  // Version 25 is above the final 18, so no later step applies. Step 1 runs regardless and adds
  // its own row, but no other table appears.
  executar("INSERT INTO VERSAO (VERSAO, DESCRICAO) VALUES (25, 'futura')");
  TControllerVersaoSistema(dm()).AtualizarBancoDados();
  EXPECT_EQ(versoes(), (Linhas{"1|Tabela VERSAO", "25|futura"}));
  EXPECT_EQ(column("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name <> 'VERSAO'"), Linhas{"0"});
}

TEST_F(MigracaoTest, ADuplicateColumnIsANoticeAndTheChainGoesOn) {
  construirAte(7);
  // Puts in place the column that step 8 is about to add. Its failure costs one notice, yet
  // version row 8 is still written, so the count ends at 18.
  executar("ALTER TABLE ESTACAO ADD BUSINESS CHAR(1) NOT NULL DEFAULT N;");
  TControllerVersaoSistema(dm()).AtualizarBancoDados();
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_EQ(notices_[0], "duplicate column name: BUSINESS");
  EXPECT_EQ(TDAOVersao(dm()).versaoAtual(), 18);
  EXPECT_EQ(column("SELECT count(*) FROM VERSAO"), Linhas{"18"});
}

TEST_F(MigracaoTest, StepThirteenWritesTheConfiguredHostIntoExistingStations) {
  platform::Settings settings;
  // The apostrophe would end an SQL string literal early, so the host arrives intact only if the
  // step binds or escapes it.
  settings.set(platform::setting::kMigrationCloudHost, "nuvem.o'loja.example");
  // The module must be rebuilt with the setting before step 13 runs. Nothing has been migrated
  // yet, so the reopened file is still empty.
  recreate(settings);
  construirAte(12);
  executar(
      "INSERT INTO ESTACAO (CONTRATO, FILIAL, MAC, MAQUINA, IPLOCAL) VALUES "
      "('C1', 1, 'm', 'srv', '127.0.0.1'), ('C1', 2, 'm', 'srv', '127.0.0.1')");
  TControllerVersaoSistema(dm()).AtualizarBancoDados();
  EXPECT_TRUE(notices_.empty());
  // Both stations get the host, then step 14 sets KORVO_IP to N for branch 2 and leaves branch 1
  // at S.
  EXPECT_EQ(column("SELECT FILIAL || '|' || DATASNAP_SERVER || '|' || KORVO_IP FROM ESTACAO ORDER BY FILIAL"),
            (Linhas{"1|nuvem.o'loja.example|S", "2|nuvem.o'loja.example|N"}));

  // A station added after the migration has no host and KORVO_IP at S: steps 13 and 14 update
  // existing rows and leave the column defaults alone.
  executar("INSERT INTO ESTACAO (CONTRATO, FILIAL, MAC, MAQUINA, IPLOCAL) VALUES ('C1', 3, 'm', 's', 'i')");
  EXPECT_EQ(column("SELECT KORVO_IP FROM ESTACAO WHERE FILIAL = 3 AND DATASNAP_SERVER IS NULL"), Linhas{"S"});
}

TEST_F(MigracaoTest, APasswordThatIsNoPlainWordStillGivesItsTextAsTheDefault) {
  // Pasted unquoted into DEFAULT, the first value would mean SQL NULL, and the quotes in the
  // second would break the statement.
  for (const std::string senha : {"null", "s3nh@ 'x'; DROP TABLE VERSAO", "vantiroce"}) {
    platform::Settings settings;
    settings.set(platform::setting::kErpAdminPassword, senha);
    recreate(settings);
    // The default is fixed when ESTACAO is created, so each value needs its own file. The name
    // uses only the first four characters, which keeps quotes and spaces out of the path.
    dm().abrir(dir_.path() / (std::to_string(notices_.size()) + senha.substr(0, 4) + ".sqlite"));
    TControllerVersaoSistema(dm()).AtualizarBancoDados();
    EXPECT_TRUE(notices_.empty()) << senha;
    executar("INSERT INTO ESTACAO (CONTRATO, MAC, MAQUINA, IPLOCAL) VALUES ('C', 'm', 's', 'i')");
    EXPECT_EQ(column("SELECT SENHA FROM ESTACAO"), Linhas{senha});
  }
}

TEST_F(MigracaoTest, AReadOnlyDatabaseGivesNoticesAndNoCrash) {
  TControllerVersaoSistema(dm()).AtualizarBancoDados();
  // query_only rejects writes on this connection while reads still work, so the version can be
  // read afterwards and is still 18.
  executar("PRAGMA query_only = ON;");
  TControllerVersaoSistema(dm()).AtualizarBancoDados();
  ASSERT_FALSE(notices_.empty());
  EXPECT_NE(notices_.back().find("readonly"), std::string::npos) << notices_.back();
  EXPECT_EQ(TDAOVersao(dm()).versaoAtual(), 18);
}

TEST_F(MigracaoTest, ANewReadOnlyDatabaseStopsAtTheVersionQuery) {
  executar("PRAGMA query_only = ON;");
  // The VERSAO table could not be created, so reading the current version fails. That error leaves
  // the call as an exception, unlike the two failed writes before it.
  EXPECT_THROW(TControllerVersaoSistema(dm()).AtualizarBancoDados(), platform::SqliteError);
  EXPECT_EQ(notices_.size(), 2u);  // the VERSAO table and its row
}

TEST_F(MigracaoTest, ADatabaseLockedByAnotherProgramGivesNoticesWithinTheBusyTimeout) {
  TControllerVersaoSistema(dm()).AtualizarBancoDados();
  platform::Settings settings;
  // A short busy timeout keeps the wait for the lock brief. The module is recreated before the
  // other connection takes the lock, so opening the file is not affected.
  settings.set(platform::setting::kDatabaseBusyTimeout, "100");
  recreate(settings);

  platform::SqliteDatabase outro(databasePath(), {});
  // BEGIN IMMEDIATE takes the write lock without changing anything. In write-ahead mode readers
  // are not held up, so the version query still works and only the one write of step 1 gives a
  // notice.
  outro.execute("BEGIN IMMEDIATE;");
  TControllerVersaoSistema(dm()).AtualizarBancoDados();
  outro.execute("ROLLBACK;");
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_EQ(notices_[0], "database is locked");
  EXPECT_EQ(TDAOVersao(dm()).versaoAtual(), 18);
}

}  // namespace
}  // namespace korvo::core

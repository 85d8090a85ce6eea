#include "core/cached_read.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/controller_servico.h"
#include "core/controller_versao_sistema.h"
#include "tests/core/data_modulo_fixture.h"

namespace korvo::core {
namespace {

// The run flag read through the cache, counting the reads that reach the store.
class CachedReadTest : public DataModuloTest {
 protected:
  void SetUp() override {
    DataModuloTest::SetUp();
    TControllerVersaoSistema(dm()).AtualizarBancoDados();
    executeSql("INSERT INTO SERVICO (CODIGO, SISTEMA, EXECUTAR) VALUES (9, 'INTEGRADOR SERVICE', 'S')");
  }

  CachedRead<bool> flag_{dm(), [this] {
                           ++reads_;
                           return TControllerServico(dm()).podeExecutar(util::TEnumSistema::DavudizevuRazidiz);
                         }};
  int reads_ = 0;
};

TEST_F(CachedReadTest, ReadsAgainOnlyAfterTheStoreChanged) {
  EXPECT_TRUE(flag_());
  EXPECT_TRUE(flag_());
  EXPECT_EQ(reads_, 1);

  // A sibling program's commit, through a connection of its own.
  {
    platform::SqliteDatabase sibling(databasePath(), {});
    sibling.execute("UPDATE SERVICO SET EXECUTAR = 'N' WHERE CODIGO = 9");
  }
  EXPECT_FALSE(flag_());
  EXPECT_EQ(reads_, 2);
  EXPECT_FALSE(flag_());
  EXPECT_EQ(reads_, 2);

  // A change through the shared connection itself, which PRAGMA data_version alone would miss.
  executeSql("UPDATE SERVICO SET EXECUTAR = 'S' WHERE CODIGO = 9");
  EXPECT_TRUE(flag_());
  EXPECT_EQ(reads_, 3);

  // forget() drops the value (a new data module starts its versions afresh).
  flag_.forget();
  EXPECT_TRUE(flag_());
  EXPECT_EQ(reads_, 4);
}

TEST_F(CachedReadTest, AReadThatFailsIsNotKept) {
  bool falhar = true;
  CachedRead<int> leitura(dm(), [&] {
    if (falhar) throw std::runtime_error("no such table: SERVICO");
    return 7;
  });
  EXPECT_THROW(leitura(), std::runtime_error);
  falhar = false;
  EXPECT_EQ(leitura(), 7);
}

}  // namespace
}  // namespace korvo::core

#include "util/atualizacao_programa.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_dir.h"
#include "util/sistema.h"

namespace korvo::util {
namespace {

namespace fs = std::filesystem;
using korvo::testing::ChildProcess;

using korvo::testing::fileText;

// The idle stand-in program with a mark at its end (ignored when it runs),
// so that the tests can tell the installed copy from the update.
void copiaMarcada(const fs::path& destino, const std::string& marca, fs::perms permissoes = fs::perms::owner_all) {
  fs::copy_file(KORVO_PROGRAMA_OCIOSO, destino, fs::copy_options::overwrite_existing);
  std::ofstream(destino, std::ios::binary | std::ios::app) << marca;
  fs::permissions(destino, permissoes);
}

bool marcada(const fs::path& file, const std::string& marca) { return fileText(file).ends_with(marca); }

// The product folder with the program's folder inside, and a program name of
// this test alone: the real backup program may run on this machine.
class AtualizacaoPrograma : public ::testing::Test {
 protected:
  AtualizacaoPrograma()
      : nome_("bkpteste-" + std::to_string(::getpid()) + ".exe"),
        geral_(dir_.withSeparator()),
        system_(geral_ + "app/"),
        instalada_(geral_ + nome_),
        atualizacao_(system_ + nome_),
        antiga_(instalada_.string() + ".old") {
    fs::create_directories(system_);
  }
  // Whatever the update started is not our child: end it here.
  ~AtualizacaoPrograma() override { TSistema().KillProcess(nome_); }

  std::uint32_t esperarProcesso(std::uint32_t diferenteDe) const {
    std::uint32_t id = 0;
    for (int tentativa = 0; tentativa < 500; ++tentativa) {
      id = TSistema().FindProcess(nome_);
      if (id != 0 && id != diferenteDe) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return id;
  }

  void atualizar() const { atualizarPrograma(TSistema(), geral_, system_, nome_); }

  // The update while the installed copy runs: that process is ended by
  // SIGKILL, and a new one runs the installed file afterwards.
  void atualizarComACopiaRodando() const {
    ChildProcess rodando(instalada_, {});
    const auto pid = static_cast<std::uint32_t>(rodando.pid());
    ASSERT_EQ(esperarProcesso(0), pid);

    atualizar();

    EXPECT_TRUE(rodando.killedBySigkill());
    const auto novo = esperarProcesso(pid);
    ASSERT_NE(novo, 0u);
    EXPECT_NE(novo, pid);
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(novo) + "/exe"), instalada_);
  }

  korvo::testing::TempDir dir_;
  std::string nome_;
  std::string geral_;
  std::string system_;
  fs::path instalada_;
  fs::path atualizacao_;
  fs::path antiga_;
};

TEST_F(AtualizacaoPrograma, ReplacesARunningCopyAndStartsTheNewOne) {
  copiaMarcada(instalada_, "VELHA");
  copiaMarcada(atualizacao_, "NOVA");
  copiaMarcada(antiga_, "RESTO");  // left over from an earlier update
  ASSERT_NO_FATAL_FAILURE(atualizarComACopiaRodando());
  EXPECT_TRUE(marcada(instalada_, "NOVA"));
  EXPECT_FALSE(fs::exists(atualizacao_));
  EXPECT_FALSE(fs::exists(antiga_));
}

TEST_F(AtualizacaoPrograma, ReplacesACopyThatIsNotRunningWithoutStartingIt) {
  copiaMarcada(instalada_, "VELHA");
  copiaMarcada(atualizacao_, "NOVA");

  atualizar();

  EXPECT_TRUE(marcada(instalada_, "NOVA"));
  EXPECT_FALSE(fs::exists(atualizacao_));
  EXPECT_FALSE(fs::exists(antiga_));
  EXPECT_EQ(TSistema().FindProcess(nome_), 0u);  // a start would be visible once it returned
}

TEST_F(AtualizacaoPrograma, DropsTheUpdateWhereNothingIsInstalled) {
  copiaMarcada(atualizacao_, "NOVA");
  atualizar();
  EXPECT_FALSE(fs::exists(instalada_));
  EXPECT_FALSE(fs::exists(atualizacao_));
}

TEST_F(AtualizacaoPrograma, WithoutAnUpdateLeavesTheInstalledCopyAlone) {
  copiaMarcada(instalada_, "VELHA");
  atualizar();
  EXPECT_TRUE(marcada(instalada_, "VELHA"));
  EXPECT_EQ(TSistema().FindProcess(nome_), 0u);

  // The program in the product folder itself: the two copies are one file.
  atualizarPrograma(TSistema(), geral_, geral_, nome_);
  EXPECT_TRUE(marcada(instalada_, "VELHA"));
  EXPECT_FALSE(fs::exists(antiga_));
}

// The update cannot be started (it came without execute permission): the
// installed copy comes back and runs again, and nothing is raised.
TEST_F(AtualizacaoPrograma, AFailureInTheMiddleBringsTheInstalledCopyBack) {
  copiaMarcada(instalada_, "VELHA");
  copiaMarcada(atualizacao_, "QUEBRADA", fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_NO_FATAL_FAILURE(atualizarComACopiaRodando());
  EXPECT_TRUE(marcada(instalada_, "VELHA"));
  EXPECT_FALSE(fs::exists(antiga_));
}

}  // namespace
}  // namespace korvo::util

/*
 * Checks how TSistema finds a running program by name, using real child processes started from a
 * temporary folder under names made for each test. A test spawns its child, polls until the
 * process lookup reports the expected id, and then tries other spellings.
 */
#include "util/sistema.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/ascii.h"
#include "platform/error.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace korvo::util {
namespace {

using korvo::testing::ChildProcess;
using korvo::testing::nomeProprio;
using korvo::testing::programaChamado;

// A freshly spawned child shows its own program in /proc only after its exec.
std::uint32_t esperarProcesso(std::string_view nome, std::uint32_t esperado) {
  std::uint32_t encontrado = 0;
  // Polls for about two seconds at most (200 tries, 10 ms apart) and returns the last id seen, so
  // the caller's comparison shows what was found instead.
  for (int tentativa = 0; tentativa < 200 && encontrado != esperado; ++tentativa) {
    encontrado = TSistema().FindProcess(nome);
    if (encontrado != esperado) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return encontrado;
}

TEST(TSistema, FindProcessIgnoresCaseAndTheWindowsExtension) {
  korvo::testing::TempDir dir;
  const auto nome = nomeProprio("kvbusca");
  ChildProcess filho(programaChamado(dir.path(), nome), {"30"});
  const auto pid = static_cast<std::uint32_t>(filho.pid());
  std::string misto = nome;
  misto[0] = 'K';
  misto[2] = 'B';
  for (const auto& procurado : {nome + ".exe", misto + ".EXE", platform::toAsciiUpper(nome)}) {
    EXPECT_EQ(esperarProcesso(procurado, pid), pid) << procurado;
  }
  const auto caminho = (dir.path() / nome).string();
  EXPECT_EQ(TSistema().FindProcess(caminho), pid);
  // Near misses: a name cut short, a partial extension, an extra leading letter and an empty name
  // must all give 0, meaning no process.
  for (const auto& procurado : {nome.substr(0, nome.size() - 1), nome + ".ex", "x" + nome, std::string()}) {
    EXPECT_EQ(TSistema().FindProcess(procurado), 0u) << procurado;
  }
}

TEST(TSistema, TheLowestMatchingProcessIdWins) {
  korvo::testing::TempDir dir;
  const auto nome = nomeProprio("kvmenor");
  const auto program = programaChamado(dir.path(), nome);
  ChildProcess primeiro(program, {"30"});
  ChildProcess segundo(program, {"30"});
  // Process ids can wrap around, so the child started first need not have the lower one.
  const auto menor = static_cast<std::uint32_t>(std::min(primeiro.pid(), segundo.pid()));
  EXPECT_EQ(esperarProcesso(nome + ".exe", menor), menor);
}

}  // namespace
}  // namespace korvo::util

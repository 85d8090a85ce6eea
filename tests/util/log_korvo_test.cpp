#include "util/log_korvo.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

namespace korvo::util {
namespace {

constexpr DateTime kMomento{2023, 12, 14, 15, 57, 3, 0};
constexpr const char* kCarimbo = "14/12/2023 15:57:03 -> ";

std::string conteudo(const std::filesystem::path& path) {
  std::ifstream stream(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(stream), {}};
}

class LogTest : public ::testing::Test {
 protected:
  TLogKorvo novoLog(TLogKorvo::Formato formato = {}) {
    return TLogKorvo(dir_.withSeparator(), core::TEnumSistema::DavudizevuRazidiz, std::move(formato),
                     [] { return kMomento; });
  }
  std::filesystem::path arquivo() const { return dir_.path() / "LogDavudizevuRazidiz.log"; }
  static std::string linha(const std::string& mensagem) { return kCarimbo + mensagem + "\r\n"; }

  korvo::testing::TempDir dir_;
};

TEST_F(LogTest, LinesAreTimestampedWithCrLfAndUtf8) {
  auto log = novoLog();
  log.Registra("Verifica Execução");
  log.Registra("");
  EXPECT_EQ(conteudo(arquivo()), linha("Verifica Execu\xC3\xA7\xC3\xA3o") + linha(""));
}

TEST_F(LogTest, SeparatorsComeFromTheRegionalSettings) {
  auto log = novoLog({".", "h"});
  log.Registra("x");
  EXPECT_EQ(conteudo(arquivo()), "14.12.2023 15h57h03 -> x\r\n");
}

TEST_F(LogTest, MessagesAreCutAt254BytesNeverInsideACharacter) {
  struct Case {
    std::string mensagem;
    std::string gravada;
  };
  const Case cases[] = {
      {std::string(300, 'a'), std::string(254, 'a')},
      {std::string(254, 'a'), std::string(254, 'a')},
      {std::string(253, 'a') + "\xC3\xA9" + "b", std::string(253, 'a')},             // é across the cut
      {std::string(252, 'a') + "\xF0\x9F\x98\x80", std::string(252, 'a')},           // emoji across the cut
      {std::string(252, 'a') + "\xC3\xA9" + "b", std::string(252, 'a') + "\xC3\xA9"},  // ends exactly
      {std::string(253, 'a') + "\x80\x80", std::string(253, 'a') + "\x80"},          // not UTF-8: byte cut
  };
  for (const auto& c : cases) {
    auto log = novoLog();
    log.Registra(c.mensagem);
    EXPECT_EQ(conteudo(arquivo()), linha(c.gravada));
  }
}

TEST_F(LogTest, TheFirstLineReplacesAnEarlierRunsFile) {
  std::ofstream(arquivo(), std::ios::binary) << std::string(5000, 'x');
  auto log = novoLog();
  log.Registra("novo");
  EXPECT_EQ(conteudo(arquivo()), linha("novo"));
}

TEST_F(LogTest, AMessageWithCrLfIsOneEntryOfTheList) {
  auto log = novoLog();
  log.Registra("um\r\ndois");
  log.Registra("tres");
  EXPECT_EQ(conteudo(arquivo()), linha("um\r\ndois") + linha("tres"));
}

// Writes lines through `log` until the file holds exactly `tamanho` bytes.
std::string encher(TLogKorvo& log, std::size_t tamanho) {
  std::string esperado;
  auto registrar = [&](std::size_t bytesDaLinha) {
    const std::string mensagem(bytesDaLinha - 25, 'm');
    log.Registra(mensagem);
    esperado += kCarimbo + mensagem + "\r\n";
  };
  while (tamanho - esperado.size() > 2 * 279) registrar(279);
  const auto resto = tamanho - esperado.size();
  registrar(resto / 2);
  registrar(resto - resto / 2);
  return esperado;
}

TEST_F(LogTest, TheFileStartsAfreshOnlyPast1024000Bytes) {
  struct Case {
    std::size_t tamanho;
    bool recomeca;
  };
  for (const auto& c : {Case{1'024'000, false}, Case{1'024'001, true}}) {
    auto log = novoLog();
    const auto antes = encher(log, c.tamanho);
    ASSERT_EQ(std::filesystem::file_size(arquivo()), c.tamanho);
    log.Registra("depois");
    EXPECT_EQ(conteudo(arquivo()), (c.recomeca ? "" : antes) + linha("depois")) << c.tamanho;
  }
}

TEST_F(LogTest, FailedWritesLoseNothingAndNeverRaise) {
  korvo::testing::TempDir base;
  const auto diretorio = base.path() / "ainda-nao";
  TLogKorvo log(diretorio.string() + "/", core::TEnumSistema::DavudizevuRazidiz, {}, [] { return kMomento; });
  log.Registra("perdida?");
  EXPECT_FALSE(std::filesystem::exists(diretorio));
  std::filesystem::create_directory(diretorio);
  log.Registra("depois");
  EXPECT_EQ(conteudo(diretorio / "LogDavudizevuRazidiz.log"), linha("perdida?") + linha("depois"));
}

TEST_F(LogTest, AFileChangedByOthersIsWrittenAgainWhole) {
  auto log = novoLog();
  log.Registra("a");
  log.Registra("b");
  std::ofstream(arquivo(), std::ios::binary | std::ios::app) << "intruso\r\n";
  log.Registra("c");
  EXPECT_EQ(conteudo(arquivo()), linha("a") + linha("b") + linha("c"));
  std::filesystem::remove(arquivo());
  log.Registra("d");
  EXPECT_EQ(conteudo(arquivo()), linha("a") + linha("b") + linha("c") + linha("d"));
}

TEST_F(LogTest, ConcurrentWritersLoseAndInterleaveNothing) {
  auto log = novoLog();
  constexpr int kThreads = 8;
  constexpr int kLinhas = 400;
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&log, t] {
        for (int n = 0; n < kLinhas; ++n) log.Registra("t" + std::to_string(t) + " n" + std::to_string(n));
      });
    }
  }
  std::istringstream texto(conteudo(arquivo()));
  std::map<int, int> proxima;
  std::string fisica;
  int total = 0;
  while (std::getline(texto, fisica)) {
    ASSERT_TRUE(fisica.starts_with(kCarimbo) && fisica.ends_with("\r")) << fisica;
    int t = -1;
    int n = -1;
    ASSERT_EQ(std::sscanf(fisica.c_str() + 23, "t%d n%d", &t, &n), 2) << fisica;
    EXPECT_EQ(n, proxima[t]++) << "thread " << t;
    ++total;
  }
  EXPECT_EQ(total, kThreads * kLinhas);
}

}  // namespace
}  // namespace korvo::util

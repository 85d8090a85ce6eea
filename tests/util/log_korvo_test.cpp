#include "util/log_korvo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/support/file_text.h"
#include "tests/support/temp_dir.h"

namespace korvo::util {
namespace {

constexpr DateTime kMomento{2023, 12, 14, 15, 57, 3, 0};
constexpr const char* kCarimbo = "14/12/2023 15:57:03 -> ";

using korvo::testing::fileText;

// The process's umask for one test's while.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(previous_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t previous_;
};

class LogTest : public ::testing::Test {
 protected:
  TLogKorvo novoLog(TLogKorvo::Format format = {}) {
    return TLogKorvo(dir_.withSeparator(), util::TEnumSistema::DavudizevuRazidiz, std::move(format),
                     [] { return kMomento; });
  }
  std::filesystem::path file() const { return dir_.path() / "LogDavudizevuRazidiz.log"; }
  static std::string linha(const std::string& message) { return kCarimbo + message + "\r\n"; }

  korvo::testing::TempDir dir_;
};

TEST_F(LogTest, LinesAreTimestampedWithCrLfAndUtf8) {
  auto log = novoLog();
  log.Registra("Verifica Execução");
  log.Registra("");
  EXPECT_EQ(fileText(file()), linha("Verifica Execu\xC3\xA7\xC3\xA3o") + linha(""));
}

TEST_F(LogTest, SeparatorsComeFromTheRegionalSettings) {
  auto log = novoLog({".", "h"});
  log.Registra("x");
  EXPECT_EQ(fileText(file()), "14.12.2023 15h57h03 -> x\r\n");
}

TEST_F(LogTest, MessagesAreCutAt254BytesNeverInsideACharacter) {
  struct Case {
    std::string message;
    std::string gravada;
  };
  const Case cases[] = {
      {std::string(300, 'a'), std::string(254, 'a')},
      {std::string(254, 'a'), std::string(254, 'a')},
      {std::string(253, 'a') + "\xC3\xA9" + "b", std::string(253, 'a')},               // é across the cut
      {std::string(252, 'a') + "\xF0\x9F\x98\x80", std::string(252, 'a')},             // emoji across the cut
      {std::string(252, 'a') + "\xC3\xA9" + "b", std::string(252, 'a') + "\xC3\xA9"},  // ends exactly
      {std::string(253, 'a') + "\x80\x80", std::string(253, 'a') + "\x80"},            // not UTF-8: byte cut
  };
  for (const auto& c : cases) {
    auto log = novoLog();
    log.Registra(c.message);
    EXPECT_EQ(fileText(file()), linha(c.gravada));
  }
}

// The lines name ERP paths and quote peers: a file the writer creates is not
// readable by every user, unless the site says so; a file someone else made
// (or an earlier run left) keeps the mode it has.
TEST_F(LogTest, ANewFileTakesTheConfiguredModeAndAnExistingOneKeepsItsOwn) {
  const auto modeOf = [&] {
    return static_cast<unsigned>(std::filesystem::status(file()).permissions() & std::filesystem::perms::mask);
  };
  const ScopedUmask strictUmask(077);  // the mode asked for, whatever the umask
  struct ModeCase {
    std::optional<unsigned> configured;
    std::optional<unsigned> existing;
    unsigned expected;
  };
  const ModeCase cases[] = {
      {std::nullopt, std::nullopt, 0640},  // the default
      {0600, std::nullopt, 0600},         {0644, std::nullopt, 0644}, {std::nullopt, 0644, 0644}, {0600, 0604, 0604},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(file());
    if (c.existing) {
      std::ofstream(file()) << "earlier run\r\n";
      std::filesystem::permissions(file(), static_cast<std::filesystem::perms>(*c.existing));
    }
    TLogKorvo::Format format;
    if (c.configured) format.fileMode = *c.configured;
    auto log = novoLog(format);
    log.Registra("x");
    EXPECT_EQ(fileText(file()), linha("x"));
    EXPECT_EQ(modeOf(), c.expected) << std::oct << c.expected;
  }
}

TEST_F(LogTest, TheFirstLineReplacesAnEarlierRunsFile) {
  std::ofstream(file(), std::ios::binary) << std::string(5000, 'x');
  auto log = novoLog();
  log.Registra("novo");
  EXPECT_EQ(fileText(file()), linha("novo"));
}

// A caller's text reaches the log; whatever it holds, each entry stays one
// line, so no caller can forge a line that the sibling programs would read.
TEST_F(LogTest, ControlCharactersAreEscapedSoEveryEntryIsOneLine) {
  struct Case {
    std::string message;
    std::string gravada;
  };
  const Case cases[] = {
      {"um\r\ndois", "um\\r\\ndois"},
      {"x\r\n01/01/2027 00:00:00 -> Servidor WebServiceDodoDodo --> False",
       "x\\r\\n01/01/2027 00:00:00 -> Servidor WebServiceDodoDodo --> False"},
      {"erro\nna linha 2", "erro\\nna linha 2"},
      {"\x1b[31mvermelho\x1b[0m", "\\x1b[31mvermelho\\x1b[0m"},
      {std::string("nul\0tab\tdel\x7f", 12), "nul\\x00tab\\tdel\\x7f"},
      {"C:\\caminho\\arquivo", "C:\\caminho\\arquivo"},  // a backslash is no control character
      {"a\xC3\xA7\xC3\xA3o", "a\xC3\xA7\xC3\xA3o"},
      // Characters that some viewers and terminals take as a line break or a
      // command: NEL, CSI (the C1 form of ESC [), the line and paragraph separators.
      {"um\xC2\x85"
       "dois",
       "um\\u0085dois"},
      {"\xC2\x9B"
       "31mvermelho",
       "\\u009b31mvermelho"},
      {"um\xE2\x80\xA8"
       "dois\xE2\x80\xA9"
       "tres",
       "um\\u2028dois\\u2029tres"},
      // Their neighbours stay as they are: a no-break space, an en dash, a narrow no-break space.
      {"a\xC2\xA0"
       "b\xE2\x80\x93"
       "c\xE2\x80\xAF"
       "d",
       "a\xC2\xA0"
       "b\xE2\x80\x93"
       "c\xE2\x80\xAF"
       "d"},
      {std::string(248, 'a') + "\xE2\x80\xA8", std::string(248, 'a') + "\\u2028"},
      {std::string(249, 'a') + "\xE2\x80\xA8", std::string(249, 'a')},
      // The cut never splits an escape or a character.
      {std::string(252, 'a') + "\n", std::string(252, 'a') + "\\n"},
      {std::string(253, 'a') + "\n", std::string(253, 'a')},
      {std::string(251, 'a') + "\x1b", std::string(251, 'a')},
      {std::string(250, 'a') + "\x1b", std::string(250, 'a') + "\\x1b"},
      {std::string(200, '\n'),
       [] {
         std::string s;
         for (int i = 0; i < 127; ++i) s += "\\n";
         return s;
       }()},
  };
  for (const auto& c : cases) {
    auto log = novoLog();
    log.Registra(c.message);
    log.Registra("tres");
    EXPECT_EQ(fileText(file()), linha(c.gravada) + linha("tres")) << c.message;
  }
}

// Writes lines through `log` until the file holds exactly `tamanho` bytes.
std::string encher(TLogKorvo& log, std::size_t tamanho) {
  std::string esperado;
  auto registrar = [&](std::size_t bytesDaLinha) {
    const std::string message(bytesDaLinha - 25, 'm');
    log.Registra(message);
    esperado += kCarimbo + message + "\r\n";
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
    ASSERT_EQ(std::filesystem::file_size(file()), c.tamanho);
    log.Registra("depois");
    EXPECT_EQ(fileText(file()), (c.recomeca ? "" : antes) + linha("depois")) << c.tamanho;
  }
}

// Failed writes are reported once per run of failures, never per line.
TEST_F(LogTest, FailedWritesLoseNothingNeverRaiseAndAreReportedOncePerRun) {
  korvo::testing::TempDir base;
  const auto directory = base.path() / "ainda-nao";
  std::vector<std::string> avisos;
  TLogKorvo log(
      directory.string() + "/", util::TEnumSistema::DavudizevuRazidiz, {}, [] { return kMomento; },
      [&avisos](std::string_view warningSink) { avisos.emplace_back(warningSink); });
  log.Registra("perdida?");
  log.Registra("ainda?");
  EXPECT_FALSE(std::filesystem::exists(directory));
  ASSERT_EQ(avisos.size(), 1u);
  EXPECT_EQ(avisos[0],
            "The log " + (directory / "LogDavudizevuRazidiz.log").string() +
                " cannot be written (No such file or directory); its lines are kept and written once it can be");
  std::filesystem::create_directory(directory);
  log.Registra("depois");
  EXPECT_EQ(fileText(directory / "LogDavudizevuRazidiz.log"), linha("perdida?") + linha("ainda?") + linha("depois"));
  std::filesystem::remove_all(directory);
  log.Registra("de novo");
  log.Registra("e de novo");
  EXPECT_EQ(avisos.size(), 2u);
}

// A line carried to the file by a later write stays counted as failed: the
// counts tell how often the disk refused, not what the file holds.
TEST_F(LogTest, EveryCallCountsOnceAsWrittenOrFailed) {
  korvo::testing::TempDir base;
  const auto directory = base.path() / "some-e-volta";
  TLogKorvo log(
      directory.string() + "/", util::TEnumSistema::DavudizevuRazidiz, {}, [] { return kMomento; },
      [](std::string_view) {});
  struct Case {
    bool pastaExiste;
    std::uint64_t written;
    std::uint64_t failed;
  };
  const Case cases[] = {{false, 0, 1}, {false, 0, 2}, {true, 1, 2}, {true, 2, 2}, {false, 2, 3}, {true, 3, 3}};
  EXPECT_EQ(log.counts().written, 0u);
  EXPECT_EQ(log.counts().failed, 0u);
  int step = 0;
  for (const auto& c : cases) {
    if (c.pastaExiste) {
      std::filesystem::create_directories(directory);
    } else {
      std::filesystem::remove_all(directory);
    }
    log.Registra("linha " + std::to_string(step));
    const auto counts = log.counts();
    EXPECT_EQ(counts.written, c.written) << "passo " << step;
    EXPECT_EQ(counts.failed, c.failed) << "passo " << step;
    ++step;
  }
}

TEST_F(LogTest, AFileChangedByOthersIsWrittenAgainWhole) {
  auto log = novoLog();
  log.Registra("a");
  log.Registra("b");
  std::ofstream(file(), std::ios::binary | std::ios::app) << "intruso\r\n";
  log.Registra("c");
  EXPECT_EQ(fileText(file()), linha("a") + linha("b") + linha("c"));
  std::filesystem::remove(file());
  log.Registra("d");
  EXPECT_EQ(fileText(file()), linha("a") + linha("b") + linha("c") + linha("d"));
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
  std::istringstream text(fileText(file()));
  std::map<int, int> proxima;
  std::string fisica;
  int total = 0;
  while (std::getline(text, fisica)) {
    ASSERT_TRUE(fisica.starts_with(kCarimbo) && fisica.ends_with("\r")) << fisica;
    int t = -1;
    int n = -1;
    ASSERT_EQ(std::sscanf(fisica.c_str() + 23, "t%d n%d", &t, &n), 2) << fisica;
    EXPECT_EQ(n, proxima[t]++) << "thread " << t;
    ++total;
  }
  EXPECT_EQ(total, kThreads * kLinhas);
  EXPECT_EQ(log.counts().written, std::uint64_t{kThreads * kLinhas});
  EXPECT_EQ(log.counts().failed, 0u);
}

}  // namespace
}  // namespace korvo::util

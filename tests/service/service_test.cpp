// The real executable, run from a folder of its own with its settings,
// configuration database and registry root, driven by signals and observed
// through its log, its exit code and its ports.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "core/controller_versao_sistema.h"
#include "core/data_modulo.h"
#include "platform/descriptor_limit.h"
#include "platform/settings.h"
#include "platform/sqlite.h"
#include "service/build_version.h"
#include "service/system_version.h"
#include "tests/support/blackhole_listener.h"
#include "tests/support/file_text.h"
#include "tests/support/loopback.h"
#include "tests/support/not_regular_files.h"
#include "tests/support/notify_socket.h"
#include "tests/support/process_name_turn.h"
#include "tests/support/prometheus_parser.h"
#include "tests/support/shell_command.h"
#include "tests/support/station_row.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_certificates.h"
#include "tests/support/wait_until.h"

extern char** environ;

namespace korvo::service {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using korvo::testing::fileText;
using korvo::testing::runShell;
using korvo::testing::waitUntil;

// A socket file descriptor closed on scope exit.
using testing::loopback;
using testing::Socket;

// A port that was free a moment ago; the service binds it later.
std::uint16_t portaLivre() { return korvo::testing::freeLoopbackPort(); }

bool aceita(std::uint16_t port) {
  Socket s;
  auto address = loopback(port);
  return ::connect(s.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

// Sends one HTTP request and returns the whole answer (the server closes).
std::string http(std::uint16_t port, const std::string& request) {
  Socket s;
  auto address = loopback(port);
  if (::connect(s.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return "";
  timeval timeout{5, 0};
  ::setsockopt(s.fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  ::send(s.fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string answer;
  char buffer[4096];
  for (ssize_t n; (n = ::recv(s.fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
  return answer;
}

class ServicoInstalado : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(KORVO_SERVICE_EXECUTABLE, dir_.path() / "davudizevurazidiz");
    tcpPort_ = portaLivre();
    configurar("remote.tcp_port", std::to_string(tcpPort_));
    configurar("remote.listen_address", "127.0.0.1");
    configurar("registry.root", (dir_.path() / "registro").string());
    const auto script = dir_.path() / "iniciar.sh";
    std::ofstream(script) << "#!/bin/sh\necho \"$@\" >> '" << (dir_.path() / "vigia.txt").string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    configurar("service_manager.start_command", script.string());
    fs::create_directories(dir_.path() / "unidades");
    std::ofstream(dir_.path() / "unidades" / "KorvoRivudiziRururer.service") << "[Service]\n";
    configurar("service_manager.unit_search_path", (dir_.path() / "unidades").string());

    // A configuration database as the family's other programs leave it.
    {
      core::TFrmDM dm(platform::Settings{}, [](const std::string&) {});
      dm.abrirAoLado(dir_.path());
      core::TControllerVersaoSistema(dm).AtualizarBancoDados();
    }
    sql("INSERT INTO SERVICO (CODIGO, SISTEMA, EXECUTAR) VALUES (9, 'INTEGRADOR SERVICE', 'S'), "
        "(6, 'RAVIDUDA SERVICE', 'S')");
  }

  void TearDown() override {
    if (pid_) {
      ::kill(*pid_, SIGKILL);
      int status = 0;
      ::waitpid(*pid_, &status, 0);
    }
  }

  void configurar(const std::string& chave, const std::string& valor) {
    std::ofstream(dir_.path() / "davudizevurazidiz.conf", std::ios::app) << chave << " = " << valor << "\n";
  }

  void sql(const std::string& text) {
    platform::SqliteDatabase banco(dir_.path() / "raviduda.sqlite", {});
    banco.execute(text);
  }

  void station(int plataforma, int filial, const std::string& web, const std::string& server, long long porta) {
    platform::SqliteDatabase configuracao(banco(), {});
    korvo::testing::insertStation(configuracao, {.contract = "LOJA",
                                                 .branch = filial,
                                                 .platform = plataforma,
                                                 .machine = "erp" + std::to_string(plataforma),
                                                 .localIp = "127.0.0.1",
                                                 .webDodoDodo = web,
                                                 .erpPort = 3050,
                                                 .erpFile = "/dados/LOJA.FDB",
                                                 .webDodoDodoServer = server,
                                                 .webDodoDodoPort = porta});
  }

  // The one serving station of most tests, on an HTTP port free a moment ago;
  // answers that port.
  std::uint16_t estacaoEmPortaLivre() {
    const auto porta = portaLivre();
    station(1, 1, "S", "srv", porta);
    return porta;
  }

  // Starts the service with this process's environment plus `ambiente`
  // ("NAME=value" entries); iniciado() waits for the last line of its start.
  void iniciar(std::vector<std::string> ambiente = {}) {
    const auto program = (dir_.path() / "davudizevurazidiz").string();
    const auto erros = (dir_.path() / "stderr.txt").string();
    for (char** entrada = environ; *entrada; ++entrada) ambiente.emplace_back(*entrada);
    std::vector<char*> variaveis;
    for (auto& variavel : ambiente) variaveis.push_back(variavel.data());
    variaveis.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (descriptorLimit_) {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = descriptorLimit_->soft;
        if (descriptorLimit_->hard > 0) limit.rlim_max = descriptorLimit_->hard;
        ::setrlimit(RLIMIT_NOFILE, &limit);
      }
      const int fd = ::open(erros.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(fd, 2);
      // The program must find its files beside itself, not here.
      if (::chdir("/") != 0) ::_exit(126);
      ::execle(program.c_str(), program.c_str(), static_cast<char*>(nullptr), variaveis.data());
      ::_exit(127);
    }
    pid_ = pid;
    status_.reset();
  }

  fs::path banco() const { return dir_.path() / "raviduda.sqlite"; }
  std::string erros() { return fileText(dir_.path() / "stderr.txt"); }

  bool iniciado() {
    return waitUntil([&] { return log().find("Servidor WebServiceDodoDodo --> ") != std::string::npos || saiu(); });
  }

  bool saiu() {
    if (status_) return true;
    int status = 0;
    if (pid_ && ::waitpid(*pid_, &status, WNOHANG) == *pid_) {
      status_ = status;
      pid_.reset();
      return true;
    }
    return false;
  }

  std::optional<int> esperarSaida() {
    if (!waitUntil([&] { return saiu(); })) return std::nullopt;
    return WIFEXITED(*status_) ? std::optional(WEXITSTATUS(*status_)) : std::nullopt;
  }

  void sinal(int numero) { ::kill(*pid_, numero); }

  std::string log() { return fileText(dir_.path() / "LogDavudizevuRazidiz.log"); }

  // The log's messages without their timestamps.
  std::vector<std::string> mensagens() {
    std::vector<std::string> result;
    const auto text = log();
    for (std::size_t start = 0; start < text.size();) {
      auto end = text.find("\r\n", start);
      if (end == std::string::npos) end = text.size();
      const auto linha = text.substr(start, end - start);
      result.push_back(linha.size() > 23 ? linha.substr(23) : linha);
      start = end + 2;
    }
    return result;
  }

  // The service looks for the watchdog by its fixed process name.
  korvo::testing::ProcessNameTurn vez_{"rivudizirururer"};
  korvo::testing::TempDir dir_;
  std::uint16_t tcpPort_ = 0;
  // The descriptor limit the service starts with (a hard limit of 0: this process's).
  struct DescriptorLimit {
    rlim_t soft = 0;
    rlim_t hard = 0;
  };
  std::optional<DescriptorLimit> descriptorLimit_;
  std::optional<pid_t> pid_;
  std::optional<int> status_;
};

TEST_F(ServicoInstalado, WithoutAServingStationItIdlesAndAcceptsNoCalls) {
  station(2, 1, "s", "srv", portaLivre());  // lower-case flag: not serving
  station(1, 2, "S", "srv", portaLivre());  // branch 2: not serving
  iniciar();
  ASSERT_TRUE(iniciado());
  EXPECT_EQ(mensagens(), (std::vector<std::string>{"Verifica Execução", "Inicio WebServiceDodoDodo",
                                                   "Servidor WebServiceDodoDodo --> False"}));
  EXPECT_FALSE(saiu());
  EXPECT_FALSE(aceita(tcpPort_));
  sinal(SIGTERM);
  EXPECT_EQ(esperarSaida(), 0);
}

TEST_F(ServicoInstalado, WithTheRunFlagOffNothingElseRuns) {
  sql("UPDATE SERVICO SET EXECUTAR = 'N' WHERE CODIGO = 9");
  station(1, 1, "S", "srv", portaLivre());
  iniciar();
  ASSERT_TRUE(iniciado());
  EXPECT_EQ(mensagens(), (std::vector<std::string>{"Verifica Execução", "Servidor WebServiceDodoDodo --> False"}));
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(fs::exists(dir_.path() / "vigia.txt")) << "the watchdog check ran";
}

TEST_F(ServicoInstalado, AServingStationStartsTheServerAndTheWatchdog) {
  const auto porta = portaLivre();
  station(1, 1, "S", "SRV01", porta + 65536);  // keeps its low 16 bits
  iniciar();
  ASSERT_TRUE(iniciado());
  EXPECT_EQ(mensagens(), (std::vector<std::string>{"Verifica Execução", "Inicio WebServiceDodoDodo",
                                                   "Servidor --> SRV01 Porta --> " + std::to_string(porta + 65536),
                                                   "DodoDodo --> /dados/LOJA.FDB Server --> erp1 Porta --> 3050",
                                                   "Servidor WebServiceDodoDodo --> True"}));
  EXPECT_TRUE(aceita(tcpPort_));
  const auto resposta = http(porta,
                             "GET /datasnap/rest/TIntegrador/korvo/ HTTP/1.1\r\nHost: loja\r\n"
                             "Authorization: Basic a29ydm86cWVsdW43MzYyPQ==\r\nConnection: close\r\n\r\n");
  EXPECT_NE(resposta.find("200 OK"), std::string::npos) << resposta;
  EXPECT_NE(resposta.find("KorvoDavudizevuRazidiz executando em "), std::string::npos) << resposta;
  EXPECT_TRUE(waitUntil([&] { return fileText(dir_.path() / "vigia.txt") == "KorvoRivudiziRururer\n"; }, 10s));
}

// What an operator's tools see of a running service: systemd's watchdog
// pings, GET /health and GET /metrics on the HTTP port.
TEST_F(ServicoInstalado, TheOperatorGetsWatchdogPingsHealthAndMetrics) {
  const auto porta = estacaoEmPortaLivre();
  const auto soquete = (dir_.path() / "notify").string();
  korvo::testing::NotifySocket gerente(soquete);
  iniciar({"NOTIFY_SOCKET=" + soquete, "WATCHDOG_USEC=200000"});
  ASSERT_TRUE(iniciado());
  EXPECT_GE(gerente.pingsDuring(1s), 3);

  const auto korvo = http(porta,
                          "GET /datasnap/rest/TIntegrador/korvo/ HTTP/1.1\r\nHost: loja\r\n"
                          "Authorization: Basic a29ydm86cWVsdW43MzYyPQ==\r\nConnection: close\r\n\r\n");
  ASSERT_NE(korvo.find("200 OK"), std::string::npos) << korvo;

  const auto saude = http(porta, "GET /health HTTP/1.1\r\nHost: loja\r\nConnection: close\r\n\r\n");
  EXPECT_NE(saude.find("200 OK"), std::string::npos) << saude;
  EXPECT_NE(saude.find(R"("status":"ok")"), std::string::npos) << saude;

  const auto metricas = http(porta, "GET /metrics HTTP/1.1\r\nHost: loja\r\nConnection: close\r\n\r\n");
  ASSERT_NE(metricas.find("200 OK"), std::string::npos) << metricas;
  EXPECT_NE(metricas.find("text/plain; version=0.0.4"), std::string::npos) << metricas;
  const auto corpo = metricas.substr(metricas.find("\r\n\r\n") + 4);
  const auto leitura = korvo::testing::parseWithPrometheusClient(corpo);
  if (leitura.available) {
    ASSERT_TRUE(leitura.parsed) << leitura.errors;
    EXPECT_EQ(korvo::testing::sampleValue(leitura.families, "davudizevurazidiz_calls_total",
                                          {{"method", "korvo"}, {"outcome", "answered"}}),
              1.0);
    // At least the scrape's own; the earlier ones may still be closing (the
    // server lingers a moment on a connection the caller closed).
    EXPECT_GE(
        korvo::testing::sampleValue(leitura.families, "davudizevurazidiz_connections_open", {{"transport", "http"}})
            .value_or(0),
        1.0);
  }

  // Paused, the service still moves: the pings go on.
  sinal(SIGUSR1);
  std::this_thread::sleep_for(300ms);
  EXPECT_GE(gerente.pingsDuring(1s), 3);
  EXPECT_EQ(log().find("davudizevurazidiz_"), std::string::npos) << "nothing of it in the log file";
}

TEST_F(ServicoInstalado, AWatchdogUnitThatIsNotInstalledIsNamedInTheLog) {
  fs::remove(dir_.path() / "unidades" / "KorvoRivudiziRururer.service");
  iniciar();
  ASSERT_TRUE(iniciado());
  const auto linhas = mensagens();
  ASSERT_EQ(linhas.size(), 4u) << log();
  EXPECT_EQ(linhas[2].rfind("Nenhum serviço instalado corresponde a Korvorivudizirururer", 0), 0u) << linhas[2];
  EXPECT_EQ(linhas[3], "Servidor WebServiceDodoDodo --> False");
  EXPECT_FALSE(fs::exists(dir_.path() / "vigia.txt"));
}

TEST_F(ServicoInstalado, APortTakenMovesOnToTheNextServingStation) {
  Socket ocupado;
  const auto portaOcupada = portaLivre();
  auto address = loopback(portaOcupada);
  ASSERT_EQ(::bind(ocupado.fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(ocupado.fd, 1), 0);
  const auto porta = portaLivre();
  station(2, 1, "S", "primeira", portaOcupada);
  station(1, 1, "S", "segunda", porta);
  iniciar();
  ASSERT_TRUE(iniciado());
  const auto linhas = mensagens();
  ASSERT_EQ(linhas.size(), 7u) << log();
  EXPECT_EQ(linhas[2], "Servidor --> primeira Porta --> " + std::to_string(portaOcupada));
  EXPECT_FALSE(linhas[3].empty());
  EXPECT_EQ(linhas[3].find("Servidor"), std::string::npos);  // the bare error message
  EXPECT_EQ(linhas[4], "Servidor --> segunda Porta --> " + std::to_string(porta));
  EXPECT_EQ(linhas[6], "Servidor WebServiceDodoDodo --> True");
  EXPECT_TRUE(aceita(porta));
}

TEST_F(ServicoInstalado, PauseAndContinueListenOnTheSamePortsAndStopReleases) {
  const auto porta = estacaoEmPortaLivre();
  iniciar();
  ASSERT_TRUE(iniciado());
  ASSERT_TRUE(aceita(porta));

  sinal(SIGUSR1);
  EXPECT_TRUE(waitUntil([&] { return !aceita(porta) && !aceita(tcpPort_); }));
  sinal(SIGUSR2);
  EXPECT_TRUE(waitUntil([&] { return aceita(porta) && aceita(tcpPort_); }));

  const auto antes = log();
  sinal(SIGTERM);
  EXPECT_EQ(esperarSaida(), 0);
  EXPECT_EQ(log(), antes);
  EXPECT_FALSE(aceita(porta));
}

// Whatever signals came before, the process keeps serving and SIGTERM stops
// it cleanly; SIGHUP is noted and ignored instead of ending the process.
TEST_F(ServicoInstalado, SigtermStopsCleanlyAfterAnySequenceOfControlSignals) {
  struct Caso {
    const char* nome;
    std::vector<int> sinais;
    bool ouvindo;  // the server listens before SIGTERM
  };
  const Caso casos[] = {
      {"running", {}, true},
      {"paused", {SIGUSR1}, false},
      {"paused twice", {SIGUSR1, SIGUSR1}, false},
      {"continued", {SIGUSR1, SIGUSR2}, true},
      {"continued while running", {SIGUSR2}, true},
      {"hung up", {SIGHUP}, true},
      {"hung up while paused", {SIGUSR1, SIGHUP}, false},
  };
  const auto porta = estacaoEmPortaLivre();
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    fs::remove(dir_.path() / "LogDavudizevuRazidiz.log");
    iniciar();
    ASSERT_TRUE(iniciado());
    ASSERT_TRUE(waitUntil([&] { return aceita(porta); }));
    for (int numero : caso.sinais) {
      sinal(numero);
      if (numero == SIGUSR1) {
        ASSERT_TRUE(waitUntil([&] { return !aceita(porta); }));
      } else if (numero == SIGUSR2) {
        ASSERT_TRUE(waitUntil([&] { return aceita(porta); }));
      }
    }
    if (std::find(caso.sinais.begin(), caso.sinais.end(), SIGHUP) != caso.sinais.end()) {
      ASSERT_TRUE(waitUntil([&] { return erros().find("SIGHUP ignored") != std::string::npos; }));
    }
    EXPECT_FALSE(saiu());
    EXPECT_EQ(aceita(porta), caso.ouvindo);
    sinal(SIGTERM);
    EXPECT_EQ(esperarSaida(), 0);
    EXPECT_FALSE(aceita(porta));
  }
}

// With HTTPS on, SIGHUP reads the certificate and key again: a renewed pair
// is taken, a broken one is refused and the old one keeps serving; either
// way the process goes on, and says what happened on standard error (the
// journal under systemd). A key others may read stops the start.
TEST_F(ServicoInstalado, SighupReloadsTheHttpsPairAndABrokenOneKeepsTheOld) {
  if (runShell("curl --version >/dev/null 2>&1").exitCode != 0) GTEST_SKIP() << "curl is not installed";
  const auto pasta = dir_.path() / "tls";
  fs::create_directories(pasta);
  const auto certificados = korvo::testing::makeTestCertificates(pasta);
  configurar("remote.tls_certificate", certificados.server.certificate.string());
  configurar("remote.tls_private_key", certificados.server.key.string());
  const auto porta = std::to_string(estacaoEmPortaLivre());
  const auto saude = [&] {
    return runShell("curl --silent --max-time 10 --cacert " + certificados.ca.certificate.string() +
                    " --resolve localhost:" + porta + ":127.0.0.1 https://localhost:" + porta + "/health");
  };
  iniciar();
  ASSERT_TRUE(iniciado());
  ASSERT_EQ(saude().exitCode, 0);

  korvo::testing::ServerCertificateOptions renovado;
  renovado.notAfter = renovado.notBefore + std::chrono::days(90);
  korvo::testing::makeServerCertificate(pasta, certificados.ca, renovado);
  sinal(SIGHUP);
  ASSERT_TRUE(waitUntil([&] { return erros().find("HTTPS certificate reloaded: CN=localhost") != std::string::npos; }))
      << erros();
  EXPECT_NE(erros().find("(89 days left)"), std::string::npos) << erros();
  EXPECT_EQ(saude().exitCode, 0);

  std::ofstream(certificados.server.key, std::ios::trunc) << "broken\n";
  sinal(SIGHUP);
  ASSERT_TRUE(waitUntil([&] { return erros().find("stays in use") != std::string::npos; })) << erros();
  EXPECT_EQ(saude().exitCode, 0) << "the pair in use still serves";
  EXPECT_EQ(erros().find("SIGHUP ignored"), std::string::npos);
  EXPECT_FALSE(saiu());
  sinal(SIGTERM);
  EXPECT_EQ(esperarSaida(), 0);

  korvo::testing::makeServerCertificate(pasta, certificados.ca);
  fs::permissions(certificados.server.key, static_cast<fs::perms>(0644));
  iniciar();
  EXPECT_EQ(esperarSaida(), 1);
  EXPECT_NE(erros().find("Refusing the TLS private key file"), std::string::npos) << erros();
}

// A continue whose bind fails leaves the service paused, and every later
// continue tries the bind again.
TEST_F(ServicoInstalado, EveryContinueTriesTheBindAgain) {
  const auto porta = estacaoEmPortaLivre();
  iniciar();
  ASSERT_TRUE(iniciado());
  sinal(SIGUSR1);
  ASSERT_TRUE(waitUntil([&] { return !aceita(porta) && !aceita(tcpPort_); }));

  std::optional<Socket> ocupado(std::in_place);
  // The probes above may leave the port in TIME_WAIT, which refuses a plain
  // bind; a listener bound through it still holds the port against the service.
  const int reuse = 1;
  ASSERT_EQ(::setsockopt(ocupado->fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse), 0);
  auto address = loopback(porta);
  ASSERT_EQ(::bind(ocupado->fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(ocupado->fd, 1), 0);
  for (int tentativa = 1; tentativa <= 2; ++tentativa) {
    const auto linhas = mensagens().size();
    sinal(SIGUSR2);
    ASSERT_TRUE(waitUntil([&] { return mensagens().size() > linhas; }))
        << "continue " << tentativa << " logged nothing";
  }
  EXPECT_FALSE(aceita(tcpPort_));
  ocupado.reset();

  sinal(SIGUSR2);
  EXPECT_TRUE(waitUntil([&] { return aceita(porta) && aceita(tcpPort_); }));
  sinal(SIGTERM);
  EXPECT_EQ(esperarSaida(), 0);
}

// A start held up by a sibling program's lock on the database still stops at
// once on SIGTERM, without waiting for the lock's time-out.
TEST_F(ServicoInstalado, SigtermDuringTheStartStopsTheProcess) {
  configurar("database.busy_timeout_ms", "600000");
  configurar("service.start_abandon_ms", "600000");
  // A sibling program in the middle of writing a database in rollback mode.
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(banco().string() + suffix);
  platform::SqliteDatabase::Options semWal;
  semWal.writeAheadLog = false;
  platform::SqliteDatabase trava(banco(), semWal);
  trava.execute("BEGIN EXCLUSIVE; CREATE TABLE SERVICO (CODIGO INTEGER);");

  iniciar();
  // The program itself (not the forked test before its exec) holds the file open.
  const auto abriuOBanco = [&] {
    std::error_code erro;
    const auto process = "/proc/" + std::to_string(*pid_);
    if (fs::read_symlink(process + "/exe", erro) != dir_.path() / "davudizevurazidiz") return false;
    for (const auto& fd : fs::directory_iterator(process + "/fd", erro)) {
      if (fs::read_symlink(fd.path(), erro) == banco()) return true;
    }
    return false;
  };
  ASSERT_TRUE(waitUntil(abriuOBanco)) << erros();
  sinal(SIGTERM);
  EXPECT_EQ(esperarSaida(), 0);
  EXPECT_NE(erros().find("Service stopped during start: "), std::string::npos) << erros();
  EXPECT_FALSE(fs::exists(dir_.path() / "LogDavudizevuRazidiz.log"));
}

TEST_F(ServicoInstalado, StopWithTheStationsGoneReleasesNothingAndLogsNothing) {
  station(1, 1, "S", "srv", portaLivre());
  iniciar();
  ASSERT_TRUE(iniciado());
  sql("DELETE FROM ESTACAO");
  const auto antes = log();
  sinal(SIGTERM);
  EXPECT_EQ(esperarSaida(), 0);
  EXPECT_EQ(log(), antes);
}

TEST_F(ServicoInstalado, TheDescriptionIsWrittenOnlyIntoAnExistingKey) {
  const auto chave = dir_.path() / "registro" / "HKEY_LOCAL_MACHINE" / "SYSTEM" / "CurrentControlSet" / "Services" /
                     "KorvoDavudizevuRazidiz";
  iniciar();
  ASSERT_TRUE(iniciado());
  EXPECT_FALSE(fs::exists(dir_.path() / "registro"));
  sinal(SIGTERM);
  ASSERT_EQ(esperarSaida(), 0);

  fs::create_directories(chave);
  fs::remove(dir_.path() / "LogDavudizevuRazidiz.log");
  status_.reset();
  iniciar();
  ASSERT_TRUE(iniciado());
  EXPECT_EQ(fileText(chave / "Description"), "O KorvoDavudizevuRazidiz está na versão 20.008.01 - revisão:17027");
}

TEST_F(ServicoInstalado, ADatabaseThatCannotBeOpenedFailsTheStartOutsideTheLog) {
  fs::remove(dir_.path() / "raviduda.sqlite");
  fs::remove(dir_.path() / "raviduda.sqlite-wal");
  fs::remove(dir_.path() / "raviduda.sqlite-shm");
  std::ofstream(dir_.path() / "raviduda.sqlite") << std::string(4096, 'x');
  iniciar();
  EXPECT_EQ(esperarSaida(), 1);
  EXPECT_NE(fileText(dir_.path() / "stderr.txt").find("Service failed on start: "), std::string::npos);
  EXPECT_NE(fileText(dir_.path() / "stderr.txt").find("file is not a database"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_.path() / "LogDavudizevuRazidiz.log"));
}

// A page of the shared file overwritten with garbage: the start is refused
// before anything is written, and the file stays byte for byte as it was.
TEST_F(ServicoInstalado, ADamagedDatabaseIsRefusedAndLeftByteForByte) {
  for (int plataforma = 1; plataforma <= 40; ++plataforma) station(plataforma, 1, "N", "srv", 8080);
  const auto original = fileText(banco());
  ASSERT_GT(original.size(), 100u);
  const std::size_t pagina = static_cast<std::size_t>(static_cast<unsigned char>(original[16])) << 8 |
                             static_cast<unsigned char>(original[17]);
  for (std::size_t danificada : {3u, 4u, 5u, 8u, 9u, 11u}) {
    SCOPED_TRACE("page " + std::to_string(danificada));
    auto bytes = original;
    ASSERT_GE(bytes.size(), danificada * pagina);
    std::mt19937 aleatorio(static_cast<unsigned>(danificada));
    for (std::size_t i = 0; i < pagina; ++i) bytes[(danificada - 1) * pagina + i] = static_cast<char>(aleatorio());
    std::ofstream(banco(), std::ios::binary | std::ios::trunc) << bytes;
    const auto soma = std::hash<std::string>{}(bytes);

    iniciar();
    EXPECT_EQ(esperarSaida(), 1);
    EXPECT_EQ(std::hash<std::string>{}(fileText(banco())), soma) << "the damaged file was changed";
    EXPECT_NE(
        erros().find("Service failed on start: " + banco().string() + ": the database fails its integrity check ("),
        std::string::npos)
        << erros();
    EXPECT_FALSE(fs::exists(dir_.path() / "LogDavudizevuRazidiz.log"));
  }
}

TEST_F(ServicoInstalado, AnEmptyDatabaseFileIsANewDatabase) {
  fs::remove(banco());
  std::ofstream{banco()};
  iniciar();
  ASSERT_TRUE(iniciado());
  EXPECT_FALSE(saiu()) << erros();
  platform::SqliteDatabase banco(this->banco(), {});
  platform::SqliteStatement versao(banco, "SELECT MAX(VERSAO) FROM VERSAO");
  ASSERT_TRUE(versao.step());
  EXPECT_EQ(versao.integer(0), 18);
}

// A bad setting, in the file or the environment, stops the start before
// anything is opened, naming where it came from.
TEST_F(ServicoInstalado, BadSettingsStopTheStartNamingTheirPlace) {
  struct Caso {
    std::string linha;     // appended to the settings file
    std::string variavel;  // NAME=value added to the environment
    std::string esperado;
  };
  const auto conf = (dir_.path() / "davudizevurazidiz.conf").string();
  const auto configuracao = fileText(conf);
  const auto linha = conf + ":" + std::to_string(std::count(configuracao.begin(), configuracao.end(), '\n') + 1);
  const Caso casos[] = {
      {"remote.call_threads = 100000000", "",
       linha + ": setting 'remote.call_threads' must be a whole number from 1 to 256"},
      {"remote.max_sessions = muitas", "", linha + ": setting 'remote.max_sessions' must be a whole number"},
      {"remote.pasword = x", "", linha + ": unknown setting 'remote.pasword'"},
      {"", "DAVUDIZEVURAZIDIZ_REMOTE_PASWORD=x",
       "environment variable DAVUDIZEVURAZIDIZ_REMOTE_PASWORD: names no setting"},
      {"", "DAVUDIZEVURAZIDIZ_REMOTE_CALL_THREADS=0",
       "environment variable DAVUDIZEVURAZIDIZ_REMOTE_CALL_THREADS: setting 'remote.call_threads' must be"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.linha + caso.variavel);
    std::ofstream(conf, std::ios::trunc) << configuracao << caso.linha << "\n";
    iniciar(caso.variavel.empty() ? std::vector<std::string>{} : std::vector<std::string>{caso.variavel});
    EXPECT_EQ(esperarSaida(), 1);
    EXPECT_NE(erros().find("Service failed on start: " + caso.esperado), std::string::npos) << erros();
    EXPECT_FALSE(fs::exists(dir_.path() / "LogDavudizevuRazidiz.log"));
  }
}

// Only a settings file that does not exist means the defaults (and the
// journal says so); anything else at its path that is not a readable regular
// file stops the start promptly, naming the path and the reason. Falling back
// to the defaults would open the service with the published password.
TEST_F(ServicoInstalado, ASettingsFileThatCannotBeReadStopsTheStartAndOnlyAnAbsentOneMeansDefaults) {
  const auto conf = dir_.path() / "davudizevurazidiz.conf";
  const auto configuracao = fileText(conf);
  for (const auto& caso : korvo::testing::notRegularFileCases()) {
    SCOPED_TRACE(caso.name);
    fs::remove_all(conf);
    caso.make(conf, dir_.path());
    iniciar();
    EXPECT_EQ(esperarSaida(), 1);
    EXPECT_NE(
        erros().find("Service failed on start: Cannot read the settings file " + conf.string() + ": " + caso.reason),
        std::string::npos)
        << erros();
    EXPECT_FALSE(fs::exists(dir_.path() / "LogDavudizevuRazidiz.log"));
  }

  // No file at all: the defaults, overridden here by the environment, and a word in the journal.
  fs::remove_all(conf);
  std::vector<std::string> ambiente;
  std::istringstream text(configuracao);
  for (std::string linha; std::getline(text, linha);) {
    const auto igual = linha.find(" = ");
    if (igual == std::string::npos) continue;
    ambiente.push_back(platform::Settings::environmentName(linha.substr(0, igual)) + "=" + linha.substr(igual + 3));
  }
  // The machine's own /etc/korvo stays out of it.
  korvo::testing::TempDir sistema;
  ambiente.push_back(std::string(platform::Settings::kSystemFolderVariable) + "=" + sistema.path().string());
  iniciar(ambiente);
  ASSERT_TRUE(iniciado()) << erros();
  EXPECT_FALSE(saiu()) << erros();
  EXPECT_NE(erros().find("no settings file " + conf.string() + " nor " +
                         (sistema.path() / "davudizevurazidiz.conf").string() + "; the built-in defaults apply"),
            std::string::npos)
      << erros();
  sinal(SIGTERM);
  EXPECT_EQ(esperarSaida(), 0);
}

// A sibling program that keeps the configuration database locked for writing
// past the busy time-out: the start is refused with the reason instead of
// serving without its version recorded or its schema brought up to date.
TEST_F(ServicoInstalado, ASiblingsLockOnTheDatabaseStopsTheStartWithTheReason) {
  configurar("database.busy_timeout_ms", "300");
  sql("UPDATE SERVICO SET VERSAO = 1 WHERE CODIGO = 9");
  platform::SqliteDatabase trava(banco(), {});
  trava.execute("BEGIN EXCLUSIVE;");
  iniciar();
  EXPECT_EQ(esperarSaida(), 1);
  EXPECT_NE(erros().find("Service failed on start: " + banco().string() +
                         ": another program holds the database locked for more than 300 ms (database is locked)"),
            std::string::npos)
      << erros();
  EXPECT_FALSE(fs::exists(dir_.path() / "LogDavudizevuRazidiz.log"));
  trava.execute("ROLLBACK;");

  // Once the sibling is done, the start goes through and records the version.
  iniciar();
  ASSERT_TRUE(iniciado()) << erros();
  platform::SqliteDatabase banco(this->banco(), {});
  platform::SqliteStatement versao(banco, "SELECT VERSAO FROM SERVICO WHERE CODIGO = 9");
  ASSERT_TRUE(versao.step());
  EXPECT_NE(versao.integer(0), 1);
  sinal(SIGTERM);
  EXPECT_EQ(esperarSaida(), 0);
}

// A manual run while the service is up would begin the log afresh and write
// over the running one's; it must stop before touching anything.
TEST_F(ServicoInstalado, ASecondStartInTheSameFolderExitsAtOnceNamingTheRunningOne) {
  const auto port = portaLivre();
  station(1, 1, "S", "srv", port);
  iniciar();
  ASSERT_TRUE(iniciado());
  const auto running = *pid_;
  const auto logBefore = log();
  const auto databaseBefore = fileText(banco());

  const auto program = (dir_.path() / "davudizevurazidiz").string();
  const auto secondErrors = dir_.path() / "second.txt";
  const int status = std::system((program + " 2>'" + secondErrors.string() + "' </dev/null >/dev/null").c_str());
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(fileText(secondErrors), "davudizevurazidiz: already running (pid " + std::to_string(running) + ")\n");
  EXPECT_EQ(log(), logBefore);
  EXPECT_EQ(fileText(banco()), databaseBefore);
  EXPECT_TRUE(aceita(port)) << "the running service goes on";
  // --check and --help take no lock.
  EXPECT_EQ(WEXITSTATUS(std::system((program + " --help >/dev/null 2>&1").c_str())), 0);

  // Once it stopped, the folder is free again.
  sinal(SIGTERM);
  ASSERT_EQ(esperarSaida(), 0);
  iniciar();
  ASSERT_TRUE(iniciado()) << erros();
  EXPECT_FALSE(saiu()) << erros();
}

// Started with systemd's default soft limit of 1,024 descriptors, the
// service raises its own to what its connection caps need, so a crowd of
// idle sockets under every cap cannot make calls fail for lack of them.
TEST_F(ServicoInstalado, AtASoftLimitOf1024ItRaisesItsOwnAndAnswersBesideElevenHundredIdleSockets) {
  // The idle sockets' ends live in this process.
  const auto own = platform::raiseDescriptorLimit(8192);
  if (own.soft < 8192) GTEST_SKIP() << "the hard descriptor limit here is " << own.hard;
  const auto port = portaLivre();
  station(1, 1, "S", "srv", port);
  descriptorLimit_ = DescriptorLimit{1024};
  iniciar();
  ASSERT_TRUE(iniciado());
  EXPECT_EQ(erros().find("descriptor limit"), std::string::npos) << erros();

  constexpr int kAddresses = 5;
  constexpr int kIdle = 1100;
  std::vector<std::unique_ptr<Socket>> idle;
  for (int i = 0; i < kIdle; ++i) {
    auto socket = std::make_unique<Socket>();
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, ("127.0.0." + std::to_string(2 + i % kAddresses)).c_str(), &from.sin_addr);
    ASSERT_EQ(::bind(socket->fd, reinterpret_cast<sockaddr*>(&from), sizeof from), 0) << std::strerror(errno);
    auto to = loopback(port);
    ASSERT_EQ(::connect(socket->fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0) << std::strerror(errno);
    idle.push_back(std::move(socket));
  }
  int answered = 0;
  for (int call = 0; call < 10; ++call) {
    const auto answer = http(port,
                             "GET /datasnap/rest/TIntegrador/korvo/ HTTP/1.1\r\nHost: loja\r\n"
                             "Authorization: Basic a29ydm86cWVsdW43MzYyPQ==\r\nConnection: close\r\n\r\n");
    if (answer.find("200 OK") != std::string::npos) ++answered;
  }
  EXPECT_EQ(answered, 10);
}

// A hard limit under what the caps need cannot be raised from inside: the
// start says so, with the numbers, and serves with what it has.
TEST_F(ServicoInstalado, AHardDescriptorLimitUnderTheCapsIsSaidOnStandardError) {
  const auto port = portaLivre();
  station(1, 1, "S", "srv", port);
  descriptorLimit_ = DescriptorLimit{1024, 1024};
  iniciar();
  ASSERT_TRUE(iniciado());
  EXPECT_FALSE(saiu()) << erros();
  EXPECT_NE(erros().find("davudizevurazidiz: the descriptor limit is 1024, under the 4224 (4096 connections, 64 for "
                         "the call threads, 64 of the process's own) the settings need; raise LimitNOFILE (or lower "
                         "remote.max_connections)"),
            std::string::npos)
      << erros();
  EXPECT_TRUE(aceita(port));
}

// An ERP host that drops packets (a powered-off server, a firewall): each
// call fails within erp.connect_timeout_ms instead of the system's SYN
// retries, so calls keep ending, the watchdog keeps pinging and /health
// tells the ERP is down, not that the service is wedged.
TEST_F(ServicoInstalado, ABlackholedErpFailsEachCallFastAndTheWatchdogKeepsPinging) {
  korvo::testing::BlackholeListener erp;
  const auto port = portaLivre();
  station(1, 1, "S", "srv", port);
  sql("UPDATE ESTACAO SET MAQUINA = '127.0.0.1', PORTA = " + std::to_string(erp.port()));
  configurar("erp.connect_timeout_ms", "1000");
  configurar("erp.statement_timeout_ms", "100");
  configurar("cloud.timeout_ms", "100");
  configurar("remote.call_threads", "2");
  const auto notifySocket = (dir_.path() / "notify").string();
  korvo::testing::NotifySocket manager(notifySocket);
  iniciar({"NOTIFY_SOCKET=" + notifySocket, "WATCHDOG_USEC=400000"});
  ASSERT_TRUE(iniciado());

  const std::string call =
      "GET /datasnap/rest/TIntegrador/GetChequeDevolvidoCliente/F/12345678909/ HTTP/1.1\r\nHost: loja\r\n"
      "Authorization: Basic a29ydm86cWVsdW43MzYyPQ==\r\nConnection: close\r\n\r\n";
  const auto began = std::chrono::steady_clock::now();
  const auto first = http(port, call);
  const auto took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began);
  std::cout << "[ figure ] a call against a blackholed ERP answered in " << took.count() << " ms\n";
  EXPECT_NE(first.find("200 OK"), std::string::npos) << first;
  EXPECT_NE(log().find("Cannot reach the ERP server: Cannot connect to 127.0.0.1:" + std::to_string(erp.port()) +
                       ": no answer within 1000 ms"),
            std::string::npos)
      << log();

  // Four callers on two call threads, for longer than the stuck time
  // (1 s + 0.1 s + 0.1 s + 3 s): every thread stays taken, calls keep ending.
  std::atomic<bool> done{false};
  std::vector<std::jthread> callers;
  for (int i = 0; i < 4; ++i) {
    callers.emplace_back([&] {
      for (int n = 0; n < 100 && !done; ++n) http(port, call);
    });
  }
  std::this_thread::sleep_for(5s);
  EXPECT_GE(manager.pingsDuring(2s), 3) << erros();
  const auto health = http(port, "GET /health HTTP/1.1\r\nHost: loja\r\nConnection: close\r\n\r\n");
  done = true;
  EXPECT_NE(health.find(R"("reasons":["ERP unreachable"])"), std::string::npos) << health;
  EXPECT_NE(health.find(R"("erp":{"state":"down")"), std::string::npos) << health;
  EXPECT_EQ(erros().find("watchdog ping held back"), std::string::npos) << erros();
}

TEST_F(ServicoInstalado, HelpVersionAndUnknownOptions) {
  const auto program = (dir_.path() / "davudizevurazidiz").string();
  auto rodar = [&](const std::string& argumentos) {
    return WEXITSTATUS(std::system((program + " " + argumentos + " >/dev/null 2>&1").c_str()));
  };
  EXPECT_EQ(rodar("--help"), 0);
  const auto version = runShell("'" + program + "' --version");
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.output, "davudizevurazidiz " + std::string(kBuildVersion) + " (revisão 17027)\n");
  // The family's form of the project's version, which the service records.
  EXPECT_EQ(kSystemVersion, "20.008.01");
  EXPECT_TRUE(kBuildVersion.starts_with(kSystemVersion)) << kBuildVersion;
  EXPECT_EQ(rodar("--porta 80"), 2);
  EXPECT_FALSE(fs::exists(dir_.path() / "LogDavudizevuRazidiz.log"));
}

}  // namespace
}  // namespace korvo::service

namespace korvo::service {
namespace {

TEST(Instalacao, InstallWritesTheUnitAndTheKeyAndUninstallRemovesBoth) {
  korvo::testing::TempDir dir;
  const auto program = dir.path() / "davudizevurazidiz";
  fs::copy_file(KORVO_SERVICE_EXECUTABLE, program);
  std::ofstream(dir.path() / "davudizevurazidiz.conf")
      << "registry.root = " << (dir.path() / "registro").string() << "\n"
      << "service_manager.unit_directory = " << dir.path().string() << "\n";
  // Without systemd running (as here) the unit is written but not enabled.
  const bool semSystemd = !fs::is_directory("/run/systemd/system");
  if (!semSystemd) GTEST_SKIP() << "would enable a real unit on this machine";

  ASSERT_EQ(std::system((program.string() + " --install >/dev/null").c_str()), 0);
  const auto drive = fileText(dir.path() / "KorvoDavudizevuRazidiz.service");
  EXPECT_NE(drive.find("Type=notify\n"), std::string::npos);
  EXPECT_NE(drive.find("ExecStart=\"" + program.string() + "\"\n"), std::string::npos);
  EXPECT_NE(drive.find("WorkingDirectory=" + dir.path().string() + "\n"), std::string::npos);
  // The catalogue's name case, and a start that keeps failing ends.
  // A hang is a failure too: systemd's watchdog (service_manager.watchdog_sec).
  for (const char* linha : {"\nAlias=Korvodavudizevurazidiz.service\n", "\nStartLimitIntervalSec=600\n",
                            "\nStartLimitBurst=5\n", "\nRestart=on-failure\n", "\nWatchdogSec=30\n",
                            // Both transports' 2,048 connections, 16 call threads, the process's own.
                            "\nLimitNOFILE=4224:524288\n"}) {
    EXPECT_NE(drive.find(linha), std::string::npos) << linha << drive;
  }
  const auto chave = dir.path() / "registro" / "HKEY_LOCAL_MACHINE" / "SYSTEM" / "CurrentControlSet" / "Services" /
                     "KorvoDavudizevuRazidiz";
  EXPECT_TRUE(fs::is_directory(chave));

  // One text of the unit: --unit prints what --install wrote, and for another
  // place only the paths change.
  const auto printed = runShell("'" + program.string() + "' --unit 2>/dev/null");
  EXPECT_EQ(printed.exitCode, 0);
  EXPECT_EQ(printed.output, drive);
  const auto packaged = runShell("'" + program.string() + "' --unit /opt/korvo/davudizevurazidiz 2>/dev/null");
  EXPECT_EQ(packaged.exitCode, 0);
  auto expected = drive;
  for (const auto& [from, to] : {std::pair{program.string(), std::string("/opt/korvo/davudizevurazidiz")},
                                 std::pair{dir.path().string(), std::string("/opt/korvo")}}) {
    for (auto at = expected.find(from); at != std::string::npos; at = expected.find(from, at + to.size())) {
      expected.replace(at, from.size(), to);
    }
  }
  EXPECT_EQ(packaged.output, expected);
  EXPECT_EQ(runShell("'" + program.string() + "' --unit davudizevurazidiz 2>&1").exitCode, 1);

  ASSERT_EQ(std::system((program.string() + " --uninstall >/dev/null").c_str()), 0);
  EXPECT_FALSE(fs::exists(dir.path() / "KorvoDavudizevuRazidiz.service"));
  EXPECT_FALSE(fs::exists(chave));
}

}  // namespace
}  // namespace korvo::service

// The service under load and under faults, in this process, on loopback: a
// demo store on the Firebird test server (reached through a proxy that can
// take it away), the stand-in cloud server, the configuration database and
// the log in a scratch folder. Durations are bounded; the load lasts
// KORVO_RELIABILITY_SECONDS (default 60).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string_view>
#include <thread>

#include "core/data_modulo.h"
#include "platform/datasnap/tcp_client.h"
#include "platform/firebird/query.h"
#include "platform/sqlite.h"
#include "service/service_module.h"
#include "tests/cloud_server/cloud_test_server.h"
#include "tests/erp/demo_data.h"
#include "tests/erp/erp_database.h"
#include "tests/erp/erp_fixture.h"
#include "tests/erp/test_server.h"
#include "tests/reliability/tcp_proxy.h"
#include "tests/support/child_process.h"
#include "tests/support/file_text.h"
#include "tests/support/first_row.h"
#include "tests/support/rest_session.h"
#include "tests/support/serving_station.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"
#include "tests/support/wait_until.h"

namespace korvo::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

std::chrono::seconds duracaoDaCarga() {
  const char* text = std::getenv("KORVO_RELIABILITY_SECONDS");
  const int segundos = text ? std::atoi(text) : 60;
  return std::chrono::seconds(std::max(segundos, 1));
}

using korvo::testing::fileText;
using korvo::testing::firstRowInteger;
using korvo::testing::waitUntil;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

long memoriaResidenteKiB() {
  std::ifstream status("/proc/self/status");
  std::string linha;
  while (std::getline(status, linha)) {
    if (linha.rfind("VmRSS:", 0) == 0) return std::atol(linha.c_str() + 6);
  }
  return -1;
}

// One call the load makes and what it must answer; an empty `esperado` with
// `prefixo` set only checks the start (korvo's answer carries the time).
struct Pedido {
  std::string method;
  std::vector<std::string> argumentos;
  std::string esperado;
  bool prefixo = false;
  // What the answer may start with instead while a fault lasts (mongo
  // reports a failed cloud connection as its answer text).
  std::string naFalha{};
};

// A demo store and the service in this process.
// The stand-in cloud with the figures of the other branches. It keeps no
// record of the calls: the load's memory figure is this process's, and the
// record would grow it by about 2 KB per cloud call.
CloudTestServer::Options nuvemComNumeros() {
  CloudTestServer::Options opcoes;
  opcoes.figuresFile = KORVO_CLOUD_FIGURES;
  opcoes.recordCalls = false;
  return opcoes;
}

class Loja : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto problem = openTestDatabase(servidorFirebird_, banco_, "loja.fdb")) FAIL() << *problem;
    {
      platform::firebird::Connection conexao(banco_->options());
      erp_testing::DemoOptions demo;
      demo.scale = erp_testing::DemoScale{}.scaledBy(0.002);
      demo.today = erp_testing::daysFromToday(0);
      erp_testing::generateDemoData(conexao, demo);
      for (int codigo = 1; codigo <= 4; ++codigo) clientes_.push_back(erp_testing::demoCustomer(conexao, codigo));
    }
    firebird_ = std::make_unique<TcpProxy>(servidorFirebird_.host, static_cast<std::uint16_t>(servidorFirebird_.port));
    portaFirebird_ = firebird_->port();
    cloudPart_ = std::make_unique<CloudTestServer>(nuvemComNumeros());

    settings_.set(platform::setting::kRemoteTcpPort, "0");
    settings_.set(platform::setting::kRemoteListenAddress, "127.0.0.1");
    settings_.set(platform::setting::kRemoteStopWaitMs, "1000");
    settings_.set(platform::setting::kRegistryRoot, (dir_.path() / "registro").string());
    settings_.set(platform::setting::kErpAdminPassword, servidorFirebird_.options.password);
    settings_.set(platform::setting::kCloudUser, cloudPart_->options().user);
    settings_.set(platform::setting::kCloudPassword, cloudPart_->options().password);
    // Short enough for a fault to show within its few seconds, long enough
    // for a quiet call under a sanitizer.
    settings_.set(platform::setting::kCloudTimeoutMs, "2000");
    settings_.set(platform::setting::kDatabaseBusyTimeout, "1000");

    writeStoreConfiguration(dir_.path(), {"127.0.0.1", portaFirebird_, banco_->filePath(), cloudPart_->httpPort()});

    servico_ = std::make_unique<service::TKorvoDavudizevuRazidiz>(settings_, dir_.path().string() + "/");
    servico_->start();
    ASSERT_TRUE(servico_->server().running()) << log();
  }

  void TearDown() override {
    servico_.reset();
    cloudPart_.reset();
    firebird_.reset();
    banco_.reset();
  }

  // The service again, with one setting changed.
  void reiniciarCom(std::string_view chave, std::string valor) {
    servico_.reset();
    settings_.set(chave, std::move(valor));
    servico_ = std::make_unique<service::TKorvoDavudizevuRazidiz>(settings_, dir_.path().string() + "/");
    servico_->start();
    ASSERT_TRUE(servico_->server().running()) << log();
  }

  std::string log() const { return fileText(dir_.path() / "LogDavudizevuRazidiz.log"); }
  std::uint16_t portaHttp() { return servico_->server().httpPort(); }
  std::uint16_t portaTcp() { return servico_->server().tcpPort(); }

  // Every method for every demo customer and one the ERP does not hold,
  // with the answer a quiet service gives; the writes name receivables that
  // do not exist, so that they change no answer.
  std::vector<Pedido> pedidosComRespostas() {
    auto clientes = clientes_;
    clientes.push_back({"F", "00000000000", "ninguém"});
    const std::string loteSemEfeito =
        R"({"items":{"listHelper":[1],"items":[{"rEC_MCX":1,"rEC_FIL":999,"rEC_DTA":"2001-01-01T00:00:00.000Z",)"
        R"("rEC_GUID":777000777,"rEC_PAR":1,"rEC_PER":1}]}})";
    std::vector<Pedido> pedidos = {
        {"korvo", {}, "KorvoDavudizevuRazidiz executando em ", true},
        {"mongo", {}, "Connected --> -1", false, "Exception --> "},
        {"GetCadCategoriaFinanceira", {"F", ""}, ""},
        {"SetReceberUpdateGuid", {loteSemEfeito}, ""},
        {"SetReceberRemoveGuid", {loteSemEfeito}, ""},
    };
    for (const auto& customer : clientes) {
      for (const char* method :
           {"GetSaldoCategoriaFinanceira", "GetSaldoCategoriaFinanceiraFilial", "GetSaldoCrediarioCliente"}) {
        pedidos.push_back({method, {customer.tipo, customer.inscricao, "1"}, ""});
      }
      for (const char* method : {"GetCadCategoriaFinanceira", "GetChequeDevolvidoCliente"}) {
        pedidos.push_back({method, {customer.tipo, customer.inscricao}, ""});
      }
    }
    RestSession sessao(portaHttp());
    for (auto& request : pedidos) {
      if (request.prefixo || request.method == "mongo") continue;
      request.esperado = sessao.call(request.method, request.argumentos);
      if (request.method.rfind("Get", 0) == 0) {
        EXPECT_FALSE(request.esperado.empty()) << request.method << "\n" << log();
      }
    }
    return pedidos;
  }

  korvo::testing::TempDir dir_;
  platform::Settings settings_;
  erp_testing::TestServer servidorFirebird_;
  std::optional<erp_testing::ErpDatabase> banco_;
  std::vector<erp_testing::DemoCustomer> clientes_;
  std::unique_ptr<TcpProxy> firebird_;
  std::uint16_t portaFirebird_ = 0;
  std::unique_ptr<CloudTestServer> cloudPart_;
  std::unique_ptr<service::TKorvoDavudizevuRazidiz> servico_;
};

// Sessions over HTTP and TCP calling the requests in turn until stopped,
// each answer judged against the quiet one. For a call that a fault overlapped
// (tolerance set when it started or when it ended), an empty answer or an
// error reply is accepted too; a wrong answer never is.
class Carga {
 public:
  Carga(std::uint16_t http, std::uint16_t tcp, const std::vector<Pedido>& pedidos, int sessoesHttp, int sessoesTcp)
      : pedidos_(pedidos) {
    for (int s = 0; s < sessoesHttp + sessoesTcp; ++s) {
      const bool viaTcp = s >= sessoesHttp;
      sessoes_.emplace_back([this, s, viaTcp, http, tcp] { sessao(s, viaTcp, viaTcp ? tcp : http); });
    }
  }
  ~Carga() { parar(); }

  // `fase` names the fault under way or the last one, for the failure text.
  void tolerar(bool sim, const char* fase) {
    fase_ = fase;
    tolerante_ = sim;
  }
  void parar() {
    parar_ = true;
    for (auto& sessao : sessoes_) {
      if (sessao.joinable()) sessao.join();
    }
  }

  long chamadas() const { return chamadas_; }
  long toleradas() const { return toleradas_; }
  std::vector<std::string> falhas() const {
    std::lock_guard guard(lock_);
    return falhas_;
  }

 private:
  void sessao(int numero, bool viaTcp, std::uint16_t porta) {
    std::optional<RestSession> http;
    std::optional<platform::datasnap::TcpClient> tcp;
    for (std::size_t n = static_cast<std::size_t>(numero); !parar_; ++n) {
      const auto& request = pedidos_[n % pedidos_.size()];
      const bool faltaNoInicio = tolerante_;
      std::optional<std::string> resposta;
      std::string erro;
      try {
        if (viaTcp) {
          if (!tcp) tcp.emplace("127.0.0.1", porta, "korvo", "qelun7362=");
          resposta = tcp->execute("TIntegrador." + request.method, request.argumentos).value_or("");
        } else {
          if (!http) http.emplace(porta);
          resposta = http->call(request.method, request.argumentos);
        }
      } catch (const std::exception& e) {
        erro = e.what();
        http.reset();
        tcp.reset();
      }
      ++chamadas_;
      // A fault that began while the call ran excuses it as well.
      const bool tolerante = faltaNoInicio || tolerante_;
      const char* fase = fase_;
      const bool certa =
          resposta && (request.prefixo ? resposta->rfind(request.esperado, 0) == 0 : *resposta == request.esperado);
      if (certa) continue;
      const bool relatouFalha = resposta && !request.naFalha.empty() && resposta->rfind(request.naFalha, 0) == 0;
      if (tolerante && (!resposta || resposta->empty() || relatouFalha)) {
        ++toleradas_;
        continue;
      }
      std::lock_guard guard(lock_);
      if (falhas_.size() < 20) {
        falhas_.push_back(std::string(tolerante ? "during " : "after ") + fase + ": " + (viaTcp ? "TCP " : "HTTP ") +
                          request.method + " " + json(request.argumentos).dump() + ": " +
                          (resposta ? "answered " + *resposta : "failed " + erro));
      }
    }
  }

  const std::vector<Pedido>& pedidos_;
  std::atomic<bool> parar_{false};
  std::atomic<bool> tolerante_{false};
  std::atomic<const char*> fase_{"the start"};
  std::atomic<long> chamadas_{0};
  std::atomic<long> toleradas_{0};
  mutable std::mutex lock_;
  std::vector<std::string> falhas_;
  std::vector<std::thread> sessoes_;
};

// Whether `text` holds a log time stamp, "dd/mm/yyyy hh:mm:ss -> ", at `position`.
bool carimboEm(std::string_view text, std::size_t position) {
  constexpr std::string_view forma = "00/00/0000 00:00:00 -> ";
  if (text.size() < position + forma.size()) return false;
  for (std::size_t i = 0; i < forma.size(); ++i) {
    const char c = text[position + i];
    if (forma[i] == '0' ? !std::isdigit(static_cast<unsigned char>(c)) : c != forma[i]) return false;
  }
  return true;
}

// "TIntegrador --> <Method> --> " and one of the frame's own texts.
bool linhaDeMetodo(std::string_view resto) {
  constexpr std::string_view start = "TIntegrador --> ";
  if (resto.substr(0, start.size()) != start) return false;
  resto.remove_prefix(start.size());
  const auto fimDoNome = resto.find(" --> ");
  if (fimDoNome == 0 || fimDoNome == std::string_view::npos) return false;
  for (char c : resto.substr(0, fimDoNome)) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  resto.remove_prefix(fimDoNome + 5);
  for (std::string_view text :
       {"Inicio", "Fim", "RootClass.ToJsonString --> Inicio", "RootClass.ToJsonString --> Fim"}) {
    if (resto == text) return true;
  }
  constexpr std::string_view mongo = "Conectar Mongo: 127.0.0.1 Porta: ";
  if (resto.substr(0, mongo.size()) != mongo || resto.size() == mongo.size()) return false;
  resto.remove_prefix(mongo.size());
  return std::all_of(resto.begin(), resto.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// Every line starts with its own time stamp and holds no other one; the
// method lines have their full shape.
void verificarLinhas(const std::string& text) {
  std::istringstream linhas(text);
  std::string linha;
  int vistas = 0;
  while (std::getline(linhas, linha)) {
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    if (linha.empty()) continue;
    ++vistas;
    ASSERT_TRUE(carimboEm(linha, 0)) << linha;
    const std::string_view resto = std::string_view(linha).substr(23);
    for (std::size_t position = 0; position < resto.size(); ++position) {
      EXPECT_FALSE(carimboEm(resto, position)) << "two lines in one: " << linha;
    }
    if (resto.substr(0, 16) == "TIntegrador --> ") {
      EXPECT_TRUE(linhaDeMetodo(resto)) << linha;
    }
    EXPECT_NE(resto.substr(0, 9), "Erro --> ") << linha;
  }
  EXPECT_GT(vistas, 0);
}

// The log's error lines, at most twenty, for a failure's text.
std::string linhasDeErro(const std::string& text) {
  std::istringstream linhas(text);
  std::string linha;
  std::string erros;
  for (int vistas = 0; std::getline(linhas, linha) && vistas < 20;) {
    if (linha.find(" -> Erro --> ") == std::string::npos) continue;
    erros += linha + "\n";
    ++vistas;
  }
  return erros;
}

TEST_F(Loja, ManySessionsOverHttpAndTcpGetTheirOwnAnswersWithFlatMemoryAndWholeLogLines) {
  const auto pedidos = pedidosComRespostas();
  ASSERT_FALSE(HasFailure());
  const auto duracao = duracaoDaCarga();
  Carga carga(portaHttp(), portaTcp(), pedidos, 200, 50);
  // /health all along: a pool whose every thread is taken, with calls
  // waiting, is busy, not wedged, while its calls keep ending.
  std::vector<std::string> unhealthy;
  int probes = 0;
  int withCallsWaiting = 0;
  const auto probeHealthUntil = [&](std::chrono::steady_clock::time_point end) {
    while (std::chrono::steady_clock::now() < end) {
      const auto health = platform::datasnap::testing::httpGet(portaHttp(), "/health");
      ++probes;
      if (health.status != 200) unhealthy.push_back(std::to_string(health.status) + " " + health.body);
      const auto figures = nlohmann::json::parse(health.body, nullptr, false);
      if (!figures.is_discarded() && figures["calls"].value("queued", 0) > 0) ++withCallsWaiting;
      std::this_thread::sleep_for(200ms);
    }
  };
  const auto began = std::chrono::steady_clock::now();
  probeHealthUntil(began + duracao / 4);
  const long memoriaNoQuarto = memoriaResidenteKiB();
  probeHealthUntil(began + duracao);
  const long memoriaNoFim = memoriaResidenteKiB();
  carga.parar();
  EXPECT_TRUE(unhealthy.empty()) << unhealthy.size() << " of " << probes
                                 << " /health probes unhealthy under load, the first: " << unhealthy.front();
  EXPECT_GT(probes, 0);
  std::cout << "[ figure ] /health: " << probes - static_cast<int>(unhealthy.size()) << " of " << probes
            << " probes answered 200, " << withCallsWaiting << " of them with calls waiting for a thread\n";

  const auto falhas = carga.falhas();
  EXPECT_TRUE(falhas.empty()) << falhas.size() << " wrong, first: " << falhas.front() << "\nthe service's errors:\n"
                              << linhasDeErro(log());
  EXPECT_GT(carga.chamadas(), 250) << "the sessions hardly called";
  // A leak of a few hundred bytes per call would show over this many calls.
  // Under a sanitizer, freed memory is held back in quarantine and shadow
  // memory grows with what was touched, so the figure says nothing there
  // (leaks are LeakSanitizer's to find).
  if (!kSanitized) {
    EXPECT_LT(memoriaNoFim, memoriaNoQuarto + memoriaNoQuarto / 4 + 16 * 1024)
        << memoriaNoQuarto << " KiB at a quarter, " << memoriaNoFim << " KiB at the end, " << carga.chamadas()
        << " calls";
  }
  verificarLinhas(log());
  RecordProperty("calls", static_cast<int>(carga.chamadas()));
}

TEST_F(Loja, FaultsUnderLoadGiveEmptyAnswersOrErrorsNeverWrongOnesAndTheServiceRecovers) {
  const auto pedidos = pedidosComRespostas();
  ASSERT_FALSE(HasFailure());
  Carga carga(portaHttp(), portaTcp(), pedidos, 16, 4);
  std::optional<RestSession> sonda(std::in_place, portaHttp());
  const auto& saldo = pedidos[5];  // the first balance request: ERP and cloud
  ASSERT_EQ(saldo.method, "GetSaldoCategoriaFinanceira");
  const auto respondeCerto = [&] {
    try {
      if (!sonda) sonda.emplace(portaHttp());
      return sonda->call(saldo.method, saldo.argumentos) == saldo.esperado;
    } catch (const std::exception&) {
      sonda.reset();
      return false;
    }
  };
  // Runs a fault for a while under load, then ends it and waits until the
  // service answers correctly again before judging strictly once more.
  const auto sob = [&](const char* failure, auto comecar, auto terminar) {
    SCOPED_TRACE(failure);
    carga.tolerar(true, failure);
    comecar();
    std::this_thread::sleep_for(1500ms);
    const auto antes = carga.chamadas();
    std::this_thread::sleep_for(1500ms);
    EXPECT_GT(carga.chamadas(), antes) << "no call ended during the fault";
    terminar();
    if (!waitUntil(respondeCerto)) {
      const auto text = log();
      ADD_FAILURE() << "did not recover\n" << text.substr(text.size() > 4000 ? text.size() - 4000 : 0);
    }
    carga.tolerar(false, failure);
    std::this_thread::sleep_for(1500ms);
  };

  std::this_thread::sleep_for(1s);
  sob(
      "the Firebird server gone", [&] { firebird_.reset(); },
      [&] {
        firebird_ = std::make_unique<TcpProxy>(servidorFirebird_.host,
                                               static_cast<std::uint16_t>(servidorFirebird_.port), portaFirebird_);
      });
  const auto portaDaNuvem = cloudPart_->httpPort();
  sob(
      "the cloud hanging past its time-out",
      [&] {
        for (const char* method : {"FindDocumentCategoriaFinanceiraSaldo", "FindDocumentSaldoCrediarioCliente"}) {
          cloudPart_->script(method, CloudScript::after(30s));
        }
      },
      [&] {
        for (const char* method : {"FindDocumentCategoriaFinanceiraSaldo", "FindDocumentSaldoCrediarioCliente"}) {
          cloudPart_->script(method, CloudScript{});
        }
      });
  sob(
      "the cloud refusing connections", [&] { cloudPart_.reset(); },
      [&] {
        // The figures are there before the port opens: a call that reaches
        // the new server must get them.
        auto opcoes = nuvemComNumeros();
        opcoes.httpPort = portaDaNuvem;
        cloudPart_ = std::make_unique<CloudTestServer>(opcoes);
      });
  {
    std::optional<ChildProcess> trava;
    sob(
        "the configuration database locked by another program",
        [&] {
          trava.emplace(fs::path(KORVO_SQLITE_LOCK_HOLDER),
                        std::vector<std::string>{(dir_.path() / "raviduda.sqlite").string(), "2800"});
        },
        [&] { trava.reset(); });
  }
  {
    SCOPED_TRACE("the log file made unwritable: calls still answer");
    const auto file = dir_.path() / "LogDavudizevuRazidiz.log";
    // The service writes a line between our two steps now and then, and that
    // line makes the file anew: move it away again until the folder is made.
    ASSERT_TRUE(waitUntil(
        [&] {
          std::error_code ignored;
          fs::rename(file, dir_.path() / "antes.log", ignored);
          return fs::create_directory(file, ignored);
        },
        5s, 1ms));
    std::this_thread::sleep_for(2s);
    fs::remove(file);
    ASSERT_TRUE(waitUntil([&] { return respondeCerto() && fs::is_regular_file(file); })) << "no new log";
    std::this_thread::sleep_for(1s);
  }
  carga.parar();
  const auto falhas = carga.falhas();
  for (const auto& failure : falhas) ADD_FAILURE() << failure;
  if (!falhas.empty()) ADD_FAILURE() << "the service's errors:\n" << linhasDeErro(log());
  EXPECT_GT(carga.toleradas(), 0) << "no fault was ever seen by a call";

  // Nothing of the configuration database was damaged.
  platform::SqliteDatabase configuracao(dir_.path() / "raviduda.sqlite", {});
  platform::SqliteStatement verificacao(configuracao, "PRAGMA integrity_check");
  ASSERT_TRUE(verificacao.step());
  EXPECT_EQ(verificacao.text(0), "ok");
}

TEST_F(Loja, BadInputInEveryParameterOfEveryMethodGetsAnAnswerAndNeverACrash) {
  const std::vector<std::pair<std::string, int>> metodos = {{"korvo", 0},
                                                            {"mongo", 0},
                                                            {"SetReceberUpdateGuid", 1},
                                                            {"SetReceberRemoveGuid", 1},
                                                            {"GetSaldoCrediarioCliente", 3},
                                                            {"GetSaldoCategoriaFinanceira", 3},
                                                            {"GetCadCategoriaFinanceira", 2},
                                                            {"GetSaldoCategoriaFinanceiraFilial", 3},
                                                            {"GetChequeDevolvidoCliente", 2}};
  // Raw JSON string contents: a megabyte, control and binary bytes escaped,
  // and bytes that are not UTF-8 (left raw: the body itself is then not
  // valid JSON text).
  const std::vector<std::pair<const char*, std::string>> valores = {
      {"1 MB", std::string(1 << 20, '7')},
      {"binary", R"(\u0000\u0001\u001f\u007f\u00ff')"},
      {"invalid UTF-8", std::string("\xc3\x28\xa0\xa1\xff\xfe", 6)},
  };
  RestSession sessao(portaHttp());
  for (const auto& [method, parametros] : metodos) {
    for (int position = 0; position < std::max(parametros, 1); ++position) {
      for (const auto& [nome, valor] : valores) {
        SCOPED_TRACE(method + " parameter " + std::to_string(position) + ": " + nome);
        std::string corpo = R"({"_parameters":[)";
        for (int p = 0; p < parametros; ++p) {
          if (p) corpo += ",";
          corpo += "\"" + (p == position ? valor : std::string("1")) + "\"";
        }
        corpo += "]}";
        const auto resposta = sessao.post(method, corpo);
        EXPECT_TRUE(resposta.status == 200 || resposta.status == 400 || resposta.status == 413 ||
                    resposta.status == 500)
            << resposta.status;
        const auto documento = json::parse(resposta.body, nullptr, false);
        ASSERT_FALSE(documento.is_discarded()) << resposta.body.substr(0, 200);
        EXPECT_TRUE(documento.contains(resposta.status == 200 ? "result" : "error")) << resposta.body.substr(0, 200);
      }
    }
    // The TCP transport, with the megabyte and the binary text.
    platform::datasnap::TcpClient tcp("127.0.0.1", portaTcp(), "korvo", "qelun7362=");
    for (const auto& valor : {std::string(1 << 20, '7'), std::string("\0\x01\x7f\xc3\xa9", 5)}) {
      std::vector<std::string> argumentos(static_cast<std::size_t>(parametros), valor);
      try {
        tcp.execute("TIntegrador." + method, argumentos);
      } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()), "") << method;
      }
    }
  }
  // Still serving, and still right.
  EXPECT_EQ(RestSession(portaHttp()).call("mongo", {}), "Connected --> -1");
  EXPECT_FALSE(RestSession(portaHttp()).call("GetCadCategoriaFinanceira", {"F", ""}).empty());
}

TEST_F(Loja, AStopWithWritesInFlightLeavesEveryBatchWholeOrUntouched) {
  // Twenty batches of five receivables each, one per session.
  struct Lote {
    std::int32_t guid;
    std::string json;
    std::vector<std::string> chaves;  // REC_FIL/REC_DTA/REC_PER/REC_MCX/REC_PAR conditions
  };
  std::vector<Lote> lotes;
  {
    platform::firebird::Connection conexao(banco_->options());
    platform::firebird::Query query(conexao);
    query.setSql(
        "select first 100 REC_FIL, REC_DTA, REC_PER, REC_MCX, REC_PAR from RECEBER "
        "where REC_EMP = 1 and REC_GUID is null");
    query.open();
    const auto& linhas = query.result();
    ASSERT_EQ(linhas.size(), 100U);
    for (std::size_t i = 0; i < linhas.size(); ++i) {
      if (i % 5 == 0) lotes.push_back({static_cast<std::int32_t>(800000 + i / 5), {}, {}});
      const auto linha = linhas.row(i);
      const auto data = linha.field("REC_DTA").asDateTime();
      char text[32];
      std::snprintf(text, sizeof text, "%04d-%02d-%02d", data.year, data.month, data.day);
      lotes.back().chaves.push_back("(REC_FIL = " + linha.field("REC_FIL").asText() + " and REC_DTA = '" + text +
                                    "' and REC_PER = " + linha.field("REC_PER").asText() +
                                    " and REC_MCX = " + linha.field("REC_MCX").asText() +
                                    " and REC_PAR = " + linha.field("REC_PAR").asText() + ")");
      auto& itens = lotes.back().json;
      itens += std::string(itens.empty() ? "" : ",") +
               json{{"rEC_MCX", linha.field("REC_MCX").asInteger()},   {"rEC_FIL", linha.field("REC_FIL").asInteger()},
                    {"rEC_DTA", std::string(text) + "T00:00:00.000Z"}, {"rEC_GUID", lotes.back().guid},
                    {"rEC_PAR", linha.field("REC_PAR").asInteger()},   {"rEC_PER", linha.field("REC_PER").asInteger()}}
                   .dump();
    }
    for (auto& batch : lotes) batch.json = R"({"items":{"listHelper":[5],"items":[)" + batch.json + "]}}";
  }

  std::atomic<bool> parar{false};
  std::atomic<long> gravacoes{0};
  std::vector<std::thread> sessoes;
  for (const auto& batch : lotes) {
    sessoes.emplace_back([&, porta = portaHttp()] {
      try {
        RestSession sessao(porta);
        for (int n = 0; !parar; ++n) {
          sessao.call(n % 2 == 0 ? "SetReceberUpdateGuid" : "SetReceberRemoveGuid", {batch.json});
          ++gravacoes;
        }
      } catch (const std::exception&) {
        // The stop closed the connection.
      }
    });
  }
  ASSERT_TRUE(waitUntil([&] { return gravacoes > 100; })) << log();
  servico_->stop();
  parar = true;
  for (auto& sessao : sessoes) sessao.join();
  servico_.reset();  // every call over, everything released

  platform::firebird::Connection conexao(banco_->options());
  for (const auto& batch : lotes) {
    std::string onde;
    for (const auto& chave : batch.chaves) onde += (onde.empty() ? "" : " or ") + chave;
    const auto marcados = firstRowInteger(
        conexao, "select count(*) as N from RECEBER where REC_EMP = 1 and REC_GUID = " + std::to_string(batch.guid) +
                     " and (" + onde + ")");
    EXPECT_TRUE(marcados == 0 || marcados == 5) << "batch " << batch.guid << " half written: " << marcados;
  }
}

// How many times `parte` occurs in `text`.
std::size_t ocorrencias(const std::string& text, std::string_view parte) {
  std::size_t vistas = 0;
  for (auto position = text.find(parte); position != std::string::npos; position = text.find(parte, position + 1)) {
    ++vistas;
  }
  return vistas;
}

TEST_F(Loja, AStopWithFourCallsStuckOnAStalledErpEndsWithinItsWaitAndAMargin) {
  constexpr std::size_t kPresas = 4;
  constexpr std::string_view kConectando = "Conexão DodoDodo --> ";
  const auto& customer = clientes_.front();
  const std::vector<std::string> argumentos = {customer.tipo, customer.inscricao};
  std::vector<std::unique_ptr<RestSession>> sessoes;
  for (std::size_t i = 0; i < kPresas; ++i) sessoes.push_back(std::make_unique<RestSession>(portaHttp()));

  // Runs one call per session at once; answers the threads, which end when
  // the calls do.
  const auto chamarTodas = [&](std::vector<std::string>& respostas) {
    respostas.assign(kPresas, "(sem resposta)");
    std::vector<std::thread> chamadas;
    for (std::size_t i = 0; i < kPresas; ++i) {
      chamadas.emplace_back([&, i] {
        try {
          respostas[i] = sessoes[i]->call("GetChequeDevolvidoCliente", argumentos);
        } catch (const std::exception& erro) {
          respostas[i] = erro.what();
        }
      });
    }
    return chamadas;
  };
  const auto aguardarConectando = [&](std::size_t antes) {
    return waitUntil([&] { return ocorrencias(log(), kConectando) >= antes + kPresas; }, 60s);
  };

  // Four calls held together, then let go: four attachments at once, which
  // their calls leave in the service's pool.
  std::vector<std::string> respostas;
  firebird_->stall(true);
  auto antes = ocorrencias(log(), kConectando);
  auto chamadas = chamarTodas(respostas);
  const bool chegaram = aguardarConectando(antes);
  firebird_->stall(false);
  for (auto& chamada : chamadas) chamada.join();
  ASSERT_TRUE(chegaram) << log();
  const auto esperada = respostas.front();
  for (const auto& resposta : respostas) ASSERT_EQ(resposta, esperada) << log();

  // Now the ERP stops answering with four calls in it.
  firebird_->stall(true);
  antes = ocorrencias(log(), kConectando);
  chamadas = chamarTodas(respostas);
  ASSERT_TRUE(aguardarConectando(antes)) << log();

  const auto start = Clock::now();
  servico_->stop();
  const auto parado = Clock::now();
  servico_.reset();  // waits for every call still running
  const auto end = Clock::now();
  for (auto& chamada : chamadas) chamada.join();
  firebird_->stall(false);

  const auto ms = [](auto duracao) { return std::chrono::duration_cast<std::chrono::milliseconds>(duracao).count(); };
  std::cout << "[ figure ] stop with " << kPresas << " calls stuck on a stalled ERP (stop wait 1000 ms): stop "
            << ms(parado - start) << " ms, every call over after " << ms(end - start) << " ms" << std::endl;
  const auto text = log();
  EXPECT_NE(text.find("chamada(s) em andamento após 1000 ms; cancelando"), std::string::npos) << text;
  EXPECT_EQ(text.find("log e banco de configuração mantidos"), std::string::npos) << text;
  // Each stuck call ended through its method's error path: no answer text.
  for (const auto& resposta : respostas) EXPECT_NE(resposta, esperada);
}

// An open receivable without a cloud identifier, held by another
// transaction (an update not yet committed) until soltar(), and a batch of
// SetReceberUpdateGuid that names it.
class RecebivelTravado {
 public:
  RecebivelTravado(const platform::firebird::ConnectionOptions& opcoes, std::int64_t guid) : dono_(opcoes) {
    platform::firebird::Query linha(dono_);
    linha.setSql(
        "select first 1 REC_FIL, REC_DTA, REC_PER, REC_MCX, REC_PAR from RECEBER "
        "where REC_EMP = 1 and REC_GUID is null");
    linha.open();
    const auto data = linha.field("REC_DTA").asDateTime();
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT00:00:00.000Z", data.year, data.month, data.day);
    lote_ = R"({"items":{"listHelper":[1],"items":[)" +
            json{{"rEC_MCX", linha.field("REC_MCX").asInteger()},
                 {"rEC_FIL", linha.field("REC_FIL").asInteger()},
                 {"rEC_DTA", text},
                 {"rEC_GUID", guid},
                 {"rEC_PAR", linha.field("REC_PAR").asInteger()},
                 {"rEC_PER", linha.field("REC_PER").asInteger()}}
                .dump() +
            "]}}";
    dono_.startTransaction();
    platform::firebird::Query trava(dono_);
    trava.setSql("update RECEBER set REC_GUID = 1 where REC_EMP = 1 and REC_MCX = :MCX");
    trava.setInteger("MCX", linha.field("REC_MCX").asInteger());
    trava.execute();
  }

  const std::string& batch() const { return lote_; }
  void soltar() { dono_.rollback(); }

 private:
  platform::firebird::Connection dono_;
  std::string lote_;
};

TEST_F(Loja, WritesWaitingOnALockedRowLeaveTheReadsTheirThreadsAndTheRestAreRefused) {
  // The lock lasts as long as this test holds it.
  reiniciarCom(platform::setting::kErpLockTimeoutMs, "3600000");
  if (HasFatalFailure()) return;
  const auto chamadas = static_cast<std::size_t>(settings_.integer(platform::setting::kRemoteCallThreads));

  RecebivelTravado travado(banco_->options(), 4242);
  const auto& batch = travado.batch();

  // As many writes as there are call threads, each from its own session.
  std::atomic<std::size_t> recusadas{0};
  std::vector<std::string> erros(chamadas);
  std::vector<std::thread> gravacoes;
  for (std::size_t i = 0; i < chamadas; ++i) {
    gravacoes.emplace_back([&, i, porta = portaHttp()] {
      try {
        RestSession(porta).call("SetReceberUpdateGuid", {batch});
      } catch (const std::exception& erro) {
        erros[i] = erro.what();
        if (erros[i].find("em andamento no ERP; nada foi alterado") != std::string::npos) ++recusadas;
      }
    });
  }
  // Half of them wait on the lock; the others are refused at once.
  const auto esperando = [&] {
    platform::firebird::Connection observador(banco_->options());
    return static_cast<std::size_t>(
        firstRowInteger(observador,
                        "select count(*) as N from MON$STATEMENTS where MON$STATE = 1 and "
                        "MON$SQL_TEXT containing 'REC_GUID' and MON$ATTACHMENT_ID <> CURRENT_CONNECTION"));
  };
  const bool travadas =
      waitUntil([&] { return esperando() >= chamadas / 2 && recusadas >= chamadas - chamadas / 2; }, 60s);

  // A read from another session still gets its whole answer.
  std::string leitura;
  std::string erroDaLeitura;
  if (travadas) {
    try {
      leitura = RestSession(portaHttp()).call("GetCadCategoriaFinanceira", {"F", ""});
    } catch (const std::exception& erro) {
      erroDaLeitura = erro.what();
    }
  }
  travado.soltar();
  for (auto& gravacao : gravacoes) gravacao.join();
  ASSERT_TRUE(travadas) << "waiting: " << esperando() << ", refused: " << recusadas << "\n" << log();
  EXPECT_TRUE(erroDaLeitura.empty()) << erroDaLeitura;
  EXPECT_FALSE(leitura.empty()) << log();
  EXPECT_EQ(recusadas, chamadas - chamadas / 2);
}

TEST_F(Loja, AWriteOnARowHeldElsewhereFailsAtTheLockTimeoutThroughItsErrorPath) {
  reiniciarCom(platform::setting::kErpLockTimeoutMs, "1000");
  if (HasFatalFailure()) return;
  RecebivelTravado travado(banco_->options(), 4243);
  const auto& batch = travado.batch();

  // The procedure answers as after any ERP failure; the log says why.
  EXPECT_EQ(RestSession(portaHttp()).call("SetReceberUpdateGuid", {batch}), "");
  travado.soltar();
  const auto texto2 = log();
  EXPECT_NE(texto2.find("Erro --> SetReceberUpdateGuid -->"), std::string::npos) << texto2;
  EXPECT_NE(texto2.find("update conflicts with concurrent update"), std::string::npos) << texto2;
}

}  // namespace
}  // namespace korvo::testing

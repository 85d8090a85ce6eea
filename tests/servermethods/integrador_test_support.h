#pragma once

// A running remote-method server whose TIntegrador objects read a real ERP
// database on the Firebird test server, with the stations and the run flag in
// a real configuration database, and every log line kept for the test.

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/controller_estacao.h"
#include "core/controller_servico.h"
#include "core/controller_versao_sistema.h"
#include "core/data_modulo.h"
#include "platform/datasnap/server.h"
#include "platform/datasnap/tcp_client.h"
#include "platform/firebird/connection.h"
#include "servermethods/remote_method_server.h"
#include "tests/cloud_server/cloud_test_server.h"
#include "tests/datasnap/test_support.h"
#include "tests/erp/erp_database.h"
#include "tests/erp/erp_fixture.h"
#include "tests/erp/test_server.h"
#include "tests/support/station_row.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace korvo::testing {

// The lines the methods write, in order; safe from any thread.
class LinhasDeLog {
 public:
  void registrar(std::string_view linha) {
    std::lock_guard guard(lock_);
    linhas_.emplace_back(linha);
  }
  std::size_t marca() const {
    std::lock_guard guard(lock_);
    return linhas_.size();
  }
  std::vector<std::string> desde(std::size_t marca) const {
    std::lock_guard guard(lock_);
    return {linhas_.begin() + static_cast<std::ptrdiff_t>(marca), linhas_.end()};
  }

 private:
  mutable std::mutex lock_;
  std::vector<std::string> linhas_;
};

struct Estacao {
  std::string contrato = "LOJA01";
  int filial = 1;
  int plataforma = 1;
  std::string web = "S";
  std::string maquina;
  int porta = 3050;
  std::string file;
  std::string datasnapServidor = "127.0.0.1";
  int datasnapPorta = 0;
};

class IntegradorErpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto problem = openTestDatabase(servidorFirebird_, banco_, "integrador.fdb")) FAIL() << *problem;
    erp_.emplace(banco_->options());
    fixture_.emplace(*erp_);

    dm_.abrir(configuracao_.path() / "raviduda.sqlite");
    core::TControllerVersaoSistema(dm_).AtualizarBancoDados();
    executarSql("INSERT INTO SERVICO (CODIGO, SISTEMA, EXECUTAR) VALUES (9, 'INTEGRADOR SERVICE', 'S')");

    servidor_ = makeRemoteMethodServer(settings_, [this] {
      TIntegradorDependencias dependencies;
      dependencies.registrar = [this](const IntegradorLine& linha) { log_.registrar(linha.text); };
      dependencies.listarEstacoesAtivas = [this] { return core::TControllerEstacao(dm_).listagemAtivas(); };
      dependencies.podeExecutar = [this] {
        return core::TControllerServico(dm_).podeExecutar(util::TEnumSistema::DavudizevuRazidiz);
      };
      dependencies.erpConnection = servidorFirebird_.options;
      dependencies.cloudConnection = [this] {
        cloud::CloudConnectionOptions opcoes;
        opcoes.timeout = tempoLimiteNuvem_;
        opcoes.user = cloudPart_.options().user;
        opcoes.password = cloudPart_.options().password;
        return std::make_unique<cloud::ConexaoMongoWebService>(opcoes);
      };
      return std::make_unique<TIntegrador>(settings_, std::move(dependencies));
    });
    servidor_->setHttpPort(0);
    servidor_->start();
    inserirEstacao(estacaoDoBanco());
    preencherErp();
  }

  // The rows a derived fixture's tests start with, added once the server
  // runs with the station of this test's database.
  virtual void preencherErp() {}

  void TearDown() override {
    servidor_.reset();
    dm_.fechar();
    fixture_.reset();
    erp_.reset();
    banco_.reset();
  }

  // The station of this test's ERP database and cloud test server.
  Estacao estacaoDoBanco() const {
    Estacao station;
    station.datasnapPorta = cloudPart_.httpPort();
    station.maquina = servidorFirebird_.host;
    station.porta = servidorFirebird_.port;
    station.file = banco_->filePath();
    return station;
  }
  // The ERP connection text the station gives, as conectarERP logs it.
  std::string conexaoDoBanco() const { return banco_->connectionText(); }

  void inserirEstacao(const Estacao& station) {
    auto guard = dm_.bloquear();
    insertStation(dm_.SQLiteConnection(), {.contract = station.contrato,
                                           .branch = station.filial,
                                           .platform = station.plataforma,
                                           .machine = station.maquina,
                                           .webDodoDodo = station.web,
                                           .erpPort = station.porta,
                                           .erpFile = station.file,
                                           .datasnapServer = station.datasnapServidor,
                                           .datasnapPort = station.datasnapPorta});
  }

  void executarSql(const std::string& sql) {
    auto guard = dm_.bloquear();
    dm_.SQLiteConnection().execute(sql);
  }

  // The lines of conectarERP for a connect to this test's database.
  std::vector<std::string> linhasDeConexao() const {
    return {"Verifica Execução", "Inicio conexão", "Conexão DodoDodo --> " + conexaoDoBanco(),
            "DodoDodo conectado --> True"};
  }
  // The lines of a call to `method` that connects to this test's database:
  // its start, the connect, `meio` and its end.
  std::vector<std::string> linhasDaChamada(const std::string& method, const std::vector<std::string>& meio) const {
    auto linhas = linhasDeConexao();
    linhas.insert(linhas.begin(), "TIntegrador --> " + method + " --> Inicio");
    linhas.insert(linhas.end(), meio.begin(), meio.end());
    linhas.push_back("TIntegrador --> " + method + " --> Fim");
    return linhas;
  }
  // The same for a call that writes its answer document after `antes`.
  std::vector<std::string> linhasDaResposta(const std::string& method, std::vector<std::string> antes = {}) const {
    antes.push_back("TIntegrador --> " + method + " --> RootClass.ToJsonString --> Inicio");
    antes.push_back("TIntegrador --> " + method + " --> RootClass.ToJsonString --> Fim");
    return linhasDaChamada(method, antes);
  }

  // Category 2, "Crédito Especial" (5 grace days, a limit of 1500.50, no
  // short name), with customer 10 (F 12345678909) in it, and customer 11,
  // whose type and number hold single quotes (' 987'654), in category 1.
  void adicionarCategoriaEspecialEClientes() {
    fixture().add(erp_testing::CategoriaFinanceira{.cod = 2,
                                                   .nom = "Crédito Especial",
                                                   .ape = std::nullopt,
                                                   .ckl = "S",
                                                   .lim = erp_testing::money("1500.50"),
                                                   .dia = 5,
                                                   .lcvc = "S"});
    fixture().addCustomer(10, "F", "12345678909", 2);
    fixture().addCustomer(11, "'", "987'654", 1);
  }

  // One call over HTTP (POST, arguments in the body); `sessao` keeps the
  // same TIntegrador object across calls. Answers the result text, or
  // nullopt for a procedure; fails the test on an error reply.
  std::optional<std::string> chamarHttp(const std::string& method, const std::vector<std::string>& argumentos,
                                        std::string* sessao = nullptr) {
    using namespace platform::datasnap::testing;
    Headers headers{{"Authorization", goodCredentials()}};
    if (sessao && !sessao->empty()) headers.emplace_back("Pragma", "dssession=" + *sessao);
    const auto resposta = httpCall(servidor_->httpPort(), "POST", "/datasnap/rest/TIntegrador/%22" + method + "%22/",
                                   headers, nlohmann::json{{"_parameters", argumentos}}.dump());
    if (sessao) *sessao = sessionOf(resposta);
    EXPECT_EQ(resposta.status, 200U) << method << ": " << resposta.body;
    const auto corpo = nlohmann::json::parse(resposta.body, nullptr, false);
    if (corpo.is_discarded() || !corpo.contains("result") || corpo["result"].empty()) return std::nullopt;
    return corpo["result"][0].get<std::string>();
  }

  // One call's arguments and the answer it must get.
  struct Pedido {
    std::vector<std::string> argumentos;
    std::string resposta;
  };

  // Six sessions at once, the even ones over HTTP (each keeping its
  // session), the odd ones over TCP, each calling `method` `chamadas` times
  // with pedidos[session % pedidos.size()]. Answers what went wrong, empty
  // when every answer was the expected one.
  std::vector<std::string> chamarEmSessoesSimultaneas(const std::string& method, const std::vector<Pedido>& pedidos,
                                                      int chamadas) {
    std::vector<std::string> falhas;
    std::mutex lockFalhas;
    const auto falhou = [&](std::string text) {
      std::lock_guard guard(lockFalhas);
      falhas.push_back(std::move(text));
    };
    std::vector<std::thread> sessoes;
    for (std::size_t i = 0; i < 6; ++i) {
      sessoes.emplace_back([&, i] {
        const auto& request = pedidos[i % pedidos.size()];
        try {
          if (i % 2 == 0) {
            std::string sessao;
            for (int n = 0; n < chamadas; ++n) {
              auto r = chamarHttp(method, request.argumentos, &sessao);
              if (r != request.resposta) falhou("HTTP " + std::to_string(i) + ": " + r.value_or("<none>"));
            }
          } else {
            platform::datasnap::TcpClient tcp("127.0.0.1", server().tcpPort(), "korvo", "qelun7362=");
            for (int n = 0; n < chamadas; ++n) {
              auto r = tcp.execute("TIntegrador." + method, request.argumentos);
              if (r != request.resposta) falhou("TCP " + std::to_string(i) + ": " + r.value_or("<none>"));
            }
          }
        } catch (const std::exception& error) {
          falhou(error.what());
        }
      });
    }
    for (auto& sessao : sessoes) sessao.join();
    return falhas;
  }

  erp_testing::ErpFixture& fixture() { return *fixture_; }
  platform::firebird::Connection& erp() { return *erp_; }
  platform::datasnap::Server& server() { return *servidor_; }

  platform::Settings settings_ = platform::datasnap::testing::loopbackSettings();
  erp_testing::TestServer servidorFirebird_;
  std::optional<erp_testing::ErpDatabase> banco_;
  std::optional<platform::firebird::Connection> erp_;
  std::optional<erp_testing::ErpFixture> fixture_;
  korvo::testing::TempDir configuracao_;
  core::TFrmDM dm_{platform::Settings{}, [](const std::string&) {}};
  LinhasDeLog log_;
  // The chain's cloud document server, scripted per case; the sessions reach
  // it over REST with this time-out (read when a call makes its connection).
  CloudTestServer cloudPart_;
  std::chrono::milliseconds tempoLimiteNuvem_{5000};
  std::unique_ptr<platform::datasnap::Server> servidor_;
};

}  // namespace korvo::testing

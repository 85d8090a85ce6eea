#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cloud/conexao_datasnap.h"
#include "cloud/server_methods_client.h"
#include "core/model_estacao.h"
#include "documents/categoria_financeira_result.h"
#include "documents/filtros_cloud.h"
#include "platform/firebird/connection.h"
#include "platform/settings.h"
#include "servermethods/cloud_category_balance.h"
#include "servermethods/integrador_dependencias.h"
#include "servermethods/integrador_log.h"
#include "servermethods/method_steps.h"

namespace korvo {

struct CategoryFilter;

// The server class TIntegrador: one object per client session (the server
// makes it on the session's first call and releases it when the session
// ends), so calls on one object never overlap. Its public methods are the
// system's whole remote interface, declared in the published order; the
// dispatch table in integrador_class.cpp lists them for the server. Helper
// steps that are not remote methods stay private.
//
// Each object holds its session's ERP connection `Conexao`. The methods that
// answer a document share one frame (integrador_frame.h): start line, ERP
// connect, the work for every serving station, error line and empty answer
// on failure, end line and closed connection whatever happened. Each method's
// own steps live in its own integrador_<method>.cpp.
class TIntegrador {
 public:
  // What the ERP connection names before the first connect of a session: no
  // ERP database, so a statement run before any successful connect fails.
  static constexpr std::string_view kInitialDatabase = "database.fdb";

  // `settings` must outlive the object.
  explicit TIntegrador(const platform::Settings& settings, TIntegradorDependencias dependencies = {});
  ~TIntegrador();
  TIntegrador(const TIntegrador&) = delete;
  TIntegrador& operator=(const TIntegrador&) = delete;

  std::string korvo();
  std::string mongo();
  // The published remote methods: callers ask for them by these names.
  // NOLINTBEGIN(readability-identifier-naming)
  void SetReceberUpdateGuid(const std::string& Json);
  void SetReceberRemoveGuid(const std::string& Json);
  std::string GetSaldoCrediarioCliente(const std::string& Tipo, const std::string& Inscricao,
                                       const std::string& Filial);
  std::string GetSaldoCategoriaFinanceira(const std::string& Tipo, const std::string& Inscricao,
                                          const std::string& Filial);
  std::string GetCadCategoriaFinanceira(const std::string& Tipo, const std::string& Inscricao);
  std::string GetSaldoCategoriaFinanceiraFilial(const std::string& Tipo, const std::string& Inscricao,
                                                const std::string& Filial);
  std::string GetChequeDevolvidoCliente(const std::string& Tipo, const std::string& Inscricao);
  // NOLINTEND(readability-identifier-naming)

  // How many errors the methods' guards have caught and logged on this
  // object: a call that raised it answered what stood after an error.
  std::uint64_t errorsLogged() const noexcept { return errorsLogged_; }

 private:
  // Connects Conexao to the first serving station's ERP database when the
  // run flag allows; see integrador_conectar_erp.cpp. The station list it
  // read, so that the call reads it once; nothing when the flag said no.
  std::optional<std::vector<core::TModelEstacao>> conectarERP();
  void registrar(const IntegradorLine& linha) const;

  // Lets the tests run the private steps on their own.
  friend struct TIntegradorPassos;

  // Makes this call's cloud connection, points it at `station`'s cloud
  // document server and opens it. Never fails: an error is logged and leaves
  // the connection closed, so that making the cloud client on it fails next;
  // the answer says what kind of failure it was (nothing: open).
  // Each call has a connection of its own while it runs (a kept one between
  // calls is never shared by two at once), so calls of different sessions
  // reach the cloud at the same time without sharing a reply.
  std::optional<CloudFailure> conectarCloud(const std::string& M, const core::TModelEstacao& station);
  // Closes this call's cloud connection: the guaranteed end of a cloud part.
  void fecharCloud() noexcept;
  // This call's cloud connection, open after a successful conectarCloud.
  // NOLINTNEXTLINE(readability-identifier-naming): the original's name
  cloud::ConexaoMongoWebService& ConexaoMongoWebService();

  // The cloud part of a balance method for one serving station, open from
  // abrirNuvem (conectarCloud, which logs and never fails) to its end, which
  // closes this call's cloud connection whatever happened. In between the
  // method builds its filter (which may read the ERP database, and fails the
  // part as any step does) and asks once.
  using CloudQuestion = std::string (cloud::TServerMethodsClient::*)(const std::string&);
  class OpenCloud {
   public:
    ~OpenCloud() { integrador_.fecharCloud(); }
    OpenCloud(const OpenCloud&) = delete;
    OpenCloud& operator=(const OpenCloud&) = delete;

    // Sends `filter` by `question` through a cloud client made on this
    // call's connection and reads the reply as a balance document (a null
    // entry of its "categoriaFinanceira" as `nulls` says). The call's time
    // from abrirNuvem and its failure, if any, go to the figures.
    documents::TCategoriaFinSaldoRootClass perguntar(CloudQuestion question,
                                                     const documents::TLibFiltrosCategoriaFinanceira& filter,
                                                     documents::NullEntry nulls);

   private:
    friend class TIntegrador;
    OpenCloud(TIntegrador& integrador, const std::string& M, const core::TModelEstacao& station);

    TIntegrador& integrador_;
    std::chrono::steady_clock::time_point started_;
    std::optional<CloudFailure> failure_;
  };
  OpenCloud abrirNuvem(const std::string& M, const core::TModelEstacao& station) { return {*this, M, station}; }

  // The cloud part of the two category-balance methods for one serving
  // station: the cloud opened, the category filter built from the ERP
  // (RetornoLista 0 for the balance, 1 for the balance by branch), the
  // cloud's reply, and the days overdue that the filter found, together.
  CloudCategoryBalance cloudCategoryBalance(std::string_view method, const core::TModelEstacao& station,
                                            const std::string& Tipo, const std::string& Inscricao,
                                            const std::string& Filial, std::int32_t RetornoLista,
                                            documents::NullEntry nulls);

  // Runs the branch query on Conexao and builds the category-balance filter
  // of the balance methods with the days overdue it found
  // (integrador_filtro_categoria.cpp); FDiasVencimentoMatriz keeps that
  // figure, as the original's member does. Fails when Filial is not a decimal
  // integer or the query fails.
  CategoryFilter montarFiltroCategoria(const std::string& Tipo, const std::string& Inscricao, const std::string& Filial,
                                       const std::string& Contrato, std::int32_t RetornoLista);
  // The branch statement (kind 0) or the category statement (kind 1) of the
  // balance by branch.
  static std::string montarSQLSaldoFilial(int kind, const std::string& Tipo, const std::string& Inscricao);

  // The frame of the methods that answer a document (integrador_frame.h),
  // around the method's own `Steps` (method_steps.h).
  template <class Steps, class... Arguments>
    requires MethodSteps<Steps, Arguments...>
  std::string executarMetodo(std::string_view method, Arguments&&... arguments);
  // The reduced frame of the receivable writes: connect, then `work` under
  // the error guard; no start or end line, Conexao left open.
  template <class Work>
  void executarGravacao(std::string_view method, Work&& work);

  const platform::Settings& settings_;
  TIntegradorDependencias dependencies_;
  platform::firebird::Connection Conexao;
  // The largest number of days overdue that montarFiltroCategoria found, for
  // the current call. Written for the original's sake; the call's answer
  // takes the figure from what montarFiltroCategoria returns.
  std::int32_t FDiasVencimentoMatriz = 0;
  std::unique_ptr<cloud::ConexaoMongoWebService> cloudConnection_;
  std::uint64_t errorsLogged_ = 0;
};

}  // namespace korvo

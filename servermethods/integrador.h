#pragma once

#include <functional>
#include <memory>
#include <string>

#include "cloud/conexao_datasnap.h"
#include "core/model_estacao.h"
#include "platform/settings.h"

namespace korvo {

// The server class TIntegrador: one object per client session (the server
// makes it on the session's first call and releases it when the session
// ends), so calls on one object never overlap. Its public methods are the
// system's whole remote interface, declared in the published order; the
// dispatch table in integrador_class.cpp lists them for the server. Helper
// steps that are not remote methods stay private.
//
// A method whose body is not written yet raises korvo::Error, which the
// server answers with the protocol's error reply. Each body lives in its own
// integrador_<method>.cpp; the ones still to write are in
// integrador_pending.cpp.
// What the cloud steps of TIntegrador are given by the service host.
struct TIntegradorCloud {
  // Makes the cloud connection of one call; empty: one made from the
  // settings' cloud.* values.
  cloud::CloudConnectionFactory conexao;
  // Writes one line to the service's log; empty: lines are dropped.
  std::function<void(const std::string&)> registrar;
};

class TIntegrador {
 public:
  // `settings` must outlive the object.
  explicit TIntegrador(const platform::Settings& settings, TIntegradorCloud nuvem = {});
  ~TIntegrador();
  TIntegrador(const TIntegrador&) = delete;
  TIntegrador& operator=(const TIntegrador&) = delete;

  std::string korvo();
  std::string mongo();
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

 private:
  // Lets the tests run the private steps on their own.
  friend struct TIntegradorPassos;

  // Makes this call's cloud connection, points it at `estacao`'s cloud
  // document server and opens it. Never fails: an error is logged and leaves
  // the connection closed, so that making the cloud client on it fails next.
  // Each call has its own connection, so calls of different sessions reach
  // the cloud at the same time without sharing a host, a port or a reply.
  void conectarCloud(const std::string& M, const core::TModelEstacao& estacao);
  // Closes this call's cloud connection: the guaranteed end of a cloud part.
  void fecharCloud() noexcept;
  // This call's cloud connection, open after a successful conectarCloud.
  cloud::ConexaoMongoWebService& ConexaoMongoWebService();

  void registrar(const std::string& linha) const;

  const platform::Settings& settings_;
  TIntegradorCloud cloud_;
  std::unique_ptr<cloud::ConexaoMongoWebService> conexaoCloud_;
};

}  // namespace korvo

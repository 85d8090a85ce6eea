#pragma once

#include <string>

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
class TIntegrador {
 public:
  // `settings` must outlive the object.
  explicit TIntegrador(const platform::Settings& settings);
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
  const platform::Settings& settings_;
};

}  // namespace korvo

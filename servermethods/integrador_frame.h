#pragma once

// The frame shared by TIntegrador's methods, written once. Only the method
// files include it.

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "documents/categoria_financeira_result.h"
#include "core/estacao_servidora.h"
#include "servermethods/integrador.h"

namespace korvo {

// Log lines of the frame; the texts are what the store's support reads.
inline std::string linhaDoMetodo(std::string_view metodo, std::string_view passo) {
  return "TIntegrador --> " + std::string(metodo) + " --> " + std::string(passo);
}
inline std::string linhaDeErro(std::string_view metodo, std::string_view mensagem) {
  // No blank between the arrow and the message.
  return "Erro --> " + std::string(metodo) + " -->" + std::string(mensagem);
}

// 1. start line; 2. conectarERP; 3. under the error guard, for every serving
// station in list order, the method's answer document, written between the
// two "RootClass.ToJsonString" lines (a later station's answer replaces an
// earlier one); 4. an error closes what the method says, is logged and
// leaves the answer as it stood (empty unless an earlier station completed);
// 5. always: end line, statements released, Conexao closed.
//
// An error of conectarERP itself (run flag, station list) is not guarded: it
// leaves the method after step 5 and reaches the caller as an error.
//
// `Passos` provides: Passos(Connection&, Argumentos...), a document
// answer(const core::TModelEstacao&) whose ToJsonString() is the answer, and
// void aoFalhar() noexcept.
// What the cloud part of a category-balance method hands its ERP part for
// one serving station: the cloud's reply and the largest number of days
// overdue that the filter found in the ERP database (FDiasVencimentoMatriz).
struct RespostaDaNuvem {
  documents::TCategoriaFinSaldoRootClass resposta;
  std::int32_t diasVencimentoMatriz = 0;
};
using ParteNuvem = std::function<RespostaDaNuvem(const core::TModelEstacao&)>;

template <class Passos, class... Argumentos>
std::string TIntegrador::executarMetodo(std::string_view metodo, Argumentos&&... argumentos) {
  registrar(linhaDoMetodo(metodo, "Inicio"));
  struct PassoFinal {
    TIntegrador& integrador;
    std::string_view metodo;
    ~PassoFinal() {
      integrador.registrar(linhaDoMetodo(metodo, "Fim"));
      integrador.Conexao.close();
    }
  } passoFinal{*this, metodo};

  conectarERP();
  // Declared after the final step, so released before it closes Conexao.
  std::optional<Passos> passos;
  passos.emplace(Conexao, std::forward<Argumentos>(argumentos)...);

  std::string resultado;
  try {
    core::paraCadaEstacaoServidora(dependencias_.listarEstacoesAtivas(), [&](const core::TModelEstacao& estacao) {
      const auto documento = passos->answer(estacao);
      registrar(linhaDoMetodo(metodo, "RootClass.ToJsonString --> Inicio"));
      resultado = documento.ToJsonString();
      registrar(linhaDoMetodo(metodo, "RootClass.ToJsonString --> Fim"));
    });
  } catch (const std::exception& erro) {
    passos->aoFalhar();
    registrar(linhaDeErro(metodo, erro.what()));
  }
  passos.reset();
  return resultado;
}

template <class Trabalho>
void TIntegrador::executarGravacao(std::string_view metodo, Trabalho&& trabalho) {
  conectarERP();
  try {
    trabalho();
  } catch (const std::exception& erro) {
    registrar(linhaDeErro(metodo, erro.what()));
  }
}

}  // namespace korvo

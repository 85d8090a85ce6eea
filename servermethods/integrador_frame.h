#pragma once

// The frame shared by TIntegrador's methods, written once. Only the method
// files include it.

#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "core/estacao_servidora.h"
#include "platform/scope_exit.h"
#include "servermethods/integrador.h"
#include "servermethods/integrador_log.h"

namespace korvo {

// 1. start line; 2. conectarERP; 3. under the error guard, for every serving
// station in list order, the method's answer document, written between the
// two "RootClass.ToJsonString" lines (a later station's answer replaces an
// earlier one); 4. an error is logged and leaves the answer as it stood
// (empty unless an earlier station completed); 5. always: the method's
// statements released, end line, Conexao closed.
//
// An error of conectarERP itself (run flag, station list) is not guarded: it
// leaves the method after step 5 and reaches the caller as an error.
template <class Steps, class... Arguments>
  requires MethodSteps<Steps, Arguments...>
std::string TIntegrador::executarMetodo(std::string_view method, Arguments&&... arguments) {
  registrar(methodLine(method, "Inicio"));
  const ScopeExit finalStep([this, method] {
    registrar(methodLine(method, "Fim"));
    Conexao.close();
  });

  auto stations = conectarERP();
  // Made after the final step, so released before it closes Conexao.
  Steps steps(Conexao, std::forward<Arguments>(arguments)...);

  std::string answer;
  try {
    // The list that conectarERP read; read here (guarded) only when the run
    // flag kept it from reading.
    if (!stations) stations = dependencies_.listarEstacoesAtivas();
    core::forEachServingStation(*stations, [&](const core::TModelEstacao& station) {
      const auto document = steps.answer(station);
      registrar(methodLine(method, "RootClass.ToJsonString --> Inicio"));
      answer = document.ToJsonString();
      registrar(methodLine(method, "RootClass.ToJsonString --> Fim"));
    });
  } catch (const std::exception& erro) {
    ++errorsLogged_;
    registrar(errorLine(method, errorMessage(erro)));
  }
  return answer;
}

template <class Work>
void TIntegrador::executarGravacao(std::string_view method, Work&& work) {
  conectarERP();
  try {
    work();
  } catch (const std::exception& erro) {
    ++errorsLogged_;
    registrar(errorLine(method, errorMessage(erro)));
  }
}

}  // namespace korvo

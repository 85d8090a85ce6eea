#pragma once

// The forms of TIntegrador's log lines, and what the journal learns from them.

#include <string>
#include <string_view>

#include "platform/journal.h"

namespace korvo {

// The beginnings of the log line forms the journal reads (see
// integradorLineFields); the writers build their lines from them too. The
// texts are what the store's support reads.
inline constexpr std::string_view kLinhaMetodo = "TIntegrador --> ";
inline constexpr std::string_view kLinhaErro = "Erro --> ";
inline constexpr std::string_view kLinhaConectarMongo = "Conectar Mongo --> ";
inline constexpr std::string_view kLinhaErpConectado = "DodoDodo conectado --> ";

inline std::string linhaDoMetodo(std::string_view metodo, std::string_view passo) {
  return std::string(kLinhaMetodo) + std::string(metodo) + " --> " + std::string(passo);
}
inline std::string linhaDeErro(std::string_view metodo, std::string_view mensagem) {
  // No blank between the arrow and the message.
  return std::string(kLinhaErro) + std::string(metodo) + " -->" + std::string(mensagem);
}
// A cloud connection that did not open, by its error's message.
inline std::string linhaConectarMongo(std::string_view mensagem) {
  return std::string(kLinhaConectarMongo) + std::string(mensagem);
}
// Whether the ERP connection is open after conectarERP.
inline std::string linhaErpConectado(bool aberta) {
  return std::string(kLinhaErpConectado) + (aberta ? "True" : "False");
}

// What a line of TIntegrador's log tells the journal.
struct IntegradorLineFields {
  platform::JournalPriority priority = platform::JournalPriority::info;
  // One of the nine published names, never text taken from the line (a
  // caller's text can reach a line); empty when the line names none.
  std::string_view method;

  bool operator==(const IntegradorLineFields&) const = default;
};

// Read from the line's own form: an "Erro" line and a failed cloud connection
// are errors, an ERP connection that did not open is a warning, the rest is
// information. A bare message (Firebird's text when a station's database does
// not open) has no form to read and stays information; the method's "Erro"
// line or "DodoDodo conectado --> False" follows it.
IntegradorLineFields integradorLineFields(std::string_view line) noexcept;

}  // namespace korvo

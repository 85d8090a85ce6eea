#pragma once

// The forms of TIntegrador's log lines, each with what the journal learns
// from it.

#include <string>
#include <string_view>

#include "platform/journal.h"

namespace korvo {

// The beginnings of the log line forms. The texts are what the store's
// support reads.
inline constexpr std::string_view kLinhaMetodo = "TIntegrador --> ";
inline constexpr std::string_view kLinhaErro = "Erro --> ";
inline constexpr std::string_view kLinhaConectarMongo = "Conectar Mongo --> ";
inline constexpr std::string_view kLinhaErpConectado = "DodoDodo conectado --> ";

// One line of TIntegrador's log: the text the log file gets, and the
// priority and method the journal gets beside it, given by the code that
// writes the line rather than read back from its text.
struct IntegradorLine {
  std::string text;
  platform::JournalPriority priority = platform::JournalPriority::info;
  // One of the nine published names, never text a caller sent; empty when
  // the line names none.
  std::string_view method;

  bool operator==(const IntegradorLine&) const = default;
};

// A step of method `metodo`: information.
IntegradorLine linhaDoMetodo(std::string_view metodo, std::string_view passo);
// The error that ended method `metodo`'s work (no blank between the arrow and
// the message): an error.
IntegradorLine linhaDeErro(std::string_view metodo, std::string_view mensagem);
// A cloud connection that did not open, by its error's message: an error.
IntegradorLine linhaConectarMongo(std::string_view mensagem);
// Whether the ERP connection is open after conectarERP: a warning when not.
IntegradorLine linhaErpConectado(bool aberta);
// Any other line (the run-flag check, a station's connection text, a bare
// Firebird message whose method's "Erro" line follows): information.
IntegradorLine linhaSimples(std::string texto);

}  // namespace korvo

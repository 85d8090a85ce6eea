#pragma once

// The forms of TIntegrador's log lines, each with what the journal learns
// from it.

#include <string>
#include <string_view>

#include "platform/journal.h"

namespace korvo {

// The beginnings of the log line forms. The texts are what the store's
// support reads.
inline constexpr std::string_view kMethodPrefix = "TIntegrador --> ";
inline constexpr std::string_view kErrorPrefix = "Erro --> ";
inline constexpr std::string_view kConnectMongoPrefix = "Conectar Mongo --> ";
inline constexpr std::string_view kErpConnectedPrefix = "DodoDodo conectado --> ";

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

// A step of method `method`: information.
IntegradorLine methodLine(std::string_view method, std::string_view step);
// The error that ended method `method`'s work (no blank between the arrow and
// the message): an error.
IntegradorLine errorLine(std::string_view method, std::string_view message);
// A cloud connection that did not open, by its error's message: an error.
IntegradorLine connectMongoLine(std::string_view message);
// Whether the ERP connection is open after conectarERP: a warning when not.
IntegradorLine erpConnectedLine(bool open);
// Any other line (the run-flag check, a station's connection text, a bare
// Firebird message whose method's "Erro" line follows): information.
IntegradorLine plainLine(std::string text);

}  // namespace korvo

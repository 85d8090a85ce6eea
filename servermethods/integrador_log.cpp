/*
 * Builds TIntegrador's log lines, pairing the text for the log file with the priority and method
 * name for the journal.
 */
#include "servermethods/integrador_log.h"

#include "servermethods/published_methods.h"

namespace korvo {
namespace {

using platform::JournalPriority;

// Only a published name reaches the journal's method field, whatever a
// caller of these functions passes.
std::string_view published(std::string_view method) { return publishedMethodName(method).value_or(std::string_view()); }

}  // namespace

// The text keeps the name as passed, while the journal field is empty if that name is not
// published. For example, "korvo" and "Inicio" give "TIntegrador --> korvo --> Inicio".
IntegradorLine methodLine(std::string_view method, std::string_view step) {
  return {std::string(kMethodPrefix) + std::string(method) + " --> " + std::string(step), JournalPriority::info,
          published(method)};
}

IntegradorLine errorLine(std::string_view method, std::string_view message) {
  return {std::string(kErrorPrefix) + std::string(method) + " -->" + std::string(message), JournalPriority::error,
          published(method)};
}

IntegradorLine connectMongoLine(std::string_view message) {
  return {std::string(kConnectMongoPrefix) + std::string(message), JournalPriority::error, {}};
}

// An open connection gives "DodoDodo conectado --> True" as information, a closed one ends in
// "False" as a warning.
IntegradorLine erpConnectedLine(bool open) {
  return {std::string(kErpConnectedPrefix) + (open ? "True" : "False"),
          open ? JournalPriority::info : JournalPriority::warning,
          {}};
}

IntegradorLine plainLine(std::string text) { return {std::move(text), JournalPriority::info, {}}; }

}  // namespace korvo

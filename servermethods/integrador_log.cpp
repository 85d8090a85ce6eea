#include "servermethods/integrador_log.h"

#include "servermethods/published_methods.h"

namespace korvo {
namespace {

using platform::JournalPriority;

// Only a published name reaches the journal's method field, whatever a
// caller of these functions passes.
std::string_view published(std::string_view metodo) { return publishedMethodName(metodo).value_or(std::string_view()); }

}  // namespace

IntegradorLine linhaDoMetodo(std::string_view metodo, std::string_view passo) {
  return {std::string(kLinhaMetodo) + std::string(metodo) + " --> " + std::string(passo), JournalPriority::info,
          published(metodo)};
}

IntegradorLine linhaDeErro(std::string_view metodo, std::string_view mensagem) {
  return {std::string(kLinhaErro) + std::string(metodo) + " -->" + std::string(mensagem), JournalPriority::error,
          published(metodo)};
}

IntegradorLine linhaConectarMongo(std::string_view mensagem) {
  return {std::string(kLinhaConectarMongo) + std::string(mensagem), JournalPriority::error, {}};
}

IntegradorLine linhaErpConectado(bool aberta) {
  return {std::string(kLinhaErpConectado) + (aberta ? "True" : "False"),
          aberta ? JournalPriority::info : JournalPriority::warning,
          {}};
}

IntegradorLine linhaSimples(std::string texto) { return {std::move(texto), JournalPriority::info, {}}; }

}  // namespace korvo

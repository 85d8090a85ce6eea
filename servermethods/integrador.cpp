/*
 * Sets up the session object: it keeps the settings by reference, takes over the dependencies,
 * prepares the ERP connection with a placeholder database name, and passes log lines to the
 * injected registrar.
 */
#include "servermethods/integrador.h"

namespace korvo {
namespace {

platform::firebird::ConnectionOptions initialConnection(platform::firebird::ConnectionOptions options) {
  options.database = TIntegrador::kInitialDatabase;
  return options;
}

}  // namespace

TIntegrador::TIntegrador(const platform::Settings& settings, TIntegradorDependencias dependencies)
    : settings_(settings),
      dependencies_(std::move(dependencies)),
      Conexao(initialConnection(dependencies_.erpConnection)) {
  // Tests the member, since the parameter was moved from; a factory given by the caller is kept.
  if (!dependencies_.cloudConnection) dependencies_.cloudConnection = cloud::cloudConnectionFactory(settings_);
}

TIntegrador::~TIntegrador() = default;

void TIntegrador::registrar(const IntegradorLine& linha) const { dependencies_.registrar(linha); }

}  // namespace korvo

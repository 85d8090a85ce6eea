#include "servermethods/integrador.h"

namespace korvo {
namespace {

platform::firebird::ConnectionOptions conexaoInicial(platform::firebird::ConnectionOptions options) {
  options.database = TIntegrador::kDatabaseInicial;
  return options;
}

}  // namespace

TIntegrador::TIntegrador(const platform::Settings& settings, TIntegradorDependencias dependencias)
    : settings_(settings), dependencies_(std::move(dependencias)), Conexao(conexaoInicial(dependencies_.conexaoERP)) {
  if (!dependencies_.conexaoCloud) dependencies_.conexaoCloud = cloud::cloudConnectionFactory(settings_);
}

TIntegrador::~TIntegrador() = default;

void TIntegrador::registrar(const IntegradorLine& linha) const { dependencies_.registrar(linha); }

}  // namespace korvo

#include "servermethods/integrador.h"

namespace korvo {
namespace {

platform::firebird::ConnectionOptions conexaoInicial(platform::firebird::ConnectionOptions options) {
  options.database = TIntegrador::kDatabaseInicial;
  return options;
}

}  // namespace

TIntegrador::TIntegrador(const platform::Settings& settings, TIntegradorDependencias dependencias)
    : settings_(settings),
      dependencias_(std::move(dependencias)),
      Conexao(conexaoInicial(dependencias_.conexaoERP)) {
  if (!dependencias_.conexaoCloud) dependencias_.conexaoCloud = cloud::cloudConnectionFactory(settings_);
}

TIntegrador::~TIntegrador() = default;

void TIntegrador::registrar(std::string_view linha) const { dependencias_.registrar(linha); }

}  // namespace korvo

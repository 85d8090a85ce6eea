#include "servermethods/integrador.h"

namespace korvo {

TIntegrador::TIntegrador(const platform::Settings& settings, TIntegradorCloud nuvem)
    : settings_(settings), cloud_(std::move(nuvem)) {
  if (!cloud_.conexao) cloud_.conexao = cloud::cloudConnectionFactory(settings_);
}

TIntegrador::~TIntegrador() = default;

}  // namespace korvo

#include "servermethods/integrador.h"

namespace korvo {

TIntegrador::TIntegrador(const platform::Settings& settings) : settings_(settings) {}

TIntegrador::~TIntegrador() = default;

}  // namespace korvo

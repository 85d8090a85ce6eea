#pragma once

namespace korvo::core {

class TControllerVersaoSistema {
 public:
  // Brings the local configuration database to the current schema version.
  static void AtualizarBancoDados();
};

}  // namespace korvo::core

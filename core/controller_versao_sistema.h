#pragma once

namespace korvo::core {

class TFrmDM;

class TControllerVersaoSistema {
 public:
  explicit TControllerVersaoSistema(TFrmDM& dm) : dm_(dm) {}

  // Brings the local configuration database of `dm` to the current schema version.
  // NOLINTNEXTLINE(readability-identifier-naming): the original's name
  void AtualizarBancoDados();

 private:
  TFrmDM& dm_;
};

}  // namespace korvo::core

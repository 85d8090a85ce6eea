#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvo::cloud {

// The answer of the returned-cheque method: how many of a customer's cheques
// came back.
struct TChequeDevolvidoClass {
  std::string FTipo;       // the caller's person type
  std::string FInscricao;  // the caller's registration number
  std::int32_t FTotalCheques = 0;
  std::int32_t FChequesDevolvidos = 0;
  std::string FErro;  // callers expect the member, always written empty

  std::string ToJsonString() const;
  static TChequeDevolvidoClass FromJsonString(std::string_view json);
  friend bool operator==(const TChequeDevolvidoClass&, const TChequeDevolvidoClass&) = default;
};

}  // namespace korvo::cloud

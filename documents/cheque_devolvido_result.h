#pragma once

#include <boost/describe/class.hpp>

#include <cstdint>
#include <string>
#include <string_view>

#include "documents/record_json.h"

namespace korvo::documents {

// The answer of the returned-cheque method: how many of a customer's cheques
// came back. FTipo and FInscricao echo the caller's person type and
// registration number; callers expect FErro, always written empty.
struct TChequeDevolvidoClass {
  std::string FTipo;
  std::string FInscricao;
  std::int32_t FTotalCheques = 0;
  std::int32_t FChequesDevolvidos = 0;
  std::string FErro;

  std::string ToJsonString() const { return RecordJson<TChequeDevolvidoClass>::write(*this); }
  static TChequeDevolvidoClass FromJsonString(std::string_view json) {
    return RecordJson<TChequeDevolvidoClass>::read(json);
  }
  friend bool operator==(const TChequeDevolvidoClass&, const TChequeDevolvidoClass&) = default;
};
BOOST_DESCRIBE_STRUCT(TChequeDevolvidoClass, (), (FTipo, FInscricao, FTotalCheques, FChequesDevolvidos, FErro))

}  // namespace korvo::documents

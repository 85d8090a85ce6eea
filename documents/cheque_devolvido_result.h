#pragma once

#include <string>
#include <string_view>

#include "documents/record_table.h"

namespace korvo::documents {

// The answer of the returned-cheque method: how many of a customer's cheques
// came back. FTipo and FInscricao echo the caller's person type and
// registration number; callers expect FErro, always written empty.
#define KORVO_CLOUD_TChequeDevolvidoClass(F) \
  F(TEXT, FTipo) F(TEXT, FInscricao) F(INT32, FTotalCheques) F(INT32, FChequesDevolvidos) F(TEXT, FErro)

struct TChequeDevolvidoClass {
  KORVO_CLOUD_TChequeDevolvidoClass(KORVO_CLOUD_DECLARE)

  std::string ToJsonString() const;
  static TChequeDevolvidoClass FromJsonString(std::string_view json);
  friend bool operator==(const TChequeDevolvidoClass&, const TChequeDevolvidoClass&) = default;
};

}  // namespace korvo::documents

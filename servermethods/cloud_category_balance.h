#pragma once

#include <cstdint>
#include <functional>

#include "core/model_estacao.h"
#include "documents/categoria_financeira_result.h"

namespace korvo {

// What the cloud part of a category-balance method hands its ERP part for
// one serving station: the cloud's reply and the largest number of days
// overdue that the filter found in the ERP database (FDiasVencimentoMatriz).
struct CloudCategoryBalance {
  documents::TCategoriaFinSaldoRootClass reply;
  std::int32_t diasVencimentoMatriz = 0;
};
using CloudCategoryPart = std::function<CloudCategoryBalance(const core::TModelEstacao&)>;

}  // namespace korvo

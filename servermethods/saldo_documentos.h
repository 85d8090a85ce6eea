#pragma once

// The pure steps of the balance methods: the cloud filter built from the ERP
// branch rows, and the merge of the ERP rows with the cloud's reply into the
// answer document. No connection is touched here, so every rule can be
// checked without a server.

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "documents/categoria_financeira_result.h"
#include "documents/categoria_financeira_root.h"
#include "documents/filtros_cloud.h"
#include "erp/erp_reads.h"
#include "platform/money.h"

namespace korvo {

// The caller's branch code: a decimal integer with an optional sign that fits
// 32 bits. Anything else (empty text included) throws korvo::Error
// "'<text>' is not a valid integer value".
std::int32_t callerBranch(std::string_view Filial);

// A category of the ERP as the answer documents carry it; FCTF_APE stays
// empty, as only the register reads it.
inline documents::TCategoriaFinanceiraClass documentCategory(const erp::CategoriaFinanceiraRow& row) {
  documents::TCategoriaFinanceiraClass categoria;
  categoria.FCTF_COD = static_cast<std::int32_t>(row.cod);
  categoria.FCTF_NOM = row.nom;
  categoria.FCTF_CKL = row.ckl;
  categoria.FCTF_LIM = row.lim;
  categoria.FCTF_CKD = row.ckd;
  categoria.FCTF_DIA = static_cast<std::int32_t>(row.dia);
  categoria.FCTF_PAD = row.pad;
  categoria.FCTF_BCS = row.bcs;
  categoria.FCTF_LCR = row.lcr;
  categoria.FCTF_LCC = row.lcc;
  categoria.FCTF_LCVC = row.lcvc;
  return categoria;
}

// The category-balance filter and the largest number of days overdue that it
// found among the branches (FDiasVencimentoMatriz).
struct CategoryFilter {
  documents::TLibFiltrosCategoriaFinanceira filter;
  std::int32_t diasVencimentoMatriz = 0;
};

// One filter entry per branch row, in row order, each with `RetornoLista`;
// the grace days of the first row (0 without rows). Throws as
// callerBranch for a `Filial` that is not a decimal integer.
CategoryFilter montarFiltro(const std::vector<erp::FilialDoFiltroRow>& branches, std::string_view Tipo,
                            std::string_view Inscricao, std::string_view Filial, std::string_view Contrato,
                            std::int32_t RetornoLista);

// The instalment-credit filter: contract, type and number, one entry per
// active branch; its own branch and every entry's RetornoLista stay 0.
documents::TLibFiltrosCategoriaFinanceira instalmentFilter(const std::vector<erp::FilialCaixaRow>& branches,
                                                           std::string_view Contrato, std::string_view Tipo,
                                                           std::string_view Inscricao);

// The message of a cloud reply that holds no balance entry where one is needed.
inline constexpr std::string_view kCloudReplyWithoutEntry =
    "A resposta da nuvem não tem nenhuma entrada em categoriaFinanceira";

// The reply's first balance entry, the one the single-figure balances use.
// Throws korvo::Error (kCloudReplyWithoutEntry) when the reply has none.
const documents::TCategoriaFinanceiraSaldoClass& firstCloudEntry(
    const documents::TCategoriaFinSaldoRootClass& cloudReply);

// Category balance: the ERP row plus the first entry of the cloud reply, the
// larger of the two days-overdue figures. Throws korvo::Error
// (kCloudReplyWithoutEntry) when the reply has no entry.
documents::TCategoriaFinanceiraRootClass categoryBalanceDocument(
    const erp::SaldoCategoriaRow& local, const documents::TCategoriaFinSaldoRootClass& cloudReply,
    std::int32_t diasVencimentoMatriz, std::string_view Tipo, std::string_view Inscricao);

// A cloud branch entry's amounts as the branch map keeps them.
struct BranchAmounts {
  double cheques = 0;
  double receivables = 0;
  double consigned = 0;
};
using BranchAmountsMap = std::map<std::int32_t, BranchAmounts>;

// Every entry of the reply under its branch; a later entry for the same
// branch replaces the earlier one.
BranchAmountsMap branchAmountsOf(const documents::TCategoriaFinSaldoRootClass& cloudReply);

// A map amount back as money, to the nearest ten-thousandth (ties to even):
// every money value that went in comes back unchanged.
Money moneyFromMap(double value);

// Category balance by branch: the ERP branches in row order, each with the
// map's amounts for it added; then the branches only the map holds, in code
// order; totals over all of them; the crediário figures of the category row
// plus the reply's.
documents::TCategoriaFinanceiraRootClass branchBalanceDocument(const std::vector<erp::SaldoFilialRow>& branches,
                                                               const erp::CrediarioCategoriaRow& categoria,
                                                               const BranchAmountsMap& amounts,
                                                               const documents::TCategoriaFinSaldoRootClass& cloudReply,
                                                               std::int32_t diasVencimentoMatriz, std::string_view Tipo,
                                                               std::string_view Inscricao);

// Customer credit balance: the local open balance plus the first entry's
// "saldoReceber". Throws korvo::Error (kCloudReplyWithoutEntry) when the reply has
// no entry.
documents::TCategoriaFinanceiraRootClass creditBalanceDocument(Money localReceivable,
                                                               const documents::TCategoriaFinSaldoRootClass& cloudReply,
                                                               std::string_view Tipo, std::string_view Inscricao);

}  // namespace korvo

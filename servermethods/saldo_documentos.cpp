/*
 * Builds the cloud filters from the ERP's branch rows, then merges the cloud's reply with the
 * ERP's figures into the answer document. The document builders share one shape: identify the
 * customer, add local and cloud amounts, move the customer into a root document. Category and
 * credit balances read the reply's first entry. The balance by branch works on a map that
 * branchAmountsOf fills beforehand, where amounts travel as double and return to Money through
 * moneyFromMap.
 */
#include "servermethods/saldo_documentos.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "platform/decimal.h"
#include "platform/error.h"

namespace korvo {
namespace {

// Fills in the identity alone; the amounts keep their defaults until the document builder sets
// those it has.
documents::TClienteClass customerOf(std::string_view Tipo, std::string_view Inscricao) {
  documents::TClienteClass customer;
  customer.FCOL_TIP = std::string(Tipo);
  customer.FCOL_INF = std::string(Inscricao);
  return customer;
}

// Refuses a value that does not fit instead of letting the cast change it: 2147483647 passes,
// 2147483648 throws.
std::int32_t toInt32(std::int64_t value) {
  using Limits = std::numeric_limits<std::int32_t>;
  if (value < Limits::min() || value > Limits::max()) throw Error("Value out of range: " + std::to_string(value));
  return static_cast<std::int32_t>(value);
}

}  // namespace

// The reference points into cloudReply, so the reply must outlive its use.
const documents::TCategoriaFinanceiraSaldoClass& firstCloudEntry(
    const documents::TCategoriaFinSaldoRootClass& cloudReply) {
  if (cloudReply.FCategoriaFinanceira.empty()) throw Error(std::string(kCloudReplyWithoutEntry));
  return cloudReply.FCategoriaFinanceira.front();
}

std::int32_t callerBranch(std::string_view Filial) {
  const auto value = parseDecimal<std::int32_t>(Filial);
  if (!value) throw Error("'" + std::string(Filial) + "' is not a valid integer value");
  return *value;
}

CategoryFilter montarFiltro(const std::vector<erp::FilialDoFiltroRow>& branches, std::string_view Tipo,
                            std::string_view Inscricao, std::string_view Filial, std::string_view Contrato,
                            std::int32_t RetornoLista) {
  CategoryFilter result;
  auto& filter = result.filter;
  filter.FContrato = std::string(Contrato);
  filter.FTipo = std::string(Tipo);
  filter.FInscricao = std::string(Inscricao);
  filter.FFilial = callerBranch(Filial);
  // front() on an empty vector is undefined, so the test for rows has to come first.
  filter.FCategoriaDia = branches.empty() ? 0 : toInt32(branches.front().ctfDia);
  for (const auto& branch : branches) {
    documents::TLibCategoriaFinanceiraSaldo entry;
    entry.FFilial = toInt32(branch.fil);
    entry.FDataCaixa = branch.ultimoCaixa;
    entry.FPeriodoCaixa = toInt32(branch.ultimoPeriodo);
    entry.FRetornoLista = RetornoLista;
    filter.FCategoriaFinanceiraSaldo.push_back(entry);
    // A running maximum that starts at 0: rows with 5, 12 and 3 leave 12, and rows with nothing
    // above 0 leave 0.
    if (branch.vencimento > result.diasVencimentoMatriz) result.diasVencimentoMatriz = toInt32(branch.vencimento);
  }
  return result;
}

documents::TLibFiltrosCategoriaFinanceira instalmentFilter(const std::vector<erp::FilialCaixaRow>& branches,
                                                           std::string_view Contrato, std::string_view Tipo,
                                                           std::string_view Inscricao) {
  documents::TLibFiltrosCategoriaFinanceira filter;
  filter.FContrato = std::string(Contrato);
  filter.FTipo = std::string(Tipo);
  filter.FInscricao = std::string(Inscricao);
  for (const auto& branch : branches) {
    documents::TLibCategoriaFinanceiraSaldo entry;
    entry.FFilial = toInt32(branch.fil);
    entry.FDataCaixa = branch.ultimoCaixa;
    entry.FPeriodoCaixa = toInt32(branch.ultimoPeriodo);
    filter.FCategoriaFinanceiraSaldo.push_back(entry);
  }
  return filter;
}

documents::TCategoriaFinanceiraRootClass categoryBalanceDocument(
    const erp::SaldoCategoriaRow& local, const documents::TCategoriaFinSaldoRootClass& cloudReply,
    std::int32_t diasVencimentoMatriz, std::string_view Tipo, std::string_view Inscricao) {
  // Fetched before anything is built, so a reply without an entry throws here and no half-filled
  // document exists.
  const auto& balance = firstCloudEntry(cloudReply);
  auto customer = customerOf(Tipo, Inscricao);
  customer.FReceber = local.receber + balance.FSaldoReceber;
  customer.FCheque = local.cheque + balance.FSaldoCheque;
  customer.FConsignado = local.consignado + balance.FSaldoConsignado;
  // The figures are compared, not added: 10 from the cloud and 15 from the ERP give 15.
  customer.FDiasVencimento = std::max(cloudReply.FDiasVencimento, diasVencimentoMatriz);
  documents::TCategoriaFinanceiraRootClass document;
  document.FCategoriaFinanceira.push_back(documentCategory(local.categoria));
  document.FCliente.push_back(std::move(customer));
  return document;
}

BranchAmountsMap branchAmountsOf(const documents::TCategoriaFinSaldoRootClass& cloudReply) {
  BranchAmountsMap amounts;
  for (const auto& entry : cloudReply.FCategoriaFinanceira) {
    // The values fill BranchAmounts by position, so their order must stay cheques, receivables,
    // consigned as the struct declares them; a swap would still compile.
    amounts[entry.FFilial] = {entry.FSaldoCheque.toDouble(), entry.FSaldoReceber.toDouble(),
                              entry.FSaldoConsignado.toDouble()};
  }
  return amounts;
}

Money moneyFromMap(double value) {
  // Counts the amount in Money's own units. If the product lands a hair under a whole number,
  // floor drops to the unit below, the remainder is close to 1 and the rounding step restores the
  // intended unit.
  const double units = value * static_cast<double>(Money::kScale);
  // The bound lies just under 2^63, about 9.223e18, so the cast to a 64-bit integer below stays
  // defined. NaN and infinity are refused by the first test.
  if (!std::isfinite(units) || std::fabs(units) >= 9.2e18) throw Error("Money value out of range");
  // To the nearest ten-thousandth, a tie to the even one.
  auto rounded = std::floor(units);
  const auto remainder = units - rounded;
  // On a tie the floor is kept if even: 2.5 units give 2 and 3.5 give 4. Negative ties follow the
  // same rule, as -2.5 has floor -3, which is odd, and becomes -2.
  if (remainder > 0.5 || (remainder == 0.5 && std::fmod(rounded, 2.0) != 0.0)) rounded += 1.0;
  return Money::fromUnits(static_cast<std::int64_t>(rounded));
}

documents::TCategoriaFinanceiraRootClass branchBalanceDocument(const std::vector<erp::SaldoFilialRow>& branches,
                                                               const erp::CrediarioCategoriaRow& categoria,
                                                               const BranchAmountsMap& amounts,
                                                               const documents::TCategoriaFinSaldoRootClass& cloudReply,
                                                               std::int32_t diasVencimentoMatriz, std::string_view Tipo,
                                                               std::string_view Inscricao) {
  auto customer = customerOf(Tipo, Inscricao);
  // Adds to the totals and to the branch list in one step, so the customer's totals match the
  // branches listed. It must be called after a branch's cloud amounts are in, and before customer
  // is moved away.
  const auto accumulate = [&customer](const documents::TFilialClass& branch) {
    customer.FReceber += branch.FReceber;
    customer.FCheque += branch.FCheque;
    customer.FConsignado += branch.FConsignado;
    customer.FFilial.push_back(branch);
  };

  std::set<std::int32_t> erpBranches;
  for (const auto& row : branches) {
    documents::TFilialClass branch;
    branch.FFIL_COD = toInt32(row.fil);
    branch.FReceber = row.receber;
    branch.FCheque = row.cheque;
    branch.FConsignado = row.consignado;
    // A branch the map does not hold keeps its ERP amounts as they are.
    if (const auto cloudBranch = amounts.find(branch.FFIL_COD); cloudBranch != amounts.end()) {
      branch.FReceber += moneyFromMap(cloudBranch->second.receivables);
      branch.FCheque += moneyFromMap(cloudBranch->second.cheques);
      branch.FConsignado += moneyFromMap(cloudBranch->second.consigned);
    }
    erpBranches.insert(branch.FFIL_COD);
    accumulate(branch);
  }

  // incluirFiliaisCloud: the branches only the cloud knows, after the ERP's.
  for (const auto& [code, balance] : amounts) {
    // Skips the branches already merged above, whose cloud amounts would otherwise count twice.
    // With ERP branches 1 and 2 and cloud branches 2 and 3, the list is 1, 2, 3, and branch 2
    // carries both sides' amounts.
    if (erpBranches.contains(code)) continue;
    documents::TFilialClass branch;
    branch.FFIL_COD = code;
    branch.FReceber = moneyFromMap(balance.receivables);
    branch.FCheque = moneyFromMap(balance.cheques);
    branch.FConsignado = moneyFromMap(balance.consigned);
    accumulate(branch);
  }

  customer.FDiasVencimento = std::max(cloudReply.FDiasVencimento, diasVencimentoMatriz);
  customer.FCrediarioVencido = categoria.vencido + cloudReply.FCrediarioVencido;
  customer.FCrediarioAVencer = categoria.aVencer + cloudReply.FCrediarioAVencer;
  customer.FCrediarioEmitido = categoria.emitidos + cloudReply.FCrediarioEmitido;
  customer.FCrediarioPago = categoria.pagos + cloudReply.FCrediarioPago;
  // This one is taken from the cloud alone, with no ERP figure to add.
  customer.FPagamentoLocal = cloudReply.FPagamentoLocal;

  documents::TCategoriaFinanceiraRootClass document;
  document.FCategoriaFinanceira.push_back(documentCategory(categoria.categoria));
  document.FCliente.push_back(std::move(customer));
  return document;
}

documents::TCategoriaFinanceiraRootClass creditBalanceDocument(Money localReceivable,
                                                               const documents::TCategoriaFinSaldoRootClass& cloudReply,
                                                               std::string_view Tipo, std::string_view Inscricao) {
  const auto& balance = firstCloudEntry(cloudReply);
  auto customer = customerOf(Tipo, Inscricao);
  // The receivable is the one amount set here; cheques, consigned goods and days overdue keep
  // their defaults.
  customer.FReceber = localReceivable + balance.FSaldoReceber;
  documents::TCategoriaFinanceiraRootClass document;  // no category entry
  document.FCliente.push_back(std::move(customer));
  return document;
}

}  // namespace korvo

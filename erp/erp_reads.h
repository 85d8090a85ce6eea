#pragma once

// Runs the integration methods' ERP statements (erp_sql.h) and hands back
// plain row records, so that the methods deal in values, not in columns.
//
// Each function takes the statement object the method owns: it closes it,
// gives it the text, and runs it. On a closed connection the statement opens
// the connection with the "DATABASE" it holds at that moment. Errors are the
// layer's (korvo::Error, FirebirdError with the server's text).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/date_time.h"
#include "platform/firebird/query.h"
#include "platform/money.h"

namespace korvo::erp {

// One row of CATEGORIAFINANCEIRA. Text columns are read as text (NULL gives
// empty text), the code and the grace days as integers and the limit as money
// (NULL gives 0). Only the register reads CTF_APE; in the balance statements'
// rows `ape` stays empty.
struct CategoriaFinanceiraRow {
  std::int64_t cod = 0;
  std::string ape;
  std::string nom;
  std::string ckl;
  Money lim;
  std::string ckd;
  std::int64_t dia = 0;
  std::string pad;
  std::string bcs;
  std::string lcr;
  std::string lcc;
  std::string lcvc;

  friend bool operator==(const CategoriaFinanceiraRow&, const CategoriaFinanceiraRow&) = default;
};

// Every category when `inscricao` is empty (then `tipo` is not looked at);
// otherwise the category of each CLIENTE row of the customer with that type
// and number. Rows in the order the database returns them.
std::vector<CategoriaFinanceiraRow> readFinancialCategories(platform::firebird::Query& query, std::string_view tipo,
                                                            std::string_view inscricao);

// How many cheques of company 1 the customer has, and how many came back.
struct ChequesCliente {
  std::int64_t total = 0;
  std::int64_t devolvidos = 0;

  friend bool operator==(const ChequesCliente&, const ChequesCliente&) = default;
};

ChequesCliente readReturnedCheques(platform::firebird::Query& query, std::string_view tipo, std::string_view inscricao);

// One active branch of company 1 with a FIL_SEN, as the category-balance
// filter sends it: last cash date (1 January 2000 without any), last cash
// period on that date, the customer's grace days, and the largest number of
// days overdue among the customer's open receivables there that the cloud
// does not hold yet (0 when none).
struct FilialDoFiltroRow {
  std::int64_t fil = 0;
  DateTime ultimoCaixa;
  std::int64_t ultimoPeriodo = 0;
  std::int64_t ctfDia = 0;
  std::int64_t vencimento = 0;

  friend bool operator==(const FilialDoFiltroRow&, const FilialDoFiltroRow&) = default;
};

std::vector<FilialDoFiltroRow> readFilterBranches(platform::firebird::Query& query, std::string_view tipo,
                                                  std::string_view inscricao);

// The customer's category with open receivables, cheques and consignment of
// company 1. Several rows (no order is asked for): the first; none: zeros and
// empty texts.
struct SaldoCategoriaRow {
  CategoriaFinanceiraRow categoria;
  Money receber;
  Money cheque;
  Money consignado;

  friend bool operator==(const SaldoCategoriaRow&, const SaldoCategoriaRow&) = default;
};

SaldoCategoriaRow readCategoryBalance(platform::firebird::Query& query, std::string_view tipo,
                                      std::string_view inscricao);

// The customer's totals at one active branch where there is anything.
struct SaldoFilialRow {
  std::int64_t fil = 0;
  Money receber;
  Money cheque;
  Money consignado;

  friend bool operator==(const SaldoFilialRow&, const SaldoFilialRow&) = default;
};

// `sql` is the branch statement of the balance by branch (branchBalanceSql).
std::vector<SaldoFilialRow> readBranchBalances(platform::firebird::Query& query, std::string sql);

// The customer's category with the instalment-credit sums over receivables
// with a REC_DTE. The first row; none: zeros and empty texts.
struct CrediarioCategoriaRow {
  CategoriaFinanceiraRow categoria;
  Money vencido;
  Money aVencer;
  Money emitidos;
  Money pagos;

  friend bool operator==(const CrediarioCategoriaRow&, const CrediarioCategoriaRow&) = default;
};

// `sql` is the category statement of the balance by branch (categoryCreditSql).
CrediarioCategoriaRow readCategoryCredit(platform::firebird::Query& query, std::string sql);

// The open receivables balance of the first COLABORADOR row with that type
// and number (0 when there is none).
Money readCustomerReceivables(platform::firebird::Query& query, std::string_view tipo, std::string_view inscricao);

// Every active branch of company 1 with a FIL_SEN, with its last cash date
// and period.
struct FilialCaixaRow {
  std::int64_t fil = 0;
  DateTime ultimoCaixa;
  std::int64_t ultimoPeriodo = 0;

  friend bool operator==(const FilialCaixaRow&, const FilialCaixaRow&) = default;
};

std::vector<FilialCaixaRow> readActiveBranches(platform::firebird::Query& query);

// The key of one receivable of company 1, with the cloud identifier to give it.
struct ReceberGuid {
  std::int32_t fil = 0;
  DateTime dta;
  std::int32_t per = 0;
  std::int32_t mcx = 0;
  std::int32_t par = 0;
  std::int32_t guid = 0;
};

// Sets REC_GUID of the receivable that `entrada` names, only while it has
// none. Runs in the connection's transaction when one is in progress.
void writeReceivableGuid(platform::firebird::Query& query, const ReceberGuid& entrada);

// Clears REC_GUID of every receivable of company 1 that carries `guid`.
void clearReceivableGuid(platform::firebird::Query& query, std::int32_t guid);

}  // namespace korvo::erp

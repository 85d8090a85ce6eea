/*
 * Runs ERP statements on a Query lent by the caller and copies the answers into plain structs.
 * Each read goes through reopen, then takes every row, the first row, or fields straight from the
 * query; the two functions at the end bind parameters and execute instead. All of them replace the
 * statement the Query held, so a caller must be done with an earlier result before the next call.
 */
#include "erp/erp_reads.h"

#include "erp/erp_sql.h"

namespace korvo::erp {
namespace {

using platform::firebird::Query;
using platform::firebird::Row;

// Bound as REC_EMP by both writes below, so callers do not choose it.
constexpr std::int64_t kCompany = 1;

// Closes the previous result before the text changes, which lets one Query serve read after read.
void reopen(Query& query, std::string sql) {
  query.close();
  query.setSql(std::move(sql));
  query.open();
}

// The columns a category has in both readings; the register also reads CTF_APE.
CategoriaFinanceiraRow categoryColumns(const Row& row) {
  CategoriaFinanceiraRow categoria;
  categoria.cod = row.field("CTF_COD").asInteger();
  categoria.nom = row.field("CTF_NOM").asText();
  categoria.ckl = row.field("CTF_CKL").asText();
  categoria.lim = row.field("CTF_LIM").asMoney();
  categoria.ckd = row.field("CTF_CKD").asText();
  categoria.dia = row.field("CTF_DIA").asInteger();
  categoria.pad = row.field("CTF_PAD").asText();
  categoria.bcs = row.field("CTF_BCS").asText();
  categoria.lcr = row.field("CTF_LCR").asText();
  categoria.lcc = row.field("CTF_LCC").asText();
  categoria.lcvc = row.field("CTF_LCVC").asText();
  return categoria;
}

// Used by readFinancialCategories alone; the balance and credit reads call categoryColumns and so
// do not need CTF_APE in their SQL.
CategoriaFinanceiraRow categoryWithNickname(const Row& row) {
  auto categoria = categoryColumns(row);
  categoria.ape = row.field("CTF_APE").asText();
  return categoria;
}

// Calls read once for each row, in result order; a result without rows gives an empty vector.
template <class Record, class Read>
std::vector<Record> everyRow(const Query& query, Read read) {
  const auto& rows = query.result();
  std::vector<Record> records;
  records.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) records.push_back(read(rows.row(i)));
  return records;
}

}  // namespace

std::vector<FilialDoFiltroRow> readFilterBranches(Query& query, std::string_view tipo, std::string_view inscricao) {
  reopen(query, branchFilterSql(tipo, inscricao));
  return everyRow<FilialDoFiltroRow>(query, [](const Row& row) {
    // Filled by position, so the order must match the struct's declaration: two swapped integer
    // columns would still compile.
    return FilialDoFiltroRow{row.field("FIL_COD").asInteger(), row.field("ULTIMOCAIXA").asDateTime(),
                             row.field("ULTIMOPER").asInteger(), row.field("CTF_DIA").asInteger(),
                             row.field("VENCIMENTO").asInteger()};
  });
}

SaldoCategoriaRow readCategoryBalance(Query& query, std::string_view tipo, std::string_view inscricao) {
  reopen(query, categoryBalanceSql(tipo, inscricao));
  // Without a row there is no row(0) to read, so a value-initialised result is returned instead.
  if (query.eof()) return {};
  const auto row = query.result().row(0);
  return {categoryColumns(row), row.field("RECEBER").asMoney(), row.field("CHEQUE").asMoney(),
          row.field("CONSIGNADO").asMoney()};
}

// The caller brings the statement, which must select FIL_COD, TOTAL_RECEBER, TOTAL_CHEQUE and
// CONSIGNADO under exactly these names.
std::vector<SaldoFilialRow> readBranchBalances(Query& query, std::string sql) {
  reopen(query, std::move(sql));
  return everyRow<SaldoFilialRow>(query, [](const Row& row) {
    return SaldoFilialRow{row.field("FIL_COD").asInteger(), row.field("TOTAL_RECEBER").asMoney(),
                          row.field("TOTAL_CHEQUE").asMoney(), row.field("CONSIGNADO").asMoney()};
  });
}

// The statement must select the columns that categoryColumns reads besides the four amounts below;
// rows after the first are ignored.
CrediarioCategoriaRow readCategoryCredit(Query& query, std::string sql) {
  reopen(query, std::move(sql));
  if (query.eof()) return {};
  const auto row = query.result().row(0);
  return {categoryColumns(row), row.field("CREDIARIO_VENCIDO").asMoney(), row.field("A_VENCER").asMoney(),
          row.field("EMITIDOS").asMoney(), row.field("PAGOS").asMoney()};
}

Money readCustomerReceivables(Query& query, std::string_view tipo, std::string_view inscricao) {
  reopen(query, customerReceivablesSql(tipo, inscricao));
  return query.field("RECEBER").asMoney();  // a query without rows reads as 0
}

std::vector<FilialCaixaRow> readActiveBranches(Query& query) {
  reopen(query, activeBranchesSql());
  return everyRow<FilialCaixaRow>(query, [](const Row& row) {
    return FilialCaixaRow{row.field("FIL_COD").asInteger(), row.field("ULTIMOCAIXA").asDateTime(),
                          row.field("ULTIMOPER").asInteger()};
  });
}

std::vector<CategoriaFinanceiraRow> readFinancialCategories(Query& query, std::string_view tipo,
                                                            std::string_view inscricao) {
  // An empty inscricao switches to the statement that takes no customer, and tipo then goes
  // unused.
  reopen(query, inscricao.empty() ? allCategoriesSql() : customerCategorySql(tipo, inscricao));
  return everyRow<CategoriaFinanceiraRow>(query, categoryWithNickname);
}

ChequesCliente readReturnedCheques(Query& query, std::string_view tipo, std::string_view inscricao) {
  reopen(query, returnedChequesSql(tipo, inscricao));
  // The aggregate always answers one row; a sum of no rows is NULL, read as 0.
  return {query.field("TOTAL").asInteger(), query.field("DEVOLVIDO").asInteger()};
}

void writeReceivableGuid(Query& query, const ReceberGuid& entrada) {
  query.close();
  // The statement is set before the binding because the parameters belong to it. guid is the value
  // to store, while the other members and kCompany identify the receivable. No transaction call is
  // made here or in clearReceivableGuid.
  query.setSql(receivableGuidUpdateSql());
  query.setInteger("REC_GUID", entrada.guid);
  query.setInteger("REC_EMP", kCompany);
  query.setInteger("REC_FIL", entrada.fil);
  query.setDateTime("REC_DTA", entrada.dta);
  query.setInteger("REC_PER", entrada.per);
  query.setInteger("REC_MCX", entrada.mcx);
  query.setInteger("REC_PAR", entrada.par);
  query.execute();
}

// Needs no ERP key: guid says what to clear here, where in writeReceivableGuid it is the value
// written.
void clearReceivableGuid(Query& query, std::int32_t guid) {
  query.close();
  query.setSql(receivableGuidRemoveSql());
  query.setInteger("REC_EMP", kCompany);
  query.setInteger("REC_GUID", guid);
  query.execute();
}

}  // namespace korvo::erp

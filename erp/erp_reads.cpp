#include "erp/erp_reads.h"

#include "erp/erp_sql.h"

namespace korvo::erp {
namespace {

using platform::firebird::Query;
using platform::firebird::Row;

constexpr std::int64_t kEmpresa = 1;

void abrir(Query& query, std::string sql) {
  query.close();
  query.setSql(std::move(sql));
  query.open();
}

CategoriaFinanceiraRow categoriaDe(const Row& row) {
  CategoriaFinanceiraRow categoria;
  categoria.cod = row.field("CTF_COD").asInteger();
  categoria.ape = row.field("CTF_APE").asText();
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

}  // namespace

std::vector<CategoriaFinanceiraRow> lerCategoriasFinanceiras(Query& query, std::string_view tipo,
                                                             std::string_view inscricao) {
  abrir(query, inscricao.empty() ? allCategoriesSql() : customerCategorySql(tipo, inscricao));
  const auto& rows = query.result();
  std::vector<CategoriaFinanceiraRow> categorias;
  categorias.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) categorias.push_back(categoriaDe(rows.row(i)));
  return categorias;
}

ChequesCliente lerChequesDevolvidos(Query& query, std::string_view tipo, std::string_view inscricao) {
  abrir(query, returnedChequesSql(tipo, inscricao));
  // The aggregate always answers one row; a sum of no rows is NULL, read as 0.
  return {query.field("TOTAL").asInteger(), query.field("DEVOLVIDO").asInteger()};
}

void gravarReceberGuid(Query& query, const ReceberGuid& entrada) {
  query.close();
  query.setSql(receivableGuidUpdateSql());
  query.setInteger("REC_GUID", entrada.guid);
  query.setInteger("REC_EMP", kEmpresa);
  query.setInteger("REC_FIL", entrada.fil);
  query.setDateTime("REC_DTA", entrada.dta);
  query.setInteger("REC_PER", entrada.per);
  query.setInteger("REC_MCX", entrada.mcx);
  query.setInteger("REC_PAR", entrada.par);
  query.execute();
}

void removerReceberGuid(Query& query, std::int32_t guid) {
  query.close();
  query.setSql(receivableGuidRemoveSql());
  query.setInteger("REC_EMP", kEmpresa);
  query.setInteger("REC_GUID", guid);
  query.execute();
}

}  // namespace korvo::erp

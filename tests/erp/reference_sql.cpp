// The integration methods' ERP statements as the original service sent them,
// character for character. The product's statements (erp/erp_sql.cpp) are
// written for the server's optimizer; these stay here as the reference their
// rows are compared with (erp_sql_equivalence_test.cpp) and timed against
// (bench/firebird/erp_statement_bench.cpp).
#include "tests/erp/reference_sql.h"

#include "platform/firebird/sql_literal.h"

namespace korvo::erp_testing::reference {

using erp::NamedSql;
using platform::firebird::sqlLiteral;

// Per active branch: last cash day and period, grace days, largest days overdue.
std::string branchFilterSql(std::string_view tipo, std::string_view inscricao) {
  // The inner select gives each active, licensed branch its last cash day and that day's highest
  // period. Customer and receivables are left-joined with their conditions in the on clauses; in a
  // where clause they would drop branches without a match. Such a branch has only nulls to
  // aggregate, and coalesce turns its days overdue into 0. The guid test applies to all three date
  // alternatives, control type 2 included. A branch without cash records has a null period, so
  // there only a receivable date after 2000-01-01 or control type 2 lets a row in.
  return std::string(
             "select FIL_COD, ULTIMOCAIXA, ULTIMOPER,        max((select CTF_DIA         from CLIENTE         ") +
         "inner join CATEGORIAFINANCEIRA on CTF_EMP = CLI_EMP and CTF_COD = CLI_CTF         where CLI_EMP = FIL_EMP    "
         "       and CLI_COL = COL_COD)) as CTF_DIA,       " +
         "max(coalesce(cast('NOW' as date) - (REC_DTV),0)) as VENCIMENTO from (select FIL_EMP, FIL_COD,               "
         "coalesce((select max(CXA_DTA)                " +
         "from CAIXA                where CXA_EMP = FILIAL.FIL_EMP                  and CXA_FIL = FILIAL.FIL_COD), "
         "cast('2000/01/01' as date)) as ULTIMOCAIXA,                " +
         "((select max(CXA_PER)                  from CAIXA                  where CXA_EMP = FILIAL.FIL_EMP            "
         "        and CXA_FIL = FILIAL.FIL_COD                    " +
         "and CXA_DTA = (select max(CXA_DTA)                                   from CAIXA                              "
         "     " +
         "where CXA_EMP = FILIAL.FIL_EMP                                     and CXA_FIL = FILIAL.FIL_COD))) as "
         "ULTIMOPER        from FILIAL        where FIL_EMP = 1          " +
         "and FIL_SEN is not null          and FIL_SIT = 'A' )left outer join COLABORADOR on COL_TIP = " +
         sqlLiteral(tipo) + " and COL_INF = " + sqlLiteral(inscricao) + " " +
         "left outer join RECEBER on REC_EMP = FIL_EMP and REC_COL = COL_COD " + "  and REC_SLD > 0 " +
         "  and REC_FIL = FIL_COD " + "  and 'NOW' > REC_DTV " + "  and (((REC_DTA = ULTIMOCAIXA " +
         "  and REC_PER > ULTIMOPER) " + "   or (REC_DTA > ULTIMOCAIXA)) " + "   or (REC_DTA <= cast('NOW' as date) " +
         "  and REC_CTL = 2)) and REC_GUID is null " + "group by 1,2,3 ";
}

// The customer's category with open receivables, cheques and consignment.
std::string categoryBalanceSql(std::string_view tipo, std::string_view inscricao) {
  // Cheques are summed in three parts: status 1, 4 and 6 without condition; 2 and 5 while the
  // prorogued or else the due date plus 5 days is after today, so due 4 days ago counts and 5 days
  // ago does not; 3 while CHQ_DAC is null. Consignment is cast to two decimals after summing, not
  // line by line, which can change the last cent. The inner joins mean that a customer without a
  // CLIENTE row or category gets no row.
  return std::string(
             "select COL_TIP,        COL_INF,        CTF_COD, CTF_NOM, CTF_CKL, CTF_LIM, CTF_CKD, CTF_DIA, CTF_PAD, "
             "CTF_BCS, CTF_LCR, CTF_LCC, CTF_LCVC,        ") +
         "(select coalesce(sum(REC_SLD), 0)         from RECEBER         where REC_EMP = 1           and REC_COL = "
         "COL_COD           and REC_SLD > 0) as RECEBER,        " +
         "(select coalesce(sum(CHQ_VLR), 0)         from CHEQUE         where CHQ_EMP = 1           and CHQ_COL = "
         "COL_COD           " +
         "and CHQ_STS in (1, 4, 6)) + (select coalesce(sum(CHQ_VLR), 0)                                        from "
         "CHEQUE                                        " +
         "where CHQ_EMP = 1                                          and CHQ_COL = COL_COD                             "
         "             " +
         "and CHQ_STS in (2, 5)                                          " +
         "and coalesce(CHQ_DPR, CHQ_DTV) + 5 > current_date) + (select coalesce(sum(CHQ_VLR), 0)                       "
         "                                                                         " +
         "from CHEQUE                                                                                                " +
         "where CHQ_EMP = 1                                                                                            "
         "      " +
         "and CHQ_COL = COL_COD                                                                                        "
         "          " +
         "and CHQ_STS = '3'                                                                                            "
         "      and CHQ_DAC is null) as CHEQUE,        " +
         "coalesce((select cast(sum(coalesce(ETE_QTD, 0) * coalesce(ETE_PRU, 0)) as numeric(15,2))                  "
         "from ESTOQUETERCEIROS ETE                  " +
         "where ETE_EMP = 1                    and ETE_COL = COL_COD                    and ETE_QTD > 0                "
         "    " +
         "and ETE_POP is null), 0) as CONSIGNADO from COLABORADOR inner join CLIENTE on CLI_COL = COL_COD inner join "
         "CATEGORIAFINANCEIRA on CTF_EMP = CLI_EMP and CTF_COD = CLI_CTF where COL_TIP = " +
         sqlLiteral(tipo) + "  and COL_INF = " + sqlLiteral(inscricao);
}

// Open receivables, cheques and consignment per branch.
std::string branchBalanceSql(std::string_view tipo, std::string_view inscricao) {
  // The inner select pairs the customer with every active branch of company 1 and works out the
  // three amounts per pair; the outer one adds them up by branch. Each amount is coalesced to 0
  // because a single null would make the sum in the having clause null and drop a branch that has
  // a balance. Unlike in branchFilterSql, FIL_SEN plays no part, so a branch without it can appear
  // here.
  return std::string(
             "select FIL_COD,        sum(TOTAL_RECEBER) as TOTAL_RECEBER,        sum(TOTAL_CHEQUE) as TOTAL_CHEQUE,    "
             "    sum(CONSIGNADO) as CONSIGNADO from (select FIL_COD,        ") +
         "(select coalesce(sum(REC_SLD), 0)         from RECEBER         where REC_EMP = FIL_EMP           and REC_COL "
         "= COL_COD           and REC_SLD > 0           " +
         "and REC_FIL = FIL_COD) as TOTAL_RECEBER,        (select coalesce(sum(CHQ_VLR), 0)         from CHEQUE        "
         " where CHQ_EMP = FIL_EMP           " +
         "and CHQ_FIL = FIL_COD           and CHQ_COL = COL_COD           and CHQ_STS in (1, 4, 6)) +        (select "
         "coalesce(sum(CHQ_VLR), 0)         from CHEQUE         " +
         "where CHQ_EMP = FIL_EMP           and CHQ_FIL = FIL_COD           and CHQ_COL = COL_COD           and "
         "CHQ_STS in (2, 5)           " +
         "and coalesce(CHQ_DPR, CHQ_DTV) + 5 > current_date) +        (select coalesce(sum(CHQ_VLR), 0)         from "
         "CHEQUE         where CHQ_EMP = FIL_EMP           " +
         "and CHQ_FIL = FIL_COD           and CHQ_COL = COL_COD           and CHQ_STS = '3'           and CHQ_DAC is "
         "null) as TOTAL_CHEQUE,        " +
         "coalesce((select cast(sum(coalesce(ETE_QTD, 0) * coalesce(ETE_PRU, 0)) as numeric(15,2))                  "
         "from ESTOQUETERCEIROS ETE                  " +
         "where ETE_EMP = FIL_EMP                    and ETE_COL = COL_COD                    and ETE_FIL = FIL_COD    "
         "                and ETE_QTD > 0                    " +
         "and ETE_POP is null), 0) as CONSIGNADO from FILIAL inner join COLABORADOR on COL_TIP = " + sqlLiteral(tipo) +
         "  and COL_INF = " + sqlLiteral(inscricao) + "where FIL_EMP = 1 " + "  and FIL_SIT = 'A' ) " + "group by 1 " +
         "having sum(TOTAL_RECEBER + TOTAL_CHEQUE + CONSIGNADO) > 0 ";
}

// The customer's category with the instalment-credit sums.
std::string categoryCreditSql(std::string_view tipo, std::string_view inscricao) {
  // The two iif conditions, > 0 and <= 0, are complements, so a dated balance lands in exactly one
  // of the sums. With CTF_DIA = 5, a receivable due 5 days ago gives 0 and is still to fall due; 6
  // days ago gives 1 and is overdue. Settled receivables count too, in EMITIDOS and PAGOS. The
  // REC_DTE test stands in the where clause, so a customer without any such receivable gets no
  // row. The group by numbers cover the 13 plain columns and must follow any change to the select
  // list.
  return std::string(
             "select COL_TIP, COL_INF, CTF_COD, CTF_NOM,        CTF_CKL, CTF_LIM, CTF_CKD, CTF_DIA,        CTF_PAD, "
             "CTF_BCS, CTF_LCR, CTF_LCC, CTF_LCVC,        ") +
         "coalesce(sum(iif(cast('NOW' as date) - (coalesce(REC_DPR, REC_DTV) + CTF_DIA) > 0, REC_SLD, 0)), 0) as "
         "CREDIARIO_VENCIDO,        " +
         "coalesce(sum(REC_VLR), 0) as EMITIDOS,        coalesce(sum(REC_VTP), 0) as PAGOS,        " +
         "coalesce(sum(iif(cast('NOW' as date) - (coalesce(REC_DPR, REC_DTV) + CTF_DIA) <= 0, REC_SLD,0)), 0) as "
         "A_VENCER from COLABORADOR inner join CLIENTE on CLI_EMP = 1 and CLI_COL = COL_COD             " +
         "inner join CATEGORIAFINANCEIRA on CTF_EMP = CLI_EMP and CTF_COD = CLI_CTF left outer join RECEBER on REC_EMP "
         "= CLI_EMP and COL_COD = REC_COL where COL_TIP = " +
         sqlLiteral(tipo) + "  and COL_INF = " + sqlLiteral(inscricao) + "  and REC_DTE is not null " +
         "group by 1,2,3,4,5,6,7,8,9,10,11,12,13 ";
}

// The customer's open receivables balance.
std::string customerReceivablesSql(std::string_view tipo, std::string_view inscricao) {
  // The sum is a subquery on the person found, so someone with nothing open gets a row with 0,
  // while an unknown number gets no row. CLIENTE is not joined, so a category is not needed here.
  // The std::string around the first piece is what lets + join the rest, since two literals cannot
  // be added.
  return std::string(
             "select (select coalesce(sum(REC_SLD), 0)         from RECEBER         where REC_EMP = 1  "
             "         and REC_COL = COL_COD           and REC_SLD > 0) as RECEBER from COLABORADOR where "
             "COL_TIP = ") +
         sqlLiteral(tipo) + "  and COL_INF = " + sqlLiteral(inscricao);
}

// Active branches with their last cash day and period.
std::string activeBranchesSql() {
  // Uses the same last-day and last-period lookups as branchFilterSql, without a customer. The
  // period subquery repeats max(CXA_DTA) so that a higher period on an earlier day is not picked.
  // The \r characters are only white space to the server but belong to the text kept here. No
  // order is given, so callers that compare rows have to sort them.
  return "select FIL_COD,        coalesce((select max(CXA_DTA)         from CAIXA         where CXA_EMP = "
         "FILIAL.FIL_EMP           and CXA_FIL = FILIAL.FIL_COD), cast('2000/01/01' as date)) as "
         "ULTIMOCAIXA,         ((select max(CXA_PER)           from CAIXA           where CXA_EMP = "
         "FILIAL.FIL_EMP             and CXA_FIL = FILIAL.FIL_COD             and CXA_DTA = (select "
         "max(CXA_DTA) \r                           from CAIXA \r                           where "
         "CXA_EMP = FILIAL.FIL_EMP \r                             and CXA_FIL = FILIAL.FIL_COD))) as "
         "ULTIMOPER \rfrom FILIAL \rwhere FIL_EMP = 1 \r  and FIL_SEN is not null \r  and FIL_SIT = 'A' ";
}

// There is no filter on CTF_EMP, so the categories of every company come back.
std::string allCategoriesSql() { return "select CTF.* from CATEGORIAFINANCEIRA CTF "; }

std::string customerCategorySql(std::string_view tipo, std::string_view inscricao) {
  // Reaches the category by the same joins as categoryBalanceSql but returns all its columns and
  // no sums. A person without a CLIENTE row, or whose CLI_CTF matches no category, yields no row.
  return std::string(
             "select CTF.* \rfrom COLABORADOR \rinner join CLIENTE on CLI_COL = COL_COD \rinner join "
             "CATEGORIAFINANCEIRA CTF on CTF_EMP = CLI_EMP and CTF_COD = CLI_CTF \rwhere COL_TIP = ") +
         sqlLiteral(tipo) + "\r" + "  and COL_INF = " + sqlLiteral(inscricao);
}

std::string returnedChequesSql(std::string_view tipo, std::string_view inscricao) {
  // With aggregates and no group by, there is always exactly one row. For a customer without
  // cheques TOTAL is 0 and DEVOLVIDO is null. A cheque counts as returned when CHQ_DDV is set,
  // whatever its CHQ_STS.
  return std::string(
             "select count(CHQ_COD) as TOTAL, sum(iif(CHQ_DDV is not null, 1, 0)) as DEVOLVIDO from "
             "CHEQUE inner join COLABORADOR on COL_COD = CHQ_COL where CHQ_EMP = 1   and COL_TIP = ") +
         sqlLiteral(tipo) + "  and COL_INF = " + sqlLiteral(inscricao);
}

std::string receivableGuidUpdateSql() {
  // The six key columns pick out an instalment, and "REC_GUID is null" keeps a guid that is
  // already there. Running it twice with the same values therefore changes nothing the second time
  // and reports 0 rows. All seven parameters have to be set before it is executed.
  return "update RECEBER    set REC_GUID = :REC_GUID  where REC_EMP  = :REC_EMP    and REC_FIL  = "
         ":REC_FIL    and REC_DTA  = :REC_DTA    and REC_PER  = :REC_PER    and REC_MCX  = :REC_MCX    "
         "and REC_PAR  = :REC_PAR    and REC_GUID is null ";
}

std::string receivableGuidRemoveSql() {
  // Matches on company and guid alone, so it clears every receivable carrying that guid, in
  // whichever branch. The cleared rows can take a new guid through receivableGuidUpdateSql and
  // count again in the overdue days of branchFilterSql.
  return "update RECEBER    set REC_GUID = null  where REC_EMP  = :REC_EMP    and REC_GUID = :REC_GUID ";
}

std::vector<erp::NamedSql> everyErpStatement(std::string_view tipo, std::string_view inscricao) {
  // Nine queries come first and the two updates last. The updates change data and still contain
  // named parameters, so a caller looping over the list cannot simply open each entry. Four
  // entries do not depend on tipo and inscricao: active branches, all categories and both guid
  // statements.
  return {
      {"branch filter", branchFilterSql(tipo, inscricao)},
      {"category balance", categoryBalanceSql(tipo, inscricao)},
      {"branch balance", branchBalanceSql(tipo, inscricao)},
      {"category credit", categoryCreditSql(tipo, inscricao)},
      {"customer receivables", customerReceivablesSql(tipo, inscricao)},
      {"active branches", activeBranchesSql()},
      {"all categories", allCategoriesSql()},
      {"customer category", customerCategorySql(tipo, inscricao)},
      {"returned cheques", returnedChequesSql(tipo, inscricao)},
      {"receivable guid update", receivableGuidUpdateSql()},
      {"receivable guid remove", receivableGuidRemoveSql()},
  };
}

}  // namespace korvo::erp_testing::reference

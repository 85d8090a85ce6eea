#include "erp/erp_sql.h"

#include "platform/firebird/sql_literal.h"

namespace korvo::erp {

using platform::firebird::sqlLiteral;

// The branch filter and the balance by branch are written anew, each reading
// the customer's documents once (see there); the other statements are the
// original texts, whose plans already start from the customer.
// erp_sql_equivalence_test proves every statement's rows equal to the
// original texts'.

// Per active branch: last cash day and period, grace days, largest days overdue.
//
// One pass over the customer's receivables. The form it replaces joined every
// active branch to all of the customer's receivables (a branch has no index
// of its own on RECEBER) and worked out the branch's last cash day again for
// every receivable it compared: a store's busiest customers cost tens of
// thousands of page reads. Here:
// - each branch's last cash day is worked out once, in an aggregate (the
//   server keeps an aggregate's values, where a plain derived table's
//   subqueries run again at every use), and its last period is then one
//   primary-key lookup on CAIXA;
// - DOC holds one row per active branch and matching customer record (or
//   one with none), which carries the grace days and gives a branch without
//   receivables its row, and one row per open, overdue receivable of the
//   customer without a cloud identifier, read once through RECEBER (REC_EMP,
//   REC_COL) (an index on REC_COL alone serves as well);
// - DOC meets the branches in a hash join: the "+0" keeps the optimizer off
//   RECEBER's primary key, and off an index on REC_GUID, both of which walk
//   whole branches; a receivable row joins only under the original's
//   conditions.
// The rows are the same: the group is still (FIL_COD, last cash day, last
// period), sorted by branch; the days overdue are the maximum of the same
// expression over the same receivables, where a branch's own row adds the 0
// that the original's outer join gave it too (an overdue receivable counts at
// least 1 day); every column keeps its name and type. Besides the customer's
// index it relies on the primary keys of FILIAL, CAIXA, CLIENTE and
// CATEGORIAFINANCEIRA and on COLABORADOR's index on (COL_TIP, COL_INF), which
// every store's ERP has.
std::string branchFilterSql(std::string_view tipo, std::string_view inscricao) {
  const std::string customer = "COL_TIP = " + sqlLiteral(tipo) + " and COL_INF = " + sqlLiteral(inscricao);
  const std::string activeBranch = "FIL_EMP = 1 and FIL_SEN is not null and FIL_SIT = 'A'";
  return "select FIL_COD, ULTIMOCAIXA, ULTIMOPER, max(DOC_DIA) as CTF_DIA, "
         "max(coalesce(cast('NOW' as date) - (REC_DTV),0)) as VENCIMENTO "
         "from (select FIL_EMP + 0 as DOC_EMP, FIL_COD + 0 as DOC_FIL, 'F' as DOC_TIPO, "
         "(select CTF_DIA from CLIENTE "
         "inner join CATEGORIAFINANCEIRA on CTF_EMP = CLI_EMP and CTF_COD = CLI_CTF "
         "where CLI_EMP = FIL_EMP and CLI_COL = COL_COD) as DOC_DIA, "
         "cast(null as date) as REC_DTA, cast(null as smallint) as REC_PER, "
         "cast(null as smallint) as REC_CTL, cast(null as date) as REC_DTV "
         "from FILIAL left outer join COLABORADOR on " +
         customer + " where " + activeBranch +
         " "
         "union all "
         "select REC_EMP + 0, REC_FIL + 0, 'R', null, REC_DTA, REC_PER, REC_CTL, REC_DTV "
         "from COLABORADOR inner join RECEBER on REC_EMP = 1 and REC_COL = COL_COD "
         "and REC_SLD > 0 and 'NOW' > REC_DTV and REC_GUID+0 is null "
         "where " +
         customer +
         ") DOC "
         "inner join (select FIL_EMP, FIL_COD, ULTIMOCAIXA, "
         "max((select max(CXA_PER) from CAIXA "
         "where CXA_EMP = FIL_EMP and CXA_FIL = FIL_COD and CXA_DTA = ULTIMOCAIXA)) as ULTIMOPER "
         "from (select FIL_EMP, FIL_COD, "
         "max(coalesce((select max(CXA_DTA) from CAIXA "
         "where CXA_EMP = FILIAL.FIL_EMP and CXA_FIL = FILIAL.FIL_COD), cast('2000/01/01' as date))) as ULTIMOCAIXA "
         "from FILIAL where " +
         activeBranch +
         " group by FIL_EMP, FIL_COD) "
         "group by FIL_EMP, FIL_COD, ULTIMOCAIXA) BRANCH "
         "on FIL_EMP = DOC_EMP and FIL_COD = DOC_FIL "
         "and (DOC_TIPO = 'F' "
         "or (((REC_DTA = ULTIMOCAIXA and REC_PER > ULTIMOPER) "
         "or (REC_DTA > ULTIMOCAIXA)) "
         "or (REC_DTA <= cast('NOW' as date) and REC_CTL = 2))) "
         "group by 1,2,3 ";
}

// The customer's category with open receivables, cheques and consignment.
std::string categoryBalanceSql(std::string_view tipo, std::string_view inscricao) {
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

// Open receivables, cheques and consignment per active branch with any.
//
// One pass over the customer's documents: each kind is read once through its
// customer index (RECEBER (REC_EMP, REC_COL), CHEQUE (CHQ_EMP, CHQ_COL),
// ESTOQUETERCEIROS (ETE_EMP, ETE_COL); an index on the customer column alone
// serves as well), summed per branch and customer record, and the sums meet
// FILIAL through its primary key. The form it replaces gave every active
// branch five subqueries, so it read the customer's documents about five
// times per branch. The rows are the same:
// - a branch with none of the customer's documents summed to 0 there and was
//   dropped by the "having", as it is absent here;
// - the three cheque conditions tell statuses apart, so no cheque counts
//   twice when they are asked in one pass;
// - the consignment is cast per branch and customer record, as before, so it
//   is rounded at the same place;
// - the "group by" on FIL_COD sorts the branches as before, and every column
//   keeps its name and type (int64, scale 2; the cheque total, a sum of
//   three sums in the form it replaces, is described without the NUMERIC
//   subtype, as an arithmetic result is: its "+ 0" keeps that).
std::string branchBalanceSql(std::string_view tipo, std::string_view inscricao) {
  const std::string customer = "where COL_TIP = " + sqlLiteral(tipo) + " and COL_INF = " + sqlLiteral(inscricao);
  return "select FIL_COD, sum(TOTAL_RECEBER) as TOTAL_RECEBER, sum(TOTAL_CHEQUE + 0) as TOTAL_CHEQUE, "
         "sum(CONSIGNADO) as CONSIGNADO "
         "from (select REC_FIL as DOC_FIL, sum(REC_SLD) as TOTAL_RECEBER, "
         "cast(0 as numeric(18,2)) as TOTAL_CHEQUE, cast(0 as numeric(18,2)) as CONSIGNADO "
         "from COLABORADOR inner join RECEBER on REC_EMP = 1 and REC_COL = COL_COD and REC_SLD > 0 " +
         customer +
         " group by REC_FIL, REC_COL "
         "union all "
         "select CHQ_FIL, 0, coalesce(sum(CHQ_VLR), 0), 0 "
         "from COLABORADOR inner join CHEQUE on CHQ_EMP = 1 and CHQ_COL = COL_COD "
         "and (CHQ_STS in (1, 4, 6) "
         "or (CHQ_STS in (2, 5) and coalesce(CHQ_DPR, CHQ_DTV) + 5 > current_date) "
         "or (CHQ_STS = '3' and CHQ_DAC is null)) " +
         customer +
         " group by CHQ_FIL, CHQ_COL "
         "union all "
         "select ETE_FIL, 0, 0, cast(sum(coalesce(ETE_QTD, 0) * coalesce(ETE_PRU, 0)) as numeric(15,2)) "
         "from COLABORADOR inner join ESTOQUETERCEIROS on ETE_EMP = 1 and ETE_COL = COL_COD "
         "and ETE_QTD > 0 and ETE_POP is null " +
         customer +
         " group by ETE_FIL, ETE_COL) DOC "
         "inner join FILIAL on FIL_EMP = 1 and FIL_COD = DOC_FIL and FIL_SIT = 'A' "
         "group by 1 "
         "having sum(TOTAL_RECEBER + TOTAL_CHEQUE + CONSIGNADO) > 0 ";
}

// The customer's category with the instalment-credit sums.
std::string categoryCreditSql(std::string_view tipo, std::string_view inscricao) {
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
  return std::string(
             "select (select coalesce(sum(REC_SLD), 0)         from RECEBER         where REC_EMP = 1  "
             "         and REC_COL = COL_COD           and REC_SLD > 0) as RECEBER from COLABORADOR where "
             "COL_TIP = ") +
         sqlLiteral(tipo) + "  and COL_INF = " + sqlLiteral(inscricao);
}

// Active branches with their last cash day and period.
std::string activeBranchesSql() {
  return "select FIL_COD,        coalesce((select max(CXA_DTA)         from CAIXA         where CXA_EMP = "
         "FILIAL.FIL_EMP           and CXA_FIL = FILIAL.FIL_COD), cast('2000/01/01' as date)) as "
         "ULTIMOCAIXA,         ((select max(CXA_PER)           from CAIXA           where CXA_EMP = "
         "FILIAL.FIL_EMP             and CXA_FIL = FILIAL.FIL_COD             and CXA_DTA = (select "
         "max(CXA_DTA) \r                           from CAIXA \r                           where "
         "CXA_EMP = FILIAL.FIL_EMP \r                             and CXA_FIL = FILIAL.FIL_COD))) as "
         "ULTIMOPER \rfrom FILIAL \rwhere FIL_EMP = 1 \r  and FIL_SEN is not null \r  and FIL_SIT = 'A' ";
}

std::string allCategoriesSql() { return "select CTF.* from CATEGORIAFINANCEIRA CTF "; }

std::string customerCategorySql(std::string_view tipo, std::string_view inscricao) {
  return std::string(
             "select CTF.* \rfrom COLABORADOR \rinner join CLIENTE on CLI_COL = COL_COD \rinner join "
             "CATEGORIAFINANCEIRA CTF on CTF_EMP = CLI_EMP and CTF_COD = CLI_CTF \rwhere COL_TIP = ") +
         sqlLiteral(tipo) + "\r" + "  and COL_INF = " + sqlLiteral(inscricao);
}

std::string returnedChequesSql(std::string_view tipo, std::string_view inscricao) {
  return std::string(
             "select count(CHQ_COD) as TOTAL, sum(iif(CHQ_DDV is not null, 1, 0)) as DEVOLVIDO from "
             "CHEQUE inner join COLABORADOR on COL_COD = CHQ_COL where CHQ_EMP = 1   and COL_TIP = ") +
         sqlLiteral(tipo) + "  and COL_INF = " + sqlLiteral(inscricao);
}

std::string receivableGuidUpdateSql() {
  return "update RECEBER    set REC_GUID = :REC_GUID  where REC_EMP  = :REC_EMP    and REC_FIL  = "
         ":REC_FIL    and REC_DTA  = :REC_DTA    and REC_PER  = :REC_PER    and REC_MCX  = :REC_MCX    "
         "and REC_PAR  = :REC_PAR    and REC_GUID is null ";
}

std::string receivableGuidRemoveSql() {
  return "update RECEBER    set REC_GUID = null  where REC_EMP  = :REC_EMP    and REC_GUID = :REC_GUID ";
}

std::vector<NamedSql> everyErpStatement(std::string_view tipo, std::string_view inscricao) {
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

}  // namespace korvo::erp

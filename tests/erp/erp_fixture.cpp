#include "tests/erp/erp_fixture.h"

#include "platform/firebird/query.h"

namespace korvo::erp_testing {

using platform::firebird::Query;

namespace {

constexpr std::int64_t kMillisecondsPerDay = 86'400'000;

void setOptional(Query& query, std::string_view name, const std::optional<std::string>& value) {
  value ? query.setText(name, *value) : query.setNull(name);
}
void setOptional(Query& query, std::string_view name, const std::optional<std::int64_t>& value) {
  value ? query.setInteger(name, *value) : query.setNull(name);
}
void setOptional(Query& query, std::string_view name, const std::optional<DateTime>& value) {
  value ? query.setDateTime(name, *value) : query.setNull(name);
}

}  // namespace

DateTime date(int year, int month, int day) {
  DateTime result;
  result.year = year;
  result.month = month;
  result.day = day;
  return result;
}

DateTime daysFromToday(int days) {
  return DateTime::fromEpochMilliseconds((DateTime::now().epochDays() + days) * kMillisecondsPerDay);
}

Money money(std::string_view decimal) { return Money::parse(decimal); }

void ErpFixture::add(const Filial& row) {
  Query insert(connection_);
  insert.setSql(
      "insert into FILIAL (FIL_EMP, FIL_COD, FIL_NOM, FIL_SEN, FIL_SIT) "
      "values (:EMP, :COD, :NOM, :SEN, :SIT)");
  insert.setInteger("EMP", row.emp);
  insert.setInteger("COD", row.cod);
  insert.setText("NOM", row.nom);
  setOptional(insert, "SEN", row.sen);
  insert.setText("SIT", row.sit);
  insert.execute();
}

void ErpFixture::add(const Caixa& row) {
  Query insert(connection_);
  insert.setSql("insert into CAIXA (CXA_EMP, CXA_FIL, CXA_DTA, CXA_PER) values (:EMP, :FIL, :DTA, :PER)");
  insert.setInteger("EMP", row.emp);
  insert.setInteger("FIL", row.fil);
  insert.setDateTime("DTA", row.dta);
  insert.setInteger("PER", row.per);
  insert.execute();
}

void ErpFixture::add(const Colaborador& row) {
  Query insert(connection_);
  insert.setSql("insert into COLABORADOR (COL_COD, COL_TIP, COL_INF, COL_NOM) values (:COD, :TIP, :INF, :NOM)");
  insert.setInteger("COD", row.cod);
  insert.setText("TIP", row.tip);
  insert.setText("INF", row.inf);
  insert.setText("NOM", row.nom);
  insert.execute();
}

void ErpFixture::add(const Cliente& row) {
  Query insert(connection_);
  insert.setSql("insert into CLIENTE (CLI_EMP, CLI_COL, CLI_CTF) values (:EMP, :COL, :CTF)");
  insert.setInteger("EMP", row.emp);
  insert.setInteger("COL", row.col);
  setOptional(insert, "CTF", row.ctf);
  insert.execute();
}

void ErpFixture::add(const CategoriaFinanceira& row) {
  Query insert(connection_);
  insert.setSql(
      "insert into CATEGORIAFINANCEIRA (CTF_EMP, CTF_COD, CTF_NOM, CTF_APE, CTF_CKL, CTF_LIM, CTF_CKD, "
      "CTF_DIA, CTF_PAD, CTF_BCS, CTF_LCR, CTF_LCC, CTF_LCVC) values (:EMP, :COD, :NOM, :APE, :CKL, "
      ":LIM, :CKD, :DIA, :PAD, :BCS, :LCR, :LCC, :LCVC)");
  insert.setInteger("EMP", row.emp);
  insert.setInteger("COD", row.cod);
  insert.setText("NOM", row.nom);
  setOptional(insert, "APE", row.ape);
  insert.setText("CKL", row.ckl);
  insert.setMoney("LIM", row.lim);
  insert.setText("CKD", row.ckd);
  insert.setInteger("DIA", row.dia);
  insert.setText("PAD", row.pad);
  insert.setText("BCS", row.bcs);
  insert.setText("LCR", row.lcr);
  insert.setText("LCC", row.lcc);
  insert.setText("LCVC", row.lcvc);
  insert.execute();
}

void ErpFixture::add(const Receber& row) {
  Query insert(connection_);
  insert.setSql(
      "insert into RECEBER (REC_EMP, REC_FIL, REC_DTA, REC_PER, REC_MCX, REC_PAR, REC_COL, REC_DTE, "
      "REC_DTV, REC_DPR, REC_VLR, REC_VTP, REC_SLD, REC_CTL, REC_GUID) values (:EMP, :FIL, :DTA, :PER, "
      ":MCX, :PAR, :COL, :DTE, :DTV, :DPR, :VLR, :VTP, :SLD, :CTL, :GUID)");
  insert.setInteger("EMP", row.emp);
  insert.setInteger("FIL", row.fil);
  insert.setDateTime("DTA", row.dta);
  insert.setInteger("PER", row.per);
  insert.setInteger("MCX", row.mcx);
  insert.setInteger("PAR", row.par);
  insert.setInteger("COL", row.col);
  setOptional(insert, "DTE", row.dte);
  insert.setDateTime("DTV", row.dtv);
  setOptional(insert, "DPR", row.dpr);
  insert.setMoney("VLR", row.vlr);
  insert.setMoney("VTP", row.vtp);
  insert.setMoney("SLD", row.sld);
  insert.setInteger("CTL", row.ctl);
  setOptional(insert, "GUID", row.guid);
  insert.execute();
}

void ErpFixture::add(const Cheque& row) {
  Query insert(connection_);
  insert.setSql(
      "insert into CHEQUE (CHQ_EMP, CHQ_FIL, CHQ_COD, CHQ_COL, CHQ_VLR, CHQ_STS, CHQ_DTV, CHQ_DPR, "
      "CHQ_DDV, CHQ_DAC) values (:EMP, :FIL, :COD, :COL, :VLR, :STS, :DTV, :DPR, :DDV, :DAC)");
  insert.setInteger("EMP", row.emp);
  insert.setInteger("FIL", row.fil);
  insert.setInteger("COD", row.cod);
  insert.setInteger("COL", row.col);
  insert.setMoney("VLR", row.vlr);
  insert.setInteger("STS", row.sts);
  insert.setDateTime("DTV", row.dtv);
  setOptional(insert, "DPR", row.dpr);
  setOptional(insert, "DDV", row.ddv);
  setOptional(insert, "DAC", row.dac);
  insert.execute();
}

void ErpFixture::add(const EstoqueTerceiros& row) {
  Query insert(connection_);
  insert.setSql(
      "insert into ESTOQUETERCEIROS (ETE_EMP, ETE_FIL, ETE_COD, ETE_COL, ETE_PRO, ETE_QTD, ETE_PRU, "
      "ETE_POP) values (:EMP, :FIL, :COD, :COL, :PRO, :QTD, :PRU, :POP)");
  insert.setInteger("EMP", row.emp);
  insert.setInteger("FIL", row.fil);
  insert.setInteger("COD", row.cod);
  insert.setInteger("COL", row.col);
  insert.setInteger("PRO", row.pro);
  insert.setMoney("QTD", row.qtd);
  insert.setMoney("PRU", row.pru);
  setOptional(insert, "POP", row.pop);
  insert.execute();
}

void ErpFixture::addCustomer(std::int64_t code, std::string_view tipo, std::string_view inscricao,
                             std::int64_t category) {
  Query existing(connection_);
  existing.setSql("select count(*) as N from CATEGORIAFINANCEIRA where CTF_EMP = 1 and CTF_COD = :COD");
  existing.setInteger("COD", category);
  existing.open();
  if (existing.field("N").asInteger() == 0) add(CategoriaFinanceira{.cod = category});
  add(Colaborador{.cod = code, .tip = std::string(tipo), .inf = std::string(inscricao)});
  add(Cliente{.col = code, .ctf = category});
}

}  // namespace korvo::erp_testing

// The three balance methods end to end: a real REST client calls the running
// server, which reads a real Firebird database and asks a scripted cloud
// test server; the exact answer, the exact log lines and the exact filter
// text the cloud server received are compared.
#include <gtest/gtest.h>

#include <thread>

#include "cloud/server_methods_client.h"
#include "platform/datasnap/tcp_client.h"
#include "servermethods/saldo_documentos.h"
#include "tests/servermethods/integrador_test_support.h"
#include "tests/support/raw_server.h"

namespace korvo::testing {
namespace {

using namespace std::chrono_literals;
using erp_testing::Caixa;
using erp_testing::CategoriaFinanceira;
using erp_testing::Cheque;
using erp_testing::date;
using erp_testing::daysFromToday;
using erp_testing::EstoqueTerceiros;
using erp_testing::Filial;
using erp_testing::money;
using erp_testing::Receber;

// The cloud methods the server asks. Both the balance by category and the balance by branch use
// the first; the instalment credit uses the second. Scripts and recorded calls are looked up by
// these names.
constexpr const char* kSaldo = "FindDocumentCategoriaFinanceiraSaldo";
constexpr const char* kCrediario = "FindDocumentSaldoCrediarioCliente";

constexpr const char* kCategoriaEspecialNaNuvem =
    R"({"cTF_APE":"","cTF_BCS":"N","cTF_CKD":"N","cTF_CKL":"S","cTF_COD":2,"cTF_DIA":5,"cTF_LCC":"N",)"
    R"("cTF_LCR":"N","cTF_LCVC":"S","cTF_LIM":1500.5,"cTF_NOM":"Cr\u00E9dito Especial","cTF_PAD":"N"})";
// The fixture stores this category with a null cTF_APE, which must come back as empty text and not
// as null.
constexpr const char* kCategoriaPadraoNaNuvem =
    R"({"cTF_APE":"","cTF_BCS":"N","cTF_CKD":"N","cTF_CKL":"N","cTF_COD":1,"cTF_DIA":0,"cTF_LCC":"N",)"
    R"("cTF_LCR":"N","cTF_LCVC":"N","cTF_LIM":0,"cTF_NOM":"Credi\u00E1rio Padr\u00E3o","cTF_PAD":"N"})";
// What the answer holds when no category applies: the flags are empty texts here, not "N", and the
// numbers are 0.
constexpr const char* kCategoriaVazia =
    R"({"cTF_APE":"","cTF_BCS":"","cTF_CKD":"","cTF_CKL":"","cTF_COD":0,"cTF_DIA":0,"cTF_LCC":"","cTF_LCR":"",)"
    R"("cTF_LCVC":"","cTF_LIM":0,"cTF_NOM":"","cTF_PAD":""})";

// 1899-12-30 is day zero of Delphi's TDateTime, so an unset date is sent as that day. The text
// ends in a comma because filter() places it between other members.
constexpr const char* kSubFiltrosZerados =
    R"("libReceber":{"guid":0,"situacao":"stEmAberto","tipoData":"tdEmissao",)"
    R"("dataFinal":"1899-12-30T00:00:00.000Z","dataInicial":"1899-12-30T00:00:00.000Z","pagamentosDia":false},)"
    R"("libColaborador":{"inscricao":"","tipo":""},)";
constexpr const char* kOcorrenciasZeradas = R"("lanctoCaixaFilial":{"count":0,"mCX_GUID":0,"filialOrigem":0},)"
                                            R"("colaboradorEmpresaOcorrencia":{"tipo":"","inscricao":"","codigo":0})";

std::string text(const std::string& valor) { return nlohmann::json(valor).dump(); }

// The filter text as the cloud server receives it: the branches that have a
// FIL_SEN and are active (1: last cash 2024-01-05 period 3; 2: 2024-06-01
// period 1; 3: none), each with `retornoLista`.
std::string filter(const std::string& tipo, const std::string& inscricao, int categoriaDia, int filial,
                   int retornoLista) {
  std::string itens;
  // Branch 3 has no cash record and is sent with period 0 and the date 2000-01-01, not left out.
  // Branches 4 and 5 must not appear at all.
  const std::vector<std::pair<int, std::pair<int, const char*>>> filiais = {
      {1, {3, "2024-01-05"}}, {2, {1, "2024-06-01"}}, {3, {0, "2000-01-01"}}};
  for (const auto& [codigo, caixa] : filiais) {
    if (!itens.empty()) itens += ",";
    itens += R"({"filial":)" + std::to_string(codigo) + R"(,"periodoCaixa":)" + std::to_string(caixa.first) +
             R"(,"retornoLista":)" + std::to_string(retornoLista) + R"(,"dataCaixa":")" + caixa.second +
             R"(T00:00:00.000Z"})";
  }
  // The "listHelper" count of 3 is fixed and has to follow the branch list above. The members
  // stand in the order in which they are sent, since the test compares whole texts and not parsed
  // JSON.
  return R"({"inscricao":)" + text(inscricao) + R"(,"tipo":)" + text(tipo) + R"(,"categoriaDia":)" +
         std::to_string(categoriaDia) + R"(,"categoriaFinanceiraSaldo":{"listHelper":[3],"items":[)" + itens + "]}," +
         kSubFiltrosZerados + R"("filial":)" + std::to_string(filial) + R"(,"contrato":"LOJA01",)" +
         kOcorrenciasZeradas + "}";
}

// Amounts are kept as text so that their spelling is checked too, for example 100.0001 without
// rounding. The defaults let a case name just the figures that differ from zero. Designated
// initializers must follow the declaration order, so moving a field breaks the cases that use it.
struct Cliente {
  std::string tipo{};
  std::string inscricao{};
  const char* receber = "0";
  const char* cheque = "0";
  const char* consignado = "0";
  int diasVencimento = 0;
  std::string filiais{};  // the entries of "filial", written out
  const char* vencido = "0";
  const char* aVencer = "0";
  const char* emitido = "0";
  const char* pago = "0";
  const char* pagamentoLocal = "0";
};

// Builds the whole answer with a single customer. An empty `categorias` gives an empty list, which
// the instalment credit method returns, whereas kCategoriaVazia gives a list with one blank
// category.
std::string resposta(const std::string& categorias, const Cliente& c) {
  return R"({"categoriaFinanceira":[)" + categorias + R"(],"cliente":[{"cheque":)" + c.cheque + R"(,"cOL_INF":)" +
         text(c.inscricao) + R"(,"cOL_TIP":)" + text(c.tipo) + R"(,"consignado":)" + c.consignado + R"(,"receber":)" +
         c.receber + R"(,"diasVencimento":)" + std::to_string(c.diasVencimento) + R"(,"filial":[)" + c.filiais +
         R"(],"crediarioVencido":)" + c.vencido + R"(,"crediarioAVencer":)" + c.aVencer + R"(,"crediarioEmitido":)" +
         c.emitido + R"(,"crediarioPago":)" + c.pago + R"(,"pagamentoLocal":)" + c.pagamentoLocal + "}]}";
}

// The member order differs from the customer object's: here "receber" comes before the branch code
// and "consignado" closes the entry.
std::string filialDaResposta(int codigo, const char* receber, const char* cheque = "0", const char* consignado = "0") {
  return std::string(R"({"cheque":)") + cheque + R"(,"receber":)" + receber + R"(,"fIL_COD":)" +
         std::to_string(codigo) + R"(,"consignado":)" + consignado + "}";
}

// A company-wide store: branches 1 and 2 active with cash records, 3 active
// without any, 4 inactive and 5 without FIL_SEN (both never named).
//   customer 10 (F 12345678909, category 2, 5 grace days): 150.25 open at
//     branch 1, overdue by 10 days and recorded after its last cash; a cheque
//     of 100; goods of 25 in consignment; one open receivable of company 2.
//   customer 11 (' 987'654, category 1): 80 open at branch 2.
//   customer 12 (J 11222333000181, category 2): instalment credit of 100 at
//     branch 1 (overdue by 4 days, within the grace days) and 50 at branch 2
//     (overdue by 20 days, before the branch's last cash).
class MetodosDeSaldo : public IntegradorErpTest {
 protected:
  void preencherErp() override {
    fixture().add(Filial{.cod = 1});
    fixture().add(Filial{.cod = 2, .nom = "Loja Norte"});
    fixture().add(Filial{.cod = 3, .nom = "Loja Sul"});
    // Inactive, although it has the default FIL_SEN, so it tests the status condition alone.
    fixture().add(Filial{.cod = 4, .nom = "Fechada", .sit = "I"});
    // Active but with a null FIL_SEN, so it tests that condition alone.
    fixture().add(Filial{.cod = 5, .nom = "Sem senha", .sen = std::nullopt});
    // Three records for branch 1, so that the choice of the last cash shows: the latest date is
    // 2024-01-05, and of its periods 2 and 3 the higher one wins. filter() expects period 3 on
    // that day.
    fixture().add(Caixa{.fil = 1, .dta = date(2024, 1, 2), .per = 1});
    fixture().add(Caixa{.fil = 1, .dta = date(2024, 1, 5), .per = 2});
    fixture().add(Caixa{.fil = 1, .dta = date(2024, 1, 5), .per = 3});
    fixture().add(Caixa{.fil = 2, .dta = date(2024, 6, 1), .per = 1});

    fixture().add(CategoriaFinanceira{.cod = 1, .ape = std::nullopt});
    adicionarCategoriaEspecialEClientes();
    fixture().addCustomer(12, "J", "11222333000181", 2);

    // Dates relative to today keep the receivable 10 days overdue whenever the test runs, and its
    // record date of today is later than branch 1's last cash of 2024-01-05.
    fixture().add(Receber{
        .fil = 1, .dta = daysFromToday(0), .mcx = 1, .col = 10, .dtv = daysFromToday(-10), .sld = money("150.25")});
    // Guards the company condition: if company 2 were counted, customer 10 would owe 1149.25
    // instead of 150.25.
    fixture().add(Receber{.emp = 2, .mcx = 2, .col = 10, .sld = money("999")});
    fixture().add(Cheque{.cod = 1, .col = 10, .vlr = money("100"), .sts = 1});
    // Goods are valued as quantity times unit price: 2 x 12.5 = 25.
    fixture().add(EstoqueTerceiros{.cod = 1, .col = 10, .qtd = money("2"), .pru = money("12.5")});

    fixture().add(Receber{.fil = 2, .mcx = 3, .col = 11, .sld = money("80")});

    // Due 4 days ago, which is within the category's 5 grace days, so the 100 counts as not yet
    // overdue. The full amount is open: it adds 100 to the credit issued and nothing to the credit
    // paid.
    fixture().add(Receber{.fil = 1,
                          .dta = daysFromToday(0),
                          .mcx = 4,
                          .col = 12,
                          .dte = daysFromToday(-30),
                          .dtv = daysFromToday(-4),
                          .vlr = money("100"),
                          .sld = money("100")});
    // Issued 80, paid 30, open 50. With 20 days it is past the 5 grace days, so the 50 counts as
    // overdue. Together with the receivable above, the customer has 180 issued and 30 paid. These
    // 20 days do not reach diasVencimento, where the customer's own figure is 4.
    fixture().add(Receber{.fil = 2,
                          .mcx = 5,
                          .col = 12,
                          .dte = date(2024, 1, 2),
                          .dtv = daysFromToday(-20),
                          .vlr = money("80"),
                          .vtp = money("30"),
                          .sld = money("50")});
  }

  // The lines of a call that reached the cloud and answered.
  std::vector<std::string> linhasDeSucesso(const std::string& method) const {
    // A successful call adds the cloud line and then the lines of writing the answer; linhasDeErro
    // has the "Erro" line in their place.
    return linhasDaResposta(method, {linhaMongo(method)});
  }
  // The lines of a call that reached the cloud and then failed with `erro`.
  std::vector<std::string> linhasDeErro(const std::string& method, const std::string& erro) const {
    return linhasDaChamada(method, {linhaMongo(method), "Erro --> " + method + " -->" + erro});
  }
  // Port 0 stands for the fixture's own cloud server. A test with a second server or a closed port
  // passes that port instead.
  std::string linhaMongo(const std::string& method, std::uint16_t porta = 0) const {
    return "TIntegrador --> " + method +
           " --> Conectar Mongo: 127.0.0.1 Porta: " + std::to_string(porta ? porta : cloudPart_.httpPort());
  }

  // The filter texts the cloud server received for `method` since the last look.
  std::vector<std::string> filtrosRecebidos(const std::string& method) {
    // The cloud server keeps the calls of the whole test, so reading starts at the count seen last
    // time. A method not looked at before starts at 0, because operator[] creates its entry.
    std::vector<std::string> textos;
    const auto chamadas = cloudPart_.callsOf(method);
    for (std::size_t i = chamadasVistas_[method]; i < chamadas.size(); ++i) {
      // The filter is the call's first parameter; at() throws if a call arrived without one.
      textos.push_back(chamadas[i].parameters.at(0));
    }
    // Moves the mark forward so that the next case sees just the calls it caused itself.
    chamadasVistas_[method] = chamadas.size();
    return textos;
  }

  std::map<std::string, std::size_t> chamadasVistas_;
};

// One case of a balance method: the cloud's reply, the call, and what must
// come back, be logged and be sent.
struct Caso {
  const char* descricao;
  // Sent as it stands, so it may also be a reply that can't be read, such as a bare number or an
  // array.
  std::string replica;
  std::vector<std::string> argumentos;
  // This and `erro` go together: a case that fails leaves the answer empty and names its message,
  // and a case that succeeds leaves `erro` empty. verificar() picks the expected log lines by
  // `erro` alone.
  std::string resposta;       // empty: the call fails
  std::string erro;           // the error line's message when it fails
  std::string filtroEnviado;  // empty: the cloud was not queried
};

class CasosDeSaldo : public MetodosDeSaldo {
 protected:
  // Runs the cases one after another on one server and one database. That works because the
  // balance methods are expected to change nothing, and because the log mark and the filter count
  // are taken anew for each case.
  void verificar(const std::string& method, const std::string& question, const std::vector<Caso>& casos) {
    for (const auto& caso : casos) {
      SCOPED_TRACE(caso.descricao);
      // Must come before the call. It replaces the reply scripted by the previous case.
      cloudPart_.script(question, CloudScript::answer(caso.replica));
      const auto marca = log_.marca();
      // A failed call is not a transport error for the client: it receives an empty text, so one
      // comparison serves both outcomes.
      EXPECT_EQ(chamarHttp(method, caso.argumentos), caso.resposta);
      EXPECT_EQ(log_.desde(marca), caso.erro.empty() ? linhasDeSucesso(method) : linhasDeErro(method, caso.erro));
      const auto enviados = filtrosRecebidos(question);
      // An empty filter means that the call must fail before the question is sent. The front()
      // below is reached just when the check fails, and then the list has an entry.
      if (caso.filtroEnviado.empty()) {
        EXPECT_TRUE(enviados.empty()) << enviados.front();
      } else {
        // Comparing with a list of one also proves that the question was asked once, without a
        // repeat.
        EXPECT_EQ(enviados, std::vector<std::string>{caso.filtroEnviado});
      }
    }
  }
};

// Amounts are summed, but the days overdue are not: the larger of the two counts is kept. In the
// first case 150.25 + 49.75 = 200, 100 + 0 = 100 and 25 + 5 = 30, while the days are the larger of
// 10 and 3.
TEST_F(CasosDeSaldo, CategoryBalanceAddsTheFirstCloudEntryToTheErpFigures) {
  const std::string semEntrada(kCloudReplyWithoutEntry);
  // Filial goes into the filter as a number without a check against the store: 7 and -3 name no
  // branch here and are still sent. An unusable reply fails after the question, so those cases
  // expect a filter, while a Filial that is not a number fails before it.
  const std::vector<Caso> casos = {
      {"150.25 + 49.75; only the first of two entries; local overdue 10 beats the cloud's 3",
       R"({"diasVencimento":3,"categoriaFinanceira":[{"saldoReceber":49.75,"saldoCheque":0,"saldoConsignado":5,)"
       R"("filial":1},{"saldoReceber":1000,"saldoCheque":1000,"saldoConsignado":1000,"filial":2}]})",
       {"F", "12345678909", "7"},
       resposta(kCategoriaEspecialNaNuvem, {.tipo = "F",
                                            .inscricao = "12345678909",
                                            .receber = "200",
                                            .cheque = "100",
                                            .consignado = "30",
                                            .diasVencimento = 10}),
       "",
       filter("F", "12345678909", 5, 7, 0)},
      {"the cloud's 12 days beat the local 10",
       R"({"diasVencimento":12,"categoriaFinanceira":[{"saldoReceber":0,"saldoCheque":0.0001,"saldoConsignado":0}]})",
       {"F", "12345678909", "1"},
       resposta(kCategoriaEspecialNaNuvem, {.tipo = "F",
                                            .inscricao = "12345678909",
                                            .receber = "150.25",
                                            .cheque = "100.0001",
                                            .consignado = "25",
                                            .diasVencimento = 12}),
       "",
       filter("F", "12345678909", 5, 1, 0)},
      {"a customer the ERP does not hold carries the cloud's figures alone",
       R"({"diasVencimento":2,"categoriaFinanceira":[{"saldoReceber":10.5,"saldoCheque":20,"saldoConsignado":30}]})",
       {"F", "00000000000", "-3"},
       resposta(kCategoriaVazia, {.tipo = "F",
                                  .inscricao = "00000000000",
                                  .receber = "10.5",
                                  .cheque = "20",
                                  .consignado = "30",
                                  .diasVencimento = 2}),
       "",
       filter("F", "00000000000", 0, -3, 0)},
      {"single quotes in Tipo and Inscricao reach the customer that holds them",
       R"({"categoriaFinanceira":[{"saldoReceber":1}]})",
       {"'", "987'654", "1"},
       resposta(kCategoriaPadraoNaNuvem, {.tipo = "'", .inscricao = "987'654", .receber = "81"}),
       "",
       filter("'", "987'654", 0, 1, 0)},
      {"a reply without entries fails the call",
       R"({"diasVencimento":3,"categoriaFinanceira":[]})",
       {"F", "12345678909", "1"},
       "",
       semEntrada,
       filter("F", "12345678909", 5, 1, 0)},
      {"a null after the first entry is an absent entry that nothing uses",
       R"({"diasVencimento":3,"categoriaFinanceira":[{"saldoReceber":49.75,"saldoConsignado":5},null]})",
       {"F", "12345678909", "7"},
       resposta(kCategoriaEspecialNaNuvem, {.tipo = "F",
                                            .inscricao = "12345678909",
                                            .receber = "200",
                                            .cheque = "100",
                                            .consignado = "30",
                                            .diasVencimento = 10}),
       "",
       filter("F", "12345678909", 5, 7, 0)},
      {"a null first entry is no entry",
       R"({"categoriaFinanceira":[null,{"saldoReceber":1}]})",
       {"F", "12345678909", "1"},
       "",
       semEntrada,
       filter("F", "12345678909", 5, 1, 0)},
      {"a reply nested deeper than the limit",
       R"({"categoriaFinanceira":[{"saldoReceber":1,"x":)" + std::string(100000, '[') + std::string(100000, ']') +
           "}]}",
       {"F", "12345678909", "1"},
       "",
       "JSON text nested deeper than 64 levels",
       filter("F", "12345678909", 5, 1, 0)},
      {"a reply that is not an object",
       R"([{"saldoReceber":1}])",
       {"F", "12345678909", "1"},
       "",
       "The input value is not a valid Object",
       filter("F", "12345678909", 5, 1, 0)},
      {"letters in Filial: the cloud is reached but not asked",
       "{}",
       {"F", "12345678909", "1a"},
       "",
       "'1a' is not a valid integer value",
       ""},
  };
  verificar("GetSaldoCategoriaFinanceira", kSaldo, casos);
}

// Entries are matched by branch number, and the customer's totals are the sums over the merged
// branches. The filter carries retornoLista 1 here, where the other two methods send 0.
TEST_F(CasosDeSaldo, BalanceByBranchMergesTheCloudBranchesIntoTheErpOnes) {
  // The text is left open on purpose: each case appends its own list of entries and the closing
  // brace.
  const std::string emitidos = R"({"diasVencimento":7,"crediarioVencido":10,"crediarioAVencer":20,)"
                               R"("crediarioEmitido":30,"crediarioPago":40,"pagamentoLocal":7.5,)";
  // Customer 12: ERP branches 1 (100) and 2 (50); instalment credit 50
  // overdue, 100 within its grace days, 180 issued, 30 paid.
  const Cliente doze{.tipo = "J",
                     .inscricao = "11222333000181",
                     .diasVencimento = 7,
                     .vencido = "60",
                     .aVencer = "120",
                     .emitido = "210",
                     .pago = "70",
                     .pagamentoLocal = "7.5"};
  // Works on a copy of `doze`, so a case changes the receivables and the branch list without
  // affecting the others.
  auto comFiliais = [&](const char* receber, std::string filiais) {
    auto customer = doze;
    customer.receber = receber;
    customer.filiais = std::move(filiais);
    return resposta(kCategoriaEspecialNaNuvem, customer);
  };
  // In the first case branch 2 becomes 50 + 25 = 75 and branch 3 exists in the cloud alone with
  // 40, so the total is 100 + 75 + 40 = 215.
  const std::vector<Caso> casos = {
      {"1 with 100, 2 with 75, then 3 with 40: 215",
       emitidos + R"("categoriaFinanceira":[{"saldoReceber":25,"filial":2},{"saldoReceber":40,"filial":3}]})",
       {"J", "11222333000181", "1"},
       comFiliais("215",
                  filialDaResposta(1, "100") + "," + filialDaResposta(2, "75") + "," + filialDaResposta(3, "40")),
       "",
       filter("J", "11222333000181", 5, 1, 1)},
      {"a branch named twice: the later entry counts; amounts come back unchanged",
       emitidos + R"("categoriaFinanceira":[{"saldoReceber":25,"filial":2},)"
                  R"({"saldoReceber":0.1,"saldoCheque":0.0003,"saldoConsignado":1234567.8901,"filial":2}]})",
       {"J", "11222333000181", "2"},
       [&] {
         // The second entry for branch 2 replaces the first one's 25, so the branch holds 50 + 0.1
         // = 50.1 and the total is 100 + 50.1 = 150.1. The four decimals of the other two amounts
         // must survive.
         auto customer = doze;
         customer.receber = "150.1";
         customer.cheque = "0.0003";
         customer.consignado = "1234567.8901";
         customer.filiais = filialDaResposta(1, "100") + "," + filialDaResposta(2, "50.1", "0.0003", "1234567.8901");
         return resposta(kCategoriaEspecialNaNuvem, customer);
       }(),
       "",
       filter("J", "11222333000181", 5, 2, 1)},
      {"no cloud entry: the ERP branches alone with the reply's other figures",
       emitidos + R"("categoriaFinanceira":[]})",
       {"J", "11222333000181", "1"},
       comFiliais("150", filialDaResposta(1, "100") + "," + filialDaResposta(2, "50")),
       "",
       filter("J", "11222333000181", 5, 1, 1)},
      {"nothing anywhere and no instalment credit: the empty category, the cloud's credit figures",
       emitidos + R"("categoriaFinanceira":[]})",
       {"F", "00000000000", "1"},
       resposta(kCategoriaVazia, {.tipo = "F",
                                  .inscricao = "00000000000",
                                  .diasVencimento = 7,
                                  .vencido = "10",
                                  .aVencer = "20",
                                  .emitido = "30",
                                  .pago = "40",
                                  .pagamentoLocal = "7.5"}),
       "",
       filter("F", "00000000000", 0, 1, 1)},
      {"cheques and goods by branch, a cloud-only branch, the local 10 days beating 7, no instalment credit",
       emitidos + R"("categoriaFinanceira":[{"saldoCheque":5,"filial":2}]})",
       {"F", "12345678909", "1"},
       [&] {
         // Without instalment credit the answer carries the blank category and the cloud's credit
         // figures unchanged. The filter of this case still sends 5 grace days, which come from
         // the customer's category in the ERP.
         Cliente dez{.tipo = "F",
                     .inscricao = "12345678909",
                     .receber = "150.25",
                     .cheque = "105",
                     .consignado = "25",
                     .diasVencimento = 10,
                     .vencido = "10",
                     .aVencer = "20",
                     .emitido = "30",
                     .pago = "40",
                     .pagamentoLocal = "7.5"};
         // Branch 2 has no ERP figures for this customer and appears because the cloud names it,
         // bringing the cheques to 100 + 5 = 105.
         dez.filiais = filialDaResposta(1, "150.25", "100", "25") + "," + filialDaResposta(2, "0", "5");
         return resposta(kCategoriaVazia, dez);
       }(),
       "",
       filter("F", "12345678909", 5, 1, 1)},
      {"letters in Filial", "{}", {"J", "11222333000181", "x"}, "", "'x' is not a valid integer value", ""},
      // The error line carries the caller's text whole: a NUL does not end it
      // early (the log writer escapes it).
      {"a NUL in Filial",
       "{}",
       {"J", "11222333000181", std::string("A\0FORGED4", 9)},
       "",
       std::string("'A\0FORGED4' is not a valid integer value", 40),
       ""},
      {"a reply that is not an object",
       "42",
       {"J", "11222333000181", "1"},
       "",
       "The input value is not a valid Object",
       filter("J", "11222333000181", 5, 1, 1)},
      {"a null entry would drop a branch's figures: the read fails",
       emitidos + R"("categoriaFinanceira":[{"saldoReceber":25,"filial":2},null]})",
       {"J", "11222333000181", "1"},
       "",
       "Invalid value for member \"categoriaFinanceira\": an entry is null",
       filter("J", "11222333000181", 5, 1, 1)},
  };
  verificar("GetSaldoCategoriaFinanceiraFilial", kSaldo, casos);
}

// Filial is not even read as a number here: an empty one succeeds, while in the two other methods
// a text that is not a number fails the call.
TEST_F(CasosDeSaldo, CustomerCreditAddsTheCloudBalanceAndIgnoresFilial) {
  // The filter names every active branch with a FIL_SEN; its own branch, the
  // grace days and every entry's retornoLista stay 0, whatever Filial says.
  const auto instalmentFilter = [](const std::string& tipo, const std::string& inscricao) {
    return filter(tipo, inscricao, 0, 0, 0);
  };
  // The reply is filled with figures that must not reach the answer: the cheques, the goods, the
  // second entry's 1000, the days and the credit paid. The first entry's 30 is the one value used.
  const std::string trinta = R"({"categoriaFinanceira":[{"saldoReceber":30,"saldoCheque":9,"saldoConsignado":9},)"
                             R"({"saldoReceber":1000}],"diasVencimento":9,"crediarioPago":9})";
  // 150.25 + 30 = 180.25. The category list is empty, and the cheques and goods stay 0 although
  // the ERP holds 100 and 25 for this customer.
  const auto cento80 = resposta("", {.tipo = "F", .inscricao = "12345678909", .receber = "180.25"});
  const std::vector<Caso> casos = {
      {"150.25 + 30 with Filial 1",
       trinta,
       {"F", "12345678909", "1"},
       cento80,
       "",
       instalmentFilter("F", "12345678909")},
      {"the same with Filial 7", trinta, {"F", "12345678909", "7"}, cento80, "", instalmentFilter("F", "12345678909")},
      {"the same with an empty Filial",
       trinta,
       {"F", "12345678909", ""},
       cento80,
       "",
       instalmentFilter("F", "12345678909")},
      {"a customer the ERP does not hold: the cloud amount",
       trinta,
       {"F", "   ", "1"},
       resposta("", {.tipo = "F", .inscricao = "   ", .receber = "30"}),
       "",
       instalmentFilter("F", "   ")},
      {"quotes",
       R"({"categoriaFinanceira":[{"saldoReceber":0.5}]})",
       {"'", "987'654", "1"},
       resposta("", {.tipo = "'", .inscricao = "987'654", .receber = "80.5"}),
       "",
       instalmentFilter("'", "987'654")},
      {"a reply without entries fails the call",
       R"({"categoriaFinanceira":[]})",
       {"F", "12345678909", "1"},
       "",
       std::string(kCloudReplyWithoutEntry),
       instalmentFilter("F", "12345678909")},
      {"a null after the first entry is an absent entry that nothing uses",
       R"({"categoriaFinanceira":[{"saldoReceber":30},null,null]})",
       {"F", "12345678909", "1"},
       cento80,
       "",
       instalmentFilter("F", "12345678909")},
      {"a null first entry is no entry",
       R"({"categoriaFinanceira":[null]})",
       {"F", "12345678909", "1"},
       "",
       std::string(kCloudReplyWithoutEntry),
       instalmentFilter("F", "12345678909")},
  };
  verificar("GetSaldoCrediarioCliente", kCrediario, casos);
}

// The cloud server refusing or hanging, for each balance method.
TEST_F(MetodosDeSaldo, AnUnreachableOrHangingCloudEndsInTheErrorLineAndAnEmptyAnswer) {
  // Pairs each method with the cloud question it asks, so that the hanging reply below is scripted
  // under the right name.
  const std::vector<std::pair<std::string, std::string>> metodos = {{"GetSaldoCategoriaFinanceira", kSaldo},
                                                                    {"GetSaldoCategoriaFinanceiraFilial", kSaldo},
                                                                    {"GetSaldoCrediarioCliente", kCrediario}};
  const std::vector<std::string> argumentos = {"F", "12345678909", "1"};

  std::uint16_t fechada = 0;
  {
    // The server lives just long enough to be given a port. Once the block ends nothing listens
    // there, and a connection to it is refused at once.
    RawServer ninguem([](RawServer::Socket&) {});
    fechada = ninguem.port();
  }
  // The methods find the cloud through the station's row, so changing the port there redirects the
  // calls that follow.
  executarSql("UPDATE ESTACAO SET DATASNAP_PORTA = " + std::to_string(fechada));
  for (const auto& [method, question] : metodos) {
    SCOPED_TRACE(method + ", connection refused");
    const auto marca = log_.marca();
    EXPECT_EQ(chamarHttp(method, argumentos), "");
    const auto linhas = log_.desde(marca);
    // Five lines of start and ERP connection come first, so index 5 is the attempt to reach the
    // cloud. A refused connection logs its own line, then the method's error, and the end line
    // still follows.
    ASSERT_EQ(linhas.size(), 9U) << ::testing::PrintToString(linhas);
    EXPECT_EQ(linhas[5], linhaMongo(method, fechada));
    // The rest of the line is the system's reason for the refusal, so just its beginning is
    // compared.
    EXPECT_EQ(linhas[6].rfind("Conectar Mongo --> ", 0), 0U) << linhas[6];
    EXPECT_EQ(linhas[7], "Erro --> " + method + " -->" + std::string(cloud::kConnectionCannotBeNil));
    EXPECT_EQ(linhas[8], "TIntegrador --> " + method + " --> Fim");
  }

  // Back to the running cloud server: from here on the connection succeeds and the reply is what
  // fails to come.
  executarSql("UPDATE ESTACAO SET DATASNAP_PORTA = " + std::to_string(cloudPart_.httpPort()));
  // Far below the scripted delay of 20 seconds, so the time-out ends the call and not the reply,
  // which would be a valid one.
  tempoLimiteNuvem_ = 300ms;
  for (const auto& [method, question] : metodos) {
    SCOPED_TRACE(method + ", the cloud hangs past the time-out");
    cloudPart_.script(question, CloudScript::answer(R"({"categoriaFinanceira":[{"saldoReceber":1}]})", 20s));
    const auto marca = log_.marca();
    EXPECT_EQ(chamarHttp(method, argumentos), "");
    const auto linhas = log_.desde(marca);
    // One line fewer than with the refused connection: the connect itself worked, so there is no
    // "Conectar Mongo -->" line.
    ASSERT_EQ(linhas.size(), 8U) << ::testing::PrintToString(linhas);
    EXPECT_EQ(linhas[5], linhaMongo(method));
    EXPECT_EQ(linhas[6].rfind("Erro --> " + method + " -->", 0), 0U) << linhas[6];
    EXPECT_EQ(linhas[7], "TIntegrador --> " + method + " --> Fim");
    cloudPart_.script(question, CloudScript{});
  }
}

// The second station's answer replaces the first one's and is not added to it: 80 + 2 = 82 is
// expected, where the first answer would give 81 and a running sum 83.
TEST_F(MetodosDeSaldo, EveryServingStationAsksItsOwnCloudAndTheLastAnswerStands) {
  CloudTestServer outraNuvem(cloudPart_.options());
  cloudPart_.script(kSaldo, CloudScript::answer(R"({"categoriaFinanceira":[{"saldoReceber":1}]})"));
  outraNuvem.script(kSaldo, CloudScript::answer(R"({"categoriaFinanceira":[{"saldoReceber":2}]})"));
  // Starts from the row already in the database, so the second station differs from the first in
  // its contract, its platform and its cloud port.
  auto segunda = estacaoDoBanco();
  segunda.contrato = "LOJA02";
  segunda.plataforma = 0;  // listed after the first
  segunda.datasnapPorta = outraNuvem.httpPort();
  inserirEstacao(segunda);

  const auto marca = log_.marca();
  EXPECT_EQ(chamarHttp("GetSaldoCategoriaFinanceira", {"'", "987'654", "1"}),
            resposta(kCategoriaPadraoNaNuvem, {.tipo = "'", .inscricao = "987'654", .receber = "82"}));
  auto esperadas = linhasDeSucesso("GetSaldoCategoriaFinanceira");
  // The second station repeats the first one's part of the log, with its own port, before the
  // common end line. The list of new lines is copied before the insertion, so size() still counts
  // the old lines and picks the two just before the end line.
  esperadas.insert(esperadas.end() - 1, {linhaMongo("GetSaldoCategoriaFinanceira", outraNuvem.httpPort()),
                                         esperadas[esperadas.size() - 3], esperadas[esperadas.size() - 2]});
  EXPECT_EQ(log_.desde(marca), esperadas);
  // One call at each server proves that neither station was skipped and that neither was asked
  // twice.
  ASSERT_EQ(cloudPart_.callsOf(kSaldo).size(), 1U);
  ASSERT_EQ(outraNuvem.callsOf(kSaldo).size(), 1U);
  // The filter carries the contract of the station being served, not that of the first one.
  EXPECT_NE(outraNuvem.callsOf(kSaldo)[0].parameters[0].find(R"("contrato":"LOJA02")"), std::string::npos);
}

// Calls that share state across sessions would show here as one customer's figures in another's
// answer, because the three expected answers differ in customer, amounts and branches.
TEST_F(MetodosDeSaldo, SessionsCallingAtOnceOverHttpAndTcpGetTheirOwnCustomersFigures) {
  // The delay of 5 ms holds each cloud call open long enough for calls of other sessions to
  // overlap it, which the last check of the test requires.
  cloudPart_.script(kSaldo, CloudScript::answer(R"({"categoriaFinanceira":[{"saldoReceber":25,"filial":2}]})", 5ms));
  // The same 25 at branch 2 is added to each customer: 150.25 + 25 = 175.25, 80 + 25 = 105, and
  // 100 + 50 + 25 = 175. The reply gives no days and no credit figures, so the ERP's own stand,
  // among them the local 4 days of customer 12.
  const std::vector<Pedido> pedidos = {
      {{"F", "12345678909", "1"},
       resposta(kCategoriaVazia,
                {.tipo = "F",
                 .inscricao = "12345678909",
                 .receber = "175.25",
                 .cheque = "100",
                 .consignado = "25",
                 .diasVencimento = 10,
                 .filiais = filialDaResposta(1, "150.25", "100", "25") + "," + filialDaResposta(2, "25")})},
      {{"'", "987'654", "1"},
       resposta(kCategoriaVazia,
                {.tipo = "'", .inscricao = "987'654", .receber = "105", .filiais = filialDaResposta(2, "105")})},
      {{"J", "11222333000181", "1"},
       resposta(kCategoriaEspecialNaNuvem, {.tipo = "J",
                                            .inscricao = "11222333000181",
                                            .receber = "175",
                                            .diasVencimento = 4,
                                            .filiais = filialDaResposta(1, "100") + "," + filialDaResposta(2, "75"),
                                            .vencido = "50",
                                            .aVencer = "100",
                                            .emitido = "180",
                                            .pago = "30"})},
  };
  const auto falhas = chamarEmSessoesSimultaneas("GetSaldoCategoriaFinanceiraFilial", pedidos, 6);
  EXPECT_TRUE(falhas.empty()) << falhas.front();
  // Without this check the test could pass with the calls run one after another, which would prove
  // nothing about simultaneous sessions.
  EXPECT_GT(cloudPart_.mostAtOnce(), 1) << "the cloud calls of different sessions never overlapped";
}

}  // namespace
}  // namespace korvo::testing

#include "core/dao_estacao.h"

#include "core/data_modulo.h"

namespace korvo::core {
namespace {

int inteiro(const platform::SqliteQuery& query, std::string_view coluna) {
  return static_cast<int>(query.integer(coluna));
}

TModelEstacao montarEstacao(const platform::SqliteQuery& query) {
  TModelEstacao estacao;
  estacao.FContrato = query.text("CONTRATO");
  estacao.FFilial = inteiro(query, "FILIAL");
  estacao.FPlataforma = inteiro(query, "PLATAFORMA");
  estacao.FDivisao = inteiro(query, "DIVISAO");
  estacao.FArquivoFDB = query.text("ARQ_FDB");
  estacao.FDiretorioBKP = query.text("DIR_BKP");
  estacao.FDiretorioNVM = query.text("DIR_NVM");
  estacao.FSituacao = query.text("SITUACAO");
  estacao.FMac = query.text("MAC");
  estacao.FMaquina = query.text("MAQUINA");
  estacao.FIpLocal = query.text("IPLOCAL");
  estacao.FUsuario = query.text("USUARIO");
  estacao.FSenha = query.text("SENHA");
  estacao.FPorta = inteiro(query, "PORTA");
  estacao.FBusiness = query.text("BUSINESS");
  estacao.FEcommerce = query.text("ECOMMERCE");
  estacao.FChequeReceber = query.text("FINANCEIRO");
  estacao.FDatasnapPorta = inteiro(query, "DATASNAP_PORTA");
  estacao.FDatasnapServidor = query.text("DATASNAP_SERVER");
  estacao.FReservaHD = inteiro(query, "RESERVA_HD");
  estacao.FKorvoIP = query.text("KORVO_IP");
  estacao.FExcluirApos = inteiro(query, "EXCLUIR_APOS");
  estacao.FRepresentante = query.text("REPRESENTANTE");
  estacao.FPortaRepresentante = inteiro(query, "PORTA_REPRESENTANTE");
  estacao.FServidorRepresentante = query.text("SERVER_REPRESENTANTE");
  estacao.FAzureDias = inteiro(query, "AZURE_DIAS");
  estacao.FAzureTotal = inteiro(query, "AZURE_TOTAL");
  estacao.FWebServiceDodoDodo = query.text("WEBDODODODO");
  estacao.FIntegrador = estacao.FWebServiceDodoDodo;
  estacao.FPortaWebServiceDodoDodo = inteiro(query, "PORTA_WEBDODODODO");
  estacao.FServidorWebServiceDodoDodo = query.text("SERVER_WEBDODODODO");
  return estacao;
}

std::vector<TModelEstacao> listar(platform::SqliteQuery& query, std::string sql, const char* situacao) {
  query.setSql(std::move(sql));
  if (situacao) query.param("SITUACAO", std::string_view(situacao));
  query.open();
  std::vector<TModelEstacao> estacoes;
  estacoes.reserve(query.recordCount());
  for (; !query.eof(); query.next()) estacoes.push_back(montarEstacao(query));
  query.close();
  return estacoes;
}

std::vector<TModelEstacao> listar(TFrmDM& dm, std::string sql, const char* situacao) {
  auto guard = dm.bloquear();
  return listar(dm.QryDAO(), std::move(sql), situacao);
}

constexpr const char* kAtivasSql = "SELECT * FROM ESTACAO where SITUACAO = :SITUACAO ORDER BY PLATAFORMA DESC";

}  // namespace

int TDAOEstacao::totalRegistroPorID(const std::string& Contrato, int Filial, int Plataforma) {
  auto guard = dm_.bloquear();
  auto& query = dm_.QryDAO();
  query.setSql(
      "SELECT CONTRATO FROM ESTACAO where CONTRATO = :CONTRATO and FILIAL = :FILIAL and PLATAFORMA = :PLATAFORMA");
  query.param("CONTRATO", std::string_view(Contrato));
  query.param("FILIAL", std::int64_t{Filial});
  query.param("PLATAFORMA", std::int64_t{Plataforma});
  query.open();
  const auto total = static_cast<int>(query.recordCount());
  query.close();
  return total;
}

std::vector<TModelEstacao> TDAOEstacao::listagemAtivas() { return listar(dm_, kAtivasSql, "A"); }

std::vector<TModelEstacao> TDAOEstacao::listagemAtivas(platform::SqliteQuery& query) {
  return listar(query, kAtivasSql, "A");
}

std::vector<TModelEstacao> TDAOEstacao::listagem() {
  return listar(dm_, "SELECT * FROM ESTACAO ORDER BY PLATAFORMA DESC", nullptr);
}

void TDAOEstacao::inativarEstacao(const TModelEstacao& model) {
  dm_.gravar([&](platform::SqliteQuery& query) {
    query.setSql(
        "UPDATE ESTACAO set SITUACAO = :SITUACAO  where CONTRATO = :CONTRATO and  FILIAL = :FILIAL and PLATAFORMA = "
        ":PLATAFORMA");
    query.param("SITUACAO", std::string_view("I"));
    query.param("CONTRATO", std::string_view(model.FContrato));
    query.param("FILIAL", std::int64_t{model.FFilial});
    query.param("PLATAFORMA", std::int64_t{model.FPlataforma});
    query.execute();
  });
}

}  // namespace korvo::core

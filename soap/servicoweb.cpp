#include "soap/servicoweb.h"

#include <array>
#include <type_traits>

#include "platform/error.h"
#include "soap/xml_records.h"

namespace korvo::soap {
namespace {

using platform::soap::childElement;
using platform::soap::isNil;

// Writes the parameter elements of one request, in the order of the calls,
// each in the form its type says (xml::writeElement).
class Pedido {
 public:
  explicit Pedido(pugi::xml_node operacao) : operacao_(operacao) {}

  template <class Valor>
  void operator()(std::string_view nome, const Valor& valor) {
    xml::writeElement(operacao_, nome, valor);
  }

 private:
  pugi::xml_node operacao_;
};

const auto semParametros = [](Pedido&) {};

std::string nomeResultado(std::string_view operacao) { return std::string(operacao) + "Result"; }

// Reads the "<operation>Result" element. A text, bytes, record or array
// result may be absent or nil (empty text, no bytes, no record, an empty
// array); an int or boolean result is required.
template <class Resultado>
Resultado lerResultado(const platform::soap::SoapResponse& resposta, std::string_view operacao) {
  auto no = childElement(resposta.element(), nomeResultado(operacao));
  if (no && !isNil(no)) return xml::readValue<Resultado>(no);
  if constexpr (std::is_same_v<Resultado, bool> || std::is_same_v<Resultado, std::int32_t>) {
    throw Error("A resposta de " + std::string(operacao) + " não tem o elemento " + nomeResultado(operacao));
  } else {
    return Resultado{};
  }
}

// The operation's name, beside its member so that a misspelled or removed
// operation does not compile.
template <auto Member>
consteval std::string_view operationName(std::string_view name) {
  return name;
}
#define KORVO_SW_OPERACAO(Name) operationName<&servicowebSoap::Name>(#Name)

}  // namespace

servicowebSoap::servicowebSoap(std::shared_ptr<platform::soap::HttpRio> rio, std::string serviceNamespace)
    : rio_(std::move(rio)), namespace_(std::move(serviceNamespace)) {
  if (!rio_) throw Error("O porto do serviço web precisa de um transporte HTTP");
}

std::string servicowebSoap::soapAction(std::string_view operacao) const {
  return namespace_ + "/" + std::string(operacao);
}

std::span<const std::string_view> servicowebSoap::operacoes() {
  static constexpr std::array kOperacoes{
      KORVO_SW_OPERACAO(GetIP),
      KORVO_SW_OPERACAO(SetIP),
      KORVO_SW_OPERACAO(KorvoIP),
      KORVO_SW_OPERACAO(SetSituacaoFilial),
      KORVO_SW_OPERACAO(GetServicoEcommerce),
      KORVO_SW_OPERACAO(SetServicoEcommerce),
      KORVO_SW_OPERACAO(GetServicoStore),
      KORVO_SW_OPERACAO(SetServicoStore),
      KORVO_SW_OPERACAO(GetDescricao),
      KORVO_SW_OPERACAO(GetDescricaoVersao),
      KORVO_SW_OPERACAO(SetVersao),
      KORVO_SW_OPERACAO(SetVersaoWindowsRaviduda),
      KORVO_SW_OPERACAO(GetListaAtualizados),
      KORVO_SW_OPERACAO(SetListaVersaoMinimaContratos),
      KORVO_SW_OPERACAO(CadastraContrato),
      KORVO_SW_OPERACAO(GetListaTodosClientes),
      KORVO_SW_OPERACAO(SetServidorFTP),
      KORVO_SW_OPERACAO(GetServicoFTP),
      KORVO_SW_OPERACAO(GetServidorFTP),
      KORVO_SW_OPERACAO(SetServicoDados),
      KORVO_SW_OPERACAO(SetServidorDados),
      KORVO_SW_OPERACAO(GetServidorDados),
      KORVO_SW_OPERACAO(GetListaServidorDados),
      KORVO_SW_OPERACAO(GetListaServicoDados),
      KORVO_SW_OPERACAO(SetKorvoBackupValidacao),
      KORVO_SW_OPERACAO(SetKorvoBackupEnvioZip),
      KORVO_SW_OPERACAO(SetKorvoBackupEnvioZipSistema),
      KORVO_SW_OPERACAO(GetListaBackup),
      KORVO_SW_OPERACAO(SetCobranca),
      KORVO_SW_OPERACAO(GetCobranca),
      KORVO_SW_OPERACAO(SetXmlNfeCanc),
      KORVO_SW_OPERACAO(SetXmlNfeCCE),
      KORVO_SW_OPERACAO(SetXmlNfeDen),
      KORVO_SW_OPERACAO(SetXmlNfe),
      KORVO_SW_OPERACAO(GetXmlNfe),
      KORVO_SW_OPERACAO(teste),
      KORVO_SW_OPERACAO(GetCaminhoApp),
      KORVO_SW_OPERACAO(SetCaminhoApp),
      KORVO_SW_OPERACAO(SetDispositivoRepresentante),
      KORVO_SW_OPERACAO(SetSituacaoDispositivoRepresentante),
      KORVO_SW_OPERACAO(GetDispositivoRepresentante),
      KORVO_SW_OPERACAO(SetPlataformaDispositivoRepresentante),
      KORVO_SW_OPERACAO(SetUsuarioConsultaOnLine),
      KORVO_SW_OPERACAO(GetUsuarioConsultaOnLine),
      KORVO_SW_OPERACAO(SetCaixaConsultaOnLine),
      KORVO_SW_OPERACAO(GetCaixaConsultaOnLine),
      KORVO_SW_OPERACAO(GetCaixaGeral),
      KORVO_SW_OPERACAO(SetContratoConsultaOnLine),
      KORVO_SW_OPERACAO(GetContratoConsultaOnLine),
      KORVO_SW_OPERACAO(SetObjetoDispositivoRepresentante),
      KORVO_SW_OPERACAO(SetFilialEcommerce),
      KORVO_SW_OPERACAO(SetFilialEcommercePlataforma),
      KORVO_SW_OPERACAO(GetFilialEcommerce),
      KORVO_SW_OPERACAO(SetEcommerce),
      KORVO_SW_OPERACAO(GetAutorizacao),
      KORVO_SW_OPERACAO(SetAutorizacao),
      KORVO_SW_OPERACAO(GetEmpresaKorvoRFID),
      KORVO_SW_OPERACAO(SetKorvoMaloteBusiness),
      KORVO_SW_OPERACAO(GetKorvoFiltroSelecao),
      KORVO_SW_OPERACAO(GetVendaConsultaOnLine),
      KORVO_SW_OPERACAO(SetFilialMNF),
      KORVO_SW_OPERACAO(GetDashboardConsultaOnline),
      KORVO_SW_OPERACAO(SetKorvoMaloteBusinessByte),
      KORVO_SW_OPERACAO(SetVersaoSistema),
      KORVO_SW_OPERACAO(GetVersaoSistema),
      KORVO_SW_OPERACAO(RemoveVersaoSistema),
      KORVO_SW_OPERACAO(RemoveSistemaFilial),
      KORVO_SW_OPERACAO(GetEstoqueConsultaOnline),
      KORVO_SW_OPERACAO(SetKorvoMaloteEcommerce),
      KORVO_SW_OPERACAO(SetKorvoMaloteEcommerceByte),
      KORVO_SW_OPERACAO(GetListaEcommerceProduto),
      KORVO_SW_OPERACAO(GetListaEcommerceEstoque),
      KORVO_SW_OPERACAO(GetVersaoDodoDodo),
      KORVO_SW_OPERACAO(GetHorarioVerao),
      KORVO_SW_OPERACAO(SetHorarioVerao),
      KORVO_SW_OPERACAO(SetAzureSimplesNacional),
      KORVO_SW_OPERACAO(GetAzureSimplesNacional),
      KORVO_SW_OPERACAO(SetDataHoraMalote),
      KORVO_SW_OPERACAO(GetDataHoraMalote),
      KORVO_SW_OPERACAO(SetAzureEstacaoBackup),
      KORVO_SW_OPERACAO(GetAzureEstacaoBackup),
      KORVO_SW_OPERACAO(GetListagemSistemas),
      KORVO_SW_OPERACAO(SetAzureEstacaoLog),
      KORVO_SW_OPERACAO(InativarAzureEstacaoBackup),
      KORVO_SW_OPERACAO(SetKorvoBackup),
      KORVO_SW_OPERACAO(GetServidorDadosPorCodigo),
      KORVO_SW_OPERACAO(SetAzureRegraCartaoPresente),
      KORVO_SW_OPERACAO(GetAzureRegraCartaoPresente),
      KORVO_SW_OPERACAO(SetAzureMovimentoCartaoPresente),
      KORVO_SW_OPERACAO(GetAzureMovimentoCartaoPresente),
      KORVO_SW_OPERACAO(GetAzureSaldoCartaoPresente),
      KORVO_SW_OPERACAO(GetAzureDocumentoFiscal),
      KORVO_SW_OPERACAO(KorvoRavidudaIP),
      KORVO_SW_OPERACAO(SetKorvoIntegradorWebService),
      KORVO_SW_OPERACAO(GetKorvoIntegradorWebService),
      KORVO_SW_OPERACAO(Whois),
  };
  return kOperacoes;
}
#undef KORVO_SW_OPERACAO

template <class Resultado, class Escrita>
Resultado servicowebSoap::chamar(std::string_view operacao, const Escrita& escrever) {
  platform::soap::SoapRequest pedido(namespace_, operacao);
  Pedido parametros(pedido.operation());
  escrever(parametros);
  auto resposta = rio_->call(soapAction(operacao), pedido, operacao);
  if constexpr (!std::is_void_v<Resultado>) return lerResultado<Resultado>(resposta, operacao);
}

std::string servicowebSoap::GetIP(const std::string& contrato, std::int16_t codfilial) {
  return chamar<std::string>(__func__, [&](Pedido& p) {
    p("contrato", contrato);
    p("codfilial", codfilial);
  });
}

std::int32_t servicowebSoap::SetIP(const std::string& contrato, const std::string& ipfilial, std::int16_t codfilial,
                                   std::int16_t tipo, const std::string& conexao) {
  return chamar<std::int32_t>(__func__, [&](Pedido& p) {
    p("contrato", contrato);
    p("ipfilial", ipfilial);
    p("codfilial", codfilial);
    p("tipo", tipo);
    p("conexao", conexao);
  });
}

std::int32_t servicowebSoap::KorvoIP(const std::string& contrato, const std::string& ipfilial, std::int16_t codfilial) {
  return chamar<std::int32_t>(__func__, [&](Pedido& p) {
    p("contrato", contrato);
    p("ipfilial", ipfilial);
    p("codfilial", codfilial);
  });
}

std::int32_t servicowebSoap::SetSituacaoFilial(const std::string& contrato, const std::string& situacao,
                                               std::int16_t Filial) {
  return chamar<std::int32_t>(__func__, [&](Pedido& p) {
    p("contrato", contrato);
    p("situacao", situacao);
    p("Filial", Filial);
  });
}

std::string servicowebSoap::GetServicoEcommerce(const std::string& contrato) {
  return chamar<std::string>(__func__, [&](Pedido& p) { p("contrato", contrato); });
}

std::int32_t servicowebSoap::SetServicoEcommerce(const std::string& contrato, const std::string& statusservico) {
  return chamar<std::int32_t>(__func__, [&](Pedido& p) {
    p("contrato", contrato);
    p("statusservico", statusservico);
  });
}

std::string servicowebSoap::GetServicoStore(const std::string& contrato, const std::string& codfilial) {
  return chamar<std::string>(__func__, [&](Pedido& p) {
    p("contrato", contrato);
    p("codfilial", codfilial);
  });
}

std::int32_t servicowebSoap::SetServicoStore(const std::string& contrato, const std::string& codfilial,
                                             const std::string& statusservico) {
  return chamar<std::int32_t>(__func__, [&](Pedido& p) {
    p("contrato", contrato);
    p("codfilial", codfilial);
    p("statusservico", statusservico);
  });
}

std::string servicowebSoap::GetDescricao(const std::string& codSistema) {
  return chamar<std::string>(__func__, [&](Pedido& p) { p("codSistema", codSistema); });
}

std::string servicowebSoap::GetDescricaoVersao(const std::string& codSistema, const std::string& Versao) {
  return chamar<std::string>(__func__, [&](Pedido& p) {
    p("codSistema", codSistema);
    p("Versao", Versao);
  });
}

std::int32_t servicowebSoap::SetVersao(std::int32_t codSistema, const std::string& versao, const std::string& descricao,
                                       const std::string& versaoBeta, const std::string& descricaoBeta) {
  return chamar<std::int32_t>(__func__, [&](Pedido& p) {
    p("codSistema", codSistema);
    p("versao", versao);
    p("descricao", descricao);
    p("versaoBeta", versaoBeta);
    p("descricaoBeta", descricaoBeta);
  });
}

std::int32_t servicowebSoap::SetVersaoWindowsRaviduda(std::int32_t codSistema, const std::string& versao,
                                                      const std::string& descricao, const std::string& versaoBeta,
                                                      const std::string& descricaoBeta,
                                                      const std::string& servicoWindows,
                                                      const std::string& controleRaviduda) {
  return chamar<std::int32_t>(__func__, [&](Pedido& p) {
    p("codSistema", codSistema);
    p("versao", versao);
    p("descricao", descricao);
    p("versaoBeta", versaoBeta);
    p("descricaoBeta", descricaoBeta);
    p("servicoWindows", servicoWindows);
    p("controleRaviduda", controleRaviduda);
  });
}

std::string servicowebSoap::GetListaAtualizados(std::int16_t codSistema) {
  return chamar<std::string>(__func__, [&](Pedido& p) { p("codSistema", codSistema); });
}

std::int32_t servicowebSoap::SetListaVersaoMinimaContratos(const std::string& contrato, std::int16_t sistema,
                                                           const std::string& versao) {
  return chamar<std::int32_t>(__func__, [&](Pedido& p) {
    p("contrato", contrato);
    p("sistema", sistema);
    p("versao", versao);
  });
}

std::int32_t servicowebSoap::CadastraContrato(const std::string& contrato, const std::string& razao,
                                              const std::string& apelido, const std::string& email,
                                              const std::string& CpfCnpj) {
  return chamar<std::int32_t>(__func__, [&](Pedido& p) {
    p("contrato", contrato);
    p("razao", razao);
    p("apelido", apelido);
    p("email", email);
    p("CpfCnpj", CpfCnpj);
  });
}

std::string servicowebSoap::GetListaTodosClientes(std::int16_t codSistema) {
  return chamar<std::string>(__func__, [&](Pedido& p) { p("codSistema", codSistema); });
}

std::int32_t servicowebSoap::SetServidorFTP(std::int32_t sevicoftp, const std::string& Host, const std::string& Usuario,
                                            const std::string& UsuarioNFE, const std::string& Senha,
                                            const std::string& Detalhar) {
  return chamar<std::int32_t>(__func__, [&](Pedido& p) {
    p("sevicoftp", sevicoftp);
    p("Host", Host);
    p("Usuario", Usuario);
    p("UsuarioNFE", UsuarioNFE);
    p("Senha", Senha);
    p("Detalhar", Detalhar);
  });
}

std::int32_t servicowebSoap::GetServicoFTP() { return chamar<std::int32_t>(__func__, semParametros); }

std::string servicowebSoap::GetServidorFTP() { return chamar<std::string>(__func__, semParametros); }

std::int32_t servicowebSoap::SetServicoDados(std::int32_t Servico, const std::string& Contrato) {
  return chamar<std::int32_t>(__func__, [&](Pedido& p) {
    p("Servico", Servico);
    p("Contrato", Contrato);
  });
}

std::int32_t servicowebSoap::SetServidorDados(std::int32_t servico, const std::string& Host, const std::string& Usuario,
                                              const std::string& UsuarioNFE, const std::string& Senha,
                                              const std::string& Detalhar) {
  return chamar<std::int32_t>(__func__, [&](Pedido& p) {
    p("servico", servico);
    p("Host", Host);
    p("Usuario", Usuario);
    p("UsuarioNFE", UsuarioNFE);
    p("Senha", Senha);
    p("Detalhar", Detalhar);
  });
}

std::string servicowebSoap::GetServidorDados(const std::string& Contrato) {
  return chamar<std::string>(__func__, [&](Pedido& p) { p("Contrato", Contrato); });
}

std::string servicowebSoap::GetListaServidorDados() { return chamar<std::string>(__func__, semParametros); }

std::string servicowebSoap::GetListaServicoDados() { return chamar<std::string>(__func__, semParametros); }

std::int32_t servicowebSoap::SetKorvoBackupValidacao(const std::string& Contrato, std::int32_t Filial,
                                                     std::int32_t Validacao, const std::string& Erro,
                                                     const std::string& CaminhoCompletoBanco,
                                                     const std::string& VersaoFB, const std::string& Local_,
                                                     const std::optional<DateTime>& DataValidacao,
                                                     std::int32_t TamanhoBaseDados) {
  return chamar<std::int32_t>(__func__, [&](Pedido& p) {
    p("Contrato", Contrato);
    p("Filial", Filial);
    p("Validacao", Validacao);
    p("Erro", Erro);
    p("CaminhoCompletoBanco", CaminhoCompletoBanco);
    p("VersaoFB", VersaoFB);
    p("Local", Local_);
    p("DataValidacao", DataValidacao);
    p("TamanhoBaseDados", TamanhoBaseDados);
  });
}

std::int32_t servicowebSoap::SetKorvoBackupEnvioZip(const std::string& Contrato, std::int32_t Filial,
                                                    std::int32_t TamanhoZip, const std::string& Origem,
                                                    const std::optional<DateTime>& DataEnvio) {
  return chamar<std::int32_t>(__func__, [&](Pedido& p) {
    p("Contrato", Contrato);
    p("Filial", Filial);
    p("TamanhoZip", TamanhoZip);
    p("Origem", Origem);
    p("DataEnvio", DataEnvio);
  });
}

std::int32_t servicowebSoap::SetKorvoBackupEnvioZipSistema(const std::string& Contrato, std::int32_t Filial,
                                                           std::int32_t TamanhoZip, const std::string& Origem,
                                                           const std::optional<DateTime>& DataEnvio,
                                                           std::int32_t Sistema) {
  return chamar<std::int32_t>(__func__, [&](Pedido& p) {
    p("Contrato", Contrato);
    p("Filial", Filial);
    p("TamanhoZip", TamanhoZip);
    p("Origem", Origem);
    p("DataEnvio", DataEnvio);
    p("Sistema", Sistema);
  });
}

std::string servicowebSoap::GetListaBackup(const std::string& Contrato, std::int32_t Sistema,
                                           const std::string& VersaoFB, std::int32_t Validacao, std::int32_t Dias) {
  return chamar<std::string>(__func__, [&](Pedido& p) {
    p("Contrato", Contrato);
    p("Sistema", Sistema);
    p("VersaoFB", VersaoFB);
    p("Validacao", Validacao);
    p("Dias", Dias);
  });
}

std::string servicowebSoap::SetCobranca(const ArrayOfCobrancaKorvo2& Boletos) {
  return chamar<std::string>(__func__, [&](Pedido& p) { p("Boletos", Boletos); });
}

ArrayOfCobrancaKorvo2 servicowebSoap::GetCobranca(const std::string& Contrato) {
  return chamar<ArrayOfCobrancaKorvo2>(__func__, [&](Pedido& p) { p("Contrato", Contrato); });
}

std::string servicowebSoap::SetXmlNfeCanc(const TByteDynArray& Byte_, const std::string& Chave) {
  return chamar<std::string>(__func__, [&](Pedido& p) {
    p("Byte", Byte_);
    p("Chave", Chave);
  });
}

std::string servicowebSoap::SetXmlNfeCCE(const TByteDynArray& Byte_, const std::string& Chave, std::int32_t Evento) {
  return chamar<std::string>(__func__, [&](Pedido& p) {
    p("Byte", Byte_);
    p("Chave", Chave);
    p("Evento", Evento);
  });
}

std::string servicowebSoap::SetXmlNfeDen(const TByteDynArray& Byte_, const std::string& Chave) {
  return chamar<std::string>(__func__, [&](Pedido& p) {
    p("Byte", Byte_);
    p("Chave", Chave);
  });
}

std::string servicowebSoap::SetXmlNfe(const TByteDynArray& Byte_, const std::string& Chave) {
  return chamar<std::string>(__func__, [&](Pedido& p) {
    p("Byte", Byte_);
    p("Chave", Chave);
  });
}

TByteDynArray servicowebSoap::GetXmlNfe(const std::string& Chave) {
  return chamar<TByteDynArray>(__func__, [&](Pedido& p) { p("Chave", Chave); });
}

std::string servicowebSoap::teste() { return chamar<std::string>(__func__, semParametros); }

std::optional<KorvoMobile2> servicowebSoap::GetCaminhoApp(const std::string& contrato, const std::string& token) {
  return chamar<std::optional<KorvoMobile2>>(__func__, [&](Pedido& p) {
    p("contrato", contrato);
    p("token", token);
  });
}

std::int32_t servicowebSoap::SetCaminhoApp(const std::string& token, const std::string& contrato,
                                           const std::string& caminho, std::int32_t porta) {
  return chamar<std::int32_t>(__func__, [&](Pedido& p) {
    p("token", token);
    p("contrato", contrato);
    p("caminho", caminho);
    p("porta", porta);
  });
}

std::optional<DispositivoRepresentante2> servicowebSoap::SetDispositivoRepresentante(const std::string& token,
                                                                                     const std::string& contrato,
                                                                                     std::int32_t usuario,
                                                                                     const std::string& versaoUsuario) {
  return chamar<std::optional<DispositivoRepresentante2>>(__func__, [&](Pedido& p) {
    p("token", token);
    p("contrato", contrato);
    p("usuario", usuario);
    p("versaoUsuario", versaoUsuario);
  });
}

std::int32_t servicowebSoap::SetSituacaoDispositivoRepresentante(const std::string& token, const std::string& contrato,
                                                                 const std::string& situacao, std::int32_t usuario) {
  return chamar<std::int32_t>(__func__, [&](Pedido& p) {
    p("token", token);
    p("contrato", contrato);
    p("situacao", situacao);
    p("usuario", usuario);
  });
}

ArrayOfDispositivoRepresentante2 servicowebSoap::GetDispositivoRepresentante(const std::string& token,
                                                                             const std::string& contrato) {
  return chamar<ArrayOfDispositivoRepresentante2>(__func__, [&](Pedido& p) {
    p("token", token);
    p("contrato", contrato);
  });
}

std::int32_t servicowebSoap::SetPlataformaDispositivoRepresentante(const std::string& token,
                                                                   const std::string& contrato,
                                                                   std::int32_t colaborador, std::int32_t dispositivo,
                                                                   const std::string& plataforma) {
  return chamar<std::int32_t>(__func__, [&](Pedido& p) {
    p("token", token);
    p("contrato", contrato);
    p("colaborador", colaborador);
    p("dispositivo", dispositivo);
    p("plataforma", plataforma);
  });
}

std::string servicowebSoap::SetUsuarioConsultaOnLine(const ArrayOfUsuarioConsultaOnLine& Usuarios) {
  return chamar<std::string>(__func__, [&](Pedido& p) { p("Usuarios", Usuarios); });
}

std::optional<UsuarioConsultaOnLine2> servicowebSoap::GetUsuarioConsultaOnLine(const std::string& token,
                                                                               const std::string& contrato,
                                                                               std::int32_t usuario,
                                                                               const std::string& senha) {
  return chamar<std::optional<UsuarioConsultaOnLine2>>(__func__, [&](Pedido& p) {
    p("token", token);
    p("contrato", contrato);
    p("usuario", usuario);
    p("senha", senha);
  });
}

std::string servicowebSoap::SetCaixaConsultaOnLine(const ArrayOfCaixaConsultaOnLine2& Caixas) {
  return chamar<std::string>(__func__, [&](Pedido& p) { p("Caixas", Caixas); });
}

ArrayOfCaixaConsultaOnLine2 servicowebSoap::GetCaixaConsultaOnLine(const std::string& token,
                                                                   const std::string& contrato, std::int32_t usuario,
                                                                   const std::optional<DateTime>& inicial,
                                                                   const std::optional<DateTime>& final) {
  return chamar<ArrayOfCaixaConsultaOnLine2>(__func__, [&](Pedido& p) {
    p("token", token);
    p("contrato", contrato);
    p("usuario", usuario);
    p("inicial", inicial);
    p("final", final);
  });
}

ArrayOfCaixaConsultaOnLine2 servicowebSoap::GetCaixaGeral(const std::string& token, const std::string& contrato,
                                                          std::int32_t usuario, const std::optional<DateTime>& inicial,
                                                          const std::optional<DateTime>& final, std::int32_t periodo) {
  return chamar<ArrayOfCaixaConsultaOnLine2>(__func__, [&](Pedido& p) {
    p("token", token);
    p("contrato", contrato);
    p("usuario", usuario);
    p("inicial", inicial);
    p("final", final);
    p("periodo", periodo);
  });
}

std::int32_t servicowebSoap::SetContratoConsultaOnLine(const std::string& token, const std::string& contrato,
                                                       const std::string& caixa, const std::string& venda,
                                                       const std::string& estoque, const std::string& produto) {
  return chamar<std::int32_t>(__func__, [&](Pedido& p) {
    p("token", token);
    p("contrato", contrato);
    p("caixa", caixa);
    p("venda", venda);
    p("estoque", estoque);
    p("produto", produto);
  });
}

ArrayOfKorvoBusiness2 servicowebSoap::GetContratoConsultaOnLine(const std::string& token, const std::string& contrato) {
  return chamar<ArrayOfKorvoBusiness2>(__func__, [&](Pedido& p) {
    p("token", token);
    p("contrato", contrato);
  });
}

std::optional<DispositivoRepresentante2> servicowebSoap::SetObjetoDispositivoRepresentante(
    const DispositivoRepresentante2& obj) {
  return chamar<std::optional<DispositivoRepresentante2>>(__func__, [&](Pedido& p) { p("obj", obj); });
}

std::int32_t servicowebSoap::SetFilialEcommerce(const std::string& contrato, std::int16_t Filial) {
  return chamar<std::int32_t>(__func__, [&](Pedido& p) {
    p("contrato", contrato);
    p("Filial", Filial);
  });
}

std::int32_t servicowebSoap::SetFilialEcommercePlataforma(const std::string& contrato, std::int16_t Filial,
                                                          std::int16_t Plataforma) {
  return chamar<std::int32_t>(__func__, [&](Pedido& p) {
    p("contrato", contrato);
    p("Filial", Filial);
    p("Plataforma", Plataforma);
  });
}

ArrayOfEcommerceCrm2 servicowebSoap::GetFilialEcommerce(const std::string& token, const std::string& contrato,
                                                        const std::string& Plataforma) {
  return chamar<ArrayOfEcommerceCrm2>(__func__, [&](Pedido& p) {
    p("token", token);
    p("contrato", contrato);
    p("Plataforma", Plataforma);
  });
}

std::int32_t servicowebSoap::SetEcommerce(const Ecommerce& ecommerce) {
  return chamar<std::int32_t>(__func__, [&](Pedido& p) { p("ecommerce", ecommerce); });
}

ArrayOfAutorizacao servicowebSoap::GetAutorizacao(const Autorizacao& autorizacao) {
  return chamar<ArrayOfAutorizacao>(__func__, [&](Pedido& p) { p("autorizacao", autorizacao); });
}

std::optional<Autorizacao> servicowebSoap::SetAutorizacao(const Autorizacao& autorizacao) {
  return chamar<std::optional<Autorizacao>>(__func__, [&](Pedido& p) { p("autorizacao", autorizacao); });
}

std::optional<KorvoRFID2> servicowebSoap::GetEmpresaKorvoRFID(const std::string& documento, const std::string& contrato,
                                                              const std::string& token) {
  return chamar<std::optional<KorvoRFID2>>(__func__, [&](Pedido& p) {
    p("documento", documento);
    p("contrato", contrato);
    p("token", token);
  });
}

std::string servicowebSoap::SetKorvoMaloteBusiness(const MaloteBusiness& malote) {
  return chamar<std::string>(__func__, [&](Pedido& p) { p("malote", malote); });
}

std::optional<AzureFiltroSelecao> servicowebSoap::GetKorvoFiltroSelecao(const AzureFiltroSelecao& filtros) {
  return chamar<std::optional<AzureFiltroSelecao>>(__func__, [&](Pedido& p) { p("filtros", filtros); });
}

ArrayOfVendaConsultaOnLine servicowebSoap::GetVendaConsultaOnLine(const AzureFiltroSelecao& filtros,
                                                                  const std::optional<DateTime>& inicial,
                                                                  const std::optional<DateTime>& final) {
  return chamar<ArrayOfVendaConsultaOnLine>(__func__, [&](Pedido& p) {
    p("filtros", filtros);
    p("inicial", inicial);
    p("final", final);
  });
}

std::int32_t servicowebSoap::SetFilialMNF(const std::string& token, const std::string& contrato, std::int16_t Filial,
                                          std::int16_t tipo, double perc) {
  return chamar<std::int32_t>(__func__, [&](Pedido& p) {
    p("token", token);
    p("contrato", contrato);
    p("Filial", Filial);
    p("tipo", tipo);
    p("perc", perc);
  });
}

ArrayOfDashboardConsultaOnline servicowebSoap::GetDashboardConsultaOnline(const AzureFiltroSelecao& filtros) {
  return chamar<ArrayOfDashboardConsultaOnline>(__func__, [&](Pedido& p) { p("filtros", filtros); });
}

std::string servicowebSoap::SetKorvoMaloteBusinessByte(const TByteDynArray& maloteByte) {
  return chamar<std::string>(__func__, [&](Pedido& p) { p("maloteByte", maloteByte); });
}

std::optional<AzureVersaoSistema> servicowebSoap::SetVersaoSistema(const AzureVersaoSistema& versao) {
  return chamar<std::optional<AzureVersaoSistema>>(__func__, [&](Pedido& p) { p("versao", versao); });
}

ArrayOfAzureVersaoSistema servicowebSoap::GetVersaoSistema(const AzureVersaoSistema& versao) {
  return chamar<ArrayOfAzureVersaoSistema>(__func__, [&](Pedido& p) { p("versao", versao); });
}

std::int32_t servicowebSoap::RemoveVersaoSistema(const AzureVersaoSistema& versao) {
  return chamar<std::int32_t>(__func__, [&](Pedido& p) { p("versao", versao); });
}

std::int32_t servicowebSoap::RemoveSistemaFilial(const std::string& token, const std::string& contrato,
                                                 std::int16_t codfilial, std::int16_t sistema) {
  return chamar<std::int32_t>(__func__, [&](Pedido& p) {
    p("token", token);
    p("contrato", contrato);
    p("codfilial", codfilial);
    p("sistema", sistema);
  });
}

ArrayOfEstoqueConsultaOnline servicowebSoap::GetEstoqueConsultaOnline(const AzureFiltroSelecao& filtros,
                                                                      const std::string& posicaoEstoque,
                                                                      std::int32_t selectTop) {
  return chamar<ArrayOfEstoqueConsultaOnline>(__func__, [&](Pedido& p) {
    p("filtros", filtros);
    p("posicaoEstoque", posicaoEstoque);
    p("selectTop", selectTop);
  });
}

std::string servicowebSoap::SetKorvoMaloteEcommerce(const MaloteEcommerce& malote) {
  return chamar<std::string>(__func__, [&](Pedido& p) { p("malote", malote); });
}

std::string servicowebSoap::SetKorvoMaloteEcommerceByte(const TByteDynArray& maloteByte) {
  return chamar<std::string>(__func__, [&](Pedido& p) { p("maloteByte", maloteByte); });
}

ArrayOfEcommerceProdutoEstoque2 servicowebSoap::GetListaEcommerceProduto(const std::string& token,
                                                                         const std::string& contrato,
                                                                         std::int32_t ecommerce,
                                                                         std::int32_t codigoInclusao) {
  return chamar<ArrayOfEcommerceProdutoEstoque2>(__func__, [&](Pedido& p) {
    p("token", token);
    p("contrato", contrato);
    p("ecommerce", ecommerce);
    p("codigoInclusao", codigoInclusao);
  });
}

ArrayOfEcommerceProdutoEstoque2 servicowebSoap::GetListaEcommerceEstoque(const std::string& token,
                                                                         const std::string& contrato,
                                                                         const std::string& filiais,
                                                                         std::int32_t ecommerce,
                                                                         std::int32_t codigoAtualizacao) {
  return chamar<ArrayOfEcommerceProdutoEstoque2>(__func__, [&](Pedido& p) {
    p("token", token);
    p("contrato", contrato);
    p("filiais", filiais);
    p("ecommerce", ecommerce);
    p("codigoAtualizacao", codigoAtualizacao);
  });
}

std::string servicowebSoap::GetVersaoDodoDodo(const std::string& token, const std::string& contrato) {
  return chamar<std::string>(__func__, [&](Pedido& p) {
    p("token", token);
    p("contrato", contrato);
  });
}

std::optional<AzureHorarioVerao2> servicowebSoap::GetHorarioVerao(const std::string& token) {
  return chamar<std::optional<AzureHorarioVerao2>>(__func__, [&](Pedido& p) { p("token", token); });
}

std::int32_t servicowebSoap::SetHorarioVerao(const AzureHorarioVerao2& horarios) {
  return chamar<std::int32_t>(__func__, [&](Pedido& p) { p("horarios", horarios); });
}

void servicowebSoap::SetAzureSimplesNacional(const ArrayOfAzureSimplesNacional2& azureSimplesNacional) {
  chamar<void>(__func__, [&](Pedido& p) { p("azureSimplesNacional", azureSimplesNacional); });
}

ArrayOfAzureSimplesNacional2 servicowebSoap::GetAzureSimplesNacional(const std::string& token) {
  return chamar<ArrayOfAzureSimplesNacional2>(__func__, [&](Pedido& p) { p("token", token); });
}

bool servicowebSoap::SetDataHoraMalote(const AzureDataHoraMalote& DataHoraMalote) {
  return chamar<bool>(__func__, [&](Pedido& p) { p("DataHoraMalote", DataHoraMalote); });
}

ArrayOfAzureDataHoraMalote servicowebSoap::GetDataHoraMalote(const AzureDataHoraMalote& DataHoraMalote) {
  return chamar<ArrayOfAzureDataHoraMalote>(__func__, [&](Pedido& p) { p("DataHoraMalote", DataHoraMalote); });
}

std::optional<AzureEstacaoBackup> servicowebSoap::SetAzureEstacaoBackup(const AzureEstacaoBackup& parametro) {
  return chamar<std::optional<AzureEstacaoBackup>>(__func__, [&](Pedido& p) { p("parametro", parametro); });
}

ArrayOfAzureEstacaoBackup servicowebSoap::GetAzureEstacaoBackup(const AzureEstacaoBackup& parametro) {
  return chamar<ArrayOfAzureEstacaoBackup>(__func__, [&](Pedido& p) { p("parametro", parametro); });
}

ArrayOfAzureVersaoSistema servicowebSoap::GetListagemSistemas(const AzureVersaoSistema& parametro) {
  return chamar<ArrayOfAzureVersaoSistema>(__func__, [&](Pedido& p) { p("parametro", parametro); });
}

std::string servicowebSoap::SetAzureEstacaoLog(const AzureEstacaoLog& parametro) {
  return chamar<std::string>(__func__, [&](Pedido& p) { p("parametro", parametro); });
}

std::string servicowebSoap::InativarAzureEstacaoBackup(const AzureEstacaoBackup& parametro) {
  return chamar<std::string>(__func__, [&](Pedido& p) { p("parametro", parametro); });
}

std::int32_t servicowebSoap::SetKorvoBackup(const AzureKorvoBackup& backup) {
  return chamar<std::int32_t>(__func__, [&](Pedido& p) { p("backup", backup); });
}

std::string servicowebSoap::GetServidorDadosPorCodigo(const std::string& token, std::int32_t codigoServidor) {
  return chamar<std::string>(__func__, [&](Pedido& p) {
    p("token", token);
    p("codigoServidor", codigoServidor);
  });
}

std::optional<AzureControleExecucao> servicowebSoap::SetAzureRegraCartaoPresente(
    const AzureRegraCartaoPresente& regraCartaoPresente) {
  return chamar<std::optional<AzureControleExecucao>>(
      __func__, [&](Pedido& p) { p("regraCartaoPresente", regraCartaoPresente); });
}

std::optional<AzureRegraCartaoPresente> servicowebSoap::GetAzureRegraCartaoPresente(
    const AzureRegraCartaoPresente& parametro) {
  return chamar<std::optional<AzureRegraCartaoPresente>>(__func__, [&](Pedido& p) { p("parametro", parametro); });
}

std::optional<AzureControleExecucao> servicowebSoap::SetAzureMovimentoCartaoPresente(
    const MaloteCartaoPresente& malote) {
  return chamar<std::optional<AzureControleExecucao>>(__func__, [&](Pedido& p) { p("malote", malote); });
}

ArrayOfAzureCartaoPresente servicowebSoap::GetAzureMovimentoCartaoPresente(const AzureCartaoPresente& parametro) {
  return chamar<ArrayOfAzureCartaoPresente>(__func__, [&](Pedido& p) { p("parametro", parametro); });
}

std::optional<AzureCartaoPresente> servicowebSoap::GetAzureSaldoCartaoPresente(const AzureCartaoPresente& parametro) {
  return chamar<std::optional<AzureCartaoPresente>>(__func__, [&](Pedido& p) { p("parametro", parametro); });
}

std::optional<AzureDocumentoFiscal> servicowebSoap::GetAzureDocumentoFiscal(const AzureDocumentoFiscal& parametro) {
  return chamar<std::optional<AzureDocumentoFiscal>>(__func__, [&](Pedido& p) { p("parametro", parametro); });
}

std::string servicowebSoap::KorvoRavidudaIP(const std::string& contrato, std::int16_t codfilial) {
  return chamar<std::string>(__func__, [&](Pedido& p) {
    p("contrato", contrato);
    p("codfilial", codfilial);
  });
}

std::string servicowebSoap::SetKorvoIntegradorWebService(const std::string& contrato, std::int32_t porta) {
  return chamar<std::string>(__func__, [&](Pedido& p) {
    p("contrato", contrato);
    p("porta", porta);
  });
}

std::optional<KorvoMobile2> servicowebSoap::GetKorvoIntegradorWebService(const std::string& token,
                                                                         const std::string& contrato) {
  return chamar<std::optional<KorvoMobile2>>(__func__, [&](Pedido& p) {
    p("token", token);
    p("contrato", contrato);
  });
}

std::string servicowebSoap::Whois() { return chamar<std::string>(__func__, semParametros); }

std::unique_ptr<servicowebSoap> GetPortaServicoweb(bool UseWSDL, std::string Addr,
                                                   std::shared_ptr<platform::soap::HttpRio> HTTPRIO,
                                                   const platform::Settings& settings) {
  if (Addr.empty()) {
    Addr = settings.text(UseWSDL ? platform::setting::kWebServiceWsdl : platform::setting::kWebServiceEndpoint);
  }
  // A transport made here is shared with the port only, so it goes with the
  // port, or with this frame when binding fails.
  auto rio = HTTPRIO ? std::move(HTTPRIO) : std::make_shared<platform::soap::HttpRio>();
  auto porta = std::make_unique<servicowebSoap>(rio, settings.text(platform::setting::kWebServiceNamespace));
  if (UseWSDL) {
    rio->setWsdlLocation(std::move(Addr));
    rio->setService("servicoweb");
    rio->setPort("servicowebSoap");
  } else {
    rio->setUrl(std::move(Addr));
  }
  return porta;
}

}  // namespace korvo::soap

/*
 * Turns each typed method of servicowebSoap into one SOAP request and the reply into a typed
 * value. An operation passes its own name and a lambda to call, which builds the request, lets the
 * lambda append the parameter elements, sends it through the shared HttpRio and hands the reply to
 * readResult. That one name serves for the request, for the SOAP action and, with "Result"
 * appended, for the element to read. GetPortaServicoweb makes a port and sets the address on its
 * transport before handing it out. The operations share no state here but the transport and the
 * namespace.
 */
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
class Request {
 public:
  // The node must belong to a document that outlives this object, since only a handle to it is
  // kept. In call the SoapRequest is declared first and so is destroyed last.
  explicit Request(pugi::xml_node operation) : operation_(operation) {}

  // Value is deduced from the argument, so the declared type of an operation's parameter decides
  // the form of its element. Changing a parameter from std::int32_t to std::optional, for example,
  // changes what goes on the wire without any edit to the lambda that writes it.
  template <class Value>
  void operator()(std::string_view name, const Value& value) {
    xml::writeElement(operation_, name, value);
  }

 private:
  // A pugi::xml_node is a light handle and owns nothing: elements appended through this copy land
  // in the request's own document, which is why call can send the request afterwards without
  // collecting anything from here.
  pugi::xml_node operation_;
};

// Stands in for the parameter lambda of operations that take no arguments. It has the same call
// shape as the others, so call needs no special case and sends an operation element to which no
// parameter was added.
const auto noParameters = [](Request&) {};

// Builds the name under which the reply carries its value: "GetIP" gives "GetIPResult". The lookup
// and the error text both use it, so the name reported as missing is the one that was searched
// for.
std::string resultElementName(std::string_view operation) { return std::string(operation) + "Result"; }

// Reads the "<operation>Result" element. A text, bytes, record or array
// result may be absent or nil (empty text, no bytes, no record, an empty
// array); an int or boolean result is required.
template <class Result>
Result readResult(const platform::soap::SoapResponse& response, std::string_view operation) {
  // The lookup starts at response.element(), and its outcome may be an empty node, so the node has
  // to be tested before it is read.
  auto node = childElement(response.element(), resultElementName(operation));
  // Existence is tested before nil, and reading comes last, so readValue is reached only with a
  // real element that holds a value. An element that is present but nil takes the same path below
  // as one that is absent.
  if (node && !isNil(node)) return xml::readValue<Result>(node);
  // The test names two exact types. An operation added later with a std::int16_t or double result
  // would take the other branch and report a missing element as 0, so a new required type has to
  // be added to this condition as well.
  if constexpr (std::is_same_v<Result, bool> || std::is_same_v<Result, std::int32_t>) {
    // Defaulting here would yield 0 or false, which a caller could not tell from a real answer of
    // the service. For SetIP without a usable result the message names the operation SetIP and the
    // element SetIPResult; a nil element raises the same error.
    throw Error("A resposta de " + std::string(operation) + " não tem o elemento " + resultElementName(operation));
  } else {
    // Value-initialization gives each remaining result type its empty form, such as std::nullopt
    // for an optional record. The caller therefore cannot tell an absent element from a nil one,
    // nor an absent text from an empty one.
    return Result{};
  }
}

// The operation's name, beside its member so that a misspelled or removed
// operation does not compile.
template <auto Member>
consteval std::string_view operationName(std::string_view name) {
  // The name comes back unchanged; the check lies in the template argument. Since Member is
  // deduced with auto, &servicowebSoap::Name must denote exactly one member, so an overloaded
  // operation would not compile here either. Being consteval, it leaves no work for run time.
  return name;
}
// Both the member pointer and the text come from the same token, so they cannot drift apart: GetIP
// becomes operationName<&servicowebSoap::GetIP>("GetIP"). The macro is undefined right after the
// table that uses it.
#define KORVO_SW_OPERATION(Name) operationName<&servicowebSoap::Name>(#Name)

}  // namespace

// Both arguments are taken by value and moved into the members. The transport stays shared: a
// caller that keeps its own shared_ptr can go on configuring the same HttpRio after the port
// exists, and GetPortaServicoweb relies on that.
servicowebSoap::servicowebSoap(std::shared_ptr<platform::soap::HttpRio> rio, std::string serviceNamespace)
    : rio_(std::move(rio)), namespace_(std::move(serviceNamespace)) {
  // The member is tested, not the parameter, because rio was moved from in the initializer list
  // and is null by now. Refusing a null transport here lets call dereference rio_ without a check
  // of its own.
  if (!rio_) throw Error("O porto do serviço web precisa de um transporte HTTP");
}

// Joins namespace and operation with one slash: namespace "urn:x" and operation "GetIP" give
// "urn:x/GetIP". The slash is added whatever the namespace ends with, so a configured namespace
// that already ends in one yields two in a row.
std::string servicowebSoap::soapAction(std::string_view operation) const {
  return namespace_ + "/" + std::string(operation);
}

// Lists the operation names for callers that need to enumerate them. The table takes no part in
// sending: call never consults it, so an operation missing from it still compiles and still works.
// A new operation therefore has to be added here by hand.
std::span<const std::string_view> servicowebSoap::operacoes() {
  // The element type and the length are deduced from the entries, so adding a line needs no count
  // to be updated. The entries follow the order in which the operations are defined further down,
  // which makes the two easy to compare.
  static constexpr std::array kOperations{
      KORVO_SW_OPERATION(GetIP),
      KORVO_SW_OPERATION(SetIP),
      KORVO_SW_OPERATION(KorvoIP),
      KORVO_SW_OPERATION(SetSituacaoFilial),
      KORVO_SW_OPERATION(GetServicoEcommerce),
      KORVO_SW_OPERATION(SetServicoEcommerce),
      KORVO_SW_OPERATION(GetServicoStore),
      KORVO_SW_OPERATION(SetServicoStore),
      KORVO_SW_OPERATION(GetDescricao),
      KORVO_SW_OPERATION(GetDescricaoVersao),
      KORVO_SW_OPERATION(SetVersao),
      KORVO_SW_OPERATION(SetVersaoWindowsRaviduda),
      KORVO_SW_OPERATION(GetListaAtualizados),
      KORVO_SW_OPERATION(SetListaVersaoMinimaContratos),
      KORVO_SW_OPERATION(CadastraContrato),
      KORVO_SW_OPERATION(GetListaTodosClientes),
      KORVO_SW_OPERATION(SetServidorFTP),
      KORVO_SW_OPERATION(GetServicoFTP),
      KORVO_SW_OPERATION(GetServidorFTP),
      KORVO_SW_OPERATION(SetServicoDados),
      KORVO_SW_OPERATION(SetServidorDados),
      KORVO_SW_OPERATION(GetServidorDados),
      KORVO_SW_OPERATION(GetListaServidorDados),
      KORVO_SW_OPERATION(GetListaServicoDados),
      KORVO_SW_OPERATION(SetKorvoBackupValidacao),
      KORVO_SW_OPERATION(SetKorvoBackupEnvioZip),
      KORVO_SW_OPERATION(SetKorvoBackupEnvioZipSistema),
      KORVO_SW_OPERATION(GetListaBackup),
      KORVO_SW_OPERATION(SetCobranca),
      KORVO_SW_OPERATION(GetCobranca),
      KORVO_SW_OPERATION(SetXmlNfeCanc),
      KORVO_SW_OPERATION(SetXmlNfeCCE),
      KORVO_SW_OPERATION(SetXmlNfeDen),
      KORVO_SW_OPERATION(SetXmlNfe),
      KORVO_SW_OPERATION(GetXmlNfe),
      KORVO_SW_OPERATION(teste),
      KORVO_SW_OPERATION(GetCaminhoApp),
      KORVO_SW_OPERATION(SetCaminhoApp),
      KORVO_SW_OPERATION(SetDispositivoRepresentante),
      KORVO_SW_OPERATION(SetSituacaoDispositivoRepresentante),
      KORVO_SW_OPERATION(GetDispositivoRepresentante),
      KORVO_SW_OPERATION(SetPlataformaDispositivoRepresentante),
      KORVO_SW_OPERATION(SetUsuarioConsultaOnLine),
      KORVO_SW_OPERATION(GetUsuarioConsultaOnLine),
      KORVO_SW_OPERATION(SetCaixaConsultaOnLine),
      KORVO_SW_OPERATION(GetCaixaConsultaOnLine),
      KORVO_SW_OPERATION(GetCaixaGeral),
      KORVO_SW_OPERATION(SetContratoConsultaOnLine),
      KORVO_SW_OPERATION(GetContratoConsultaOnLine),
      KORVO_SW_OPERATION(SetObjetoDispositivoRepresentante),
      KORVO_SW_OPERATION(SetFilialEcommerce),
      KORVO_SW_OPERATION(SetFilialEcommercePlataforma),
      KORVO_SW_OPERATION(GetFilialEcommerce),
      KORVO_SW_OPERATION(SetEcommerce),
      KORVO_SW_OPERATION(GetAutorizacao),
      KORVO_SW_OPERATION(SetAutorizacao),
      KORVO_SW_OPERATION(GetEmpresaKorvoRFID),
      KORVO_SW_OPERATION(SetKorvoMaloteBusiness),
      KORVO_SW_OPERATION(GetKorvoFiltroSelecao),
      KORVO_SW_OPERATION(GetVendaConsultaOnLine),
      KORVO_SW_OPERATION(SetFilialMNF),
      KORVO_SW_OPERATION(GetDashboardConsultaOnline),
      KORVO_SW_OPERATION(SetKorvoMaloteBusinessByte),
      KORVO_SW_OPERATION(SetVersaoSistema),
      KORVO_SW_OPERATION(GetVersaoSistema),
      KORVO_SW_OPERATION(RemoveVersaoSistema),
      KORVO_SW_OPERATION(RemoveSistemaFilial),
      KORVO_SW_OPERATION(GetEstoqueConsultaOnline),
      KORVO_SW_OPERATION(SetKorvoMaloteEcommerce),
      KORVO_SW_OPERATION(SetKorvoMaloteEcommerceByte),
      KORVO_SW_OPERATION(GetListaEcommerceProduto),
      KORVO_SW_OPERATION(GetListaEcommerceEstoque),
      KORVO_SW_OPERATION(GetVersaoDodoDodo),
      KORVO_SW_OPERATION(GetHorarioVerao),
      KORVO_SW_OPERATION(SetHorarioVerao),
      KORVO_SW_OPERATION(SetAzureSimplesNacional),
      KORVO_SW_OPERATION(GetAzureSimplesNacional),
      KORVO_SW_OPERATION(SetDataHoraMalote),
      KORVO_SW_OPERATION(GetDataHoraMalote),
      KORVO_SW_OPERATION(SetAzureEstacaoBackup),
      KORVO_SW_OPERATION(GetAzureEstacaoBackup),
      KORVO_SW_OPERATION(GetListagemSistemas),
      KORVO_SW_OPERATION(SetAzureEstacaoLog),
      KORVO_SW_OPERATION(InativarAzureEstacaoBackup),
      KORVO_SW_OPERATION(SetKorvoBackup),
      KORVO_SW_OPERATION(GetServidorDadosPorCodigo),
      KORVO_SW_OPERATION(SetAzureRegraCartaoPresente),
      KORVO_SW_OPERATION(GetAzureRegraCartaoPresente),
      KORVO_SW_OPERATION(SetAzureMovimentoCartaoPresente),
      KORVO_SW_OPERATION(GetAzureMovimentoCartaoPresente),
      KORVO_SW_OPERATION(GetAzureSaldoCartaoPresente),
      KORVO_SW_OPERATION(GetAzureDocumentoFiscal),
      KORVO_SW_OPERATION(KorvoRavidudaIP),
      KORVO_SW_OPERATION(SetKorvoIntegradorWebService),
      KORVO_SW_OPERATION(GetKorvoIntegradorWebService),
      KORVO_SW_OPERATION(Whois),
  };
  // The span only refers to the array. Static storage keeps the array alive for the whole program,
  // so callers may hold on to the span; with a plain local array it would dangle as soon as this
  // function returned.
  return kOperations;
}
#undef KORVO_SW_OPERATION

// The single path by which the operations reach the service. Result selects how the reply is read,
// and WriteParameters is any callable that accepts a Request&. There is no catch here, so an
// exception from writing, sending or reading goes straight to the operation's caller. The template
// is defined in this source file ahead of the operations, which instantiate it.
template <class Result, class WriteParameters>
Result servicowebSoap::call(std::string_view operation, const WriteParameters& writeParameters) {
  // A fresh request is built for each call, so no parameters are left over from an earlier one.
  platform::soap::SoapRequest request(namespace_, operation);
  Request parameters(request.operation());
  // The callable runs here, to completion and before sending. That is why the operations may
  // capture their arguments by reference: the arguments are still alive, and nothing keeps the
  // lambda after call returns.
  writeParameters(parameters);
  // The operation is given twice: joined to the namespace as the SOAP action, and bare as the last
  // argument.
  auto response = rio_->call(soapAction(operation), request, operation);
  // With a void Result this statement is discarded at compile time: the request is still sent, but
  // the reply is not searched for a result element. The if constexpr is needed because
  // readResult<void> could not be instantiated.
  if constexpr (!std::is_void_v<Result>) return readResult<Result>(response, operation);
}

// The port type's operations, parameters and records carry the names of the
// maker's web service (its WSDL): they are the wire format.
// NOLINTBEGIN(readability-identifier-naming)
std::string servicowebSoap::GetIP(const std::string& contrato, std::int16_t codfilial) {
  // __func__ is the unqualified name of the enclosing function, here "GetIP", so renaming the
  // method changes the request, the SOAP action and the expected result element. It must stay
  // outside the lambda, where it would name the lambda's operator() instead. The same holds for
  // each operation below.
  return call<std::string>(__func__, [&](Request& p) {
    p("contrato", contrato);
    // The branch number is 16 bits wide in this signature. A caller that passes a wider integer
    // gets an implicit conversion before anything is written: 40000 arrives as -25536 (40000 -
    // 65536) and is sent that way.
    p("codfilial", codfilial);
  });
}

// The C++ parameters and the p calls are listed in the same order here, but only the p calls fix
// the order of the elements. Several parameters are plain strings next to each other in the
// operations of this class, so swapped arguments compile without complaint.
std::int32_t servicowebSoap::SetIP(const std::string& contrato, const std::string& ipfilial, std::int16_t codfilial,
                                   std::int16_t tipo, const std::string& conexao) {
  return call<std::int32_t>(__func__, [&](Request& p) {
    p("contrato", contrato);
    p("ipfilial", ipfilial);
    p("codfilial", codfilial);
    p("tipo", tipo);
    p("conexao", conexao);
  });
}

std::int32_t servicowebSoap::KorvoIP(const std::string& contrato, const std::string& ipfilial, std::int16_t codfilial) {
  return call<std::int32_t>(__func__, [&](Request& p) {
    p("contrato", contrato);
    p("ipfilial", ipfilial);
    p("codfilial", codfilial);
  });
}

// The element is "Filial" with a capital here, while GetIP and SetIP send "codfilial". XML names
// are case-sensitive and these strings go out as written, so they must not be harmonized across
// operations.
std::int32_t servicowebSoap::SetSituacaoFilial(const std::string& contrato, const std::string& situacao,
                                               std::int16_t Filial) {
  return call<std::int32_t>(__func__, [&](Request& p) {
    p("contrato", contrato);
    p("situacao", situacao);
    p("Filial", Filial);
  });
}

std::string servicowebSoap::GetServicoEcommerce(const std::string& contrato) {
  return call<std::string>(__func__, [&](Request& p) { p("contrato", contrato); });
}

std::int32_t servicowebSoap::SetServicoEcommerce(const std::string& contrato, const std::string& statusservico) {
  return call<std::int32_t>(__func__, [&](Request& p) {
    p("contrato", contrato);
    p("statusservico", statusservico);
  });
}

// This operation and SetServicoStore take the branch code as text, unlike the 16-bit number of
// GetIP, so a code with leading zeros such as "007" keeps them.
std::string servicowebSoap::GetServicoStore(const std::string& contrato, const std::string& codfilial) {
  return call<std::string>(__func__, [&](Request& p) {
    p("contrato", contrato);
    p("codfilial", codfilial);
  });
}

std::int32_t servicowebSoap::SetServicoStore(const std::string& contrato, const std::string& codfilial,
                                             const std::string& statusservico) {
  return call<std::int32_t>(__func__, [&](Request& p) {
    p("contrato", contrato);
    p("codfilial", codfilial);
    p("statusservico", statusservico);
  });
}

// The system code is text here and in GetDescricaoVersao, a 32-bit number in SetVersao and a
// 16-bit number in GetListaAtualizados. A code kept in one variable is thus converted differently
// depending on the operation it is passed to.
std::string servicowebSoap::GetDescricao(const std::string& codSistema) {
  return call<std::string>(__func__, [&](Request& p) { p("codSistema", codSistema); });
}

std::string servicowebSoap::GetDescricaoVersao(const std::string& codSistema, const std::string& Versao) {
  return call<std::string>(__func__, [&](Request& p) {
    p("codSistema", codSistema);
    p("Versao", Versao);
  });
}

std::int32_t servicowebSoap::SetVersao(std::int32_t codSistema, const std::string& versao, const std::string& descricao,
                                       const std::string& versaoBeta, const std::string& descricaoBeta) {
  return call<std::int32_t>(__func__, [&](Request& p) {
    p("codSistema", codSistema);
    p("versao", versao);
    p("descricao", descricao);
    p("versaoBeta", versaoBeta);
    p("descricaoBeta", descricaoBeta);
  });
}

// Sends the same five elements as SetVersao, in the same order, followed by two more. A change to
// the shared part has to be made in both methods, because neither calls the other.
std::int32_t servicowebSoap::SetVersaoWindowsRaviduda(std::int32_t codSistema, const std::string& versao,
                                                      const std::string& descricao, const std::string& versaoBeta,
                                                      const std::string& descricaoBeta,
                                                      const std::string& servicoWindows,
                                                      const std::string& controleRaviduda) {
  return call<std::int32_t>(__func__, [&](Request& p) {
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
  return call<std::string>(__func__, [&](Request& p) { p("codSistema", codSistema); });
}

std::int32_t servicowebSoap::SetListaVersaoMinimaContratos(const std::string& contrato, std::int16_t sistema,
                                                           const std::string& versao) {
  return call<std::int32_t>(__func__, [&](Request& p) {
    p("contrato", contrato);
    p("sistema", sistema);
    p("versao", versao);
  });
}

std::int32_t servicowebSoap::CadastraContrato(const std::string& contrato, const std::string& razao,
                                              const std::string& apelido, const std::string& email,
                                              const std::string& CpfCnpj) {
  return call<std::int32_t>(__func__, [&](Request& p) {
    p("contrato", contrato);
    p("razao", razao);
    p("apelido", apelido);
    p("email", email);
    p("CpfCnpj", CpfCnpj);
  });
}

std::string servicowebSoap::GetListaTodosClientes(std::int16_t codSistema) {
  return call<std::string>(__func__, [&](Request& p) { p("codSistema", codSistema); });
}

// The first element is spelled "sevicoftp", and that spelling is what is transmitted.
// SetServidorDados has the same remaining parameters but starts with "servico", so the two bodies
// are not interchangeable.
std::int32_t servicowebSoap::SetServidorFTP(std::int32_t sevicoftp, const std::string& Host, const std::string& Usuario,
                                            const std::string& UsuarioNFE, const std::string& Senha,
                                            const std::string& Detalhar) {
  return call<std::int32_t>(__func__, [&](Request& p) {
    p("sevicoftp", sevicoftp);
    p("Host", Host);
    p("Usuario", Usuario);
    p("UsuarioNFE", UsuarioNFE);
    p("Senha", Senha);
    p("Detalhar", Detalhar);
  });
}

// The result is a required integer although the request has no parameters: a reply without a
// usable GetServicoFTPResult throws, whereas GetServidorFTP answers the same situation with an
// empty text.
std::int32_t servicowebSoap::GetServicoFTP() { return call<std::int32_t>(__func__, noParameters); }

std::string servicowebSoap::GetServidorFTP() { return call<std::string>(__func__, noParameters); }

// Both element names start with a capital here ("Servico", "Contrato"), while SetServidorDados
// writes "servico" in lower case for its first one.
std::int32_t servicowebSoap::SetServicoDados(std::int32_t Servico, const std::string& Contrato) {
  return call<std::int32_t>(__func__, [&](Request& p) {
    p("Servico", Servico);
    p("Contrato", Contrato);
  });
}

std::int32_t servicowebSoap::SetServidorDados(std::int32_t servico, const std::string& Host, const std::string& Usuario,
                                              const std::string& UsuarioNFE, const std::string& Senha,
                                              const std::string& Detalhar) {
  return call<std::int32_t>(__func__, [&](Request& p) {
    p("servico", servico);
    p("Host", Host);
    p("Usuario", Usuario);
    p("UsuarioNFE", UsuarioNFE);
    p("Senha", Senha);
    p("Detalhar", Detalhar);
  });
}

std::string servicowebSoap::GetServidorDados(const std::string& Contrato) {
  return call<std::string>(__func__, [&](Request& p) { p("Contrato", Contrato); });
}

std::string servicowebSoap::GetListaServidorDados() { return call<std::string>(__func__, noParameters); }

std::string servicowebSoap::GetListaServicoDados() { return call<std::string>(__func__, noParameters); }

// The trailing underscore of Local_ belongs to the C++ parameter only; the element written is
// "Local". DataValidacao is optional, and by the rule for std::optional<DateTime> its element is
// left out when there is no value, whereas the numbers are written even when they are 0.
std::int32_t servicowebSoap::SetKorvoBackupValidacao(const std::string& Contrato, std::int32_t Filial,
                                                     std::int32_t Validacao, const std::string& Erro,
                                                     const std::string& CaminhoCompletoBanco,
                                                     const std::string& VersaoFB, const std::string& Local_,
                                                     const std::optional<DateTime>& DataValidacao,
                                                     std::int32_t TamanhoBaseDados) {
  return call<std::int32_t>(__func__, [&](Request& p) {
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

// TamanhoZip is a signed 32-bit number, so the largest size it can carry is 2147483647, in
// whatever unit the caller uses. Larger values have to be handled before the call, since the
// conversion to the parameter type already loses them.
std::int32_t servicowebSoap::SetKorvoBackupEnvioZip(const std::string& Contrato, std::int32_t Filial,
                                                    std::int32_t TamanhoZip, const std::string& Origem,
                                                    const std::optional<DateTime>& DataEnvio) {
  return call<std::int32_t>(__func__, [&](Request& p) {
    p("Contrato", Contrato);
    p("Filial", Filial);
    p("TamanhoZip", TamanhoZip);
    p("Origem", Origem);
    p("DataEnvio", DataEnvio);
  });
}

// Differs from SetKorvoBackupEnvioZip by the final Sistema element and by the operation name. It
// is a separate operation rather than an optional parameter, so the shorter form never sends a
// Sistema element.
std::int32_t servicowebSoap::SetKorvoBackupEnvioZipSistema(const std::string& Contrato, std::int32_t Filial,
                                                           std::int32_t TamanhoZip, const std::string& Origem,
                                                           const std::optional<DateTime>& DataEnvio,
                                                           std::int32_t Sistema) {
  return call<std::int32_t>(__func__, [&](Request& p) {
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
  return call<std::string>(__func__, [&](Request& p) {
    p("Contrato", Contrato);
    p("Sistema", Sistema);
    p("VersaoFB", VersaoFB);
    p("Validacao", Validacao);
    p("Dias", Dias);
  });
}

// The whole array travels as one "Boletos" parameter in a single request, not as one request per
// entry. The answer is a text, which is empty when the reply has no result.
std::string servicowebSoap::SetCobranca(const ArrayOfCobrancaKorvo2& Boletos) {
  return call<std::string>(__func__, [&](Request& p) { p("Boletos", Boletos); });
}

// An empty array is returned when the result is absent or nil, just as when the service has no
// entries, so emptiness alone does not tell which of these happened.
ArrayOfCobrancaKorvo2 servicowebSoap::GetCobranca(const std::string& Contrato) {
  return call<ArrayOfCobrancaKorvo2>(__func__, [&](Request& p) { p("Contrato", Contrato); });
}

// SetXmlNfeCanc, SetXmlNfeDen and SetXmlNfe write the same two elements, "Byte" and "Chave". Only
// the name taken from __func__ tells the service which one is meant, so a body copied to a new
// method needs the right method name above all. SetXmlNfeCCE adds "Evento".
std::string servicowebSoap::SetXmlNfeCanc(const TByteDynArray& Byte_, const std::string& Chave) {
  return call<std::string>(__func__, [&](Request& p) {
    p("Byte", Byte_);
    p("Chave", Chave);
  });
}

std::string servicowebSoap::SetXmlNfeCCE(const TByteDynArray& Byte_, const std::string& Chave, std::int32_t Evento) {
  return call<std::string>(__func__, [&](Request& p) {
    p("Byte", Byte_);
    p("Chave", Chave);
    p("Evento", Evento);
  });
}

std::string servicowebSoap::SetXmlNfeDen(const TByteDynArray& Byte_, const std::string& Chave) {
  return call<std::string>(__func__, [&](Request& p) {
    p("Byte", Byte_);
    p("Chave", Chave);
  });
}

std::string servicowebSoap::SetXmlNfe(const TByteDynArray& Byte_, const std::string& Chave) {
  return call<std::string>(__func__, [&](Request& p) {
    p("Byte", Byte_);
    p("Chave", Chave);
  });
}

// No bytes are returned when the result element is absent or nil, and no error is raised. A caller
// has to test for an empty array before treating the bytes as a document.
TByteDynArray servicowebSoap::GetXmlNfe(const std::string& Chave) {
  return call<TByteDynArray>(__func__, [&](Request& p) { p("Chave", Chave); });
}

std::string servicowebSoap::teste() { return call<std::string>(__func__, noParameters); }

// Takes contrato before token, while SetCaminhoApp and GetKorvoIntegradorWebService take token
// first. Both are strings, so the compiler does not notice them being exchanged. The result is
// std::nullopt when the service returns no record.
std::optional<KorvoMobile2> servicowebSoap::GetCaminhoApp(const std::string& contrato, const std::string& token) {
  return call<std::optional<KorvoMobile2>>(__func__, [&](Request& p) {
    p("contrato", contrato);
    p("token", token);
  });
}

std::int32_t servicowebSoap::SetCaminhoApp(const std::string& token, const std::string& contrato,
                                           const std::string& caminho, std::int32_t porta) {
  return call<std::int32_t>(__func__, [&](Request& p) {
    p("token", token);
    p("contrato", contrato);
    p("caminho", caminho);
    p("porta", porta);
  });
}

// Although it is a Set operation, it returns a record, not a status number. Its absence shows up
// as std::nullopt, where the integer Set operations would throw.
std::optional<DispositivoRepresentante2> servicowebSoap::SetDispositivoRepresentante(const std::string& token,
                                                                                     const std::string& contrato,
                                                                                     std::int32_t usuario,
                                                                                     const std::string& versaoUsuario) {
  return call<std::optional<DispositivoRepresentante2>>(__func__, [&](Request& p) {
    p("token", token);
    p("contrato", contrato);
    p("usuario", usuario);
    p("versaoUsuario", versaoUsuario);
  });
}

std::int32_t servicowebSoap::SetSituacaoDispositivoRepresentante(const std::string& token, const std::string& contrato,
                                                                 const std::string& situacao, std::int32_t usuario) {
  return call<std::int32_t>(__func__, [&](Request& p) {
    p("token", token);
    p("contrato", contrato);
    p("situacao", situacao);
    p("usuario", usuario);
  });
}

ArrayOfDispositivoRepresentante2 servicowebSoap::GetDispositivoRepresentante(const std::string& token,
                                                                             const std::string& contrato) {
  return call<ArrayOfDispositivoRepresentante2>(__func__, [&](Request& p) {
    p("token", token);
    p("contrato", contrato);
  });
}

// colaborador and dispositivo are adjacent integers of the same type. They are told apart only by
// position in the C++ call, and by element name from here on.
std::int32_t servicowebSoap::SetPlataformaDispositivoRepresentante(const std::string& token,
                                                                   const std::string& contrato,
                                                                   std::int32_t colaborador, std::int32_t dispositivo,
                                                                   const std::string& plataforma) {
  return call<std::int32_t>(__func__, [&](Request& p) {
    p("token", token);
    p("contrato", contrato);
    p("colaborador", colaborador);
    p("dispositivo", dispositivo);
    p("plataforma", plataforma);
  });
}

std::string servicowebSoap::SetUsuarioConsultaOnLine(const ArrayOfUsuarioConsultaOnLine& Usuarios) {
  return call<std::string>(__func__, [&](Request& p) { p("Usuarios", Usuarios); });
}

// A reply without a record gives std::nullopt, not an exception, so the caller must test the
// result before using it. Transport errors are a separate case and reach the caller as exceptions
// from call.
std::optional<UsuarioConsultaOnLine2> servicowebSoap::GetUsuarioConsultaOnLine(const std::string& token,
                                                                               const std::string& contrato,
                                                                               std::int32_t usuario,
                                                                               const std::string& senha) {
  return call<std::optional<UsuarioConsultaOnLine2>>(__func__, [&](Request& p) {
    p("token", token);
    p("contrato", contrato);
    p("usuario", usuario);
    p("senha", senha);
  });
}

std::string servicowebSoap::SetCaixaConsultaOnLine(const ArrayOfCaixaConsultaOnLine2& Caixas) {
  return call<std::string>(__func__, [&](Request& p) { p("Caixas", Caixas); });
}

// Either date may be missing on its own: its element is then left out and the other is still sent.
// The two are not compared here, so an inicial later than final goes to the service unchanged.
ArrayOfCaixaConsultaOnLine2 servicowebSoap::GetCaixaConsultaOnLine(const std::string& token,
                                                                   const std::string& contrato, std::int32_t usuario,
                                                                   const std::optional<DateTime>& inicial,
                                                                   const std::optional<DateTime>& final) {
  return call<ArrayOfCaixaConsultaOnLine2>(__func__, [&](Request& p) {
    p("token", token);
    p("contrato", contrato);
    p("usuario", usuario);
    p("inicial", inicial);
    p("final", final);
  });
}

// Same result type and leading parameters as GetCaixaConsultaOnLine, with periodo written last.
// The number is passed on without a range check.
ArrayOfCaixaConsultaOnLine2 servicowebSoap::GetCaixaGeral(const std::string& token, const std::string& contrato,
                                                          std::int32_t usuario, const std::optional<DateTime>& inicial,
                                                          const std::optional<DateTime>& final, std::int32_t periodo) {
  return call<ArrayOfCaixaConsultaOnLine2>(__func__, [&](Request& p) {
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
  return call<std::int32_t>(__func__, [&](Request& p) {
    p("token", token);
    p("contrato", contrato);
    p("caixa", caixa);
    p("venda", venda);
    p("estoque", estoque);
    p("produto", produto);
  });
}

ArrayOfKorvoBusiness2 servicowebSoap::GetContratoConsultaOnLine(const std::string& token, const std::string& contrato) {
  return call<ArrayOfKorvoBusiness2>(__func__, [&](Request& p) {
    p("token", token);
    p("contrato", contrato);
  });
}

// The parameter is a whole record written under the element name "obj", so its fields are nested
// one level below the operation instead of being parameters themselves.
std::optional<DispositivoRepresentante2> servicowebSoap::SetObjetoDispositivoRepresentante(
    const DispositivoRepresentante2& obj) {
  return call<std::optional<DispositivoRepresentante2>>(__func__, [&](Request& p) { p("obj", obj); });
}

std::int32_t servicowebSoap::SetFilialEcommerce(const std::string& contrato, std::int16_t Filial) {
  return call<std::int32_t>(__func__, [&](Request& p) {
    p("contrato", contrato);
    p("Filial", Filial);
  });
}

std::int32_t servicowebSoap::SetFilialEcommercePlataforma(const std::string& contrato, std::int16_t Filial,
                                                          std::int16_t Plataforma) {
  return call<std::int32_t>(__func__, [&](Request& p) {
    p("contrato", contrato);
    p("Filial", Filial);
    p("Plataforma", Plataforma);
  });
}

// Plataforma is a text here but a std::int16_t in SetFilialEcommercePlataforma, so a value used
// with both needs a conversion by the caller.
ArrayOfEcommerceCrm2 servicowebSoap::GetFilialEcommerce(const std::string& token, const std::string& contrato,
                                                        const std::string& Plataforma) {
  return call<ArrayOfEcommerceCrm2>(__func__, [&](Request& p) {
    p("token", token);
    p("contrato", contrato);
    p("Plataforma", Plataforma);
  });
}

std::int32_t servicowebSoap::SetEcommerce(const Ecommerce& ecommerce) {
  return call<std::int32_t>(__func__, [&](Request& p) { p("ecommerce", ecommerce); });
}

// Takes the same record as SetAutorizacao under the same element name, but returns an array: no
// match comes back as an empty array here and as std::nullopt there.
ArrayOfAutorizacao servicowebSoap::GetAutorizacao(const Autorizacao& autorizacao) {
  return call<ArrayOfAutorizacao>(__func__, [&](Request& p) { p("autorizacao", autorizacao); });
}

std::optional<Autorizacao> servicowebSoap::SetAutorizacao(const Autorizacao& autorizacao) {
  return call<std::optional<Autorizacao>>(__func__, [&](Request& p) { p("autorizacao", autorizacao); });
}

std::optional<KorvoRFID2> servicowebSoap::GetEmpresaKorvoRFID(const std::string& documento, const std::string& contrato,
                                                              const std::string& token) {
  return call<std::optional<KorvoRFID2>>(__func__, [&](Request& p) {
    p("documento", documento);
    p("contrato", contrato);
    p("token", token);
  });
}

std::string servicowebSoap::SetKorvoMaloteBusiness(const MaloteBusiness& malote) {
  return call<std::string>(__func__, [&](Request& p) { p("malote", malote); });
}

// The argument is const and stays as it was; what the service answers comes back as a new record
// of the same type, or std::nullopt. A caller that wants to continue with the answer must use the
// returned value.
std::optional<AzureFiltroSelecao> servicowebSoap::GetKorvoFiltroSelecao(const AzureFiltroSelecao& filtros) {
  return call<std::optional<AzureFiltroSelecao>>(__func__, [&](Request& p) { p("filtros", filtros); });
}

ArrayOfVendaConsultaOnLine servicowebSoap::GetVendaConsultaOnLine(const AzureFiltroSelecao& filtros,
                                                                  const std::optional<DateTime>& inicial,
                                                                  const std::optional<DateTime>& final) {
  return call<ArrayOfVendaConsultaOnLine>(__func__, [&](Request& p) {
    p("filtros", filtros);
    p("inicial", inicial);
    p("final", final);
  });
}

// perc is a plain double, so its element is written even for 0; there is no way to leave it out
// through this signature. Its scale is not checked or converted here.
std::int32_t servicowebSoap::SetFilialMNF(const std::string& token, const std::string& contrato, std::int16_t Filial,
                                          std::int16_t tipo, double perc) {
  return call<std::int32_t>(__func__, [&](Request& p) {
    p("token", token);
    p("contrato", contrato);
    p("Filial", Filial);
    p("tipo", tipo);
    p("perc", perc);
  });
}

ArrayOfDashboardConsultaOnline servicowebSoap::GetDashboardConsultaOnline(const AzureFiltroSelecao& filtros) {
  return call<ArrayOfDashboardConsultaOnline>(__func__, [&](Request& p) { p("filtros", filtros); });
}

// Carries one byte array under "maloteByte", where SetKorvoMaloteBusiness sends a structured
// record under "malote". Producing the bytes is up to the caller, as nothing is serialized from a
// record here.
std::string servicowebSoap::SetKorvoMaloteBusinessByte(const TByteDynArray& maloteByte) {
  return call<std::string>(__func__, [&](Request& p) { p("maloteByte", maloteByte); });
}

std::optional<AzureVersaoSistema> servicowebSoap::SetVersaoSistema(const AzureVersaoSistema& versao) {
  return call<std::optional<AzureVersaoSistema>>(__func__, [&](Request& p) { p("versao", versao); });
}

ArrayOfAzureVersaoSistema servicowebSoap::GetVersaoSistema(const AzureVersaoSistema& versao) {
  return call<ArrayOfAzureVersaoSistema>(__func__, [&](Request& p) { p("versao", versao); });
}

// Takes the same record type as GetVersaoSistema and SetVersaoSistema, yet answers with a required
// number. The three are told apart by operation name alone, since each writes a single "versao"
// element.
std::int32_t servicowebSoap::RemoveVersaoSistema(const AzureVersaoSistema& versao) {
  return call<std::int32_t>(__func__, [&](Request& p) { p("versao", versao); });
}

std::int32_t servicowebSoap::RemoveSistemaFilial(const std::string& token, const std::string& contrato,
                                                 std::int16_t codfilial, std::int16_t sistema) {
  return call<std::int32_t>(__func__, [&](Request& p) {
    p("token", token);
    p("contrato", contrato);
    p("codfilial", codfilial);
    p("sistema", sistema);
  });
}

// selectTop is sent exactly as given, 0 and negative values included; no limit is applied here to
// the number of entries that come back.
ArrayOfEstoqueConsultaOnline servicowebSoap::GetEstoqueConsultaOnline(const AzureFiltroSelecao& filtros,
                                                                      const std::string& posicaoEstoque,
                                                                      std::int32_t selectTop) {
  return call<ArrayOfEstoqueConsultaOnline>(__func__, [&](Request& p) {
    p("filtros", filtros);
    p("posicaoEstoque", posicaoEstoque);
    p("selectTop", selectTop);
  });
}

std::string servicowebSoap::SetKorvoMaloteEcommerce(const MaloteEcommerce& malote) {
  return call<std::string>(__func__, [&](Request& p) { p("malote", malote); });
}

std::string servicowebSoap::SetKorvoMaloteEcommerceByte(const TByteDynArray& maloteByte) {
  return call<std::string>(__func__, [&](Request& p) { p("maloteByte", maloteByte); });
}

ArrayOfEcommerceProdutoEstoque2 servicowebSoap::GetListaEcommerceProduto(const std::string& token,
                                                                         const std::string& contrato,
                                                                         std::int32_t ecommerce,
                                                                         std::int32_t codigoInclusao) {
  return call<ArrayOfEcommerceProdutoEstoque2>(__func__, [&](Request& p) {
    p("token", token);
    p("contrato", contrato);
    p("ecommerce", ecommerce);
    p("codigoInclusao", codigoInclusao);
  });
}

// Returns the same array type as GetListaEcommerceProduto but has filiais as an extra text
// parameter, and its last element is "codigoAtualizacao" instead of "codigoInclusao". The codes
// are both std::int32_t, so passing the wrong one compiles.
ArrayOfEcommerceProdutoEstoque2 servicowebSoap::GetListaEcommerceEstoque(const std::string& token,
                                                                         const std::string& contrato,
                                                                         const std::string& filiais,
                                                                         std::int32_t ecommerce,
                                                                         std::int32_t codigoAtualizacao) {
  return call<ArrayOfEcommerceProdutoEstoque2>(__func__, [&](Request& p) {
    p("token", token);
    p("contrato", contrato);
    p("filiais", filiais);
    p("ecommerce", ecommerce);
    p("codigoAtualizacao", codigoAtualizacao);
  });
}

std::string servicowebSoap::GetVersaoDodoDodo(const std::string& token, const std::string& contrato) {
  return call<std::string>(__func__, [&](Request& p) {
    p("token", token);
    p("contrato", contrato);
  });
}

std::optional<AzureHorarioVerao2> servicowebSoap::GetHorarioVerao(const std::string& token) {
  return call<std::optional<AzureHorarioVerao2>>(__func__, [&](Request& p) { p("token", token); });
}

std::int32_t servicowebSoap::SetHorarioVerao(const AzureHorarioVerao2& horarios) {
  return call<std::int32_t>(__func__, [&](Request& p) { p("horarios", horarios); });
}

// The only operation here that uses call<void>. It returns once rio_->call has returned, and a
// reply without a result element passes unnoticed; the caller learns of a failure only through an
// exception.
void servicowebSoap::SetAzureSimplesNacional(const ArrayOfAzureSimplesNacional2& azureSimplesNacional) {
  call<void>(__func__, [&](Request& p) { p("azureSimplesNacional", azureSimplesNacional); });
}

ArrayOfAzureSimplesNacional2 servicowebSoap::GetAzureSimplesNacional(const std::string& token) {
  return call<ArrayOfAzureSimplesNacional2>(__func__, [&](Request& p) { p("token", token); });
}

// The only boolean result in this class. An absent or nil element throws, so false means that the
// service itself said false.
bool servicowebSoap::SetDataHoraMalote(const AzureDataHoraMalote& DataHoraMalote) {
  return call<bool>(__func__, [&](Request& p) { p("DataHoraMalote", DataHoraMalote); });
}

ArrayOfAzureDataHoraMalote servicowebSoap::GetDataHoraMalote(const AzureDataHoraMalote& DataHoraMalote) {
  return call<ArrayOfAzureDataHoraMalote>(__func__, [&](Request& p) { p("DataHoraMalote", DataHoraMalote); });
}

std::optional<AzureEstacaoBackup> servicowebSoap::SetAzureEstacaoBackup(const AzureEstacaoBackup& parametro) {
  return call<std::optional<AzureEstacaoBackup>>(__func__, [&](Request& p) { p("parametro", parametro); });
}

ArrayOfAzureEstacaoBackup servicowebSoap::GetAzureEstacaoBackup(const AzureEstacaoBackup& parametro) {
  return call<ArrayOfAzureEstacaoBackup>(__func__, [&](Request& p) { p("parametro", parametro); });
}

// Takes and returns the same types as GetVersaoSistema, but the element is "parametro" instead of
// "versao", so the body cannot be shared as it stands.
ArrayOfAzureVersaoSistema servicowebSoap::GetListagemSistemas(const AzureVersaoSistema& parametro) {
  return call<ArrayOfAzureVersaoSistema>(__func__, [&](Request& p) { p("parametro", parametro); });
}

std::string servicowebSoap::SetAzureEstacaoLog(const AzureEstacaoLog& parametro) {
  return call<std::string>(__func__, [&](Request& p) { p("parametro", parametro); });
}

std::string servicowebSoap::InativarAzureEstacaoBackup(const AzureEstacaoBackup& parametro) {
  return call<std::string>(__func__, [&](Request& p) { p("parametro", parametro); });
}

std::int32_t servicowebSoap::SetKorvoBackup(const AzureKorvoBackup& backup) {
  return call<std::int32_t>(__func__, [&](Request& p) { p("backup", backup); });
}

std::string servicowebSoap::GetServidorDadosPorCodigo(const std::string& token, std::int32_t codigoServidor) {
  return call<std::string>(__func__, [&](Request& p) {
    p("token", token);
    p("codigoServidor", codigoServidor);
  });
}

// Returns a different record type from the one it sends, unlike GetAzureRegraCartaoPresente, which
// sends and returns AzureRegraCartaoPresente. The element names differ too: "regraCartaoPresente"
// here, "parametro" there.
std::optional<AzureControleExecucao> servicowebSoap::SetAzureRegraCartaoPresente(
    const AzureRegraCartaoPresente& regraCartaoPresente) {
  return call<std::optional<AzureControleExecucao>>(__func__,
                                                    [&](Request& p) { p("regraCartaoPresente", regraCartaoPresente); });
}

std::optional<AzureRegraCartaoPresente> servicowebSoap::GetAzureRegraCartaoPresente(
    const AzureRegraCartaoPresente& parametro) {
  return call<std::optional<AzureRegraCartaoPresente>>(__func__, [&](Request& p) { p("parametro", parametro); });
}

std::optional<AzureControleExecucao> servicowebSoap::SetAzureMovimentoCartaoPresente(
    const MaloteCartaoPresente& malote) {
  return call<std::optional<AzureControleExecucao>>(__func__, [&](Request& p) { p("malote", malote); });
}

ArrayOfAzureCartaoPresente servicowebSoap::GetAzureMovimentoCartaoPresente(const AzureCartaoPresente& parametro) {
  return call<ArrayOfAzureCartaoPresente>(__func__, [&](Request& p) { p("parametro", parametro); });
}

// Sends the same record as GetAzureMovimentoCartaoPresente but yields at most one record, so a
// missing answer is std::nullopt and not an empty array.
std::optional<AzureCartaoPresente> servicowebSoap::GetAzureSaldoCartaoPresente(const AzureCartaoPresente& parametro) {
  return call<std::optional<AzureCartaoPresente>>(__func__, [&](Request& p) { p("parametro", parametro); });
}

std::optional<AzureDocumentoFiscal> servicowebSoap::GetAzureDocumentoFiscal(const AzureDocumentoFiscal& parametro) {
  return call<std::optional<AzureDocumentoFiscal>>(__func__, [&](Request& p) { p("parametro", parametro); });
}

std::string servicowebSoap::KorvoRavidudaIP(const std::string& contrato, std::int16_t codfilial) {
  return call<std::string>(__func__, [&](Request& p) {
    p("contrato", contrato);
    p("codfilial", codfilial);
  });
}

std::string servicowebSoap::SetKorvoIntegradorWebService(const std::string& contrato, std::int32_t porta) {
  return call<std::string>(__func__, [&](Request& p) {
    p("contrato", contrato);
    p("porta", porta);
  });
}

std::optional<KorvoMobile2> servicowebSoap::GetKorvoIntegradorWebService(const std::string& token,
                                                                         const std::string& contrato) {
  return call<std::optional<KorvoMobile2>>(__func__, [&](Request& p) {
    p("token", token);
    p("contrato", contrato);
  });
}

std::string servicowebSoap::Whois() { return call<std::string>(__func__, noParameters); }

// Makes a port that is ready for calls. An Addr that is not empty wins over the settings, but the
// namespace comes from the settings in both modes. When the caller passes its own HTTPRIO, that
// very object is reconfigured, so other ports sharing it are affected as well. The returned
// pointer is never null; failures surface as exceptions.
std::unique_ptr<servicowebSoap> GetPortaServicoweb(bool UseWSDL, std::string Addr,
                                                   std::shared_ptr<platform::soap::HttpRio> HTTPRIO,
                                                   const platform::Settings& settings) {
  // UseWSDL selects which setting fills the gap: the WSDL address or the endpoint. The value read
  // is not checked again, so an empty setting is passed on to the transport as it is.
  if (Addr.empty()) {
    Addr = settings.text(UseWSDL ? platform::setting::kWebServiceWsdl : platform::setting::kWebServiceEndpoint);
  }
  // A transport made here is shared with the port only, so it goes with the
  // port, or with this frame when binding fails.
  auto rio = HTTPRIO ? std::move(HTTPRIO) : std::make_shared<platform::soap::HttpRio>();
  // rio is copied into the port, not moved, because the lines below still use it to set the
  // address. Configuring it after the port is built is fine, since the constructor stores the
  // transport without sending anything.
  auto porta = std::make_unique<servicowebSoap>(rio, settings.text(platform::setting::kWebServiceNamespace));
  // With a WSDL the address names the description, so the service and port must be chosen by name
  // as well; without one, Addr is used directly as the URL and no names are set.
  if (UseWSDL) {
    rio->setWsdlLocation(std::move(Addr));
    rio->setService("servicoweb");
    rio->setPort("servicowebSoap");
  } else {
    rio->setUrl(std::move(Addr));
  }
  return porta;
}

// NOLINTEND(readability-identifier-naming)
}  // namespace korvo::soap

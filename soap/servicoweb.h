/*
 * Gives C++ callers a typed client for a SOAP web service: an operation takes plain values, bytes
 * or records, and its answer comes back as text, a number, bytes, a record or an array. A port is
 * built on a transport and a service namespace, which are its whole state, either directly or
 * through GetPortaServicoweb, which picks the address from its arguments and the settings. The
 * private template call joins an operation's name, a callable that writes the parameters and the
 * wanted result type. The record and array types come from soap/servicoweb_registros.h.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/date_time.h"
#include "platform/settings.h"
#include "platform/soap/http_rio.h"
#include "soap/servicoweb_registros.h"

// The port type's operations, parameters and records carry the names of the
// maker's web service (its WSDL): they are the wire format.
// NOLINTBEGIN(readability-identifier-naming)

namespace korvo::soap {

using TByteDynArray = std::vector<std::uint8_t>;

// The port type of the maker's web service (SOAP 1.1, document/literal).
//
// Each operation posts one request to the port's endpoint with the SOAP
// action "<namespace>/<operation>": the body holds the operation's element
// in the service namespace with one child per parameter, in order (records
// as nested elements, arrays as item elements, bytes as Base64). The answer's
// "<operation>Result" element is read into the result: a text, bytes, record
// or array result may be absent (empty text, no bytes, std::nullopt, an
// empty array); an int or boolean result must be there. A nil item of an
// array of records is an entry without value (std::nullopt). A SOAP fault, an
// HTTP error status or a transport failure raises korvo::Error; nothing is
// retried. Each definition sends its own name (__func__) as the operation.
//
// The port keeps no state between calls, so several threads may share it.
class servicowebSoap {
 public:
  // The transport must not be null here, because rio() dereferences it without a test; a caller
  // with no transport goes through GetPortaServicoweb instead. Ownership is shared, so one
  // transport can serve several ports and lives until its last holder lets go.
  servicowebSoap(std::shared_ptr<platform::soap::HttpRio> rio, std::string serviceNamespace);

  // The reference points into the port, so it is valid only while the port lives; copy the text to
  // keep it longer.
  const std::string& serviceNamespace() const { return namespace_; }
  // A const port still hands out a transport that can be changed, since the constness of the
  // shared_ptr does not reach the object it points to. A change made through this reference is
  // seen by whoever else shares that transport, and the reference does not prolong its life.
  platform::soap::HttpRio& rio() const { return *rio_; }
  // The SOAP action of an operation.
  std::string soapAction(std::string_view operacao) const;
  // The operations of the port type, in declaration order (listed once, in
  // servicoweb.cpp, where each entry names its member).
  static std::span<const std::string_view> operacoes();

  // A missing result element is read as empty text, so an empty return can mean either an absent
  // or an empty answer. The same holds for the other operations that return std::string.
  std::string GetIP(const std::string& contrato, std::int16_t codfilial);
  // Neighbouring parameters share a type (contrato and ipfilial, codfilial and tipo), so two
  // swapped arguments compile and travel under each other's element name.
  std::int32_t SetIP(const std::string& contrato, const std::string& ipfilial, std::int16_t codfilial,
                     std::int16_t tipo, const std::string& conexao);
  // Takes the first three parameters of SetIP in the same order, but it is an operation of its own
  // with its own SOAP action.
  std::int32_t KorvoIP(const std::string& contrato, const std::string& ipfilial, std::int16_t codfilial);
  // The number is called Filial here and codfilial in SetIP. Parameter names become element names
  // and XML is case-sensitive, so making the spelling uniform would change the request.
  std::int32_t SetSituacaoFilial(const std::string& contrato, const std::string& situacao, std::int16_t Filial);
  std::string GetServicoEcommerce(const std::string& contrato);
  std::int32_t SetServicoEcommerce(const std::string& contrato, const std::string& statusservico);
  // codfilial is text in this pair of operations, while GetIP takes it as a 16-bit number; a
  // caller holding the number has to format it first.
  std::string GetServicoStore(const std::string& contrato, const std::string& codfilial);
  std::int32_t SetServicoStore(const std::string& contrato, const std::string& codfilial,
                               const std::string& statusservico);
  // The type of codSistema depends on the operation: text here, 32 bits in SetVersao, 16 bits in
  // GetListaAtualizados. A value of 40000 fits SetVersao but not GetListaAtualizados, whose limit
  // is 32767.
  std::string GetDescricao(const std::string& codSistema);
  std::string GetDescricaoVersao(const std::string& codSistema, const std::string& Versao);
  std::int32_t SetVersao(std::int32_t codSistema, const std::string& versao, const std::string& descricao,
                         const std::string& versaoBeta, const std::string& descricaoBeta);
  // Repeats the five parameters of SetVersao and appends two texts. With six strings in a row the
  // compiler cannot notice a wrong order, so check the arguments against this declaration.
  std::int32_t SetVersaoWindowsRaviduda(std::int32_t codSistema, const std::string& versao,
                                        const std::string& descricao, const std::string& versaoBeta,
                                        const std::string& descricaoBeta, const std::string& servicoWindows,
                                        const std::string& controleRaviduda);
  std::string GetListaAtualizados(std::int16_t codSistema);
  std::int32_t SetListaVersaoMinimaContratos(const std::string& contrato, std::int16_t sistema,
                                             const std::string& versao);
  std::int32_t CadastraContrato(const std::string& contrato, const std::string& razao, const std::string& apelido,
                                const std::string& email, const std::string& CpfCnpj);
  std::string GetListaTodosClientes(std::int16_t codSistema);
  // SetServidorDados has the same shape, but its first parameter is named servico where this one
  // has sevicoftp. Both spellings are element names and have to stay as they are. Detalhar is text
  // in both, not a boolean.
  std::int32_t SetServidorFTP(std::int32_t sevicoftp, const std::string& Host, const std::string& Usuario,
                              const std::string& UsuarioNFE, const std::string& Senha, const std::string& Detalhar);
  std::int32_t GetServicoFTP();
  std::string GetServidorFTP();
  std::int32_t SetServicoDados(std::int32_t Servico, const std::string& Contrato);
  std::int32_t SetServidorDados(std::int32_t servico, const std::string& Host, const std::string& Usuario,
                                const std::string& UsuarioNFE, const std::string& Senha, const std::string& Detalhar);
  std::string GetServidorDados(const std::string& Contrato);
  std::string GetListaServidorDados();
  std::string GetListaServicoDados();
  // TamanhoBaseDados is 32 bits wide and ends at 2147483647. A size of 3000000000 does not fit
  // here, while the 64-bit size members of AzureKorvoBackup, sent by SetKorvoBackup, can hold it.
  // Pass std::nullopt as DataValidacao when there is no date.
  std::int32_t SetKorvoBackupValidacao(const std::string& Contrato, std::int32_t Filial, std::int32_t Validacao,
                                       const std::string& Erro, const std::string& CaminhoCompletoBanco,
                                       const std::string& VersaoFB, const std::string& Local_,
                                       const std::optional<DateTime>& DataValidacao, std::int32_t TamanhoBaseDados);
  std::int32_t SetKorvoBackupEnvioZip(const std::string& Contrato, std::int32_t Filial, std::int32_t TamanhoZip,
                                      const std::string& Origem, const std::optional<DateTime>& DataEnvio);
  // Has the parameters of SetKorvoBackupEnvioZip with Sistema added at the end, so the shared
  // arguments keep their positions.
  std::int32_t SetKorvoBackupEnvioZipSistema(const std::string& Contrato, std::int32_t Filial, std::int32_t TamanhoZip,
                                             const std::string& Origem, const std::optional<DateTime>& DataEnvio,
                                             std::int32_t Sistema);
  std::string GetListaBackup(const std::string& Contrato, std::int32_t Sistema, const std::string& VersaoFB,
                             std::int32_t Validacao, std::int32_t Dias);
  std::string SetCobranca(const ArrayOfCobrancaKorvo2& Boletos);
  // The result has the very type SetCobranca accepts, so a fetched array can be passed back
  // without conversion. Test each entry before reading it, since an entry may have no value.
  ArrayOfCobrancaKorvo2 GetCobranca(const std::string& Contrato);
  // Pass the raw bytes: the Base64 step belongs to the request, and a caller who encodes first
  // would have the content encoded twice. The same goes for the other operations that take a
  // TByteDynArray.
  std::string SetXmlNfeCanc(const TByteDynArray& Byte_, const std::string& Chave);
  std::string SetXmlNfeCCE(const TByteDynArray& Byte_, const std::string& Chave, std::int32_t Evento);
  std::string SetXmlNfeDen(const TByteDynArray& Byte_, const std::string& Chave);
  std::string SetXmlNfe(const TByteDynArray& Byte_, const std::string& Chave);
  // An empty vector also stands for an absent result, so test for empty before using the bytes.
  TByteDynArray GetXmlNfe(const std::string& Chave);
  std::string teste();
  // contrato comes before token here, while SetCaminhoApp and many other operations take token
  // first. Both are strings, so the compiler accepts either order.
  std::optional<KorvoMobile2> GetCaminhoApp(const std::string& contrato, const std::string& token);
  std::int32_t SetCaminhoApp(const std::string& token, const std::string& contrato, const std::string& caminho,
                             std::int32_t porta);
  // Test the optional before use. The record also has an erro text of its own, which is separate
  // from the korvo::Error raised for a failed call.
  std::optional<DispositivoRepresentante2> SetDispositivoRepresentante(const std::string& token,
                                                                       const std::string& contrato,
                                                                       std::int32_t usuario,
                                                                       const std::string& versaoUsuario);
  std::int32_t SetSituacaoDispositivoRepresentante(const std::string& token, const std::string& contrato,
                                                   const std::string& situacao, std::int32_t usuario);
  ArrayOfDispositivoRepresentante2 GetDispositivoRepresentante(const std::string& token, const std::string& contrato);
  std::int32_t SetPlataformaDispositivoRepresentante(const std::string& token, const std::string& contrato,
                                                     std::int32_t colaborador, std::int32_t dispositivo,
                                                     const std::string& plataforma);
  // The items are UsuarioConsultaOnLine2, the same type GetUsuarioConsultaOnLine returns, and not
  // the twin type named UsuarioConsultaOnLine.
  std::string SetUsuarioConsultaOnLine(const ArrayOfUsuarioConsultaOnLine& Usuarios);
  std::optional<UsuarioConsultaOnLine2> GetUsuarioConsultaOnLine(const std::string& token, const std::string& contrato,
                                                                 std::int32_t usuario, const std::string& senha);
  std::string SetCaixaConsultaOnLine(const ArrayOfCaixaConsultaOnLine2& Caixas);
  // final is a valid parameter name because C++ gives the word a special meaning only in certain
  // places of a class or virtual function declaration. GetCaixaGeral takes the same parameters and
  // adds periodo at the end.
  ArrayOfCaixaConsultaOnLine2 GetCaixaConsultaOnLine(const std::string& token, const std::string& contrato,
                                                     std::int32_t usuario, const std::optional<DateTime>& inicial,
                                                     const std::optional<DateTime>& final);
  ArrayOfCaixaConsultaOnLine2 GetCaixaGeral(const std::string& token, const std::string& contrato, std::int32_t usuario,
                                            const std::optional<DateTime>& inicial,
                                            const std::optional<DateTime>& final, std::int32_t periodo);
  std::int32_t SetContratoConsultaOnLine(const std::string& token, const std::string& contrato,
                                         const std::string& caixa, const std::string& venda, const std::string& estoque,
                                         const std::string& produto);
  ArrayOfKorvoBusiness2 GetContratoConsultaOnLine(const std::string& token, const std::string& contrato);
  std::optional<DispositivoRepresentante2> SetObjetoDispositivoRepresentante(const DispositivoRepresentante2& obj);
  std::int32_t SetFilialEcommerce(const std::string& contrato, std::int16_t Filial);
  std::int32_t SetFilialEcommercePlataforma(const std::string& contrato, std::int16_t Filial, std::int16_t Plataforma);
  ArrayOfEcommerceCrm2 GetFilialEcommerce(const std::string& token, const std::string& contrato,
                                          const std::string& Plataforma);
  std::int32_t SetEcommerce(const Ecommerce& ecommerce);
  // The same record type serves as question and answer: one Autorizacao goes out and an array of
  // them comes back, while SetAutorizacao gives back at most one.
  ArrayOfAutorizacao GetAutorizacao(const Autorizacao& autorizacao);
  std::optional<Autorizacao> SetAutorizacao(const Autorizacao& autorizacao);
  std::optional<KorvoRFID2> GetEmpresaKorvoRFID(const std::string& documento, const std::string& contrato,
                                                const std::string& token);
  std::string SetKorvoMaloteBusiness(const MaloteBusiness& malote);
  std::optional<AzureFiltroSelecao> GetKorvoFiltroSelecao(const AzureFiltroSelecao& filtros);
  ArrayOfVendaConsultaOnLine GetVendaConsultaOnLine(const AzureFiltroSelecao& filtros,
                                                    const std::optional<DateTime>& inicial,
                                                    const std::optional<DateTime>& final);
  std::int32_t SetFilialMNF(const std::string& token, const std::string& contrato, std::int16_t Filial,
                            std::int16_t tipo, double perc);
  ArrayOfDashboardConsultaOnline GetDashboardConsultaOnline(const AzureFiltroSelecao& filtros);
  // Unlike SetKorvoMaloteBusiness, this takes bytes the caller has already prepared, so the type
  // system checks nothing about their content.
  std::string SetKorvoMaloteBusinessByte(const TByteDynArray& maloteByte);
  std::optional<AzureVersaoSistema> SetVersaoSistema(const AzureVersaoSistema& versao);
  ArrayOfAzureVersaoSistema GetVersaoSistema(const AzureVersaoSistema& versao);
  std::int32_t RemoveVersaoSistema(const AzureVersaoSistema& versao);
  std::int32_t RemoveSistemaFilial(const std::string& token, const std::string& contrato, std::int16_t codfilial,
                                   std::int16_t sistema);
  ArrayOfEstoqueConsultaOnline GetEstoqueConsultaOnline(const AzureFiltroSelecao& filtros,
                                                        const std::string& posicaoEstoque, std::int32_t selectTop);
  std::string SetKorvoMaloteEcommerce(const MaloteEcommerce& malote);
  std::string SetKorvoMaloteEcommerceByte(const TByteDynArray& maloteByte);
  ArrayOfEcommerceProdutoEstoque2 GetListaEcommerceProduto(const std::string& token, const std::string& contrato,
                                                           std::int32_t ecommerce, std::int32_t codigoInclusao);
  // Differs from GetListaEcommerceProduto by the extra filiais text and by its last number,
  // codigoAtualizacao instead of codigoInclusao. Both are plain 32-bit integers, so mixing them up
  // compiles.
  ArrayOfEcommerceProdutoEstoque2 GetListaEcommerceEstoque(const std::string& token, const std::string& contrato,
                                                           const std::string& filiais, std::int32_t ecommerce,
                                                           std::int32_t codigoAtualizacao);
  std::string GetVersaoDodoDodo(const std::string& token, const std::string& contrato);
  std::optional<AzureHorarioVerao2> GetHorarioVerao(const std::string& token);
  std::int32_t SetHorarioVerao(const AzureHorarioVerao2& horarios);
  // The only operation without a result: a normal return says no more than that the call raised no
  // error.
  void SetAzureSimplesNacional(const ArrayOfAzureSimplesNacional2& azureSimplesNacional);
  ArrayOfAzureSimplesNacional2 GetAzureSimplesNacional(const std::string& token);
  // The boolean must be present in the answer, so false is the service's own reply and never a
  // default for a missing element.
  bool SetDataHoraMalote(const AzureDataHoraMalote& DataHoraMalote);
  ArrayOfAzureDataHoraMalote GetDataHoraMalote(const AzureDataHoraMalote& DataHoraMalote);
  std::optional<AzureEstacaoBackup> SetAzureEstacaoBackup(const AzureEstacaoBackup& parametro);
  ArrayOfAzureEstacaoBackup GetAzureEstacaoBackup(const AzureEstacaoBackup& parametro);
  ArrayOfAzureVersaoSistema GetListagemSistemas(const AzureVersaoSistema& parametro);
  std::string SetAzureEstacaoLog(const AzureEstacaoLog& parametro);
  std::string InativarAzureEstacaoBackup(const AzureEstacaoBackup& parametro);
  std::int32_t SetKorvoBackup(const AzureKorvoBackup& backup);
  std::string GetServidorDadosPorCodigo(const std::string& token, std::int32_t codigoServidor);
  // The answer is a code and a message in AzureControleExecucao, not the rule that was sent;
  // GetAzureRegraCartaoPresente is the operation that returns a rule.
  std::optional<AzureControleExecucao> SetAzureRegraCartaoPresente(const AzureRegraCartaoPresente& regraCartaoPresente);
  std::optional<AzureRegraCartaoPresente> GetAzureRegraCartaoPresente(const AzureRegraCartaoPresente& parametro);
  std::optional<AzureControleExecucao> SetAzureMovimentoCartaoPresente(const MaloteCartaoPresente& malote);
  ArrayOfAzureCartaoPresente GetAzureMovimentoCartaoPresente(const AzureCartaoPresente& parametro);
  // Takes the same record as GetAzureMovimentoCartaoPresente but yields at most one record instead
  // of an array.
  std::optional<AzureCartaoPresente> GetAzureSaldoCartaoPresente(const AzureCartaoPresente& parametro);
  std::optional<AzureDocumentoFiscal> GetAzureDocumentoFiscal(const AzureDocumentoFiscal& parametro);
  std::string KorvoRavidudaIP(const std::string& contrato, std::int16_t codfilial);
  std::string SetKorvoIntegradorWebService(const std::string& contrato, std::int32_t porta);
  std::optional<KorvoMobile2> GetKorvoIntegradorWebService(const std::string& token, const std::string& contrato);
  std::string Whois();

 private:
  // Result appears in no parameter, so it cannot be deduced and has to be named at the call, as in
  // call<std::int32_t>(...); the type of the callable is deduced. The callable is taken by const
  // reference, so its call operator must be const, as a lambda's is unless marked mutable.
  template <class Result, class WriteParameters>
  Result call(std::string_view operation, const WriteParameters& writeParameters);

  // Shared with whoever supplied the transport; rio() relies on it being set for the port's whole
  // life.
  std::shared_ptr<platform::soap::HttpRio> rio_;
  std::string namespace_;
};

// Binds the port type to an HTTP transport. An empty `Addr` takes the WSDL
// address setting when `UseWSDL`, else the endpoint address setting. With
// `UseWSDL` the transport reads the endpoint of service "servicoweb", port
// "servicowebSoap" from that WSDL at its first call; otherwise it posts to
// the address. `HTTPRIO` may be null: the port then makes a transport of its
// own, which lives as long as the port.
std::unique_ptr<servicowebSoap> GetPortaServicoweb(bool UseWSDL, std::string Addr,
                                                   std::shared_ptr<platform::soap::HttpRio> HTTPRIO,
                                                   const platform::Settings& settings);

// NOLINTEND(readability-identifier-naming)
}  // namespace korvo::soap

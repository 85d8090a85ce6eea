/*
 * Defines the data that travels through the SOAP port as plain structs, each paired with a
 * Boost.Describe list that lets generic code walk its members without code written per record. A
 * record carries its XML type name in kXmlType, its member names serve as element names, and its
 * member types decide the form of each element. Small records such as AzureFilial and AzureProduto
 * are nested in larger ones, and ArrayOf wraps records into lists. RegistroTipo and registrosTipos
 * expose the names of these types as a table that can be searched at run time.
 */
#pragma once

#include <boost/describe/class.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/date_time.h"
#include "soap/record_kinds.h"

// The port type's operations, parameters and records carry the names of the
// maker's web service (its WSDL): they are the wire format.
// NOLINTBEGIN(readability-identifier-naming)

namespace korvo::soap {

// The records of the maker's web service, described for the XML walker
// (soap/xml_records.h): BOOST_DESCRIBE_STRUCT lists the members in element
// order, and each member's type says its form (soap/record_kinds.h).
// kXmlType is the record's XML type, which also names the items of its
// arrays. Records come after the records they hold.

// The twin of a "2" record: a type of its own with the same XML type and body.
template <class Record>
struct Twin : Record {
  // The description sits inside the class because Twin is a template. It names Record as a base
  // and lists no members of its own, so code walking a twin has to include inherited members to
  // find any. kXmlType is inherited in the same way. A twin converts to its base, but
  // ArrayOf<Twin<X>> and ArrayOf<X> remain unrelated types.
  BOOST_DESCRIBE_CLASS(Twin, (Record), (), (), ())
};

// The records that are a code and its description, one XML type each.
template <XmlTypeName Type>
struct CodeAndDescription {
  // The name comes from the template argument, so AzureCor and AzureMarca have the same members
  // and yet are separate types: the compiler rejects one where the other is expected.
  static constexpr std::string_view kXmlType = Type;
  std::int32_t codigo = 0;
  std::optional<std::string> descricao;
  // Keep this list in step with the two members above; it serves every type made from the
  // template.
  BOOST_DESCRIBE_CLASS(CodeAndDescription, (), (codigo, descricao), (), ())
};

// The widest record here. Members without a value are std::nullopt, while numbers have no absent
// state and start at 0, so a reader cannot tell an unset Valor from a real zero.
struct CobrancaKorvo {
  static constexpr std::string_view kXmlType = "CobrancaKorvo";
  // Member names double as element names, so capitals and underscores (ID, Nosso_Numero,
  // COL_MUN_NOM) belong to the format and must survive any renaming.
  std::int32_t ID = 0;
  std::optional<std::string> Contrato;
  // These dates are std::optional, while other records use Nillable<DateTime>. The two are
  // different forms to the XML walker, so exchanging one for the other changes how the element is
  // handled, not just the C++ type.
  std::optional<DateTime> Emissao, Vencto;
  std::optional<std::string> Documento;
  std::int32_t Parcela = 0, TotParcela = 0;
  std::optional<std::string> Nota, Nosso_Numero;
  double Valor = 0, Multa = 0, Juro = 0;
  std::int32_t Tolerancia = 0;
  std::optional<std::string> Obs1, Obs2, COL_RAZ, COL_INF, COL_END, COL_NRO, COL_BAI, COL_CEP, COL_MUN_NOM, COL_MUN_EST,
      COL_EMA, COL_WEB, EMP_RAZ, EMP_INF, EMP_END, EMP_NRO, EMP_BAI, EMP_CEP, EMP_MUN_NOM, EMP_MUN_EST, EMP_EMA,
      EMP_WEB, Banco, Agencia, DigAgencia, ContaCorrente, DigContaCorrente, CodigoCedente;
  std::int32_t MargemSuperior = 0;
  std::optional<std::string> LayoutBoleto;
  std::int32_t InicioNossoNumero = 0, FimNossoNumero = 0, DiasProtesto = 0, FormaProtesto = 0;
  std::optional<std::string> InstrucaoCaixa, TipoCobranca;
};
// The list has to be kept by hand. A member missing here still compiles but is invisible to the
// walker, and a member in the wrong place changes the element order. Add a new one both in the
// struct and at the matching position here. The macro must stay in the namespace of the struct,
// where Boost.Describe looks the description up.
BOOST_DESCRIBE_STRUCT(CobrancaKorvo, (),
                      (ID, Contrato, Emissao, Vencto, Documento, Parcela, TotParcela, Nota, Nosso_Numero, Valor, Multa,
                       Juro, Tolerancia, Obs1, Obs2, COL_RAZ, COL_INF, COL_END, COL_NRO, COL_BAI, COL_CEP, COL_MUN_NOM,
                       COL_MUN_EST, COL_EMA, COL_WEB, EMP_RAZ, EMP_INF, EMP_END, EMP_NRO, EMP_BAI, EMP_CEP, EMP_MUN_NOM,
                       EMP_MUN_EST, EMP_EMA, EMP_WEB, Banco, Agencia, DigAgencia, ContaCorrente, DigContaCorrente,
                       CodigoCedente, MargemSuperior, LayoutBoleto, InicioNossoNumero, FimNossoNumero, DiasProtesto,
                       FormaProtesto, InstrucaoCaixa, TipoCobranca))

struct KorvoRFID2 {
  // The XML name has no 2: the digit only separates the C++ types, and KorvoRFID below inherits
  // this same name.
  static constexpr std::string_view kXmlType = "KorvoRFID";
  std::optional<std::string> contrato, razao, apelido, documento;
};
BOOST_DESCRIBE_STRUCT(KorvoRFID2, (), (contrato, razao, apelido, documento))

using KorvoRFID = Twin<KorvoRFID2>;

// Used in both directions by GetAutorizacao and SetAutorizacao, so a caller fills some members and
// reads others from the answer.
struct Autorizacao {
  static constexpr std::string_view kXmlType = "Autorizacao";
  std::optional<std::string> token, contrato;
  std::int32_t filial = 0;
  std::optional<std::string> filialNome;
  std::int32_t codigo = 0;
  std::optional<DateTime> data;
  std::int32_t funcionario = 0;
  std::optional<std::string> funcionarioNome;
  std::int32_t tipo = 0;
  std::optional<std::string> status, descricao, mac;
  std::optional<DateTime> liberacao;
  std::int32_t usuario = 0;
  std::optional<std::string> usuarioNome, resposta, erro;
  // The two period limits are Nillable while data and liberacao in the same record are
  // std::optional, so dates in one record do not all share one form.
  Nillable<DateTime> periodoInicial, periodoFinal;
};
BOOST_DESCRIBE_STRUCT(Autorizacao, (),
                      (token, contrato, filial, filialNome, codigo, data, funcionario, funcionarioNome, tipo, status,
                       descricao, mac, liberacao, usuario, usuarioNome, resposta, erro, periodoInicial, periodoFinal))

struct EcommerceCrm {
  static constexpr std::string_view kXmlType = "EcommerceCrm";
  std::optional<std::string> contrato;
  std::int32_t filial = 0;
  // Optional, so test it before reading; a record that was never given this date holds
  // std::nullopt.
  std::optional<DateTime> dataSincronismo;
  std::optional<std::string> razao, apelido, apfilial, plataforma, maquina, versao, erroEcommerce;
};
BOOST_DESCRIBE_STRUCT(EcommerceCrm, (),
                      (contrato, filial, dataSincronismo, razao, apelido, apfilial, plataforma, maquina, versao,
                       erroEcommerce))

struct Ecommerce {
  static constexpr std::string_view kXmlType = "Ecommerce";
  std::optional<std::string> contrato;
  // plataforma is a number here but text in EcommerceCrm. The two records are separate XML types,
  // so code moving data between them has to convert it.
  std::int32_t filial = 0, plataforma = 0;
  std::optional<std::string> maquina, versaoRobo, erro;
};
BOOST_DESCRIBE_STRUCT(Ecommerce, (), (contrato, filial, plataforma, maquina, versaoRobo, erro))

struct AzureFilial {
  // Nested in many of the later records as an optional member. It has to be defined before them,
  // because std::optional needs the complete type.
  static constexpr std::string_view kXmlType = "AzureFilial";
  std::int32_t codigo = 0;
  std::optional<std::string> contrato, apelido;
};
BOOST_DESCRIBE_STRUCT(AzureFilial, (), (codigo, contrato, apelido))

struct KorvoMobile2 {
  // Shares its XML name with the twin KorvoMobile; the port's operations return this "2" type.
  static constexpr std::string_view kXmlType = "KorvoMobile";
  std::optional<std::string> situacao, path;
  std::int32_t porta = 0;
};
BOOST_DESCRIBE_STRUCT(KorvoMobile2, (), (situacao, path, porta))

using KorvoMobile = Twin<KorvoMobile2>;

// The type the port sends and returns, and the element of both ArrayOfDispositivoRepresentante
// aliases. The twin below is a different C++ type, so it is not accepted as an item of those
// arrays.
struct DispositivoRepresentante2 {
  static constexpr std::string_view kXmlType = "DispositivoRepresentante";
  std::optional<std::string> contrato;
  std::int32_t usuario = 0;
  std::optional<std::string> situacao;
  std::optional<DateTime> dataSincronismo;
  std::optional<std::string> erro, versaoUsuario;
  // The member has the name of the XML type except for its first letter: the record is
  // DispositivoRepresentante, while this number is dispositivoRepresentante.
  std::int32_t dispositivoRepresentante = 0;
  std::optional<std::string> token, plataforma;
};
BOOST_DESCRIBE_STRUCT(DispositivoRepresentante2, (),
                      (contrato, usuario, situacao, dataSincronismo, erro, versaoUsuario, dispositivoRepresentante,
                       token, plataforma))

using DispositivoRepresentante = Twin<DispositivoRepresentante2>;

struct KorvoBusiness {
  static constexpr std::string_view kXmlType = "KorvoBusiness";
  // All members are optional texts, the four malote ones included, so they must be tested for a
  // value before being compared or parsed.
  std::optional<std::string> contrato, razaoSocial, apelido, situacao, maloteCaixa, maloteVenda, maloteEstoque,
      maloteProduto, erro;
};
BOOST_DESCRIBE_STRUCT(KorvoBusiness, (),
                      (contrato, razaoSocial, apelido, situacao, maloteCaixa, maloteVenda, maloteEstoque, maloteProduto,
                       erro))

struct CaixaConsultaOnLine {
  static constexpr std::string_view kXmlType = "CaixaConsultaOnLine";
  // Names in this record mix capital and small first letters (DataCaixa, dataCaixaJson, Token).
  // XML names are case-sensitive, so the mixture has to be kept.
  Nillable<DateTime> DataCaixa, DataTransmissao;
  // An element of its own next to DataCaixa. Nothing here derives one from the other, so code that
  // sets the date has to set this text too if both are wanted.
  std::optional<std::string> dataCaixaJson;
  double credShop = 0, folha = 0, boleto = 0, deposito = 0, creditoDevolucao = 0, creditoManual = 0, creditoTroco = 0,
         receber = 0;
  std::int32_t codigoForma = 0;
  std::optional<std::string> descricaoForma;
  // A double like the other amounts in this record, so sums can carry binary rounding: 0.1 + 0.2
  // does not equal 0.3 exactly. Compare totals with a tolerance.
  double totalForma = 0;
  std::optional<std::string> Token, Contrato;
  std::int32_t Filial = 0, Periodo = 0;
  double Dinheiro = 0, Cheque = 0, Cartao = 0, Crediario = 0;
  std::optional<std::string> Erro, Apelido;
};
BOOST_DESCRIBE_STRUCT(CaixaConsultaOnLine, (),
                      (DataCaixa, DataTransmissao, dataCaixaJson, credShop, folha, boleto, deposito, creditoDevolucao,
                       creditoManual, creditoTroco, receber, codigoForma, descricaoForma, totalForma, Token, Contrato,
                       Filial, Periodo, Dinheiro, Cheque, Cartao, Crediario, Erro, Apelido))

struct UsuarioConsultaOnLine2 {
  static constexpr std::string_view kXmlType = "UsuarioConsultaOnLine";
  // Token and Contrato begin with a capital here and with a small letter in records such as
  // Autorizacao, so a member name cannot be copied from one record to another unchecked.
  std::optional<std::string> Token, Contrato;
  std::int32_t Usuario = 0;
  std::optional<std::string> Senha, Apelido, RestricaoFilial, Erro, Situacao, Notificacao;
};
BOOST_DESCRIBE_STRUCT(UsuarioConsultaOnLine2, (),
                      (Token, Contrato, Usuario, Senha, Apelido, RestricaoFilial, Erro, Situacao, Notificacao))

using UsuarioConsultaOnLine = Twin<UsuarioConsultaOnLine2>;

struct AzureHorarioVerao2 {
  static constexpr std::string_view kXmlType = "AzureHorarioVerao";
  // The two dates are text in this record and not DateTime, so the types check neither their
  // format nor their order.
  std::optional<std::string> dataInicial, dataFinal, token;
};
BOOST_DESCRIBE_STRUCT(AzureHorarioVerao2, (), (dataInicial, dataFinal, token))

using AzureHorarioVerao = Twin<AzureHorarioVerao2>;

struct AzureDataHoraMalote {
  static constexpr std::string_view kXmlType = "AzureDataHoraMalote";
  std::optional<std::string> Token, Contrato;
  std::int32_t Filial = 0;
  // Both moments are Nillable, which lets one be set while the other has no value.
  Nillable<DateTime> DataHoraTransmissao, DataHoraRecebimento;
};
BOOST_DESCRIBE_STRUCT(AzureDataHoraMalote, (), (Token, Contrato, Filial, DataHoraTransmissao, DataHoraRecebimento))

struct AzureSimplesNacional {
  static constexpr std::string_view kXmlType = "AzureSimplesNacional";
  std::optional<std::string> token, contrato;
  // Four neighbouring numbers of one type: when filling the record by position, a swapped pair
  // compiles. Assigning by member name avoids this.
  std::int32_t empresa = 0, filial = 0, codigo = 0, sistema = 0;
  std::optional<std::string> cnpj, modelo, simplesNacional;
  Nillable<DateTime> dataAtualizacao;
};
BOOST_DESCRIBE_STRUCT(AzureSimplesNacional, (),
                      (token, contrato, empresa, filial, codigo, sistema, cnpj, modelo, simplesNacional,
                       dataAtualizacao))

struct AzureCartaoPresenteItem {
  // The item type of the list in MaloteCartaoPresente, which pairs it with a single
  // AzureCartaoPresente.
  static constexpr std::string_view kXmlType = "AzureCartaoPresenteItem";
  std::int32_t codigo = 0;
  double valor = 0;
};
BOOST_DESCRIBE_STRUCT(AzureCartaoPresenteItem, (), (codigo, valor))

struct AzureDocumentoFiscal {
  static constexpr std::string_view kXmlType = "AzureDocumentoFiscal";
  std::optional<std::string> token, contrato, inscricao, serie, subserie;
  // The only number in the record. It starts at 0, so a 0 read back may be the default rather than
  // a value that was set.
  std::int32_t numeroatual = 0;
  std::optional<std::string> erro;
};
BOOST_DESCRIBE_STRUCT(AzureDocumentoFiscal, (), (token, contrato, inscricao, serie, subserie, numeroatual, erro))

struct AzureControleExecucao {
  static constexpr std::string_view kXmlType = "AzureControleExecucao";
  std::int32_t codigo = 0;
  // The spelling menssagem is the element name, so altering a letter would make it a different
  // element.
  std::optional<std::string> menssagem;
};
BOOST_DESCRIBE_STRUCT(AzureControleExecucao, (), (codigo, menssagem))

using AzureColecao = CodeAndDescription<"AzureColecao">;

struct AzureUsuario {
  static constexpr std::string_view kXmlType = "AzureUsuario";
  std::int32_t codigo = 0;
  // senha is held as ordinary text, so keep it in mind before writing a whole record to a log.
  std::optional<std::string> senha, apelido, restricao, situacao;
};
BOOST_DESCRIBE_STRUCT(AzureUsuario, (), (codigo, senha, apelido, restricao, situacao))

using AzureCor = CodeAndDescription<"AzureCor">;

using AzureMarca = CodeAndDescription<"AzureMarca">;

using AzureGrupo = CodeAndDescription<"AzureGrupo">;

// Serves as argument and as result of the version operations, with versaoFiltro as a separate
// member beside versao. RemoveVersaoSistema takes the same type but returns only a number.
struct AzureVersaoSistema {
  static constexpr std::string_view kXmlType = "AzureVersaoSistema";
  std::optional<std::string> token;
  std::int32_t sistema = 0;
  std::optional<std::string> versao, descricao;
  std::optional<DateTime> data;
  std::int32_t quantidade = 0;
  std::optional<std::string> versaoFiltro, erro, servicoWindows;
};
BOOST_DESCRIBE_STRUCT(AzureVersaoSistema, (),
                      (token, sistema, versao, descricao, data, quantidade, versaoFiltro, erro, servicoWindows))

struct AzureEstacaoBackup {
  static constexpr std::string_view kXmlType = "AzureEstacaoBackup";
  std::optional<std::string> token, erro;
  // Optional as a whole: test filial before reaching into it, and then test contrato or apelido,
  // which are optional in their turn.
  std::optional<AzureFilial> filial;
  std::int32_t plataforma = 0;
  std::optional<std::string> situacao, mac, maquina, ipLocal;
};
BOOST_DESCRIBE_STRUCT(AzureEstacaoBackup, (), (token, erro, filial, plataforma, situacao, mac, maquina, ipLocal))

struct AzureEstacaoLog {
  static constexpr std::string_view kXmlType = "AzureEstacaoLog";
  std::optional<std::string> token;
  std::optional<AzureFilial> filial;
  std::int32_t sistema = 0;
  // 64 bits wide, unlike the other numbers of the record, so values above 2147483647 fit. Copying
  // it into a 32-bit integer could lose the value.
  std::int64_t discoLocal = 0;
  // dataTransmissao is text here, while AzureKorvoBackup has a Nillable<DateTime> of the same
  // name, so the value cannot be assigned directly from one to the other.
  std::optional<std::string> log, dataTransmissao;
};
BOOST_DESCRIBE_STRUCT(AzureEstacaoLog, (), (token, filial, sistema, discoLocal, log, dataTransmissao))

struct EcommerceProdutoEstoque {
  static constexpr std::string_view kXmlType = "EcommerceProdutoEstoque";
  std::optional<AzureFilial> filial;
  std::int32_t codigoEcommerce = 0, codigoProduto = 0;
  std::optional<std::string> tamanhoProduto;
  // A double and not an integer, so fractions are possible; converting it to a whole number would
  // cut them off.
  double quantidadeEstoque = 0;
  // codigoInclusao and codigoAtualizacao match the names of the last parameters of
  // GetListaEcommerceProduto and GetListaEcommerceEstoque, which both return arrays of this
  // record.
  std::int32_t codigoInclusao = 0, codigoAtualizacao = 0;
};
BOOST_DESCRIBE_STRUCT(EcommerceProdutoEstoque, (),
                      (filial, codigoEcommerce, codigoProduto, tamanhoProduto, quantidadeEstoque, codigoInclusao,
                       codigoAtualizacao))

struct AzureKorvoBackup {
  static constexpr std::string_view kXmlType = "AzureKorvoBackup";
  std::optional<std::string> token;
  std::optional<AzureFilial> filial;
  std::int32_t sistema = 0;
  // These sizes are 64 bits wide. A value of 3000000000 is held exactly here, although it is
  // beyond the 2147483647 limit of std::int32_t.
  std::int64_t tamanhoLivre = 0, tamanhoBanco = 0, tamanhoArquivo = 0;
  std::optional<std::string> log;
  Nillable<DateTime> dataTransmissao;
  std::optional<std::string> caminhoBanco, maquina;
  std::int32_t validacao = 0;
  std::optional<std::string> localBackup;
  // Separate from dataTransmissao above, and like it Nillable; either can lack a value without
  // affecting the other.
  Nillable<DateTime> dataValidacao;
  std::optional<std::string> versaoFirebirdBasica, versaoFirebirdCompleta;
};
BOOST_DESCRIBE_STRUCT(AzureKorvoBackup, (),
                      (token, filial, sistema, tamanhoLivre, tamanhoBanco, tamanhoArquivo, log, dataTransmissao,
                       caminhoBanco, maquina, validacao, localBackup, dataValidacao, versaoFirebirdBasica,
                       versaoFirebirdCompleta))

struct AzureRegraCartaoPresente {
  static constexpr std::string_view kXmlType = "AzureRegraCartaoPresente";
  std::optional<std::string> token;
  std::optional<AzureFilial> filial;
  double valorMinimo = 0;
  // A count or code of 0 cannot be told from a member left unset, because plain numbers have no
  // empty state.
  std::int32_t maxCodigo = 0;
};
BOOST_DESCRIBE_STRUCT(AzureRegraCartaoPresente, (), (token, filial, valorMinimo, maxCodigo))

struct AzureProduto {
  static constexpr std::string_view kXmlType = "AzureProduto";
  std::int32_t codigo = 0;
  std::optional<std::string> codigoComposto, descricao, modelo;
  // The four parts share one template but have four types, so a colour cannot land in the brand by
  // mistake. They are independently optional: a product may carry grupo and no marca.
  std::optional<AzureCor> cor;
  std::optional<AzureGrupo> grupo;
  std::optional<AzureMarca> marca;
  std::optional<AzureColecao> colecao;
};
BOOST_DESCRIBE_STRUCT(AzureProduto, (), (codigo, codigoComposto, descricao, modelo, cor, grupo, marca, colecao))

struct AzureCartaoPresente {
  static constexpr std::string_view kXmlType = "AzureCartaoPresente";
  std::optional<std::string> token;
  std::int32_t codigoCartao = 0, codigoMovimento = 0;
  std::optional<AzureFilial> filial;
  // Nillable, whereas the optional filial and controle around it are nested records; test each
  // before reading.
  Nillable<DateTime> data;
  std::int32_t periodo = 0, movimentoCaixa = 0;
  std::optional<std::string> historico;
  double valorCartao = 0;
  std::optional<std::string> situacao, tipo;
  // A record inside the record: its codigo and menssagem come back with the card data, not through
  // korvo::Error.
  std::optional<AzureControleExecucao> controle;
};
BOOST_DESCRIBE_STRUCT(AzureCartaoPresente, (),
                      (token, codigoCartao, codigoMovimento, filial, data, periodo, movimentoCaixa, historico,
                       valorCartao, situacao, tipo, controle))

struct MaloteCartaoPresente {
  static constexpr std::string_view kXmlType = "MaloteCartaoPresente";
  std::optional<AzureCartaoPresente> cartaoPresente;
  // The list itself is optional, so there are two distinct states to handle: no list at all
  // (std::nullopt) and a list with no items.
  std::optional<ArrayOf<AzureCartaoPresenteItem>> listaCartaoPresente;
};
BOOST_DESCRIBE_STRUCT(MaloteCartaoPresente, (), (cartaoPresente, listaCartaoPresente))

struct EstoqueConsultaOnline {
  static constexpr std::string_view kXmlType = "EstoqueConsultaOnline";
  std::optional<AzureFilial> filial;
  std::optional<AzureProduto> produto;
  // In-class initialisers apply per name, so each of these needs its own = 0; a new member added
  // without one would hold an indeterminate value in a default-initialised record.
  double precoCusto = 0, precoVarejo = 0, precoAtacado = 0, precoPromocaoVarejo = 0, precoPromocaoAtacado = 0,
         estoque = 0, estoqueConsignado = 0, estoqueConsignadoValor = 0, estoqueConsignadoQuantidade = 0;
};
BOOST_DESCRIBE_STRUCT(EstoqueConsultaOnline, (),
                      (filial, produto, precoCusto, precoVarejo, precoAtacado, precoPromocaoVarejo,
                       precoPromocaoAtacado, estoque, estoqueConsignado, estoqueConsignadoValor,
                       estoqueConsignadoQuantidade))

struct ConsignadoConsultaOnline {
  static constexpr std::string_view kXmlType = "ConsignadoConsultaOnline";
  std::optional<AzureFilial> filial;
  // This record spells the name dataCaixa, CaixaConsultaOnLine spells it DataCaixa; they are
  // different element names.
  Nillable<DateTime> dataCaixa;
  std::optional<std::string> dataCaixaJson;
  std::int32_t periodo = 0;
  // Remittance, return and sale each have a value, a quantity and a piece count, but the initial
  // figures have only a value and a quantity, so a loop over the groups cannot assume three
  // members.
  double valorRemessa = 0, quantidadeRemessa = 0, pecasRemessa = 0, valorDevolucao = 0, quantidadeDevolucao = 0,
         pecasDevolucao = 0, valorVenda = 0, quantidadeVenda = 0, pecasVenda = 0, valorInicial = 0,
         quantidadeInicial = 0;
};
BOOST_DESCRIBE_STRUCT(ConsignadoConsultaOnline, (),
                      (filial, dataCaixa, dataCaixaJson, periodo, valorRemessa, quantidadeRemessa, pecasRemessa,
                       valorDevolucao, quantidadeDevolucao, pecasDevolucao, valorVenda, quantidadeVenda, pecasVenda,
                       valorInicial, quantidadeInicial))

struct VendaConsultaOnLine {
  static constexpr std::string_view kXmlType = "VendaConsultaOnLine";
  Nillable<DateTime> dataCaixa;
  std::optional<std::string> dataCaixaJson;
  std::int32_t periodo = 0;
  std::optional<AzureProduto> produto;
  double quantidadeVenda = 0, quantidadeVendaConsignado = 0, quantidadeDevolucao = 0, quantidadeDevolucaoConsignado = 0,
         quantidadeRemessaConsignado = 0, valorVenda = 0, valorVendaConsignado = 0, valorDevolucao = 0,
         valorDevolucaoConsignado = 0, valorRemessaConsignado = 0, valorEmissaoConsignado = 0;
  // Stands last here, whereas similar records begin with filial. The order of elements is part of
  // the description, so it should not be moved to match them.
  std::optional<AzureFilial> filial;
};
BOOST_DESCRIBE_STRUCT(VendaConsultaOnLine, (),
                      (dataCaixa, dataCaixaJson, periodo, produto, quantidadeVenda, quantidadeVendaConsignado,
                       quantidadeDevolucao, quantidadeDevolucaoConsignado, quantidadeRemessaConsignado, valorVenda,
                       valorVendaConsignado, valorDevolucao, valorDevolucaoConsignado, valorRemessaConsignado,
                       valorEmissaoConsignado, filial))

struct DashboardConsultaOnline {
  static constexpr std::string_view kXmlType = "DashboardConsultaOnline";
  double totalMes = 0, pecasMes = 0, totalDia = 0, pecasDia = 0, estoqueGeral = 0, estoqueConsignado = 0, vendasMes = 0,
         devolucaoMes = 0, consignadoMes = 0, consignadoVendaMes = 0, consignadoDevolucaoMes = 0;
  // An array of plain doubles and the only list here whose items are not records, which is why the
  // registration in soap/servicoweb_registros.cpp treats double apart.
  std::optional<ArrayOf<double>> listaVendaSemanal;
  // These follow the list because the members stand in element order; joining them to the first
  // group of doubles would alter that order.
  double estoqueConsignadoAberto = 0, consignadoAberto = 0, receberAberto = 0;
  std::optional<AzureFilial> filial;
};
BOOST_DESCRIBE_STRUCT(DashboardConsultaOnline, (),
                      (totalMes, pecasMes, totalDia, pecasDia, estoqueGeral, estoqueConsignado, vendasMes, devolucaoMes,
                       consignadoMes, consignadoVendaMes, consignadoDevolucaoMes, listaVendaSemanal,
                       estoqueConsignadoAberto, consignadoAberto, receberAberto, filial))

struct MaloteBusiness {
  static constexpr std::string_view kXmlType = "MaloteBusiness";
  std::optional<std::string> token;
  std::optional<AzureFilial> filial;
  std::optional<ArrayOf<CaixaConsultaOnLine>> listaCaixa;
  std::optional<ArrayOf<VendaConsultaOnLine>> listaVenda;
  std::optional<ArrayOf<EstoqueConsultaOnline>> listaEstoque;
  std::optional<ArrayOf<AzureProduto>> listaProduto;
  // Has the same type as listaCaixa, so only the member name keeps the two lists apart; filling
  // the wrong one compiles.
  std::optional<ArrayOf<CaixaConsultaOnLine>> listaGeralCaixa;
  std::optional<ArrayOf<ConsignadoConsultaOnline>> listaConsignado;
  std::optional<std::string> tipoExecucao;
};
BOOST_DESCRIBE_STRUCT(MaloteBusiness, (),
                      (token, filial, listaCaixa, listaVenda, listaEstoque, listaProduto, listaGeralCaixa,
                       listaConsignado, tipoExecucao))

struct MaloteEcommerce {
  static constexpr std::string_view kXmlType = "MaloteEcommerce";
  std::optional<std::string> token;
  std::optional<AzureFilial> filial;
  // Both lists hold EcommerceProdutoEstoque, so the compiler cannot tell stock entries from
  // product entries.
  std::optional<ArrayOf<EcommerceProdutoEstoque>> listaEstoque, listaProduto;
};
BOOST_DESCRIBE_STRUCT(MaloteEcommerce, (), (token, filial, listaEstoque, listaProduto))

struct AzureFiltroSelecao {
  static constexpr std::string_view kXmlType = "AzureFiltroSelecao";
  std::optional<std::string> token;
  std::optional<AzureFilial> filial;
  std::optional<AzureUsuario> usuario;
  // Each flag is a separate element from the list that follows it, and nothing here ties them
  // together: filling listaCor leaves pesquisarCor at false. Set both when a filter is meant to
  // carry colours, and likewise for the other four pairs.
  bool pesquisarCor = false;
  std::optional<ArrayOf<AzureCor>> listaCor;
  bool pesquisarColecao = false;
  std::optional<ArrayOf<AzureColecao>> listaColecao;
  bool pesquisarGrupo = false;
  std::optional<ArrayOf<AzureGrupo>> listaGrupo;
  bool pesquisarFilial = false;
  std::optional<ArrayOf<AzureFilial>> listaFilial;
  bool pesquisarMarca = false;
  std::optional<ArrayOf<AzureMarca>> listaMarca;
};
// The flags and lists alternate here just as in the struct; a new pair has to be added in both
// places, flag first.
BOOST_DESCRIBE_STRUCT(AzureFiltroSelecao, (),
                      (token, filial, usuario, pesquisarCor, listaCor, pesquisarColecao, listaColecao, pesquisarGrupo,
                       listaGrupo, pesquisarFilial, listaFilial, pesquisarMarca, listaMarca))

// The array types, by the names the operations give them.
using ArrayOfAutorizacao = ArrayOf<Autorizacao>;
using ArrayOfAzureCartaoPresente = ArrayOf<AzureCartaoPresente>;
using ArrayOfAzureCartaoPresenteItem = ArrayOf<AzureCartaoPresenteItem>;
using ArrayOfAzureColecao = ArrayOf<AzureColecao>;
using ArrayOfAzureCor = ArrayOf<AzureCor>;
using ArrayOfAzureDataHoraMalote = ArrayOf<AzureDataHoraMalote>;
using ArrayOfAzureEstacaoBackup = ArrayOf<AzureEstacaoBackup>;
using ArrayOfAzureFilial = ArrayOf<AzureFilial>;
using ArrayOfAzureGrupo = ArrayOf<AzureGrupo>;
using ArrayOfAzureMarca = ArrayOf<AzureMarca>;
using ArrayOfAzureProduto = ArrayOf<AzureProduto>;
using ArrayOfAzureSimplesNacional = ArrayOf<AzureSimplesNacional>;
using ArrayOfAzureSimplesNacional2 = ArrayOf<AzureSimplesNacional>;
using ArrayOfAzureVersaoSistema = ArrayOf<AzureVersaoSistema>;
using ArrayOfCaixaConsultaOnLine = ArrayOf<CaixaConsultaOnLine>;
using ArrayOfCaixaConsultaOnLine2 = ArrayOf<CaixaConsultaOnLine>;
using ArrayOfCobrancaKorvo = ArrayOf<CobrancaKorvo>;
using ArrayOfCobrancaKorvo2 = ArrayOf<CobrancaKorvo>;
using ArrayOfConsignadoConsultaOnline = ArrayOf<ConsignadoConsultaOnline>;
using ArrayOfDashboardConsultaOnline = ArrayOf<DashboardConsultaOnline>;
using ArrayOfDispositivoRepresentante = ArrayOf<DispositivoRepresentante2>;
using ArrayOfDispositivoRepresentante2 = ArrayOf<DispositivoRepresentante2>;
using ArrayOfDouble = ArrayOf<double>;
using ArrayOfEcommerceCrm = ArrayOf<EcommerceCrm>;
using ArrayOfEcommerceCrm2 = ArrayOf<EcommerceCrm>;
using ArrayOfEcommerceProdutoEstoque = ArrayOf<EcommerceProdutoEstoque>;
using ArrayOfEcommerceProdutoEstoque2 = ArrayOf<EcommerceProdutoEstoque>;
using ArrayOfEstoqueConsultaOnline = ArrayOf<EstoqueConsultaOnline>;
using ArrayOfKorvoBusiness = ArrayOf<KorvoBusiness>;
using ArrayOfKorvoBusiness2 = ArrayOf<KorvoBusiness>;
using ArrayOfUsuarioConsultaOnLine = ArrayOf<UsuarioConsultaOnLine2>;
using ArrayOfVendaConsultaOnLine = ArrayOf<VendaConsultaOnLine>;

// One registered type: a record (no element) or an array (its element type's
// name), with the XML type name it is written and read as.
struct RegistroTipo {
  // The C++ name, such as "KorvoRFID2". The three views own no text, so an entry must be built
  // from strings that outlive it, as the literals in the table do.
  std::string_view classe;
  // The name in the XML, such as "KorvoRFID", without any namespace prefix. Twins share it, so it
  // does not identify a single entry.
  std::string_view tipoXml;
  // Empty for a record; for an array the C++ name of its element, such as "CobrancaKorvo" or
  // "double". Testing it for empty tells the two kinds apart.
  std::string_view elemento;
};

// Every record type, then every array type, in registration order; the XML
// types live in the service namespace.
std::span<const RegistroTipo> registrosTipos();

// NOLINTEND(readability-identifier-naming)
}  // namespace korvo::soap

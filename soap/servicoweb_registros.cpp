/*
 * Builds, at compile time, the table that links each C++ record and array type to its XML type
 * name, and hands it out through registrosTipos. Two macros produce the entries: records supply
 * their own kXmlType, while arrays pass through arrayOf, which compares the written names with the
 * actual types. A wrong pairing therefore stops the build instead of surfacing at run time. The
 * table holds only names, so its order need not follow the dependencies between the records.
 */
#include "soap/servicoweb_registros.h"

#include <array>
#include <type_traits>

#include "soap/xml_records.h"

namespace korvo::soap {
namespace {

// An array type's registration; it must be the array of that element, and
// its XML type "ArrayOf" and the element's (an array of doubles: ArrayOfDouble).
template <class Array, class Element>
consteval RegistroTipo arrayOf(std::string_view classe, std::string_view tipoXml, std::string_view elemento) {
  // A twin and its "2" record are different types, so naming the twin as the element of an array
  // of the other fails here.
  static_assert(std::is_same_v<Array, ArrayOf<Element>>, "an array registered with another element");
  constexpr std::string_view kPrefix = "ArrayOf";
  // double has no kXmlType to take a name from, hence the fixed text. This is an ordinary
  // conditional and not if constexpr, so itemElementOf<Element>() has to compile for double as
  // well.
  const auto item = std::is_same_v<Element, double> ? std::string_view("Double") : xml::itemElementOf<Element>();
  // For ArrayOfCobrancaKorvo2 the XML type is "ArrayOfCobrancaKorvo": dropping the 7 characters of
  // the prefix leaves "CobrancaKorvo", which must equal the item name. The function is consteval,
  // so reaching the throw is a compile error and nothing is thrown at run time.
  if (!tipoXml.starts_with(kPrefix) || tipoXml.substr(kPrefix.size()) != item) throw "an array's XML type";
  // elemento keeps the C++ name, which can differ from the XML one:
  // ArrayOfDispositivoRepresentante stores "DispositivoRepresentante2" although its XML type ends
  // without the 2.
  return {classe, tipoXml, elemento};
}

// The registrations name each type by its own name, stringized beside it so
// that a misspelled name does not compile.
#define KORVO_SW_REGISTRO(Type) \
  RegistroTipo {                \
    #Type, Type::kXmlType, {}   \
  }
// The array types are aliases of ArrayOf, so an alias such as ArrayOfCobrancaKorvo2 cannot carry
// an XML name of its own; it has to be written out here.
#define KORVO_SW_ARRAY(Type, XmlType, Element) arrayOf<Type, Element>(#Type, XmlType, #Element)

// Despite its name the table holds arrays too, after the records. Its length is deduced from the
// entries, so adding one needs no count to be changed. Twins repeat an XML type (KorvoRFID2 and
// KorvoRFID both give "KorvoRFID"), so a search by tipoXml can match several entries, while classe
// is unique.
constexpr std::array kRecords{
    KORVO_SW_REGISTRO(CobrancaKorvo),
    KORVO_SW_REGISTRO(KorvoRFID2),
    KORVO_SW_REGISTRO(KorvoRFID),
    KORVO_SW_REGISTRO(Autorizacao),
    KORVO_SW_REGISTRO(EcommerceCrm),
    KORVO_SW_REGISTRO(Ecommerce),
    KORVO_SW_REGISTRO(AzureFilial),
    KORVO_SW_REGISTRO(KorvoMobile2),
    KORVO_SW_REGISTRO(DispositivoRepresentante2),
    KORVO_SW_REGISTRO(DispositivoRepresentante),
    KORVO_SW_REGISTRO(KorvoBusiness),
    KORVO_SW_REGISTRO(CaixaConsultaOnLine),
    KORVO_SW_REGISTRO(UsuarioConsultaOnLine2),
    KORVO_SW_REGISTRO(UsuarioConsultaOnLine),
    KORVO_SW_REGISTRO(KorvoMobile),
    KORVO_SW_REGISTRO(MaloteBusiness),
    KORVO_SW_REGISTRO(AzureEstacaoBackup),
    KORVO_SW_REGISTRO(AzureEstacaoLog),
    KORVO_SW_REGISTRO(AzureHorarioVerao2),
    KORVO_SW_REGISTRO(AzureHorarioVerao),
    KORVO_SW_REGISTRO(EcommerceProdutoEstoque),
    KORVO_SW_REGISTRO(AzureDataHoraMalote),
    KORVO_SW_REGISTRO(AzureSimplesNacional),
    KORVO_SW_REGISTRO(AzureKorvoBackup),
    KORVO_SW_REGISTRO(AzureCartaoPresenteItem),
    KORVO_SW_REGISTRO(AzureDocumentoFiscal),
    KORVO_SW_REGISTRO(AzureControleExecucao),
    KORVO_SW_REGISTRO(AzureRegraCartaoPresente),
    KORVO_SW_REGISTRO(MaloteCartaoPresente),
    KORVO_SW_REGISTRO(AzureCartaoPresente),
    KORVO_SW_REGISTRO(EstoqueConsultaOnline),
    KORVO_SW_REGISTRO(AzureColecao),
    KORVO_SW_REGISTRO(ConsignadoConsultaOnline),
    KORVO_SW_REGISTRO(AzureUsuario),
    KORVO_SW_REGISTRO(AzureProduto),
    KORVO_SW_REGISTRO(VendaConsultaOnLine),
    KORVO_SW_REGISTRO(AzureCor),
    KORVO_SW_REGISTRO(AzureMarca),
    KORVO_SW_REGISTRO(AzureGrupo),
    KORVO_SW_REGISTRO(DashboardConsultaOnline),
    KORVO_SW_REGISTRO(AzureVersaoSistema),
    KORVO_SW_REGISTRO(MaloteEcommerce),
    KORVO_SW_REGISTRO(AzureFiltroSelecao),
    KORVO_SW_ARRAY(ArrayOfAutorizacao, "ArrayOfAutorizacao", Autorizacao),
    KORVO_SW_ARRAY(ArrayOfAzureCartaoPresente, "ArrayOfAzureCartaoPresente", AzureCartaoPresente),
    KORVO_SW_ARRAY(ArrayOfAzureCartaoPresenteItem, "ArrayOfAzureCartaoPresenteItem", AzureCartaoPresenteItem),
    KORVO_SW_ARRAY(ArrayOfAzureColecao, "ArrayOfAzureColecao", AzureColecao),
    KORVO_SW_ARRAY(ArrayOfAzureCor, "ArrayOfAzureCor", AzureCor),
    KORVO_SW_ARRAY(ArrayOfAzureDataHoraMalote, "ArrayOfAzureDataHoraMalote", AzureDataHoraMalote),
    KORVO_SW_ARRAY(ArrayOfAzureEstacaoBackup, "ArrayOfAzureEstacaoBackup", AzureEstacaoBackup),
    KORVO_SW_ARRAY(ArrayOfAzureFilial, "ArrayOfAzureFilial", AzureFilial),
    KORVO_SW_ARRAY(ArrayOfAzureGrupo, "ArrayOfAzureGrupo", AzureGrupo),
    KORVO_SW_ARRAY(ArrayOfAzureMarca, "ArrayOfAzureMarca", AzureMarca),
    KORVO_SW_ARRAY(ArrayOfAzureProduto, "ArrayOfAzureProduto", AzureProduto),
    KORVO_SW_ARRAY(ArrayOfAzureSimplesNacional, "ArrayOfAzureSimplesNacional", AzureSimplesNacional),
    KORVO_SW_ARRAY(ArrayOfAzureSimplesNacional2, "ArrayOfAzureSimplesNacional", AzureSimplesNacional),
    KORVO_SW_ARRAY(ArrayOfAzureVersaoSistema, "ArrayOfAzureVersaoSistema", AzureVersaoSistema),
    KORVO_SW_ARRAY(ArrayOfCaixaConsultaOnLine, "ArrayOfCaixaConsultaOnLine", CaixaConsultaOnLine),
    KORVO_SW_ARRAY(ArrayOfCaixaConsultaOnLine2, "ArrayOfCaixaConsultaOnLine", CaixaConsultaOnLine),
    KORVO_SW_ARRAY(ArrayOfCobrancaKorvo, "ArrayOfCobrancaKorvo", CobrancaKorvo),
    KORVO_SW_ARRAY(ArrayOfCobrancaKorvo2, "ArrayOfCobrancaKorvo", CobrancaKorvo),
    KORVO_SW_ARRAY(ArrayOfConsignadoConsultaOnline, "ArrayOfConsignadoConsultaOnline", ConsignadoConsultaOnline),
    KORVO_SW_ARRAY(ArrayOfDashboardConsultaOnline, "ArrayOfDashboardConsultaOnline", DashboardConsultaOnline),
    KORVO_SW_ARRAY(ArrayOfDispositivoRepresentante, "ArrayOfDispositivoRepresentante", DispositivoRepresentante2),
    KORVO_SW_ARRAY(ArrayOfDispositivoRepresentante2, "ArrayOfDispositivoRepresentante", DispositivoRepresentante2),
    KORVO_SW_ARRAY(ArrayOfDouble, "ArrayOfDouble", double),
    KORVO_SW_ARRAY(ArrayOfEcommerceCrm, "ArrayOfEcommerceCrm", EcommerceCrm),
    KORVO_SW_ARRAY(ArrayOfEcommerceCrm2, "ArrayOfEcommerceCrm", EcommerceCrm),
    KORVO_SW_ARRAY(ArrayOfEcommerceProdutoEstoque, "ArrayOfEcommerceProdutoEstoque", EcommerceProdutoEstoque),
    KORVO_SW_ARRAY(ArrayOfEcommerceProdutoEstoque2, "ArrayOfEcommerceProdutoEstoque", EcommerceProdutoEstoque),
    KORVO_SW_ARRAY(ArrayOfEstoqueConsultaOnline, "ArrayOfEstoqueConsultaOnline", EstoqueConsultaOnline),
    KORVO_SW_ARRAY(ArrayOfKorvoBusiness, "ArrayOfKorvoBusiness", KorvoBusiness),
    KORVO_SW_ARRAY(ArrayOfKorvoBusiness2, "ArrayOfKorvoBusiness", KorvoBusiness),
    KORVO_SW_ARRAY(ArrayOfUsuarioConsultaOnLine, "ArrayOfUsuarioConsultaOnLine", UsuarioConsultaOnLine2),
    KORVO_SW_ARRAY(ArrayOfVendaConsultaOnLine, "ArrayOfVendaConsultaOnLine", VendaConsultaOnLine),
};

#undef KORVO_SW_REGISTRO
#undef KORVO_SW_ARRAY

}  // namespace

// The span refers to a constant with static storage, so callers may keep it for the whole run.
std::span<const RegistroTipo> registrosTipos() { return kRecords; }

}  // namespace korvo::soap

/*
 * Checks how SOAP records turn into XML and back, and which record types are registered. xmlDe
 * writes one record into a small document and returns its text, while lerDe parses a text and
 * fills a fresh record from it. The tests compare exact text, inspect the parsed tree or look at
 * the fields after reading, and one feeds the output of xmlDe back through lerDe. Each test builds
 * its own records, so they share no state and need no order.
 */
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/error.h"
#include "soap/servicoweb_registros.h"
#include "soap/xml_records.h"

namespace korvo::soap {
namespace {

// Writes `registro` as element `nome` and returns the element's XML text.
template <class Registro>
std::string xmlDe(const Registro& registro, const char* nome = "r") {
  pugi::xml_document document;
  auto raiz = document.append_child("raiz");
  // The xsi prefix is declared on the parent because nil members are written with xsi:nil. Only
  // the child is printed, so the declaration stays out of the text that the tests compare.
  raiz.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
  xml::writeRecord(raiz, nome, registro);
  std::ostringstream out;
  // Raw format adds no indentation or line breaks, so the tests can compare whole strings.
  raiz.first_child().print(out, "", pugi::format_raw);
  return out.str();
}

// Fills a value-initialised record from the root element, whose name is not checked here. Members
// missing from the text keep their defaults.
template <class Registro>
Registro lerDe(const std::string& text) {
  pugi::xml_document document;
  // EXPECT rather than ASSERT, because a fatal assertion returns void and does not compile in a
  // function that returns a record.
  EXPECT_TRUE(document.load_string(text.c_str()));
  Registro registro{};
  xml::readMembers(document.document_element(), registro);
  return registro;
}

TEST(Registros, ANewRecordIsEmptyAndWritesOnlyItsPlainFields) {
  AzureVersaoSistema versao;
  EXPECT_EQ(versao.token.value_or(""), "");
  // value_or gives an empty text for an unset token as well as for an empty one; only has_value
  // tells them apart.
  EXPECT_FALSE(versao.token.has_value());
  EXPECT_EQ(versao.sistema, 0);
  EXPECT_FALSE(versao.data.has_value());
  // A non-nillable date-time without a value is left out.
  EXPECT_EQ(xmlDe(versao), "<r><sistema>0</sistema><quantidade>0</quantidade></r>");
}

TEST(Registros, AssignedTextIsWrittenEvenWhenEmpty) {
  AzureVersaoSistema versao;
  // An assigned empty text counts as a value and gives an empty erro element, while the unset
  // versao and descricao are left out. Output order does not follow assignment: token is set last
  // but written first.
  versao.erro = "";
  EXPECT_TRUE(versao.erro.has_value());
  versao.servicoWindows = "S";
  versao.token = "t&<>";
  EXPECT_EQ(xmlDe(versao),
            "<r><token>t&amp;&lt;&gt;</token><sistema>0</sistema><quantidade>0</quantidade><erro/>"
            "<servicoWindows>S</servicoWindows></r>");
}

TEST(Registros, ElementOrderNillableDateTimesAndItemNames) {
  MaloteBusiness malote;
  malote.tipoExecucao = "C";
  AzureFilial filial;
  filial.codigo = 2;
  malote.filial = filial;
  ArrayOfCaixaConsultaOnLine2 caixas;
  for (int i = 0; i < 3; ++i) {
    CaixaConsultaOnLine caixa;
    caixa.Periodo = i;
    caixa.DataCaixa = DateTime{2026, 3, 4 + i, 0, 0, 0, 0};
    caixas.push_back(std::move(caixa));
  }
  malote.listaCaixa = std::move(caixas);
  // An assigned array without items still writes its element, so listaProduto appears among the
  // names below.
  malote.listaProduto = ArrayOfAzureProduto{};

  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(xmlDe(malote).c_str()));
  std::vector<std::string> nomes;
  for (auto filho : document.document_element().children()) nomes.emplace_back(filho.name());
  EXPECT_EQ(nomes, (std::vector<std::string>{"filial", "listaCaixa", "listaProduto", "tipoExecucao"}));
  auto lista = document.document_element().child("listaCaixa");
  ASSERT_EQ(std::distance(lista.children().begin(), lista.children().end()), 3);
  auto primeiro = lista.first_child();
  EXPECT_STREQ(primeiro.name(), "CaixaConsultaOnLine");
  EXPECT_STREQ(primeiro.child_value("DataCaixa"), "2026-03-04T00:00:00");
  // DataTransmissao was not assigned either, but it is nillable, so it is written with a nil mark
  // instead of being left out.
  EXPECT_STREQ(primeiro.child("DataTransmissao").attribute("xsi:nil").value(), "true");
  EXPECT_STREQ(primeiro.first_child().name(), "DataCaixa");
  EXPECT_STREQ(primeiro.last_child().name(), "Crediario");  // Erro and Apelido were never assigned
}

// The element desconhecido matches no member and must be passed over without an error.
TEST(Registros, ReadingAssignsWhatIsPresentThroughTheMembers) {
  auto malote = lerDe<MaloteBusiness>(
      "<m><token>abc</token><filial><codigo>5</codigo><apelido>LOJA</apelido></filial>"
      "<listaCaixa><CaixaConsultaOnLine><Periodo>1</Periodo><Dinheiro>10.5</Dinheiro></CaixaConsultaOnLine>"
      "<CaixaConsultaOnLine><DataCaixa>2026-01-31T23:59:59.9999</DataCaixa></CaixaConsultaOnLine>"
      "</listaCaixa><desconhecido>x</desconhecido></m>");
  EXPECT_EQ(malote.token, "abc");
  ASSERT_TRUE(malote.filial.has_value());
  EXPECT_EQ(malote.filial->codigo, 5);
  EXPECT_EQ(malote.filial->apelido, "LOJA");
  EXPECT_FALSE(malote.filial->contrato.has_value());
  ASSERT_TRUE(malote.listaCaixa.has_value());
  ASSERT_EQ(malote.listaCaixa->size(), 2u);
  // The list is optional and so is each item in it, hence one dereference for the list and another
  // for the item.
  EXPECT_EQ((*malote.listaCaixa)[0]->Periodo, 1);
  EXPECT_DOUBLE_EQ((*malote.listaCaixa)[0]->Dinheiro, 10.5);
  // The fraction .9999 is cut to 999 milliseconds; rounding it to 1000 would carry the time into
  // February.
  EXPECT_EQ(*(*malote.listaCaixa)[1]->DataCaixa, (DateTime{2026, 1, 31, 23, 59, 59, 999}));
  EXPECT_FALSE(malote.listaVenda.has_value());
  EXPECT_FALSE(malote.tipoExecucao.has_value());
}

TEST(Registros, ArraysOfDoublesAndBooleans) {
  DashboardConsultaOnline painel;
  painel.listaVendaSemanal = ArrayOfDouble{1.5, -2, 1e300};
  auto text = xmlDe(painel);
  EXPECT_NE(text.find("<listaVendaSemanal><double>1.5</double><double>-2</double><double>1e+300</double>"
                      "</listaVendaSemanal>"),
            std::string::npos)
      << text;
  auto lido = lerDe<DashboardConsultaOnline>(text);
  EXPECT_EQ(lido.listaVendaSemanal, (ArrayOfDouble{1.5, -2, 1e300}));

  auto filter = lerDe<AzureFiltroSelecao>(
      "<f><pesquisarCor>true</pesquisarCor><pesquisarMarca>1</pesquisarMarca><pesquisarGrupo>false</pesquisarGrupo>"
      "<listaCor><AzureCor><codigo>7</codigo></AzureCor></listaCor></f>");
  EXPECT_TRUE(filter.pesquisarCor);
  EXPECT_TRUE(filter.pesquisarMarca);
  EXPECT_FALSE(filter.pesquisarGrupo);
  ASSERT_TRUE(filter.listaCor.has_value());
  ASSERT_EQ(filter.listaCor->size(), 1u);
  EXPECT_EQ((*filter.listaCor)[0]->codigo, 7);
}

TEST(Registros, MalformedValuesAreErrors) {
  // Each text is well-formed XML, so the error must come from converting the value: trailing
  // letters, a number beyond the 32-bit maximum 2147483647, month 13, a plain word, and an offset
  // of 25 hours.
  for (const char* text : {"<v><sistema>9x</sistema></v>", "<v><sistema>99999999999</sistema></v>",
                           "<v><data>2026-13-01T00:00:00</data></v>", "<v><data>ontem</data></v>",
                           "<v><data>2026-01-01T00:00:00+25:00</data></v>"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(lerDe<AzureVersaoSistema>(text), Error);
  }
  EXPECT_THROW(lerDe<AzureFiltroSelecao>("<f><pesquisarCor>sim</pesquisarCor></f>"), Error);
  EXPECT_THROW(lerDe<DashboardConsultaOnline>("<d><totalMes>inf</totalMes></d>"), Error);
}

TEST(Registros, TwinsShareTheirXmlTypeAndMembers) {
  // The base comes first in is_base_of, so the name without the 2 is the derived class.
  static_assert(std::is_base_of_v<KorvoRFID2, KorvoRFID>);
  EXPECT_EQ(KorvoRFID::kXmlType, "KorvoRFID");
  EXPECT_EQ(KorvoRFID2::kXmlType, "KorvoRFID");
  EXPECT_EQ(UsuarioConsultaOnLine::kXmlType, UsuarioConsultaOnLine2::kXmlType);
  EXPECT_EQ(DispositivoRepresentante::kXmlType, "DispositivoRepresentante");
  KorvoRFID gemeo;
  gemeo.razao = "R";
  EXPECT_EQ(xmlDe(gemeo), "<r><razao>R</razao></r>");
  // A twin adds nothing to its base, so a twin held as its base loses nothing.
  static_assert(sizeof(AzureHorarioVerao) == sizeof(AzureHorarioVerao2));
  AzureHorarioVerao gemeoVerao;
  gemeoVerao.token = "t";
  AzureHorarioVerao2 base = gemeoVerao;
  EXPECT_EQ(base.token, "t");
}

TEST(Registros, EveryRecordAndArrayTypeIsRegistered) {
  auto registros = registrosTipos();
  std::size_t records = 0;
  std::size_t arrays = 0;
  std::set<std::string_view> classes;
  for (const auto& registro : registros) {
    classes.insert(registro.classe);
    (registro.elemento.empty() ? records : arrays)++;
  }
  EXPECT_EQ(records, 43u);
  EXPECT_EQ(arrays, 32u);
  // A class registered twice would shrink the set below the 43 + 32 = 75 entries. A new record or
  // array type has to raise the matching count above.
  EXPECT_EQ(classes.size(), registros.size());
  auto tipo = [&](std::string_view classe) {
    for (const auto& r : registros) {
      if (r.classe == classe) return r;
    }
    // An unknown class gives a default entry, so the expectations below fail on its fields instead
    // of reading past the list.
    return RegistroTipo{};
  };
  EXPECT_EQ(tipo("ArrayOfCobrancaKorvo2").tipoXml, "ArrayOfCobrancaKorvo");
  EXPECT_EQ(tipo("ArrayOfDispositivoRepresentante").elemento, "DispositivoRepresentante2");
  EXPECT_EQ(tipo("ArrayOfDouble").elemento, "double");
  EXPECT_EQ(tipo("KorvoMobile").tipoXml, "KorvoMobile");
}

}  // namespace
}  // namespace korvo::soap

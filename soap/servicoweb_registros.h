#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/date_time.h"
#include "soap/servicoweb_tabelas.h"
#include "soap/xml_valores.h"

namespace korvo::soap {

// The records of the maker's web service, expanded from their tables in
// servicoweb_tabelas.h.
//
// A record is created empty. Text, record and array properties are optional:
// assigning one also marks it specified, and only specified ones are
// written. Numbers, booleans and date-times are always written (a date-time
// without a value: nil when nillable, else left out). A record owns the
// records, arrays and date-times it holds.

// An array of records holds owned objects; an array of doubles holds values.
template <class Elemento>
struct ArrayDe {
  using Tipo = std::vector<std::unique_ptr<Elemento>>;
};
template <>
struct ArrayDe<double> {
  using Tipo = std::vector<double>;
};

#define KORVO_SW_FORWARD(Nome, ...) class Nome;
KORVO_SW_RECORDS(KORVO_SW_FORWARD, KORVO_SW_FORWARD)
#undef KORVO_SW_FORWARD

#define KORVO_SW_ARRAY_ALIAS(Nome, TipoXml, Elemento) using Nome = ArrayDe<Elemento>::Tipo;
KORVO_SW_ARRAYS(KORVO_SW_ARRAY_ALIAS)
#undef KORVO_SW_ARRAY_ALIAS

// ---- property declarations ------------------------------------------------

#define KORVO_SW_DECLARE(kind, ...) KORVO_SW_DECLARE_##kind(__VA_ARGS__)

#define KORVO_SW_DECLARE_OPTIONAL(nome, Tipo, Leitura)                                   \
 public:                                                                                 \
  Leitura nome() const { return F##nome; }                                              \
  void nome(Tipo novo) {                                                                \
    F##nome = std::move(novo);                                                          \
    F##nome##_Specified = true;                                                         \
  }                                                                                      \
  bool nome##_Specified() const { return F##nome##_Specified; }                         \
                                                                                         \
 private:                                                                                \
  Tipo F##nome{};                                                                        \
  bool F##nome##_Specified = false;

#define KORVO_SW_DECLARE_PLAIN(nome, Tipo, Leitura)                                      \
 public:                                                                                 \
  Leitura nome() const { return F##nome; }                                              \
  void nome(Tipo novo) { F##nome = std::move(novo); }                                   \
                                                                                         \
 private:                                                                                \
  Tipo F##nome{};

#define KORVO_SW_DECLARE_TEXT(nome) KORVO_SW_DECLARE_OPTIONAL(nome, std::string, const std::string&)
#define KORVO_SW_DECLARE_INT(nome) KORVO_SW_DECLARE_PLAIN(nome, std::int32_t, std::int32_t)
#define KORVO_SW_DECLARE_LONG(nome) KORVO_SW_DECLARE_PLAIN(nome, std::int64_t, std::int64_t)
#define KORVO_SW_DECLARE_DOUBLE(nome) KORVO_SW_DECLARE_PLAIN(nome, double, double)
#define KORVO_SW_DECLARE_BOOL(nome) KORVO_SW_DECLARE_PLAIN(nome, bool, bool)
#define KORVO_SW_DECLARE_DATETIME(nome) \
  KORVO_SW_DECLARE_PLAIN(nome, std::optional<DateTime>, const std::optional<DateTime>&)
#define KORVO_SW_DECLARE_NILLABLE_DATETIME(nome) KORVO_SW_DECLARE_DATETIME(nome)
#define KORVO_SW_DECLARE_RECORD(nome, Tipo)                                              \
 public:                                                                                 \
  const Tipo* nome() const { return F##nome.get(); }                                    \
  Tipo* nome() { return F##nome.get(); }                                                \
  void nome(std::unique_ptr<Tipo> novo) {                                               \
    F##nome = std::move(novo);                                                          \
    F##nome##_Specified = true;                                                         \
  }                                                                                      \
  bool nome##_Specified() const { return F##nome##_Specified; }                         \
                                                                                         \
 private:                                                                                \
  std::unique_ptr<Tipo> F##nome;                                                         \
  bool F##nome##_Specified = false;
#define KORVO_SW_DECLARE_ARRAY(nome, Tipo, item) KORVO_SW_DECLARE_OPTIONAL(nome, Tipo, const Tipo&)

// ---- writing: one element per property, in table order ---------------------

#define KORVO_SW_WRITE(kind, ...) KORVO_SW_WRITE_##kind(__VA_ARGS__)
#define KORVO_SW_WRITE_TEXT(nome) \
  if (F##nome##_Specified) xml::escrever(no, #nome, std::string_view(F##nome));
#define KORVO_SW_WRITE_INT(nome) xml::escrever(no, #nome, F##nome);
#define KORVO_SW_WRITE_LONG(nome) xml::escrever(no, #nome, F##nome);
#define KORVO_SW_WRITE_DOUBLE(nome) xml::escrever(no, #nome, F##nome);
#define KORVO_SW_WRITE_BOOL(nome) xml::escrever(no, #nome, F##nome);
#define KORVO_SW_WRITE_DATETIME(nome) xml::escrever(no, #nome, F##nome, false);
#define KORVO_SW_WRITE_NILLABLE_DATETIME(nome) xml::escrever(no, #nome, F##nome, true);
#define KORVO_SW_WRITE_RECORD(nome, Tipo) \
  if (F##nome##_Specified) xml::escreverRegistro(no, #nome, F##nome);
#define KORVO_SW_WRITE_ARRAY(nome, Tipo, item) \
  if (F##nome##_Specified) xml::escreverLista(no, #nome, item, F##nome);

// ---- reading: each element present is assigned through its property --------

#define KORVO_SW_READ(kind, ...) KORVO_SW_READ_##kind(__VA_ARGS__)
#define KORVO_SW_READ_IF(nome, acao) \
  if (nome_ == #nome) {              \
    if (!xml::isNil(filho)) acao;    \
    continue;                        \
  }
#define KORVO_SW_READ_TEXT(nome) KORVO_SW_READ_IF(nome, this->nome(xml::texto(filho)))
#define KORVO_SW_READ_INT(nome) KORVO_SW_READ_IF(nome, F##nome = xml::lerInt(filho))
#define KORVO_SW_READ_LONG(nome) KORVO_SW_READ_IF(nome, F##nome = xml::lerLong(filho))
#define KORVO_SW_READ_DOUBLE(nome) KORVO_SW_READ_IF(nome, F##nome = xml::lerDouble(filho))
#define KORVO_SW_READ_BOOL(nome) KORVO_SW_READ_IF(nome, F##nome = xml::lerBool(filho))
#define KORVO_SW_READ_DATETIME(nome) KORVO_SW_READ_IF(nome, F##nome = xml::lerData(filho))
#define KORVO_SW_READ_NILLABLE_DATETIME(nome) KORVO_SW_READ_DATETIME(nome)
#define KORVO_SW_READ_RECORD(nome, Tipo) KORVO_SW_READ_IF(nome, this->nome(xml::lerRegistro<Tipo>(filho)))
#define KORVO_SW_READ_ARRAY(nome, Tipo, item) KORVO_SW_READ_IF(nome, this->nome(xml::lerLista<Tipo>(filho, item)))

// ---- the record classes -----------------------------------------------------

#define KORVO_SW_DEFINE_RECORD(Nome, TipoXml)                                                  \
  class Nome {                                                                                 \
   public:                                                                                     \
    static constexpr std::string_view kXmlType = TipoXml;                                      \
    Nome() = default;                                                                          \
    Nome(Nome&&) = default;                                                                    \
    Nome& operator=(Nome&&) = default;                                                         \
    virtual ~Nome() = default;                                                                 \
    /* Appends this record's property elements under `no`. */                                 \
    void escrever(pugi::xml_node no) const { KORVO_SW_##Nome(KORVO_SW_WRITE) }                 \
    /* Assigns the properties whose elements `no` holds; others stay as they are. */           \
    void ler(const pugi::xml_node& no) {                                                       \
      for (auto filho = no.first_child(); filho; filho = filho.next_sibling()) {               \
        if (filho.type() != pugi::node_element) continue;                                      \
        auto nome_ = xml::localName(filho);                                                    \
        KORVO_SW_##Nome(KORVO_SW_READ)                                                         \
      }                                                                                        \
    }                                                                                          \
    KORVO_SW_##Nome(KORVO_SW_DECLARE)                                                          \
  };

#define KORVO_SW_DEFINE_TWIN(Nome, Base)                                                        \
  class Nome : public Base {                                                                   \
   public:                                                                                     \
    using Base::Base;                                                                          \
  };

// In dependency order: a record comes after the records its properties hold.
KORVO_SW_DEFINE_RECORD(CobrancaKorvo, "CobrancaKorvo")
KORVO_SW_DEFINE_RECORD(KorvoRFID2, "KorvoRFID")
KORVO_SW_DEFINE_TWIN(KorvoRFID, KorvoRFID2)
KORVO_SW_DEFINE_RECORD(Autorizacao, "Autorizacao")
KORVO_SW_DEFINE_RECORD(EcommerceCrm, "EcommerceCrm")
KORVO_SW_DEFINE_RECORD(Ecommerce, "Ecommerce")
KORVO_SW_DEFINE_RECORD(AzureFilial, "AzureFilial")
KORVO_SW_DEFINE_RECORD(KorvoMobile2, "KorvoMobile")
KORVO_SW_DEFINE_TWIN(KorvoMobile, KorvoMobile2)
KORVO_SW_DEFINE_RECORD(DispositivoRepresentante2, "DispositivoRepresentante")
KORVO_SW_DEFINE_TWIN(DispositivoRepresentante, DispositivoRepresentante2)
KORVO_SW_DEFINE_RECORD(KorvoBusiness, "KorvoBusiness")
KORVO_SW_DEFINE_RECORD(CaixaConsultaOnLine, "CaixaConsultaOnLine")
KORVO_SW_DEFINE_RECORD(UsuarioConsultaOnLine2, "UsuarioConsultaOnLine")
KORVO_SW_DEFINE_TWIN(UsuarioConsultaOnLine, UsuarioConsultaOnLine2)
KORVO_SW_DEFINE_RECORD(AzureHorarioVerao2, "AzureHorarioVerao")
KORVO_SW_DEFINE_TWIN(AzureHorarioVerao, AzureHorarioVerao2)
KORVO_SW_DEFINE_RECORD(AzureDataHoraMalote, "AzureDataHoraMalote")
KORVO_SW_DEFINE_RECORD(AzureSimplesNacional, "AzureSimplesNacional")
KORVO_SW_DEFINE_RECORD(AzureCartaoPresenteItem, "AzureCartaoPresenteItem")
KORVO_SW_DEFINE_RECORD(AzureDocumentoFiscal, "AzureDocumentoFiscal")
KORVO_SW_DEFINE_RECORD(AzureControleExecucao, "AzureControleExecucao")
KORVO_SW_DEFINE_RECORD(AzureColecao, "AzureColecao")
KORVO_SW_DEFINE_RECORD(AzureUsuario, "AzureUsuario")
KORVO_SW_DEFINE_RECORD(AzureCor, "AzureCor")
KORVO_SW_DEFINE_RECORD(AzureMarca, "AzureMarca")
KORVO_SW_DEFINE_RECORD(AzureGrupo, "AzureGrupo")
KORVO_SW_DEFINE_RECORD(AzureVersaoSistema, "AzureVersaoSistema")
KORVO_SW_DEFINE_RECORD(AzureEstacaoBackup, "AzureEstacaoBackup")
KORVO_SW_DEFINE_RECORD(AzureEstacaoLog, "AzureEstacaoLog")
KORVO_SW_DEFINE_RECORD(EcommerceProdutoEstoque, "EcommerceProdutoEstoque")
KORVO_SW_DEFINE_RECORD(AzureKorvoBackup, "AzureKorvoBackup")
KORVO_SW_DEFINE_RECORD(AzureRegraCartaoPresente, "AzureRegraCartaoPresente")
KORVO_SW_DEFINE_RECORD(AzureProduto, "AzureProduto")
KORVO_SW_DEFINE_RECORD(AzureCartaoPresente, "AzureCartaoPresente")
KORVO_SW_DEFINE_RECORD(MaloteCartaoPresente, "MaloteCartaoPresente")
KORVO_SW_DEFINE_RECORD(EstoqueConsultaOnline, "EstoqueConsultaOnline")
KORVO_SW_DEFINE_RECORD(ConsignadoConsultaOnline, "ConsignadoConsultaOnline")
KORVO_SW_DEFINE_RECORD(VendaConsultaOnLine, "VendaConsultaOnLine")
KORVO_SW_DEFINE_RECORD(DashboardConsultaOnline, "DashboardConsultaOnline")
KORVO_SW_DEFINE_RECORD(MaloteBusiness, "MaloteBusiness")
KORVO_SW_DEFINE_RECORD(MaloteEcommerce, "MaloteEcommerce")
KORVO_SW_DEFINE_RECORD(AzureFiltroSelecao, "AzureFiltroSelecao")

// ---- registrations ----------------------------------------------------------

// One registered type: a record (no element) or an array (its element type's
// name), with the XML type name it is written and read as.
struct RegistroTipo {
  std::string_view classe;
  std::string_view tipoXml;
  std::string_view elemento;
};

// Every record class, then every array type, in registration order; the XML
// types live in the service namespace.
std::span<const RegistroTipo> registrosTipos();

}  // namespace korvo::soap

// Reads arbitrary text as an answer of the maker's web service, the way the
// port reads GetListagemSistemas and a record-heavy answer. A read either
// fails with korvo::Error or gives records whose written form reads back to
// the same written form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "platform/soap/soap_envelope.h"
#include "soap/servicoweb_registros.h"
#include "soap/xml_records.h"

namespace {

using namespace korvo;

template <class Registro>
std::string escrito(const Registro& registro) {
  pugi::xml_document document;
  auto raiz = document.append_child("r");
  raiz.append_attribute("xmlns:xsi") = std::string(platform::soap::kSchemaInstanceNamespace).c_str();
  soap::xml::writeMembers(raiz, registro);
  std::ostringstream out;
  document.save(out, "", pugi::format_raw);
  return out.str();
}

template <class Registro>
void idaEVolta(const Registro& registro) {
  auto primeiro = escrito(registro);
  pugi::xml_document document;
  if (!document.load_string(primeiro.c_str(), platform::soap::kParseOptions)) std::abort();
  Registro relido{};
  soap::xml::readMembers(document.document_element(), relido);
  if (escrito(relido) != primeiro) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    auto resposta = platform::soap::SoapResponse::read(text, "GetListagemSistemas");
    auto result = platform::soap::childElement(resposta.element(), "GetListagemSistemasResult");
    auto lista = soap::xml::readArray<soap::ArrayOfAzureVersaoSistema>(result);
    for (const auto& sistema : lista) {
      if (sistema) idaEVolta(*sistema);  // a nil item is an entry without record
    }
    if (result) idaEVolta(soap::xml::readRecord<soap::MaloteBusiness>(result));
  } catch (const Error&) {
  }
  return 0;
}

/*
 * Writes SOAP 1.1 requests and takes answers apart, both through pugixml trees. A request starts
 * as a bare envelope; callers append parameters under operation(), and text() then serialises the
 * tree. Answers are searched by namespace and local name for Envelope, Body and Fault, but by
 * local name alone for the operation's element. read() throws on a fault, while faultString()
 * returns the same text and treats anything else as no fault.
 */
#include "platform/soap/soap_envelope.h"

#include <sstream>

#include "platform/error.h"

namespace korvo::platform::soap {
namespace {

// "soap:Body" gives "soap"; "Body" gives an empty prefix, which namespaceOf() looks up as the
// default namespace.
std::string_view prefixOf(std::string_view qualifiedName) {
  auto colon = qualifiedName.find(':');
  return colon == std::string_view::npos ? std::string_view{} : qualifiedName.substr(0, colon);
}

// The namespace a prefix stands for at `node`, looked up through its ancestors.
std::string_view namespaceOf(const pugi::xml_node& node, std::string_view prefix) {
  std::string attribute = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
  for (auto n = node; n; n = n.parent()) {
    // The search starts at the node itself and the nearest declaration wins, since an inner xmlns
    // overrides an outer one. The view points into the document and lives no longer than it.
    if (auto declared = n.attribute(attribute.c_str())) return declared.value();
  }
  return {};
}

// An empty node has type node_null and yields false, so callers can pass a document element that
// may be missing.
bool isEnvelopeElement(const pugi::xml_node& node, std::string_view name) {
  return node.type() == pugi::node_element && localName(node) == name &&
         namespaceOf(node, prefixOf(node.name())) == kEnvelopeNamespace;
}

std::string faultText(const pugi::xml_node& fault) {
  // SOAP 1.1 leaves faultstring and faultcode unqualified.
  std::string text = childElement(fault, "faultstring").text().get();
  // A missing child reads as "", so absent and empty elements both fall through to the next
  // choice.
  if (text.empty()) text = childElement(fault, "faultcode").text().get();
  if (text.empty()) text = "O serviço web respondeu com uma falha SOAP sem descrição";
  return text;
}

}  // namespace

std::string_view localName(const pugi::xml_node& node) {
  // The view points into the node's own name, so it must not outlive the document.
  std::string_view name = node.name();
  auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_node childElement(const pugi::xml_node& parent, std::string_view name) {
  for (auto child = parent.first_child(); child; child = child.next_sibling()) {
    // kParseOptions keeps the blanks between elements as text nodes; the type test passes over
    // them.
    if (child.type() == pugi::node_element && localName(child) == name) return child;
  }
  return {};
}

bool isNil(const pugi::xml_node& node) {
  for (auto attribute = node.first_attribute(); attribute; attribute = attribute.next_attribute()) {
    std::string_view name = attribute.name();
    // The length test comes first because size() - 4 would wrap around for a shorter name and make
    // substr throw.
    if (name.size() >= 4 && name.substr(name.size() - 4) == ":nil") {
      std::string_view value = attribute.value();
      return value == "true" || value == "1";
    }
  }
  return false;
}

// Appends without looking for an existing mark, so call it once per node: repeated attributes are
// not well-formed XML.
void setNil(pugi::xml_node node) { node.append_attribute("xsi:nil") = "true"; }

SoapRequest::SoapRequest(std::string_view serviceNamespace, std::string_view operation) {
  // No declaration node: text() writes the one declaration itself.
  auto envelope = document_.append_child("soap:Envelope");
  envelope.append_attribute("xmlns:soap") = std::string(kEnvelopeNamespace).c_str();
  envelope.append_attribute("xmlns:xsi") = std::string(kSchemaInstanceNamespace).c_str();
  envelope.append_attribute("xmlns:xsd") = "http://www.w3.org/2001/XMLSchema";
  auto body = envelope.append_child("soap:Body");
  // A handle into document_, not a copy: what callers append through it appears in text().
  operation_ = body.append_child(std::string(operation).c_str());
  operation_.append_attribute("xmlns") = std::string(serviceNamespace).c_str();
}

std::string SoapRequest::text() const {
  std::ostringstream out;
  // A declaration may stand only at the very start of a document, and only
  // once; strict parsers refuse a second one.
  out << R"(<?xml version="1.0" encoding="utf-8"?>)";
  // Raw format adds no indentation or line breaks, and the second flag stops pugixml from writing
  // a declaration of its own.
  document_.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

std::optional<std::string> SoapResponse::faultString(std::string_view body) {
  pugi::xml_document document;
  if (!document.load_buffer(body.data(), body.size(), kParseOptions)) return std::nullopt;
  auto envelope = document.document_element();
  if (!isEnvelopeElement(envelope, "Envelope")) return std::nullopt;
  for (auto part = envelope.first_child(); part; part = part.next_sibling()) {
    if (!isEnvelopeElement(part, "Body")) continue;
    for (auto child = part.first_child(); child; child = child.next_sibling()) {
      if (isEnvelopeElement(child, "Fault")) return faultText(child);
    }
  }
  return std::nullopt;
}

SoapResponse SoapResponse::read(std::string_view body, std::string_view operation) {
  SoapResponse response;
  // On the heap, the document keeps its address when the response is moved, so element_ stays
  // valid.
  response.document_ = std::make_unique<pugi::xml_document>();
  // pugixml reads no DTD and resolves no external entity, so the answer
  // cannot make us read files or other addresses. Text made only of blanks
  // is a value like any other.
  auto parsed = response.document_->load_buffer(body.data(), body.size(), kParseOptions, pugi::encoding_auto);
  if (!parsed) {
    throw Error(std::string("A resposta do serviço web não é XML válido: ") + parsed.description());
  }
  auto envelope = response.document_->document_element();
  if (!isEnvelopeElement(envelope, "Envelope")) throw Error("A resposta do serviço web não é um envelope SOAP 1.1");
  pugi::xml_node soapBody;
  for (auto child = envelope.first_child(); child; child = child.next_sibling()) {
    if (isEnvelopeElement(child, "Body")) soapBody = child;
  }
  if (!soapBody) throw Error("A resposta do serviço web não tem o corpo SOAP");
  // Looked for before the response element, so that a fault is reported in the service's words and
  // not as a missing element.
  for (auto child = soapBody.first_child(); child; child = child.next_sibling()) {
    if (isEnvelopeElement(child, "Fault")) throw Error(faultText(child));
  }
  // For operation "Consulta" this finds "ConsultaResponse" under any prefix.
  response.element_ = childElement(soapBody, std::string(operation) + "Response");
  if (!response.element_) {
    throw Error("A resposta do serviço web não tem o elemento " + std::string(operation) + "Response");
  }
  return response;
}

}  // namespace korvo::platform::soap

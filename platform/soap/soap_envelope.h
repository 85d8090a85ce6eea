#pragma once

#include <pugixml.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace korvo::platform::soap {

inline constexpr std::string_view kEnvelopeNamespace = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr std::string_view kSchemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";
// How answers are parsed: blank-only text is kept, since it is a value.
inline constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata;

// The request of one document/literal operation: a SOAP 1.1 envelope whose
// body holds the operation's element with the service namespace as default
// namespace, so every parameter element appended under operation() is
// qualified by it.
class SoapRequest {
 public:
  SoapRequest(std::string_view serviceNamespace, std::string_view operation);
  SoapRequest(const SoapRequest&) = delete;
  SoapRequest& operator=(const SoapRequest&) = delete;

  pugi::xml_node operation() const { return operation_; }
  // The whole envelope as UTF-8 text, opened by its one XML declaration.
  std::string text() const;

 private:
  pugi::xml_document document_;
  pugi::xml_node operation_;
};

// A response read from the service. Holds the parsed document; element() is
// the body's "<operation>Response" element.
class SoapResponse {
 public:
  // Reads `body`. A SOAP fault is raised as korvo::Error carrying the fault
  // string; text that is no SOAP envelope, or one without the response
  // element, is raised as korvo::Error too.
  static SoapResponse read(std::string_view body, std::string_view operation);

  // The fault string of a body that is a SOAP fault; nothing for any other body.
  static std::optional<std::string> faultString(std::string_view body);

  pugi::xml_node element() const { return element_; }

 private:
  SoapResponse() = default;
  std::unique_ptr<pugi::xml_document> document_;
  pugi::xml_node element_;
};

// Element names without their prefix: the service may qualify them with any prefix.
std::string_view localName(const pugi::xml_node& node);
// The first child element whose local name is `name`; an empty node when none.
pugi::xml_node childElement(const pugi::xml_node& parent, std::string_view name);
// True for an element marked xsi:nil="true" (or "1").
bool isNil(const pugi::xml_node& node);
// Marks `node` as nil; the envelope declares the xsi prefix.
void setNil(pugi::xml_node node);

}  // namespace korvo::platform::soap

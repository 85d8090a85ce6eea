/*
 * Builds a JSON tree from SAX events under a nesting limit: too much depth throws, any other bad
 * text yields a discarded value.
 */
#include "platform/json_depth.h"

namespace korvo::platform {

JsonTooDeep::JsonTooDeep(std::size_t maxDepth)
    : Error("JSON text nested deeper than " + std::to_string(maxDepth) + " levels") {}

nlohmann::json parseJsonWithDepthLimit(std::string_view text, std::size_t maxDepth) {
  nlohmann::json result;
  // With false, syntax errors are recorded for is_errored() instead of thrown.
  nlohmann::detail::json_sax_dom_parser<nlohmann::json> builder(result, false);
  if (!saxParseWithDepthLimit(text, builder, maxDepth) || builder.is_errored()) {
    return nlohmann::json(nlohmann::json::value_t::discarded);
  }
  return result;
}

}  // namespace korvo::platform

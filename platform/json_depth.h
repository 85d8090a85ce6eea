#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace korvo::platform {

// How deep JSON that comes from outside may nest unless the setting
// json.max_depth says otherwise. Real documents of the family stay below 8.
inline constexpr std::size_t kDefaultJsonMaxDepth = 64;

// A JSON text whose arrays and objects nest deeper than its reader allows.
// Raised while parsing, at the first level too deep, before any tree exists
// that a recursive walk (dump(), a comparison, a copy) could overflow the
// stack on.
class JsonTooDeep : public Error {
 public:
  explicit JsonTooDeep(std::size_t maxDepth);
};

// Forwards nlohmann's SAX events to `Inner` and counts the arrays and objects
// open; the first one beyond `maxDepth` stops the parse. The top-level value
// is depth 1. `Inner` must outlive it.
template <class Inner>
class DepthLimitedSax {
 public:
  using Json = nlohmann::json;

  DepthLimitedSax(Inner& inner, std::size_t maxDepth) : inner_(inner), maxDepth_(maxDepth) {}

  bool tooDeep() const { return tooDeep_; }

  bool null() { return inner_.null(); }
  bool boolean(bool value) { return inner_.boolean(value); }
  bool number_integer(Json::number_integer_t value) { return inner_.number_integer(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return inner_.number_unsigned(value); }
  bool number_float(Json::number_float_t value, const Json::string_t& text) { return inner_.number_float(value, text); }
  bool string(Json::string_t& value) { return inner_.string(value); }
  bool binary(Json::binary_t& value) { return inner_.binary(value); }
  bool key(Json::string_t& name) { return inner_.key(name); }
  bool start_object(std::size_t size) { return enter() && inner_.start_object(size); }
  bool end_object() {
    --depth_;
    return inner_.end_object();
  }
  bool start_array(std::size_t size) { return enter() && inner_.start_array(size); }
  bool end_array() {
    --depth_;
    return inner_.end_array();
  }
  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& error) {
    return inner_.parse_error(position, token, error);
  }

 private:
  bool enter() {
    if (++depth_ <= maxDepth_) return true;
    tooDeep_ = true;
    return false;
  }

  Inner& inner_;
  std::size_t maxDepth_;
  std::size_t depth_ = 0;
  bool tooDeep_ = false;
};

// Runs nlohmann's SAX parser over `text` into `sax`. Throws JsonTooDeep when
// the text nests deeper than `maxDepth`; otherwise answers what sax_parse
// answers (false: the text is not one JSON value, or `sax` stopped it).
template <class Sax>
bool saxParseWithDepthLimit(std::string_view text, Sax& sax, std::size_t maxDepth) {
  DepthLimitedSax<Sax> limited(sax, maxDepth);
  const bool parsed = nlohmann::json::sax_parse(text.begin(), text.end(), &limited);
  if (limited.tooDeep()) throw JsonTooDeep(maxDepth);
  return parsed;
}

// As nlohmann::json::parse(text, nullptr, false): a discarded value when the
// text is not one JSON value. Throws JsonTooDeep when it nests deeper than
// `maxDepth`. The one way this system parses JSON that comes from outside.
nlohmann::json parseJsonWithDepthLimit(std::string_view text, std::size_t maxDepth);

}  // namespace korvo::platform

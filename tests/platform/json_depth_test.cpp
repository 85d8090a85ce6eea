/*
 * Tests JSON parsing that stops as soon as nesting passes a given limit. parseJsonWithDepthLimit
 * has three outcomes: a value, a discarded value for text that is not JSON, and a JsonTooDeep
 * exception. saxParseWithDepthLimit applies the same limit while passing events to a handler
 * supplied by the caller. The million-level inputs matter because the limit has to act during
 * parsing, not on a finished tree.
 */
#include "platform/json_depth.h"

#include <gtest/gtest.h>

#include <string>

namespace korvo::platform {
namespace {

// Gives balanced empty arrays: 3 levels make "[[[]]]".
std::string arrays(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

struct Case {
  const char* name;
  std::string text;
  std::size_t maxDepth;
  enum { parsed, notJson, tooDeep } outcome;
};

TEST(JsonDepth, NestingIsCountedWhileParsing) {
  // Depth counts the levels open at one moment. The siblings case opens 7 containers but never
  // more than 3 at once, so it passes at 3. In the closed-levels case the first branch reaches 4
  // and returns to 1, then the second reaches 5 and fails. The unclosed text of a million brackets
  // counts as too deep, not as bad JSON, because the limit is hit before its end is seen.
  const Case cases[] = {
      {"a scalar has no depth", "5", 1, Case::parsed},
      {"at the limit", arrays(4), 4, Case::parsed},
      {"one past the limit", arrays(5), 4, Case::tooDeep},
      {"objects count as arrays do", R"({"a":{"b":{"c":{}}}})", 3, Case::tooDeep},
      {"objects at the limit", R"({"a":{"b":{"c":{}}}})", 4, Case::parsed},
      {"siblings do not add up", R"([[[1]],[[2]],{"x":[3]}])", 3, Case::parsed},
      {"closed levels are given back", R"([[[[]]],[[[[]]]]])", 4, Case::tooDeep},
      {"far too deep", arrays(1'000'000), 64, Case::tooDeep},
      {"too deep and never closed", std::string(1'000'000, '['), 64, Case::tooDeep},
      {"not JSON", "[1,", 64, Case::notJson},
      {"not JSON within the limit", std::string(10, '['), 64, Case::notJson},
      {"trailing text", "[] x", 64, Case::notJson},
      {"empty", "", 64, Case::notJson},
  };
  for (const auto& c : cases) {
    switch (c.outcome) {
      case Case::parsed:
        // Comparing with the library's own parse shows that the limit does not change the
        // resulting value.
        EXPECT_EQ(parseJsonWithDepthLimit(c.text, c.maxDepth), nlohmann::json::parse(c.text)) << c.name;
        break;
      case Case::notJson:
        EXPECT_TRUE(parseJsonWithDepthLimit(c.text, c.maxDepth).is_discarded()) << c.name;
        break;
      case Case::tooDeep:
        try {
          (void)parseJsonWithDepthLimit(c.text, c.maxDepth);
          // Reached only when nothing was thrown; without it a missing exception would pass
          // unnoticed.
          ADD_FAILURE() << c.name << ": parsed";
        } catch (const JsonTooDeep& error) {
          EXPECT_EQ(error.message(), "JSON text nested deeper than " + std::to_string(c.maxDepth) + " levels")
              << c.name;
        }
        break;
    }
  }
}

// A handler of our own sees the events up to the level too deep, and no more.
struct CountingHandler {
  using Json = nlohmann::json;
  std::size_t opened = 0;
  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(Json::number_integer_t) { return true; }
  bool number_unsigned(Json::number_unsigned_t) { return true; }
  bool number_float(Json::number_float_t, const Json::string_t&) { return true; }
  bool string(Json::string_t&) { return true; }
  bool binary(Json::binary_t&) { return true; }
  bool key(Json::string_t&) { return true; }
  // The increment makes this true, which tells the parser to go on; returning false would end the
  // parse without any exception.
  bool start_object(std::size_t) { return ++opened > 0; }
  bool end_object() { return true; }
  bool start_array(std::size_t) { return ++opened > 0; }
  bool end_array() { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }
};

TEST(JsonDepth, AHandlerStopsAtTheFirstLevelTooDeep) {
  CountingHandler handler;
  // The eleventh opening bracket throws before it reaches the handler, so the count stays at the
  // limit of 10.
  EXPECT_THROW(saxParseWithDepthLimit(arrays(100'000), handler, 10), JsonTooDeep);
  EXPECT_EQ(handler.opened, 10U);

  CountingHandler within;
  EXPECT_TRUE(saxParseWithDepthLimit(R"({"a":[1,{"b":null}]})", within, 3));
  EXPECT_EQ(within.opened, 3U);
}

}  // namespace
}  // namespace korvo::platform

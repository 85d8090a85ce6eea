/*
 * Checks how routeRequest() turns a verb, a target and a body into one of several results: a call,
 * a session close, a file request or an error. Two parameterised suites feed it tables of good and
 * bad requests, and single tests cover the remaining results. Nothing is sent over a network and
 * no class or method has to exist, since routing works on the text alone. The tests first ask
 * which alternative the variant holds and only then read its fields.
 */
#include <gtest/gtest.h>

#include "platform/datasnap/rest_router.h"

namespace korvo::platform::datasnap {
namespace {

// The first three fields are the request; the others are the expected call. The arguments are
// compared in order, those from the path before those from the body.
struct CallCase {
  const char* verb;
  const char* target;
  const char* body;
  const char* className;
  const char* methodName;
  std::vector<std::string> arguments;
};

// GoogleTest finds this overload through the argument's namespace and uses it to name a failing
// case; otherwise it would print the raw bytes of the struct.
void PrintTo(const CallCase& c, std::ostream* out) { *out << c.verb << " " << c.target; }

class RestRouterCallTest : public ::testing::TestWithParam<CallCase> {};

TEST_P(RestRouterCallTest, RoutesToClassMethodAndInputs) {
  const auto& c = GetParam();
  auto route = routeRequest(c.verb, c.target, c.body);
  // Null when the route is another alternative, such as an error, so the ASSERT must come before
  // the fields are read.
  auto* call = std::get_if<RestCall>(&route);
  ASSERT_NE(call, nullptr) << c.target;
  EXPECT_EQ(call->className, c.className);
  EXPECT_EQ(call->methodName, c.methodName);
  EXPECT_EQ(call->arguments, c.arguments);
}

// The path is split before it is decoded: "123%2F4" stays one argument, "123/4". One trailing
// slash is dropped, so "M/" has no argument and "M//" has one empty one. A plus sign is kept and
// the query string is cut off. Unquoted names get a prefix by verb, so POST Store calls
// updateStore, while a name in %22 quotes is taken literally. A body adds arguments after the
// path's: _parameters gives one per element, a JSON string its text, and anything else goes in
// whole. GET ignores it.
INSTANTIATE_TEST_SUITE_P(
    Urls, RestRouterCallTest,
    ::testing::Values(CallCase{"GET", "/datasnap/rest/TIntegrador/korvo", "", "TIntegrador", "korvo", {}},
                      CallCase{"GET", "/datasnap/rest/TIntegrador/korvo/", "", "TIntegrador", "korvo", {}},
                      CallCase{"GET",
                               "/datasnap/rest/TIntegrador/GetChequeDevolvidoCliente/F/123%2F4/",
                               "",
                               "TIntegrador",
                               "GetChequeDevolvidoCliente",
                               {"F", "123/4"}},
                      CallCase{"GET", "/datasnap/rest/T/M/Jo%C3%A3o%20da%20Silva/", "", "T", "M", {"João da Silva"}},
                      CallCase{"GET", "/datasnap/rest/T/M/a//c/", "", "T", "M", {"a", "", "c"}},
                      CallCase{"GET", "/datasnap/rest/T/M//", "", "T", "M", {""}},
                      CallCase{"GET", "/datasnap/rest/T/M/a+b/?x=1", "", "T", "M", {"a+b"}},
                      CallCase{"GET", "/DataSnap/REST/T/M/", "", "T", "M", {}},
                      CallCase{"POST", "/datasnap/rest/T/Store/", "", "T", "updateStore", {}},
                      CallCase{"PUT", "/datasnap/rest/T/Store/", "", "T", "acceptStore", {}},
                      CallCase{"DELETE", "/datasnap/rest/T/Store/x/", "", "T", "cancelStore", {"x"}},
                      CallCase{"POST", "/datasnap/rest/T/%22korvo%22/", "", "T", "korvo", {}},
                      CallCase{"GET", "/datasnap/rest/T/%22korvo%22", "", "T", "korvo", {}},
                      CallCase{"POST",
                               "/datasnap/rest/T/%22M%22/a/",
                               R"({"_parameters":["b",2,{"k":1}]})",
                               "T",
                               "M",
                               {"a", "b", "2", R"({"k":1})"}},
                      CallCase{"POST", "/datasnap/rest/T/%22M%22/", R"("bare \"text\"")", "T", "M", {"bare \"text\""}},
                      CallCase{
                          "POST", "/datasnap/rest/T/%22M%22/", R"([{"guid":"x"}])", "T", "M", {R"([{"guid":"x"}])"}},
                      CallCase{"PUT", "/datasnap/rest/T/%22M%22/", "not json", "T", "M", {"not json"}},
                      CallCase{"GET", "/datasnap/rest/T/M/", "ignored body", "T", "M", {}}));

// A request without a body and the status its refusal must carry.
struct ErrorCase {
  const char* verb;
  const char* target;
  unsigned status;
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.verb << " " << c.target; }

class RestRouterErrorTest : public ::testing::TestWithParam<ErrorCase> {};

// Also fails when a malformed target is routed as a call or a file, since then there is no error
// to find.
TEST_P(RestRouterErrorTest, RefusesWithAClearStatus) {
  const auto& c = GetParam();
  auto route = routeRequest(c.verb, c.target, "");
  auto* error = std::get_if<RouteError>(&route);
  ASSERT_NE(error, nullptr) << c.target;
  EXPECT_EQ(error->status, c.status) << c.target;
}

// Broken escapes, a zero byte and invalid UTF-8 give 400: %C3 lacks its second byte, and %C0%AF is
// an overlong form of the slash. A missing or empty class or method name gives 404, an unsupported
// verb 405, and a target without its leading slash 400.
INSTANTIATE_TEST_SUITE_P(
    Urls, RestRouterErrorTest,
    ::testing::Values(ErrorCase{"GET", "/datasnap/rest/T/M/%", 400}, ErrorCase{"GET", "/datasnap/rest/T/M/%4", 400},
                      ErrorCase{"GET", "/datasnap/rest/T/M/%zz/", 400},
                      ErrorCase{"GET", "/datasnap/rest/T/M/%00/", 400},
                      ErrorCase{"GET", "/datasnap/rest/T/M/%C3/", 400},
                      ErrorCase{"GET", "/datasnap/rest/T/M/%C0%AF/", 400}, ErrorCase{"GET", "/datasnap/rest/T/", 404},
                      ErrorCase{"GET", "/datasnap/rest/", 404}, ErrorCase{"GET", "/datasnap/rest//M/", 404},
                      ErrorCase{"GET", "/datasnap/rest/T/%22%22/", 404}, ErrorCase{"PATCH", "/datasnap/rest/T/M/", 405},
                      ErrorCase{"GET", "datasnap/rest/T/M", 400}));

// The byte E9 opens a three-byte UTF-8 sequence that never follows. The encoding is what earns the
// 400, as a body that is merely not JSON is accepted as a plain text argument.
TEST(RestRouter, ABodyThatIsNotUtf8IsABadRequest) {
  auto route = routeRequest("POST", "/datasnap/rest/T/%22M%22/", "caf\xe9");
  auto* error = std::get_if<RouteError>(&route);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->status, 400U);
}

// The word stands where a class name would. A class name without a method is otherwise a 404, so
// this path has to be recognised first, with or without the trailing slash.
TEST(RestRouter, CloseSession) {
  EXPECT_TRUE(std::holds_alternative<CloseSessionRequest>(routeRequest("GET", "/datasnap/rest/CloseSession/", "")));
  EXPECT_TRUE(std::holds_alternative<CloseSessionRequest>(routeRequest("GET", "/datasnap/rest/CloseSession", "")));
}

TEST(RestRouter, OtherPathsGoToTheFileDispatcher) {
  // The near misses matter most: "datasnapx" and "restx" begin like the REST prefix, so a match
  // that did not compare whole segments would take them for calls.
  for (const char* target : {"/", "/index.html", "/proxy/serverfunctions.js", "/datasnapx/rest/T/M",
                             "/datasnap/restx/T/M", "/datasnap/cache/1"}) {
    auto route = routeRequest("GET", target, "");
    ASSERT_TRUE(std::holds_alternative<FileRequest>(route)) << target;
  }
}

}  // namespace
}  // namespace korvo::platform::datasnap

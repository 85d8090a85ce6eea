/*
 * Tests the two steps of an HTTP Basic login and the base64 coding beneath them.
 * parseBasicAuthorization turns a header value into user and password or yields nothing, and
 * AuthenticationManager compares such a pair with the configured one.
 */
#include <gtest/gtest.h>

#include "platform/base64.h"
#include "platform/datasnap/authentication_manager.h"

namespace korvo::platform::datasnap {
namespace {

struct CredentialCase {
  const char* user;
  const char* password;
  bool accepted;
};

// The brackets make leading and trailing spaces visible when a case fails.
void PrintTo(const CredentialCase& c, std::ostream* out) { *out << "[" << c.user << "][" << c.password << "]"; }

class AuthenticationTest : public ::testing::TestWithParam<CredentialCase> {};

TEST_P(AuthenticationTest, ComparesWholeTextExactly) {
  const AuthenticationManager manager("korvo", "qelun7362=");
  const auto& c = GetParam();
  EXPECT_EQ(manager.authenticate(c.user, c.password), c.accepted) << c.user << " / " << c.password;
}

// One pair matches; the others differ in letter case, outer spaces, padding or an empty part, so
// any trimming or case folding would show up here.
INSTANTIATE_TEST_SUITE_P(
    Credentials, AuthenticationTest,
    ::testing::Values(CredentialCase{"korvo", "qelun7362=", true}, CredentialCase{"Korvo", "qelun7362=", false},
                      CredentialCase{"korvo ", "qelun7362=", false}, CredentialCase{" korvo", "qelun7362=", false},
                      CredentialCase{"korvo", "QELUN7362=", false}, CredentialCase{"korvo", "qelun7362", false},
                      CredentialCase{"korvo", "qelun7362==", false}, CredentialCase{"", "", false},
                      CredentialCase{"korvo", "", false}, CredentialCase{"", "qelun7362=", false}));

TEST(BasicAuthorization, SplitsAtTheFirstColon) {
  const auto credentials = parseBasicAuthorization("Basic " + encodeBase64("korvo:pa:ss"));
  ASSERT_TRUE(credentials);
  EXPECT_EQ(credentials->user, "korvo");
  EXPECT_EQ(credentials->password, "pa:ss");
}

TEST(BasicAuthorization, EmptyCredentialsOfStockClientsParse) {
  // Empty user and password are still a well-formed value; refusing them is left to authenticate,
  // whose table has that case.
  const auto credentials = parseBasicAuthorization("Basic Og==");
  ASSERT_TRUE(credentials);
  EXPECT_EQ(credentials->user, "");
  EXPECT_EQ(credentials->password, "");
}

TEST(BasicAuthorization, RejectsMalformedValues) {
  for (const char* value : {"", "Basic", "Bearer a29ydm86eA==", "Basic a29ydm8", "Basic ====",
                            "Basic a29ydm8=",  // no colon
                            "Basic a2@ydm86eA=="}) {
    EXPECT_FALSE(parseBasicAuthorization(value)) << value;
  }
}

TEST(Base64, RoundTripsEveryLengthModuloThree) {
  // Lengths 0 to 4 cover every remainder modulo three. The last text has 16 bytes, remainder 1, so
  // its encoding ends in two padding signs.
  for (std::string text : {"", "a", "ab", "abc", "abcd", "korvo:qelun7362="}) {
    EXPECT_EQ(decodeBase64(encodeBase64(text)), text);
  }
  EXPECT_EQ(encodeBase64("korvo:qelun7362="), "a29ydm86cWVsdW43MzYyPQ==");
}

}  // namespace
}  // namespace korvo::platform::datasnap

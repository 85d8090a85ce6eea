/*
 * Checks the rewriting of :NAME parameters into the positional question marks Firebird takes,
 * together with the list of names that tells which value goes to which marker. Each case compares
 * both the rewritten text and that list.
 */
#include "platform/firebird/named_parameters.h"

#include <gtest/gtest.h>

#include "platform/error.h"

namespace korvo::platform::firebird {
namespace {

struct NamedParametersCase {
  std::string sql;
  std::string text;
  std::vector<std::string> names;
};

class NamedParameters : public ::testing::TestWithParam<NamedParametersCase> {};

TEST_P(NamedParameters, BecomePositionalMarkers) {
  auto result = toPositionalMarkers(GetParam().sql);
  EXPECT_EQ(result.text, GetParam().text);
  EXPECT_EQ(result.names, GetParam().names);
}

// Names come out in upper case, once per marker: ":A, :a, :B1$x" gives A, A, B1$X, so a repeated
// name keeps its place for each use. Colons inside strings, quoted identifiers and both kinds of
// comment stay as they are, and an unclosed string passes through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Statements, NamedParameters,
    ::testing::Values(
        NamedParametersCase{"select 1 from RDB$DATABASE", "select 1 from RDB$DATABASE", {}},
        NamedParametersCase{"update RECEBER set REC_GUID = :REC_GUID where REC_EMP = :rec_emp",
                            "update RECEBER set REC_GUID = ? where REC_EMP = ?",
                            {"REC_GUID", "REC_EMP"}},
        NamedParametersCase{"select :A, :a, :B1$x from T", "select ?, ?, ? from T", {"A", "A", "B1$X"}},
        NamedParametersCase{
            "select ':NAO', \"COL:X\" from T where A = :SIM", "select ':NAO', \"COL:X\" from T where A = ?", {"SIM"}},
        NamedParametersCase{"select 'it''s :NAO' from T", "select 'it''s :NAO' from T", {}},
        NamedParametersCase{"select 1 -- :NAO\nfrom T where A=:SIM", "select 1 -- :NAO\nfrom T where A=?", {"SIM"}},
        NamedParametersCase{"select /* :NAO */ 1 from T", "select /* :NAO */ 1 from T", {}},
        NamedParametersCase{"select cast('NOW' as date) - :D from T", "select cast('NOW' as date) - ? from T", {"D"}},
        NamedParametersCase{"select 'open", "select 'open", {}}));

// A bare question mark would have no name to bind a value by, so it is refused; inside a string it
// is only text.
TEST(NamedParametersErrors, RefuseUnnamedMarkers) {
  EXPECT_THROW(toPositionalMarkers("select * from T where A = ?"), Error);
  EXPECT_NO_THROW(toPositionalMarkers("select '?' from T"));
}

}  // namespace
}  // namespace korvo::platform::firebird

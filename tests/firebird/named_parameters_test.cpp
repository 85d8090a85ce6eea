#include "platform/firebird/named_parameters.h"

#include <gtest/gtest.h>

#include "platform/error.h"

namespace korvo::platform::firebird {
namespace {

struct Case {
  std::string sql;
  std::string text;
  std::vector<std::string> names;
};

class NamedParameters : public ::testing::TestWithParam<Case> {};

TEST_P(NamedParameters, BecomePositionalMarkers) {
  auto result = toPositionalMarkers(GetParam().sql);
  EXPECT_EQ(result.text, GetParam().text);
  EXPECT_EQ(result.names, GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(
    Statements, NamedParameters,
    ::testing::Values(
        Case{"select 1 from RDB$DATABASE", "select 1 from RDB$DATABASE", {}},
        Case{"update RECEBER set REC_GUID = :REC_GUID where REC_EMP = :rec_emp",
             "update RECEBER set REC_GUID = ? where REC_EMP = ?",
             {"REC_GUID", "REC_EMP"}},
        Case{"select :A, :a, :B1$x from T", "select ?, ?, ? from T", {"A", "A", "B1$X"}},
        Case{"select ':NAO', \"COL:X\" from T where A = :SIM", "select ':NAO', \"COL:X\" from T where A = ?", {"SIM"}},
        Case{"select 'it''s :NAO' from T", "select 'it''s :NAO' from T", {}},
        Case{"select 1 -- :NAO\nfrom T where A=:SIM", "select 1 -- :NAO\nfrom T where A=?", {"SIM"}},
        Case{"select /* :NAO */ 1 from T", "select /* :NAO */ 1 from T", {}},
        Case{"select cast('NOW' as date) - :D from T", "select cast('NOW' as date) - ? from T", {"D"}},
        Case{"select 'open", "select 'open", {}}));

TEST(NamedParametersErrors, RefuseUnnamedMarkers) {
  EXPECT_THROW(toPositionalMarkers("select * from T where A = ?"), Error);
  EXPECT_NO_THROW(toPositionalMarkers("select '?' from T"));
}

}  // namespace
}  // namespace korvo::platform::firebird

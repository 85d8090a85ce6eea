// Hostile caller texts go into ERP queries as literals: each must come back as
// itself and match only itself.
#include <gtest/gtest.h>

#include <set>

#include "platform/firebird/query.h"
#include "platform/firebird/sql_literal.h"
#include "tests/erp/erp_server_test.h"

namespace korvo::platform::firebird {
namespace {

using erp_testing::ErpServerTest;

// The list is built once and keeps its order, because the test uses a text's position plus one as
// its row's code. The last entry is all quotes, the worst case for escaping.
const std::vector<std::string>& hostileTexts() {
  static const std::vector<std::string> texts{
      "O'Brien",
      "'",
      "''",
      "' or '1'='1",
      "x' or COL_INF <> '",
      "'; delete from COLABORADOR; --",
      "\\",
      "\\'",
      "a\\' or 1=1 --",
      "/* comentário */ '",
      "-- '",
      "\"COL_INF\"",
      "linha\r\nnova' ",
      "   ",
      "ação “aspas” ‘simples’ ’",
      std::string(32000, '\''),
  };
  return texts;
}

class LiteralServerTest : public ErpServerTest {};

// The first loop writes every text before the second looks for any, so each search runs with all
// the other hostile texts in the table.
TEST_F(LiteralServerTest, EachHostileTextComesBackAsItselfAndMatchesOnlyItself) {
  erp_testing::ErpFixture fixture(connection());
  const auto& texts = hostileTexts();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    Query insert(connection());
    // The row starts with a plain name so that the hostile text enters only through the update's
    // literal.
    insert.setSql("insert into CATEGORIAFINANCEIRA (CTF_EMP, CTF_COD, CTF_NOM) values (1, " + std::to_string(i + 1) +
                  ", 'x')");
    insert.execute();
    Query update(connection());
    // The literal in a statement that writes, then in one that reads.
    update.setSql("update CATEGORIAFINANCEIRA set CTF_APE = null, CTF_NOM = " + sqlLiteral(texts[i].substr(0, 40)) +
                  " where CTF_COD = " + std::to_string(i + 1));
    update.execute();
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // The cut counts bytes and must match the one made when writing. Only the run of 32,000 quotes
    // is longer than 40; the accented text takes 36 bytes, so no character is split.
    auto stored = texts[i].substr(0, 40);
    Query find(connection());
    find.setSql("select CTF_COD, CTF_NOM from CATEGORIAFINANCEIRA where CTF_NOM = " + sqlLiteral(stored));
    find.open();
    ASSERT_GE(find.recordCount(), 1u) << stored;
    std::set<std::int64_t> codes;
    for (; !find.eof(); find.next()) {
      codes.insert(find.field("CTF_COD").asInteger());
      // A literal that broke out of its quotes, as ' or '1'='1 tries to, would bring back rows
      // holding other texts and fail here.
      EXPECT_EQ(find.field("CTF_NOM").asText(), stored);
    }
    EXPECT_TRUE(codes.count(static_cast<std::int64_t>(i + 1))) << stored;
  }
  Query total(connection());
  total.setSql("select count(*) as N from CATEGORIAFINANCEIRA");
  total.open();
  // The unchanged row count shows that no text added or removed categories.
  EXPECT_EQ(total.field("N").asInteger(), static_cast<std::int64_t>(hostileTexts().size()));
}

TEST_F(LiteralServerTest, TheLongestLiteralReachesTheServerWhole) {
  std::string longest(kMaxSqlLiteralCharacters, 'a');
  // One quote sits inside the text and one at its very end, next to the closing delimiter. A quote
  // lost, doubled or ending the literal early would change the length or break the statement.
  longest[100] = '\'';
  longest.back() = '\'';
  Query query(connection());
  query.setSql("select char_length(" + sqlLiteral(longest) + ") as N from RDB$DATABASE");
  query.open();
  EXPECT_EQ(query.field("N").asInteger(), static_cast<std::int64_t>(kMaxSqlLiteralCharacters));
}

}  // namespace
}  // namespace korvo::platform::firebird

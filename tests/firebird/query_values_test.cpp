// Reading and binding values: untrimmed CHAR, exact money, NULLs, dates, blobs.
#include "platform/firebird/query.h"

#include <gtest/gtest.h>

#include "platform/firebird/firebird_error.h"
#include "tests/erp/erp_server_test.h"

namespace korvo::platform::firebird {
namespace {

using erp_testing::date;
using erp_testing::ErpServerTest;
using erp_testing::money;

// Each test fills the table VALORES through run() and reads it back through select(), both on the
// fixture's connection.
class QueryValuesTest : public ErpServerTest {
 protected:
  bool withSchema() const override { return false; }

  void prepareDatabase() override {
    // The numeric columns differ in storage as well as scale: Firebird keeps numeric(4,1) in 16
    // bits, numeric(9,2) in 32 and the 15- and 18-digit ones in 64, so the money tests cover all
    // three widths.
    run("create table VALORES (ID integer not null primary key, FLAG char(5), NOME varchar(30), "
        "N2 numeric(15,2), N4 numeric(15,4), N9 numeric(9,2), N4S numeric(4,1), D6 decimal(18,6), "
        "I integer, S smallint, B bigint, F double precision, DT date, TS timestamp, TM time, "
        "MEMO blob sub_type text, BIN blob sub_type binary, OK boolean)");
  }

  // Returns the number of rows the statement changed. The statement lives only for this call.
  std::uint64_t run(const std::string& sql) {
    Query statement(connection());
    statement.setSql(sql);
    return statement.execute();
  }

  // The reference points into query_, which the next select() replaces, so a row from an earlier
  // call must not be used after a later one.
  Query& select(const std::string& sql) {
    query_.emplace(connection());
    query_->setSql(sql);
    query_->open();
    return *query_;
  }

  std::optional<Query> query_;
};

// CHAR(5) pads "ab" with three blanks, while VARCHAR keeps just the two that were written. Reading
// must trim neither.
TEST_F(QueryValuesTest, CharKeepsItsTrailingBlanks) {
  run("insert into VALORES (ID, FLAG, NOME) values (1, 'ab', 'ab  ')");
  auto& row = select("select FLAG, NOME from VALORES");
  EXPECT_EQ(row.field("FLAG").asText(), "ab   ");
  EXPECT_EQ(row.field("NOME").asText(), "ab  ");
}

TEST_F(QueryValuesTest, MoneyIsExactAtEveryScale) {
  run("insert into VALORES (ID, N2, N4, N9, N4S, D6) values (1, 150.25, 49.7512, 1234567.89, -123.4, 0.123450)");
  run("insert into VALORES (ID, N2, N4, N9, N4S, D6) values (2, 49.75, 0.0001, -0.01, 0.5, 0.123451)");
  auto& rows = select("select N2, N4, N9, N4S, D6 from VALORES order by ID");
  EXPECT_EQ(rows.field("N2").asMoney(), money("150.25"));
  EXPECT_EQ(rows.field("N4").asMoney(), money("49.7512"));
  EXPECT_EQ(rows.field("N9").asMoney(), money("1234567.89"));
  EXPECT_EQ(rows.field("N4S").asMoney(), money("-123.4"));
  EXPECT_EQ(rows.field("D6").asMoney(), money("0.1234"));  // 0.12345 to the even ten-thousandth
  EXPECT_EQ(rows.field("N2").asText(), "150.25");
  rows.next();
  // 0.123451 lies just past the midpoint between 0.1234 and 0.1235, so it goes up, while the exact
  // midpoint in the first row went down to the even digit.
  EXPECT_EQ(rows.field("D6").asMoney(), money("0.1235"));
  EXPECT_EQ(rows.field("N9").asText(), "-0.01");

  auto& sum = select("select sum(N2) as TOTAL, sum(N2) / 3 as THIRD from VALORES");
  EXPECT_EQ(sum.field("TOTAL").asMoney(), money("200"));
  // Money counts ten-thousandths: 150.25 + 49.75 = 200, which is 2,000,000 units.
  EXPECT_EQ(sum.field("TOTAL").asMoney().units(), 2000000);
  // The text drops the zero decimals that the column's scale of 2 would give.
  EXPECT_EQ(sum.field("TOTAL").asText(), "200");
  EXPECT_EQ(money("150.25") + money("49.75"), sum.field("TOTAL").asMoney());
}

// Reading a NULL never throws here: each type gives its empty value, and only isNull() tells a
// NULL from a stored zero or empty text.
TEST_F(QueryValuesTest, NullsReadAsEmptyTextAndZeros) {
  run("insert into VALORES (ID) values (1)");
  auto& row = select("select * from VALORES");
  for (const char* column : {"FLAG", "NOME", "N2", "I", "F", "DT", "TS", "MEMO", "OK"}) {
    EXPECT_TRUE(row.field(column).isNull()) << column;
    EXPECT_EQ(row.field(column).asText(), "") << column;
  }
  EXPECT_EQ(row.field("I").asInteger(), 0);
  EXPECT_EQ(row.field("N2").asMoney(), Money());
  EXPECT_EQ(row.field("N2").asInteger(), 0);
  EXPECT_TRUE(row.field("DT").asDateTime().isZero());
}

// The statement's columns are known even when no row comes back, so a real column reads as NULL
// while a misspelt one still throws.
TEST_F(QueryValuesTest, AQueryWithoutRowsReadsAsNulls) {
  auto& none = select("select N2, NOME, I from VALORES where ID = -1");
  EXPECT_TRUE(none.eof());
  EXPECT_EQ(none.recordCount(), 0u);
  EXPECT_EQ(none.field("NOME").asText(), "");
  EXPECT_EQ(none.field("N2").asMoney(), Money());
  EXPECT_EQ(none.field("I").asInteger(), 0);
  EXPECT_THROW(none.field("NO_SUCH_COLUMN"), Error);
}

TEST_F(QueryValuesTest, IntegersOfEveryWidth) {
  run("insert into VALORES (ID, I, S, B, N2, F, FLAG, OK, DT) values "
      "(1, -2147483648, 32767, 9223372036854775807, 12.99, 2.75, ' 42 ', true, '2024-01-02')");
  auto& row = select("select * from VALORES");
  EXPECT_EQ(row.field("I").asInteger(), -2147483648LL);
  EXPECT_EQ(row.field("S").asInteger(), 32767);
  EXPECT_EQ(row.field("B").asInteger(), 9223372036854775807LL);
  EXPECT_EQ(row.field("B").asText(), "9223372036854775807");
  // Fractions are cut off, not rounded: 12.99 gives 12, and 2.75 below gives 2.
  EXPECT_EQ(row.field("N2").asInteger(), 12);
  EXPECT_EQ(row.field("F").asInteger(), 2);
  EXPECT_EQ(row.field("F").asText(), "2.75");
  // The text is ' 42 ' padded to five characters, so the blanks on both sides have to be skipped.
  EXPECT_EQ(row.field("FLAG").asInteger(), 42);
  EXPECT_EQ(row.field("OK").asInteger(), 1);
  EXPECT_EQ(row.field("OK").asText(), "True");
  // A date has no amount to convert to, so this throws instead of giving zero.
  EXPECT_THROW(row.field("DT").asMoney(), Error);
}

TEST_F(QueryValuesTest, DatesAndTimesGoBothWays) {
  Query insert(connection());
  insert.setSql("insert into VALORES (ID, DT, TS, TM) values (:ID, :DT, :TS, :TM)");
  DateTime stamp{.year = 2021, .month = 5, .day = 10, .hour = 13, .minute = 45, .second = 7, .millisecond = 250};
  insert.setInteger("ID", 1);
  // The lower-case name still finds :DT. The day lies before 1970, so it also covers dates that
  // count backwards from the Unix epoch.
  insert.setDateTime("dt", date(1899, 12, 30));
  insert.setDateTime("TS", stamp);
  insert.setDateTime("TM", DateTime{.hour = 23, .minute = 59, .second = 59});
  EXPECT_EQ(insert.execute(), 1u);

  auto& row = select("select DT, TS, TM, cast('2000/01/01' as date) as Y2K from VALORES");
  EXPECT_EQ(row.field("DT").asDateTime(), date(1899, 12, 30));
  EXPECT_EQ(row.field("TS").asDateTime(), stamp);
  // The milliseconds show up only when there are some: the time below, which has none, ends at the
  // seconds.
  EXPECT_EQ(row.field("TS").asText(), "2021-05-10 13:45:07.250");
  EXPECT_EQ(row.field("TM").asText(), "23:59:59");
  EXPECT_EQ(row.field("Y2K").asDateTime(), date(2000, 1, 1));
  EXPECT_EQ(row.field("Y2K").asText(), "2000-01-01");
}

TEST_F(QueryValuesTest, BoundParametersOfEveryKind) {
  Query insert(connection());
  insert.setSql("insert into VALORES (ID, NOME, N2, N4, B, FLAG) values (:ID, :NOME, :N2, :N4, :B, :FLAG)");
  insert.setInteger("ID", 1);
  // The quotes and the backslash need no escaping, because a bound value never becomes part of the
  // SQL text.
  insert.setText("NOME", "O'Brien \\ 'x'");
  insert.setMoney("N2", money("150.25"));
  // This is one unit of Money below zero, the smallest step it can hold, so a lost sign or scale
  // would show.
  insert.setMoney("N4", money("-0.0001"));
  insert.setInteger("B", -9223372036854775807LL);
  insert.setNull("FLAG");
  insert.execute();
  auto& row = select("select * from VALORES");
  EXPECT_EQ(row.field("NOME").asText(), "O'Brien \\ 'x'");
  EXPECT_EQ(row.field("N2").asMoney(), money("150.25"));
  EXPECT_EQ(row.field("N4").asMoney(), money("-0.0001"));
  EXPECT_EQ(row.field("B").asInteger(), -9223372036854775807LL);
  EXPECT_TRUE(row.field("FLAG").isNull());
}

TEST_F(QueryValuesTest, ParametersAreCheckedByName) {
  Query insert(connection());
  insert.setSql("insert into VALORES (ID, I) values (:ID, :I)");
  // An unknown name fails as soon as it is set, whereas a parameter left without a value is
  // noticed only on execute.
  EXPECT_THROW(insert.setInteger("NOPE", 1), Error);
  insert.setInteger("id", 1);
  try {
    insert.execute();
    FAIL() << "ran without a value for :I";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "No value for parameter 'I'");
  }
  // A name used twice takes one value.
  Query twice(connection());
  // One setInteger fills both markers, so 21 + 21 gives 42.
  twice.setSql("select cast(:X as integer) + cast(:X as integer) as V from RDB$DATABASE");
  twice.setInteger("X", 21);
  twice.open();
  EXPECT_EQ(twice.field("V").asInteger(), 42);
}

TEST_F(QueryValuesTest, BlobsAreReadWhole) {
  std::string longText;
  for (int i = 0; i < 5000; ++i) longText += "linha " + std::to_string(i) + " ação\n";
  ASSERT_GT(longText.size(), 70000u);
  Query insert(connection());
  insert.setSql("insert into VALORES (ID, MEMO, BIN) values (1, :MEMO, 'raw')");
  // A text parameter is at most 32,765 bytes; longer blobs are built on the server.
  insert.setText("MEMO", longText.substr(0, 30000));
  insert.execute();
  run("update VALORES set MEMO = MEMO || MEMO || MEMO where ID = 1");
  auto& row = select("select MEMO, BIN from VALORES");
  auto expected = longText.substr(0, 30000);
  expected = expected + expected + expected;
  // The tripled text is longer than the 65,535 bytes one blob segment can return, so a reader that
  // stopped after the first segment would fail here.
  EXPECT_EQ(row.field("MEMO").asText(), expected);
  EXPECT_EQ(row.field("BIN").asText(), "raw");
}

TEST_F(QueryValuesTest, RowsComeInOrderAndTheCursorWalksThem) {
  for (int id = 1; id <= 300; ++id)
    run("insert into VALORES (ID, I) values (" + std::to_string(id) + ", " + std::to_string(id * 2) + ")");
  auto& rows = select("select ID, I from VALORES order by ID");
  EXPECT_EQ(rows.recordCount(), 300u);
  int expected = 1;
  for (; !rows.eof(); rows.next(), ++expected) EXPECT_EQ(rows.field("I").asInteger(), expected * 2);
  // The counter ends one past the last row, which proves that the loop visited all 300.
  EXPECT_EQ(expected, 301);
  rows.first();
  EXPECT_EQ(rows.field("ID").asInteger(), 1);
  // Rows in the result are numbered from zero, so row 299 holds ID 300.
  EXPECT_EQ(rows.result().row(299).field("id").asInteger(), 300);
}

TEST_F(QueryValuesTest, ErrorsCarryFirebirdsOwnText) {
  try {
    select("select NOPE from VALORES");
    FAIL() << "no error";
  } catch (const FirebirdError& error) {
    // Only fragments are matched, because the server's message wraps them in further detail such
    // as error codes and positions.
    EXPECT_NE(std::string(error.what()).find("Column unknown"), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("NOPE"), std::string::npos) << error.what();
  }
  try {
    select("select * from NO_SUCH_TABLE");
    FAIL() << "no error";
  } catch (const FirebirdError& error) {
    EXPECT_NE(std::string(error.what()).find("Table unknown"), std::string::npos) << error.what();
  }
}

TEST_F(QueryValuesTest, OpenWantsAStatementThatAnswersRows) {
  Query update(connection());
  update.setSql("update VALORES set I = 1");
  // open() refuses a statement that returns no rows, yet the query stays usable: execute() then
  // reports 0 changed rows on the empty table and 2 once two rows exist.
  EXPECT_THROW(update.open(), Error);
  EXPECT_EQ(update.execute(), 0u);
  run("insert into VALORES (ID) values (1)");
  run("insert into VALORES (ID) values (2)");
  EXPECT_EQ(update.execute(), 2u);
}

TEST_F(QueryValuesTest, TheSameTextIsPreparedOnceAndSurvivesAReconnect) {
  Query counter(connection());
  counter.setSql("select count(*) as N from VALORES");
  counter.open();
  EXPECT_EQ(counter.field("N").asInteger(), 0);
  run("insert into VALORES (ID) values (1)");
  // Opening again runs the statement anew instead of replaying the old rows, so the count moves
  // from 0 to 1.
  counter.open();
  EXPECT_EQ(counter.field("N").asInteger(), 1);
  // A prepared statement belongs to its attachment and ends with it. Setting the same text again
  // must therefore not reuse the old one; the query has to prepare it on the new attachment. The
  // count of 1 also shows that the insert was committed before the close.
  connection().close();
  counter.setSql("select count(*) as N from VALORES");
  counter.open();
  EXPECT_EQ(counter.field("N").asInteger(), 1);
}

}  // namespace
}  // namespace korvo::platform::firebird

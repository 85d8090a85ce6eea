// Text crosses the database edge in the ERP code page, whatever the column's
// character set, and comes back as UTF-8.
#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/firebird/query.h"
#include "platform/firebird/sql_literal.h"
#include "tests/erp/erp_server_test.h"

namespace korvo::platform::firebird {
namespace {

using erp_testing::ErpServerTest;

// The tests share one table whose columns differ only in character set, so the same text can be
// written to several and compared. The nullable columns let each test fill just those it needs.
class TextEncodingTest : public ErpServerTest {
 protected:
  bool withSchema() const override { return false; }

  void prepareDatabase() override {
    run("create table PESSOA (ID integer not null, NOME_NONE varchar(40) character set NONE, "
        "NOME_WIN varchar(40) character set WIN1252, NOME_LATIN varchar(40) character set ISO8859_1, "
        "NOME_UTF8 varchar(40) character set UTF8, FIXO char(6) character set UTF8)");
  }

  // Uses the fixture's connection when none is given. No transaction is started here, so a
  // statement takes effect by itself and later queries can see it.
  void run(const std::string& sql, Connection* on = nullptr) {
    Query statement(on ? *on : connection());
    statement.setSql(sql);
    statement.execute();
  }

  // The condition is pasted into the SQL as it stands, so text inside it must already be a
  // literal, usually from sqlLiteral.
  std::int64_t count(const std::string& where) {
    Query query(connection());
    query.setSql("select count(*) as N from PESSOA where " + where);
    query.open();
    return query.field("N").asInteger();
  }

  // Whether the column holds exactly these bytes (hexadecimal) on the server.
  bool storedAs(const std::string& column, const std::string& characterSet, const std::string& hex) {
    // The bytes are cast to the column's own character set, so the comparison needs no conversion
    // that could hide a wrong byte. Expecting exactly 1 relies on the test having inserted a
    // single row.
    return count(column + " = cast(x'" + hex + "' as varchar(40) character set " + characterSet + ")") == 1;
  }
};

TEST_F(TextEncodingTest, CallerTextIsStoredAndFoundInTheErpCodePage) {
  // The dash, the curly quotes and the euro sign sit at 96, 93, 94 and 80 in Windows-1252, a range
  // where ISO 8859-1 has only control codes. That is why the Latin-1 column gets the shorter name
  // without them.
  const std::string name = "JOSÉ CONCEIÇÃO – “Zé” €";
  run("insert into PESSOA (ID, NOME_NONE, NOME_WIN, NOME_LATIN) values (1, " + sqlLiteral(name) + ", " +
      sqlLiteral(name) + ", " + sqlLiteral("JOSÉ CONCEIÇÃO") + ")");

  // On the server the text is Windows-1252, as the store's programs write it.
  const std::string windows1252 = "4A4F53C920434F4E434549C7C34F209620935AE9942080";
  EXPECT_TRUE(storedAs("NOME_NONE", "NONE", windows1252));
  EXPECT_TRUE(storedAs("NOME_WIN", "WIN1252", windows1252));
  EXPECT_TRUE(storedAs("NOME_LATIN", "ISO8859_1", "4A4F53C920434F4E434549C7C34F"));

  // The search text must be converted in the same way as the stored text. If only one direction
  // were converted, the row would exist but not be found.
  EXPECT_EQ(count("NOME_NONE = " + sqlLiteral(name)), 1);
  EXPECT_EQ(count("NOME_WIN = " + sqlLiteral(name)), 1);
  EXPECT_EQ(count("NOME_LATIN = " + sqlLiteral("JOSÉ CONCEIÇÃO")), 1);
  // The same name without its accents must not match, so the matches above come from equal
  // characters and not from a loose comparison.
  EXPECT_EQ(count("NOME_WIN = " + sqlLiteral("JOSE CONCEICAO – “Ze” €")), 0);

  Query query(connection());
  query.setSql("select NOME_NONE, NOME_WIN, NOME_LATIN from PESSOA");
  query.open();
  EXPECT_EQ(query.field("NOME_NONE").asText(), name);
  EXPECT_EQ(query.field("NOME_WIN").asText(), name);
  EXPECT_EQ(query.field("NOME_LATIN").asText(), "JOSÉ CONCEIÇÃO");
}

// Reads bytes that this client did not encode, so a mistake made equally in writing and reading
// cannot cancel itself out. C9 must come back as É, D4 as Ô and the final 80 as €.
TEST_F(TextEncodingTest, TextWrittenByTheErpProgramsReadsAsUtf8) {
  // Bytes as a Windows program writes them, given here in hexadecimal.
  run("insert into PESSOA (ID, NOME_NONE, NOME_WIN) values (1, "
      "cast(x'4A4F53C920414E54D44E494F' as varchar(40) character set NONE), "
      "cast(x'4A4F53C920414E54D44E494F80' as varchar(40) character set NONE))");
  Query query(connection());
  query.setSql("select NOME_NONE, NOME_WIN from PESSOA");
  query.open();
  EXPECT_EQ(query.field("NOME_NONE").asText(), "JOSÉ ANTÔNIO");
  EXPECT_EQ(query.field("NOME_WIN").asText(), "JOSÉ ANTÔNIO€");
}

// Bound values travel apart from the SQL text, so they need their own conversion. The bytes E7 and
// E3 in the check are ç and ã, one byte each where UTF-8 would have two.
TEST_F(TextEncodingTest, BoundTextParametersUseTheCodePageToo) {
  Query insert(connection());
  insert.setSql("insert into PESSOA (ID, NOME_NONE, NOME_WIN) values (:ID, :A, :B)");
  insert.setInteger("ID", 1);
  insert.setText("A", "Assunção");
  insert.setText("B", "Assunção");
  insert.execute();
  EXPECT_TRUE(storedAs("NOME_NONE", "NONE", "417373756EE7E36F"));
  Query find(connection());
  // One parameter name stands in two places and is bound once; both places must receive the value
  // for the row to be found.
  find.setSql("select ID from PESSOA where NOME_NONE = :A and NOME_WIN = :A");
  find.setText("A", "Assunção");
  find.open();
  EXPECT_EQ(find.recordCount(), 1u);
}

TEST_F(TextEncodingTest, Utf8ColumnsAreTakenAsTheyAre) {
  // The literal says what it is, so the server converts it into the column.
  run("insert into PESSOA (ID, NOME_UTF8, FIXO) values (1, _WIN1252 'Estêvão', _WIN1252 'ação')");
  Query query(connection());
  query.setSql("select NOME_UTF8, FIXO from PESSOA");
  query.open();
  EXPECT_EQ(query.field("NOME_UTF8").asText(), "Estêvão");
  // FIXO is char(6), and its padding counts characters, not bytes: ação has four, so two spaces
  // follow, although its UTF-8 form already takes six bytes.
  EXPECT_EQ(query.field("FIXO").asText(), "ação  ");
}

TEST_F(TextEncodingTest, ALatin1ErpReadsNoneColumnsAsLatin1) {
  // Byte 80 tells the two code pages apart: Latin-1 reads it as the control character U+0080,
  // Windows-1252 as the euro sign. C9 is É in both.
  run("insert into PESSOA (ID, NOME_NONE) values (1, cast(x'80C9' as varchar(40) character set NONE))");
  auto options = database().options();
  options.codePage = CodePage::latin1;
  Connection latin(options);
  Query query(latin);
  query.setSql("select NOME_NONE from PESSOA");
  query.open();
  EXPECT_EQ(query.field("NOME_NONE").asText(), "\u0080É");
}

TEST_F(TextEncodingTest, ACharacterTheCodePageCannotHoldIsAClearError) {
  Query query(connection());
  // The literal is valid UTF-8, so sqlLiteral and setSql must accept it outside the try; the error
  // is expected from open(). The ë exists in Windows-1252 and passes, which makes 日 the first
  // character to be named.
  query.setSql("select count(*) as N from PESSOA where NOME_NONE = " + sqlLiteral("Zoë 日本"));
  try {
    query.open();
    FAIL() << "sent a character Windows-1252 does not have";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "The character '日' (U+65E5) cannot be written in code page WIN1252");
  }
}

}  // namespace
}  // namespace korvo::platform::firebird

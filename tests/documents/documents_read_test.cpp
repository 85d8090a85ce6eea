/*
 * Pins down how JSON text becomes document records. Plain reads are lenient with scalar values: a
 * number that does not fit its field reads as zero, while broken text, bad dates and wrong shapes
 * fail the read. The ParaGravar and ParaRemover readers are strict, because their batches are
 * written to the database, and they name the member and entry at fault. Most tests walk a table of
 * JSON inputs and print the input when a check fails; the last one writes records and reads them
 * back.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "documents/categoria_financeira_result.h"
#include "documents/categoria_financeira_root.h"
#include "documents/cheque_devolvido_result.h"
#include "documents/json_reader.h"
#include "documents/receber_update.h"
#include "platform/error.h"

namespace korvo::documents {
namespace {

// Turns an Error into its text for comparison. The fallback "(no error)" matches no expected
// message, so a read that wrongly succeeds fails the check; other exception types pass through to
// the test framework.
std::string readError(const std::function<void()>& read) {
  try {
    read();
  } catch (const Error& error) {
    return error.what();
  }
  return "(no error)";
}

TEST(DocumentRead, MemberNamesIgnoreCaseButNotTheLeadingF) {
  // The record's fields start with F but the JSON members do not, so a name with the F is an
  // unknown member and is skipped, leaving 0. Unknown members are skipped with their whole nested
  // value, and of two members that differ in letter case the later one wins.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"SALDORECEBER":10.5})", "10.5"},
      {R"({"saldoReceber":10.5})", "10.5"},
      {R"({"saldoreceber":"10.5"})", "10.5"},
      {R"({"FSaldoReceber":10.5})", "0"},
      {R"({"fsaldoreceber":10.5})", "0"},
      {R"({"saldo_receber":10.5})", "0"},
      {R"({"outro":{"saldoReceber":[1,{"x":2}]},"saldoReceber":1})", "1"},
      {R"({"saldoReceber":1,"SaldoReceber":2})", "2"},
  };
  for (const auto& [json, saldo] : cases) {
    EXPECT_EQ(TCategoriaFinanceiraSaldoClass::FromJsonString(json).FSaldoReceber, Money::parse(saldo)) << json;
  }
}

TEST(DocumentRead, IntegersThatAreNotWholeReadAsZero) {
  // What decides is how the number is written: 12.0 and 1e2 are whole in value yet read as 0. A
  // text may hold one sign and digits, but no spaces. The range is that of 32 bits, so 2147483647
  // is kept and 2147483648 becomes 0 without an error.
  const std::pair<const char*, std::int32_t> cases[] = {
      {R"({"rEC_GUID":12})", 12},
      {R"({"rEC_GUID":"12"})", 12},
      {R"({"rec_guid":-12})", -12},
      {R"({"REC_GUID":"+12"})", 12},
      {R"({"rEC_GUID":"12x"})", 0},
      {R"({"rEC_GUID":12.5})", 0},
      {R"({"rEC_GUID":12.0})", 0},
      {R"({"rEC_GUID":1e2})", 0},
      {R"({"rEC_GUID":"12.5"})", 0},
      {R"({"rEC_GUID":2147483647})", 2147483647},
      {R"({"rEC_GUID":-2147483648})", -2147483647 - 1},
      {R"({"rEC_GUID":2147483648})", 0},
      {R"({"rEC_GUID":18446744073709551616})", 0},
      {R"({"rEC_GUID":true})", 0},
      {R"({"rEC_GUID":null})", 0},
      {R"({"rEC_GUID":""})", 0},
      {R"({"rEC_GUID":" 12"})", 0},
      {R"({"rEC_GUID":"++12"})", 0},
      {R"({"FREC_GUID":12})", 0},
  };
  for (const auto& [json, guid] : cases) EXPECT_EQ(TReceberUpdate::FromJsonString(json).FREC_GUID, guid) << json;
}

TEST(DocumentRead, MoneyFromNumbersAndTexts) {
  // Amounts keep four decimals, and a tie goes to the even neighbour: 0.00005 lies halfway between
  // 0 and 0.0001 and gives 0, while 0.00015 lies between 0.0001 and 0.0002 and gives 0.0002.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"cheque":1234.5})", "1234.5"}, {R"({"cheque":100})", "100"},
      {R"({"cheque":-0.75})", "-0.75"},   {R"({"cheque":0.0001})", "0.0001"},
      {R"({"cheque":0.00005})", "0"},     {R"({"cheque":0.00015})", "0.0002"},
      {R"({"cheque":"7.5"})", "7.5"},     {R"({"cheque":"abc"})", "0"},
      {R"({"cheque":1.5e3})", "1500"},    {R"({"cheque":true})", "0"},
      {R"({"cheque":null})", "0"},        {R"({"cheque":-922337203685477})", "-922337203685477"},
  };
  for (const auto& [json, value] : cases)
    EXPECT_EQ(TFilialClass::FromJsonString(json).FCheque, Money::parse(value)) << json;
  // An amount no Money can hold is refused rather than read as some other amount.
  for (const char* json : {R"({"cheque":1e20})", R"({"cheque":922337203685478})", R"({"cheque":"1e300"})"}) {
    // The edge follows from 64 bits: 922337203685477 in ten-thousandths is 9223372036854770000,
    // just under the largest signed value 9223372036854775807, and 922337203685478 is above it.
    EXPECT_THROW(TFilialClass::FromJsonString(json), Error) << json;
  }
}

TEST(DocumentRead, TextsTakeStringsNumbersAndEscapes) {
  // A number is kept as it was written, so -1.50 does not lose its last zero. The escape pair D834
  // and DD1E stands for the single character U+1D11E, which is four bytes in UTF-8; converting the
  // halves separately would give invalid text.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"tipo":"F"})", "F"},
      {R"({"tipo":"a\/b \"q\" \\ \t"})", "a/b \"q\" \\ \t"},
      {R"({"tipo":"caf\u00e9"})", "caf\xC3\xA9"},
      {R"({"tipo":"\uD834\uDD1E"})", "\xF0\x9D\x84\x9E"},
      {R"({"tipo":12})", "12"},
      {R"({"tipo":-1.50})", "-1.50"},
      {R"({"tipo":true})", "true"},
      {R"({"tipo":null})", ""},
      {"{\"tipo\":\"caf\xC3\xA9\"}", "caf\xC3\xA9"},
      {"{\"tipo\":\"Jos\xE9\"}", "Jos\xEF\xBF\xBD"},  // a Latin-1 byte is no UTF-8: read as U+FFFD
  };
  for (const auto& [json, tipo] : cases) EXPECT_EQ(TChequeDevolvidoClass::FromJsonString(json).FTipo, tipo) << json;
}

TEST(DocumentRead, DateTimesAreIso8601WithOffsetsApplied) {
  // The offset is removed to reach UTC: midnight at -03:00 is 03:00 on the same day, hence the
  // fourth value 3. A bare number is read by its digits as year, month and day, and null leaves
  // the default DateTime.
  const std::pair<const char*, DateTime> cases[] = {
      {R"({"rEC_DTA":"2021-05-10T00:00:00.000Z"})", {2021, 5, 10}},
      {R"({"rEC_DTA":"2021-05-10T00:00:00-03:00"})", {2021, 5, 10, 3}},
      {R"({"rEC_DTA":"2021-05-10"})", {2021, 5, 10}},
      {R"({"rEC_DTA":20210510})", {2021, 5, 10}},
      {R"({"rEC_DTA":null})", {}},
  };
  for (const auto& [json, date] : cases) EXPECT_EQ(TReceberUpdate::FromJsonString(json).FREC_DTA, date) << json;
  for (const char* json :
       {R"({"rEC_DTA":"10/05/2021"})", R"({"rEC_DTA":""})", R"({"rEC_DTA":true})", R"({"rEC_DTA":1.5})"}) {
    // Unlike integers, a date that cannot be read is an error, and so is an empty text. The
    // message must quote the member's name.
    EXPECT_NE(readError([&] { TReceberUpdate::FromJsonString(json); }).find("\"rEC_DTA\""), std::string::npos) << json;
  }
}

TEST(DocumentRead, AnythingButAnObjectIsNotAValidObject) {
  // The list covers other JSON types, cut-off text, content after the object and invalid leading
  // bytes. They share one message, so callers can compare with kNotAValidObject.
  for (const char* json : {"", "   ", "[]", "null", "12", "\"x\"", "{", "{}x", R"({"a":})", "{'a':1}", "{} {}",
                           R"({"tipo":"x")", "\xEF\xBB\xBF[]", "\xFF{}", R"([{"tipo":"x"}])"}) {
    EXPECT_EQ(readError([&] { TChequeDevolvidoClass::FromJsonString(json); }), kNotAValidObject) << json;
  }
  // White space around the object and a UTF-8 byte order mark before it are accepted, and the
  // result equals an untouched record.
  EXPECT_EQ(TChequeDevolvidoClass::FromJsonString(" \r\n{}\n"), TChequeDevolvidoClass{});
  EXPECT_EQ(TChequeDevolvidoClass::FromJsonString("\xEF\xBB\xBF{}"), TChequeDevolvidoClass{});
}

TEST(DocumentRead, AnInvalidTextWinsOverAValueError) {
  // The text is read as JSON first: a bad date before a syntax error still reports the syntax.
  EXPECT_EQ(readError([] { TReceberUpdate::FromJsonString(R"({"rEC_DTA":"hoje",)"); }), kNotAValidObject);
}

TEST(DocumentRead, ArraysOfEntries) {
  auto root = TCategoriaFinSaldoRootClass::FromJsonString(
      R"({"categoriaFinanceira":[{"saldoReceber":1,"filial":2},{"SALDOCHEQUE":"3.5"}],"pagamentoLocal":9,"diasVencimento":4})");
  ASSERT_EQ(root.FCategoriaFinanceira.size(), 2U);
  // Members missing from an entry keep their defaults: the first entry gives saldoReceber and
  // filial, so the two amounts between them stay zero.
  EXPECT_EQ(root.FCategoriaFinanceira[0], (TCategoriaFinanceiraSaldoClass{Money::parse("1"), {}, {}, 2}));
  EXPECT_EQ(root.FCategoriaFinanceira[1], (TCategoriaFinanceiraSaldoClass{{}, Money::parse("3.5"), {}, 0}));
  EXPECT_EQ(root.FPagamentoLocal, Money::parse("9"));
  EXPECT_EQ(root.FDiasVencimento, 4);

  // For the array as a whole, null means the same as an empty list.
  EXPECT_TRUE(
      TCategoriaFinSaldoRootClass::FromJsonString(R"({"categoriaFinanceira":null})").FCategoriaFinanceira.empty());
  EXPECT_TRUE(
      TCategoriaFinSaldoRootClass::FromJsonString(R"({"categoriaFinanceira":[]})").FCategoriaFinanceira.empty());
  // A document never holds absent entries, so a null or non-object entry fails the read.
  for (const char* json : {R"({"categoriaFinanceira":[null]})", R"({"categoriaFinanceira":[{},1]})",
                           R"({"categoriaFinanceira":[[]]})", R"({"categoriaFinanceira":{}})",
                           R"({"categoriaFinanceira":"x"})", R"({"diasVencimento":{}})", R"({"crediarioPago":[]})"}) {
    // The last two inputs put an object or an array where a scalar belongs. That fails the read,
    // whereas a scalar of the wrong kind would have read as zero.
    EXPECT_THROW(TCategoriaFinSaldoRootClass::FromJsonString(json), Error) << json;
  }
}

TEST(DocumentRead, ANullEntryIsAbsentWhereOnlyTheFirstEntryCounts) {
  // With this option the first null closes the list. What follows it is skipped without being
  // checked, even 7 or "x", and none of it is returned.
  const JsonReadOptions firstOnly{.nullEntry = NullEntry::endsTheEntries};
  const std::string a = R"({"saldoReceber":1})";
  const std::string b = R"({"saldoReceber":2})";
  struct Case {
    std::string categorias;
    std::size_t entries;  // all of them with saldoReceber 1
  };
  const Case cases[] = {
      {"[" + a + ",null]", 1},
      {"[" + a + ",null," + b + "]", 1},
      {"[" + a + ",null,7,[1],\"x\"]", 1},
      {"[null," + b + "]", 0},
      {"[null]", 0},
      {"[" + a + "]", 1},
  };
  for (const auto& c : cases) {
    const auto json = R"({"categoriaFinanceira":)" + c.categorias + R"(,"diasVencimento":3})";
    const auto root = TCategoriaFinSaldoRootClass::FromJsonString(json, firstOnly);
    // The size shows where the list was cut, and the loop below shows that the entry with 2 after
    // a null was not taken.
    EXPECT_EQ(root.FCategoriaFinanceira.size(), c.entries) << json;
    for (const auto& entry : root.FCategoriaFinanceira) EXPECT_EQ(entry.FSaldoReceber, Money::parse("1")) << json;
    // diasVencimento comes after the array in the text, so reading it proves that the parser went
    // on to the end of the array.
    EXPECT_EQ(root.FDiasVencimento, 3) << json;
    // Where every entry counts, the same reply fails the read.
    if (c.categorias.find("null") != std::string::npos) {
      // The default options are used here, so both behaviours are checked on the same text.
      EXPECT_THROW(TCategoriaFinSaldoRootClass::FromJsonString(json), Error) << json;
    }
  }
  // What is no entry at all still fails.
  for (const char* json : {R"({"categoriaFinanceira":[{},1]})", R"({"categoriaFinanceira":[[]]})"}) {
    // Neither list has a null before the bad value, so the option does not excuse it.
    EXPECT_THROW(TCategoriaFinSaldoRootClass::FromJsonString(json, firstOnly), Error) << json;
  }
}

TEST(DocumentRead, NestingDeeperThanTheLimitFailsWhileParsing) {
  const auto deep = [](std::size_t levels) {
    return R"({"categoriaFinanceira":[{"outro":)" + std::string(levels, '[') + std::string(levels, ']') + "}]}";
  };
  // Three levels of the document around the unknown member's value.
  EXPECT_NO_THROW(TCategoriaFinSaldoRootClass::FromJsonString(deep(61)));
  EXPECT_THROW(TCategoriaFinSaldoRootClass::FromJsonString(deep(62)), platform::JsonTooDeep);
  // With a million levels the limit has to act during the parse, before recursion can exhaust the
  // stack.
  EXPECT_THROW(TCategoriaFinSaldoRootClass::FromJsonString(deep(1'000'000)), platform::JsonTooDeep);
  // Six arrays and three levels make 9, one more than the limit of 8 passed here.
  EXPECT_THROW(TCategoriaFinSaldoRootClass::FromJsonString(deep(6), {.maxDepth = 8}), platform::JsonTooDeep);
  EXPECT_THROW(TReceberUpdateArray::FromJsonStringParaGravar(R"({"items":)" + deep(1'000'000) + "}"),
               platform::JsonTooDeep);
}

// A batch to be written: every key member is checked, none read as 0.
std::string batchOf(const std::string& entry, std::size_t count = 1) {
  // Repeats the entry and writes the matching count into listHelper: two entries {} give
  // {"items":{"listHelper":[2],"items":[{},{}]}}. Tests that need a count that disagrees with the
  // entries write their JSON out themselves.
  std::string items;
  for (std::size_t i = 0; i < count; ++i) items += (i == 0 ? "" : ",") + entry;
  return R"({"items":{"listHelper":[)" + std::to_string(count) + R"(],"items":[)" + items + "]}}";
}

TEST(DocumentRead, ABatchToWriteHasEveryKeyWholeAndInItsColumn) {
  // The members without their braces, so that the text can serve as an entry by itself and as the
  // good first entry in the table below.
  const std::string good =
      R"("rEC_MCX":500,"rEC_FIL":1,"rEC_DTA":"2021-05-10T00:00:00.000Z","rEC_GUID":9100,"rEC_PAR":1,"rEC_PER":2)";
  const auto read = TReceberUpdateArray::FromJsonStringParaGravar(batchOf("{" + good + "}"));
  ASSERT_EQ(read.FItems.size(), 1U);
  // For a valid batch the strict reader must give the same record as the lenient one; the two may
  // differ only in what they refuse.
  EXPECT_EQ(read.FItems[0], TReceberUpdateArray::FromJsonString(batchOf("{" + good + "}")).FItems[0]);
  EXPECT_EQ(read.FItems[0].FREC_PER, 2);
  // Texts of digits and the column's limits are whole numbers too.
  const auto edges = TReceberUpdateArray::FromJsonStringParaGravar(batchOf(
      R"({"rec_mcx":"-2147483648","REC_FIL":32767,"rEC_DTA":"2021-05-10","rEC_GUID":"+7","rEC_PAR":-32768,"rEC_PER":0})"));
  EXPECT_EQ(edges.FItems.at(0).FREC_MCX, -2147483647 - 1);
  EXPECT_EQ(edges.FItems.at(0).FREC_FIL, 32767);

  struct Case {
    const char* member;
    const char* value;  // JSON text, or nullptr: the member left out
    const char* says;
  };
  // Entries are counted from 1 and the bad one comes second, hence "entry 2". A member left out, a
  // null and an empty text share one message, whereas a wrong value is quoted as it was written.
  // 32768 is refused for rEC_PER though it would fit in 32 bits.
  const Case cases[] = {
      {"rEC_PER", R"("x")", "rEC_PER of entry 2 is not a whole number that fits the column: 'x'"},
      {"rEC_PER", "null", "rEC_PER of entry 2 is missing, null or empty"},
      {"rEC_PER", nullptr, "rEC_PER of entry 2 is missing, null or empty"},
      {"rEC_PER", "1.5", "rEC_PER of entry 2 is not a whole number that fits the column: '1.5'"},
      {"rEC_PER", "1.0", "rEC_PER of entry 2 is not a whole number that fits the column: '1.0'"},
      {"rEC_PER", "32768", "rEC_PER of entry 2 is not a whole number that fits the column: '32768'"},
      {"rEC_FIL", "-32769", "rEC_FIL of entry 2 is not a whole number that fits the column: '-32769'"},
      {"rEC_FIL", "true", "rEC_FIL of entry 2 is not a whole number that fits the column: 'true'"},
      {"rEC_PAR", R"("")", "rEC_PAR of entry 2 is missing, null or empty"},
      {"rEC_PAR", R"(" 1")", "rEC_PAR of entry 2 is not a whole number that fits the column: ' 1'"},
      {"rEC_MCX", "2147483648", "rEC_MCX of entry 2 is not a whole number that fits the column: '2147483648'"},
      {"rEC_MCX", nullptr, "rEC_MCX of entry 2 is missing, null or empty"},
      {"rEC_GUID", R"("12x")", "rEC_GUID of entry 2 is not a whole number that fits the column: '12x'"},
      {"rEC_GUID", "null", "rEC_GUID of entry 2 is missing, null or empty"},
      {"rEC_DTA", nullptr, "rEC_DTA of entry 2 is missing, null or empty"},
      {"rEC_DTA", "null", "rEC_DTA of entry 2 is missing, null or empty"},
      {"rEC_DTA", R"("10/05/2021")", "rEC_DTA of entry 2 is not an ISO 8601 date-time: '10/05/2021'"},
      {"rEC_DTA", "true", "rEC_DTA of entry 2 is not an ISO 8601 date-time: 'true'"},
  };
  // Valid values for the six keys. A case replaces or removes one of them, so the error can come
  // from no other member.
  const std::map<std::string, std::string> members{
      {"rEC_MCX", "500"},   {"rEC_FIL", "1"}, {"rEC_DTA", R"("2021-05-10T00:00:00.000Z")"},
      {"rEC_GUID", "9100"}, {"rEC_PAR", "1"}, {"rEC_PER", "1"}};
  for (const auto& c : cases) {
    std::string entry = "{";
    for (const auto& [name, value] : members) {
      // Leaving the member out is also what keeps the null pointer from being turned into a string
      // on the next line.
      if (name == c.member && c.value == nullptr) continue;
      // A size above 1 means that something follows the opening brace, so a comma is due. The
      // parentheses around the name make that part a std::string first; two plain literals could
      // not be joined with a plus.
      entry += (entry.size() > 1 ? "," : "") + ("\"" + name + "\":") + (name == c.member ? c.value : value);
    }
    entry += "}";
    const auto json = R"({"items":{"listHelper":[2],"items":[{)" + good + "}," + entry + "]}}";
    EXPECT_EQ(readError([&] { TReceberUpdateArray::FromJsonStringParaGravar(json); }), c.says) << json;
  }
  // An entry with no key at all.
  EXPECT_EQ(readError([&] { TReceberUpdateArray::FromJsonStringParaGravar(batchOf("{}")); }),
            "rEC_MCX of entry 1 is missing, null or empty");
  // Clearing identifiers needs only the identifier.
  const auto remover = TReceberUpdateArray::FromJsonStringParaRemover(batchOf(R"({"rEC_GUID":"44"})"));
  EXPECT_EQ(remover.FItems.at(0).FREC_GUID, 44);
  EXPECT_EQ(readError([&] { TReceberUpdateArray::FromJsonStringParaRemover(batchOf(R"({"rEC_GUID":null})")); }),
            "rEC_GUID of entry 1 is missing, null or empty");
  // The date is not required here, but one that is present must still be readable.
  EXPECT_THROW(TReceberUpdateArray::FromJsonStringParaRemover(batchOf(R"({"rEC_GUID":1,"rEC_DTA":"x"})")), Error);
}

TEST(DocumentRead, ABatchToWriteHasAtMostItsLimitOfEntries) {
  const std::string entry =
      R"({"rEC_MCX":1,"rEC_FIL":1,"rEC_DTA":"2021-05-10T00:00:00.000Z","rEC_GUID":1,"rEC_PAR":1,"rEC_PER":1})";
  // The limit is inclusive: three entries pass and four are refused, by both strict readers.
  const ReceberBatchLimits limits{.maxEntries = 3};
  EXPECT_EQ(TReceberUpdateArray::FromJsonStringParaGravar(batchOf(entry, 3), limits).FItems.size(), 3U);
  EXPECT_EQ(readError([&] { TReceberUpdateArray::FromJsonStringParaGravar(batchOf(entry, 4), limits); }),
            "The batch names 4 entries, more than the 3 accepted");
  EXPECT_THROW(TReceberUpdateArray::FromJsonStringParaRemover(batchOf(entry, 4), limits), Error);
  // Fixes the default, so that a change to it has to be made on purpose.
  EXPECT_EQ(ReceberBatchLimits{}.maxEntries, 10000U);
}

TEST(DocumentRead, ListObjectForm) {
  constexpr const char* kEntry = R"({"rEC_GUID":7})";
  struct Case {
    std::string json;
    std::size_t entries;
  };
  const std::string entry(kEntry);
  // The number in listHelper says how many entries are real, and what lies beyond it is ignored,
  // even a bad date or a value that is no object. The count may also come after the items, so the
  // reader cannot reject the trailing null until it knows that the count is 2. An object without
  // "items" is an empty batch.
  const Case cases[] = {
      {"{}", 0},
      {R"({"items":{"listHelper":[0],"items":[]}})", 0},
      {R"({"items":{"listHelper":[0]}})", 0},
      {R"({"items":{"listHelper":[2],"items":[)" + entry + "," + entry + ",null,null]}}", 2},
      {R"({"Items":{"LISTHELPER":[1],"ITEMS":[)" + entry + "," + entry + "]}}", 1},
      {R"({"items":{"listHelper":[1],"items":[)" + entry + R"(,{"rEC_DTA":"not a date"},7,[1]]}})", 1},
      {R"({"items":{"items":[)" + entry + "," + entry + R"(,null],"listHelper":[2],"outro":[1]}})", 2},
      {R"({"items":{"listHelper":[0],"items":[null]}})", 0},
  };
  for (const auto& c : cases) {
    auto updates = TReceberUpdateArray::FromJsonString(c.json);
    EXPECT_EQ(updates.FItems.size(), c.entries) << c.json;
    // The entry with the bad date has no rEC_GUID, so this would also expose an ignored entry that
    // slipped in.
    for (const auto& update : updates.FItems) EXPECT_EQ(update.FREC_GUID, 7) << c.json;
  }
}

TEST(DocumentRead, ListsThatNameMissingEntriesFailTheWholeRead) {
  const std::string entry(R"({"rEC_GUID":7})");
  // A short or damaged list must not pass as a smaller batch. The count has to be one whole,
  // unsigned JSON number: "1", 1.0, -1 and two numbers are all refused. A null or a non-object
  // within the count fails wherever the count stands in the text.
  const std::string cases[] = {
      R"({"items":[)" + entry + "]}",  // a plain array
      R"({"items":null})",             // no list at all
      R"({"items":7})",
      R"({"items":{"listHelper":[3],"items":[)" + entry + "," + entry + "]}}",  // count beyond the items
      R"({"items":{"listHelper":[2],"items":[)" + entry + ",null]}}",           // a null within the count
      R"({"items":{"listHelper":[2],"items":[null,)" + entry + "," + entry + "]}}",
      R"({"items":{"items":[)" + entry + ",7," + entry + R"(],"listHelper":[3]}})",
      R"({"items":{"items":[null,)" + entry + "," + entry + R"(],"listHelper":[2]}})",  // count after the items
      R"({"items":{"listHelper":[1],"items":null}})",
      R"({"items":{"listHelper":[1]}})",
      R"({"items":{"items":[]}})",  // no count
      R"({"items":{"listHelper":[],"items":[]}})",
      R"({"items":{"listHelper":[1,1],"items":[)" + entry + "]}}",
      R"({"items":{"listHelper":["1"],"items":[)" + entry + "]}}",
      R"({"items":{"listHelper":[-1],"items":[]}})",
      R"({"items":{"listHelper":[1.0],"items":[)" + entry + "]}}",
      R"({"items":{"listHelper":2,"items":[]}})",
      R"({"items":{"listHelper":[[1]],"items":[]}})",
      R"({"items":{"listHelper":[0],"items":{}}})",
  };
  for (const auto& json : cases) {
    auto message = readError([&] { TReceberUpdateArray::FromJsonString(json); });
    // Even when the fault lies in listHelper, the message has to name the outer member, with its
    // quotes.
    EXPECT_NE(message.find("\"items\""), std::string::npos) << json << " -> " << message;
  }
}

TEST(DocumentRead, EveryRecordRoundTrips) {
  // The texts hold what JSON must escape or carry unchanged: a slash, a quote, a backslash, a tab,
  // an accented letter and an emoji. The amounts include -0.0001, the smallest step below zero.
  TCategoriaFinanceiraRootClass root;
  root.FCategoriaFinanceira.push_back(
      {"S", "N", "a/b", "\xC3\xA9", 1, 2, "x\"y", "\\", "\t", Money::parse("-0.0001"), "\xF0\x9F\x98\x80", ""});
  // An entry of defaults has to survive too, and must not be dropped or written as null.
  root.FCategoriaFinanceira.emplace_back();
  // A reference into the vector, so the lines below fill root itself. Adding another customer
  // while it is in use could move the elements and leave it dangling.
  auto& customer = root.FCliente.emplace_back();
  customer = {Money::parse("1"),
              "123",
              "F",
              Money::parse("2.5"),
              Money::parse("-3"),
              4,
              {},
              Money::parse("5"),
              Money::parse("6"),
              Money::parse("7"),
              Money::parse("8.1234"),
              Money::parse("-99999999999.9999")};
  // Has to follow the assignment above, which replaces the whole customer and sets this list to
  // empty.
  customer.FFilial.push_back({Money::parse("1"), Money::parse("2"), 3, Money::parse("4")});
  customer.FFilial.emplace_back();
  EXPECT_EQ(TCategoriaFinanceiraRootClass::FromJsonString(root.ToJsonString()), root);
  EXPECT_EQ(TClienteClass::FromJsonString(customer.ToJsonString()), customer);
  EXPECT_EQ(TFilialClass::FromJsonString(customer.FFilial[0].ToJsonString()), customer.FFilial[0]);
  EXPECT_EQ(TCategoriaFinanceiraClass::FromJsonString(root.FCategoriaFinanceira[0].ToJsonString()),
            root.FCategoriaFinanceira[0]);

  // The empty braces stand for the list of entries, which is filled on the next line.
  TCategoriaFinSaldoRootClass saldo{-1, Money::parse("1"), Money::parse("2"), Money::parse("3"), Money::parse("4"),
                                    {}, Money::parse("5")};
  saldo.FCategoriaFinanceira.push_back({Money::parse("0.5"), Money::parse("0.25"), Money::parse("0.125"), 9});
  EXPECT_EQ(TCategoriaFinSaldoRootClass::FromJsonString(saldo.ToJsonString()), saldo);
  EXPECT_EQ(TCategoriaFinanceiraSaldoClass::FromJsonString(saldo.FCategoriaFinanceira[0].ToJsonString()),
            saldo.FCategoriaFinanceira[0]);

  const TChequeDevolvidoClass cheques{"J", "12/3", 5, 1, ""};
  EXPECT_EQ(TChequeDevolvidoClass::FromJsonString(cheques.ToJsonString()), cheques);

  TReceberUpdateArray updates;
  // The time has a value in each part down to 16 milliseconds, so a part lost in writing or
  // reading makes the comparison fail.
  updates.FItems.push_back({1, 2, DateTime{2021, 5, 10, 13, 14, 15, 16}, 3, 4, 5});
  // Default dates and the largest 32-bit identifier have to come back unchanged as well.
  updates.FItems.push_back({-1, 0, DateTime{}, 2147483647, 0, 0});
  // This passes only if ToJsonString writes the form with the count, because the reader refuses
  // "items" as a plain array.
  EXPECT_EQ(TReceberUpdateArray::FromJsonString(updates.ToJsonString()), updates);
  EXPECT_EQ(TReceberUpdate::FromJsonString(updates.FItems[0].ToJsonString()), updates.FItems[0]);
}

}  // namespace
}  // namespace korvo::documents

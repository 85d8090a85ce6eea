// The helpers every subsystem shares for UTF-8, date-time text and the small
// whole-file operations of the log writer.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/date_time.h"
#include "platform/file.h"
#include "platform/utf8.h"
#include "tests/support/temp_dir.h"

namespace korvo::platform {
namespace {

TEST(Utf8, OnlyWellFormedSequencesAreAccepted) {
  // A well-formed text must come back from the repair unchanged; a malformed one shows where the
  // replacement characters go.
  struct Caso {
    std::string text;
    bool bemFormado;
    std::string reparado;
  };
  // Each rejected byte becomes one U+FFFD (EF BF BD): two for C0 AF, three for ED A0 80, four for
  // F4 90 80 80. A valid byte after a broken sequence is kept, as the "(" after C3.
  const Caso casos[] = {
      {"", true, ""},
      {"JOSÉ 日本 𝄞", true, "JOSÉ 日本 𝄞"},
      {std::string("a\0b", 3), true, std::string("a\0b", 3)},  // NUL is a character; callers that refuse it say so
      {"\xC3", false, "\xEF\xBF\xBD"},                         // cut short
      {"\xC3(", false, "\xEF\xBF\xBD("},
      {"\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},                                  // overlong
      {"\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                  // surrogate
      {"\xF4\x90\x80\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // past U+10FFFF
      {"M\xC1QUINA", false, "M\xEF\xBF\xBDQUINA"},                                      // Latin-1
  };
  for (const auto& caso : casos) {
    EXPECT_EQ(isWellFormedUtf8(caso.text), caso.bemFormado) << caso.text;
    EXPECT_EQ(repairUtf8(caso.text), caso.reparado) << caso.text;
  }
}

TEST(Utf8, DecodingAndEncodingAgree) {
  // One character for each encoded length, 1 to 4 bytes, and then the highest code point.
  for (char32_t dot : {U'A', U'\u00E9', U'\u65E5', U'\U0001D11E', U'\U0010FFFF'}) {
    std::string text;
    appendUtf8(text, dot);
    char32_t lido = 0;
    // Decoding from offset 0 must take in every byte that was appended.
    EXPECT_EQ(decodeUtf8(text, 0, lido), text.size());
    EXPECT_EQ(lido, dot);
  }
}

TEST(DateTimeText, DayMonthYearWithTheRegionalSeparators) {
  // Single digits check the padding with zeros; the 450 milliseconds do not appear in the text.
  const DateTime momento{2026, 3, 7, 8, 5, 9, 450};
  EXPECT_EQ(dayMonthYearTimeText(momento, "/", ":"), "07/03/2026 08:05:09");
  EXPECT_EQ(dayMonthYearTimeText(momento, "-", "."), "07-03-2026 08.05.09");
  // A default DateTime is day zero of the Delphi and OLE calendar, not an empty text.
  EXPECT_EQ(dayMonthYearTimeText(DateTime{}, "/", ":"), "30/12/1899 00:00:00");
}

TEST(File, WholeWritesAppendsAndStamps) {
  korvo::testing::TempDir dir;
  const auto file = dir.path() / "log.txt";
  EXPECT_FALSE(fileStamp(file));
  // The returned descriptor stays open; the steps below append through it and compare it with
  // whatever the path names.
  auto aberto = writeWholeFile(file, "abc", 0640);
  ASSERT_TRUE(aberto);
  const auto primeiro = fileStamp(file);
  ASSERT_TRUE(primeiro);
  EXPECT_EQ(primeiro->size, 3u);
  EXPECT_EQ(fileStamp(aberto), primeiro) << "the path names the open file";
  ASSERT_TRUE(appendToFile(aberto, "de"));
  // "abc" and "de" make 5 bytes, seen through the path although written through the descriptor.
  EXPECT_EQ(fileStamp(file)->size, 5u);
  EXPECT_NE(fileStamp(file), primeiro);
  EXPECT_EQ(fileStamp(aberto), fileStamp(file));

  // Moved away: the open file lives on, and the path names another file or none.
  std::filesystem::rename(file, dir.path() / "movido.txt");
  EXPECT_FALSE(fileStamp(file));
  ASSERT_TRUE(writeWholeFile(file, "z", 0640));
  // The descriptor still holds the moved file with its 5 bytes, while the path now names a new one
  // of 1 byte. A log writer can tell by this that its file was replaced.
  EXPECT_NE(fileStamp(aberto), fileStamp(file));
  std::ifstream leitura(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(leitura), {}), "z");
  removeFile(file);
  EXPECT_FALSE(fileStamp(file));
  // A missing parent folder is not created: the write gives back an empty descriptor.
  EXPECT_FALSE(writeWholeFile(dir.path() / "nao-existe" / "log.txt", "x", 0640));
  // Appending without an open file reports failure instead of throwing.
  EXPECT_FALSE(appendToFile(FileDescriptor{}, "x"));
}

}  // namespace
}  // namespace korvo::platform

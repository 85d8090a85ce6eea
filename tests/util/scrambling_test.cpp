#include "util/scrambling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/error.h"
#include "util/sistema.h"

namespace korvo::util {
namespace {

namespace emb = scrambling;

bool naTabela(char c) { return emb::kKeyTable.find(c) != std::string_view::npos; }

// Every character U+0000 to U+00FF, in UTF-8.
std::string todosOsCaracteres() {
  std::string text;
  for (unsigned codigo = 0; codigo < 256; ++codigo) {
    if (codigo < 0x80) {
      text += static_cast<char>(codigo);
    } else {
      text += static_cast<char>(0xC0 | (codigo >> 6));
      text += static_cast<char>(0x80 | (codigo & 0x3F));
    }
  }
  return text;
}

// The filler runs of a scrambled text: the one before the first digit, then
// the one after each digit.
std::vector<std::string> runs(const std::string& embaralhado) {
  std::vector<std::string> result(1);
  for (char c : embaralhado) {
    if (naTabela(c)) {
      result.emplace_back();
    } else {
      result.back() += c;
    }
  }
  return result;
}

TEST(EncodePWDEx, TheFillerPoolIsTheRestOfTheAlphabetInOrder) {
  const auto pool = emb::fillerCharacters();
  ASSERT_EQ(pool.size(), emb::kFillerLength);
  EXPECT_TRUE(std::is_sorted(pool.begin(), pool.end()));
  for (char c : pool) EXPECT_FALSE(naTabela(c)) << c;
  EXPECT_TRUE(emb::validKeyTable(emb::kKeyTable));
  EXPECT_FALSE(emb::validKeyTable("0123456789ABCDEE"));  // a repeat
  EXPECT_FALSE(emb::validKeyTable("0123456789ABCDEa"));  // outside the alphabet
  EXPECT_FALSE(emb::validKeyTable("0123456789ABCDE"));   // too short
}

// For every pair of limits the callers may pass (swapped ones included), and
// every character U+0000 to U+00FF: the text comes back, and every filler run
// has the length the limits allow and distinct characters of the pool.
TEST(EncodePWDEx, RoundTripsEveryCharacterWithEveryPairOfLimits) {
  const TSistema sistema;
  const auto text = todosOsCaracteres();
  const auto pool = emb::fillerCharacters();
  for (int a = -2; a <= 20; ++a) {
    for (int b = 0; b <= 20; ++b) {
      const int minimum = std::max(std::min(a, b), 0);
      const int maximum = std::max(a, b);
      if (minimum >= 20) continue;  // outside what callers pass
      const auto embaralhado = sistema.EncodePWDEx(text, a, b);
      ASSERT_EQ(sistema.DecodePWDEx(embaralhado), text) << a << ' ' << b;

      const auto todas = runs(embaralhado);
      ASSERT_EQ(todas.size(), 1 + 2 * 256u);
      for (std::size_t i = 0; i < todas.size(); ++i) {
        const auto& run = todas[i];
        const auto size = static_cast<int>(run.size());
        const int menor = i == 0 ? minimum + 1 : minimum;
        const int maior = maximum > minimum ? (i == 0 ? maximum : maximum - 1) : menor;
        ASSERT_GE(size, menor) << a << ' ' << b << " run " << i;
        ASSERT_LE(size, maior) << a << ' ' << b << " run " << i;
        ASSERT_EQ(std::set<char>(run.begin(), run.end()).size(), run.size()) << run;
        for (char c : run) ASSERT_NE(pool.find(c), std::string::npos) << c;
      }
    }
  }
}

TEST(EncodePWDEx, TheEmptyTextIsOneFillerRunThatDecodesToNothing) {
  const TSistema sistema;
  EXPECT_EQ(sistema.EncodePWDEx("", 5, 5).size(), 6u);
  for (int i = 0; i < 50; ++i) {
    const auto embaralhado = sistema.EncodePWDEx("", 3, 9);
    EXPECT_GE(embaralhado.size(), 4u);
    EXPECT_LE(embaralhado.size(), 9u);
    EXPECT_EQ(sistema.DecodePWDEx(embaralhado), "");
  }
}

TEST(EncodePWDEx, WithoutFillerOneCharacterLeadsTheDigits) {
  const TSistema sistema;
  const auto embaralhado = sistema.EncodePWDEx("A", 0, 0);
  ASSERT_EQ(embaralhado.size(), 3u);
  EXPECT_FALSE(naTabela(embaralhado[0]));
  // 'A' is 0x41: the low nibble 1 from the table itself, then the high nibble
  // 4 from the table turned right by one (its entry at 3 has moved to 4).
  EXPECT_EQ(embaralhado.substr(1), (std::string{emb::kKeyTable[1], emb::kKeyTable[3]}));
  EXPECT_EQ(sistema.EncodePWDEx("olá, mundo", 0, 0).size(), 1 + 2 * 10u);
}

TEST(DecodePWDEx, ReadsOnlyKeyTableCharactersInPairs) {
  const TSistema sistema;
  const std::string a{emb::kKeyTable[1], emb::kKeyTable[3]};
  EXPECT_EQ(sistema.DecodePWDEx(a), "A");
  EXPECT_EQ(sistema.DecodePWDEx("a-" + a.substr(0, 1) + " é\n" + a.substr(1) + "zz"), "A");
  EXPECT_EQ(sistema.DecodePWDEx(a.substr(0, 1)), "\x01");
  EXPECT_EQ(sistema.DecodePWDEx(a + a.substr(0, 1)), "\x01");
  EXPECT_EQ(sistema.DecodePWDEx(""), "");
  EXPECT_EQ(sistema.DecodePWDEx("abc-xyz"), "");
  EXPECT_EQ(sistema.DecodePWDEx(sistema.EncodePWDEx("Ação R$ 1,00", 2, 7)), "Ação R$ 1,00");
}

TEST(EncodePWDEx, RefusesWhatTheFormCannotCarry) {
  const TSistema sistema;
  EXPECT_THROW(sistema.EncodePWDEx("€", 0, 5), Error);       // above U+00FF
  EXPECT_THROW(sistema.EncodePWDEx("\xFF", 0, 5), Error);    // not UTF-8
  EXPECT_THROW(sistema.EncodePWDEx("ab\xC3", 0, 5), Error);  // cut short
}

TEST(EncodePWDEx, LimitsBeyondThePoolStillGiveReadableText) {
  const TSistema sistema;
  for (const auto& [minimum, maximum] : std::vector<std::pair<int, int>>{{30, 40}, {0, 500}, {-5, -1}}) {
    const auto embaralhado = sistema.EncodePWDEx("texto", minimum, maximum);
    EXPECT_EQ(sistema.DecodePWDEx(embaralhado), "texto") << minimum << ' ' << maximum;
    for (const auto& run : runs(embaralhado)) EXPECT_LE(run.size(), emb::kFillerLength);
  }
}

}  // namespace
}  // namespace korvo::util

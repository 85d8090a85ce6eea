/*
 * Turns a short text into key-table digits buried in random filler, and back again. encode narrows
 * the UTF-8 input to one byte per character, writes two digits per byte from a table that turns
 * after each digit, then spreads filler around them. decode drops the filler and replays the same
 * turns from the same starting table, so the two must change together. Calls share nothing but the
 * random generator of their thread.
 */
#include "util/scrambling.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/error.h"

namespace korvo::util::scrambling {
namespace {

// A per-thread generator seeded from the system's entropy: callers on
// different threads never share or lock it.
std::mt19937& generator() {
  thread_local std::mt19937 instance{std::random_device{}()};
  return instance;
}

// A random integer in 0..limit-1; 0 when limit is 0.
std::size_t random(std::size_t limit) {
  // Without this, limit - 1 would wrap to the largest std::size_t; encode passes 0 whenever its
  // two bounds are equal.
  if (limit == 0) return 0;
  return std::uniform_int_distribution<std::size_t>(0, limit - 1)(generator());
}

std::vector<std::uint8_t> latin1Characters(std::string_view text) {
  std::vector<std::uint8_t> characters;
  characters.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if (byte < 0x80) {
      characters.push_back(byte);
    } else if ((byte == 0xC2 || byte == 0xC3) && i + 1 < text.size() &&
               (static_cast<std::uint8_t>(text[i + 1]) & 0xC0) == 0x80) {
      // The ++i steps over the second byte of the pair: C3 A9 gives 0xC0 | 0x29 = 0xE9.
      characters.push_back(static_cast<std::uint8_t>(((byte & 0x03) << 6) | (text[++i] & 0x3F)));
    } else {
      throw Error("EncodePWDEx takes only characters U+0000 to U+00FF in UTF-8");
    }
  }
  return characters;
}

void appendUtf8(std::string& text, unsigned codigo) {
  if (codigo < 0x80) {
    text += static_cast<char>(codigo);
  } else {
    text += static_cast<char>(0xC0 | (codigo >> 6));
    text += static_cast<char>(0x80 | (codigo & 0x3F));
  }
}

// The last character moves to the front: ABCD becomes DABC.
void turnRight(std::string& table) { std::rotate(table.rbegin(), table.rbegin() + 1, table.rend()); }

// `size` distinct filler characters, each drawn from what is left of the pool.
void appendFiller(std::string& output, std::size_t size, const std::string& pool) {
  std::string copy = pool;
  for (std::size_t i = 0; i < size && !copy.empty(); ++i) {
    const auto position = copy.size() - 1 - random(copy.size());
    output += copy[position];
    // Erasing the drawn character keeps the run distinct and, once the pool is empty, ends it
    // early.
    copy.erase(position, 1);
  }
}

}  // namespace

std::string fillerCharacters() {
  std::string pool;
  for (char c : kAlphabet) {
    if (kKeyTable.find(c) == std::string_view::npos) pool += c;
  }
  return pool;
}

std::string encode(std::string_view text, int minimum, int maximum) {
  if (minimum > maximum) std::swap(minimum, maximum);
  minimum = std::max(minimum, 0);
  maximum = std::clamp(maximum, minimum, 100);

  const auto characters = latin1Characters(text);
  std::string table(kKeyTable);
  std::string digits;
  digits.reserve(characters.size() * 2);
  for (const auto c : characters) {
    // 'A' (0x41) takes position 1 here, then position 4 of the turned table, which was position 3
    // before the turn.
    digits += table[c & 15];
    turnRight(table);
    digits += table[c >> 4];
    turnRight(table);
  }

  const auto pool = fillerCharacters();
  const auto range = static_cast<std::size_t>(maximum - minimum);
  const auto floor = static_cast<std::size_t>(minimum);
  std::string output;
  // With bounds 2 and 5 this run has 3 to 5 characters and each later one 2 to 4.
  appendFiller(output, random(range) + floor + 1, pool);
  for (const char digit : digits) {
    output += digit;
    appendFiller(output, random(range) + floor, pool);
  }
  return output;
}

std::string decode(std::string_view text) {
  std::string keys;
  for (const char c : text) {
    if (kKeyTable.find(c) != std::string_view::npos) keys += c;
  }
  if (keys.size() % 2 != 0) return std::string(kFailure);

  std::string table(kKeyTable);
  std::string decoded;
  for (std::size_t i = 0; i < keys.size(); i += 2) {
    // Turning loses no character, so find succeeds for every key kept, and low + 16 * high stays
    // within 0..255.
    const auto low = static_cast<unsigned>(table.find(keys[i]));
    turnRight(table);
    const auto high = static_cast<unsigned>(table.find(keys[i + 1]));
    turnRight(table);
    appendUtf8(decoded, low + 16 * high);
  }
  return decoded;
}

}  // namespace korvo::util::scrambling

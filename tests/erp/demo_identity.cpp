/*
 * Produces the random numbers and the invented names and registration numbers built from them.
 * Everything random goes through DemoRandom::next(): between() reduces its output to a range, and
 * percent() and pick() build on between(). The person, company and number functions advance the
 * generator passed to them, so their results depend on its state and on the order of calls. City
 * and category names take an index instead and draw nothing.
 */
#include "tests/erp/demo_identity.h"

#include <array>

namespace korvo::erp_testing {
namespace {

// The order and length of these lists are part of the result: an added or moved entry changes the
// names that a given seed yields.
constexpr std::array<std::string_view, 40> kFirstNames{
    "João",     "José",    "Antônio", "Francisco", "Luís",      "Sebastião", "Márcio",  "Fábio",
    "Vinícius", "Átila",   "Maria",   "Ana",       "Conceição", "Luíza",     "Mônica",  "Patrícia",
    "Cecília",  "Letícia", "Beatriz", "Inês",      "Gonçalo",   "Caetano",   "Estêvão", "Joaquim",
    "Raimundo", "Célia",   "Lúcia",   "Glória",    "Aparecida", "Zélia",     "André",   "Rogério",
    "Sérgio",   "Júlio",   "Otávio",  "Vitória",   "Helena",    "Débora",    "Tânia",   "Irene"};

constexpr std::array<std::string_view, 32> kSurnames{
    "Araújo",    "Gonçalves",  "Simões",      "Magalhães", "Conceição", "Assunção", "Falcão",   "Brandão",
    "Sebastião", "Guimarães",  "Peçanha",     "Galvão",    "Leão",      "Romão",    "Nóbrega",  "Pimentel",
    "da Silva",  "dos Santos", "de Oliveira", "Souza",     "Lima",      "Pereira",  "Ferreira", "Rodrigues",
    "Alves",     "Gomes",      "Ribeiro",     "Carvalho",  "Damião",    "Estevão",  "Lobão",    "Antônio"};

constexpr std::array<std::string_view, 12> kTrades{"Comércio de Calçados",
                                                   "Confecções",
                                                   "Móveis e Decoração",
                                                   "Material de Construção",
                                                   "Ótica",
                                                   "Papelaria",
                                                   "Eletrônicos",
                                                   "Açougue",
                                                   "Padaria e Confeitaria",
                                                   "Farmácia",
                                                   "Relojoaria",
                                                   "Armarinho"};

constexpr std::array<std::string_view, 20> kCities{
    "São Paulo",  "Ribeirão Preto", "Florianópolis", "Maceió",  "Goiânia", "Belém",  "Vitória",
    "Uberlândia", "Niterói",        "Petrópolis",    "Jundiaí", "Marília", "Itajaí", "Criciúma",
    "Chapecó",    "Maringá",        "Paranaguá",     "Cuiabá",  "Ilhéus",  "Macapá"};

constexpr std::array<std::string_view, 12> kCategoryKinds{"Crediário", "Cliente",    "Convênio",       "Funcionário",
                                                          "Atacado",   "Revenda",    "Prêmio",         "Promoção",
                                                          "Parceria",  "Fidelidade", "Cartão Próprio", "Empresa"};

constexpr std::array<std::string_view, 3> kCategoryLevels{"Básico", "Padrão", "Ouro"};

template <std::size_t N>
std::string_view pick(DemoRandom& random, const std::array<std::string_view, N>& options) {
  // between() includes its upper bound, hence N - 1.
  return options[static_cast<std::size_t>(random.between(0, N - 1))];
}

// Appends the check digit of `digits` for the given weights (mod 11 rule).
void appendCheckDigit(std::string& digits, int firstWeight, int wrapAt) {
  int sum = 0;
  int weight = firstWeight;
  for (char c : digits) {
    sum += (c - '0') * weight;
    // Weights count down to 2 and then restart at wrapAt. Starting at 5 with wrapAt 9, twelve
    // digits get 5 4 3 2 9 8 7 6 5 4 3 2.
    weight = weight == 2 ? wrapAt : weight - 1;
  }
  // For 123456789 with weights from 10 the sum is 210, the remainder 1 and the digit 0. With that
  // 0 appended and weights from 11, the sum is 255, the remainder 2 and the digit 9.
  int rest = sum % 11;
  digits += static_cast<char>('0' + (rest < 2 ? 0 : 11 - rest));
}

// Kept as text, so leading zeros survive and the length is always `count`.
std::string randomDigits(DemoRandom& random, int count) {
  std::string digits;
  for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + random.between(0, 9));
  return digits;
}

}  // namespace

std::uint64_t DemoRandom::next() {
  // The state advances by a fixed step and wraps around at 64 bits, which is well defined for
  // unsigned types. The lines below only mix a copy, so the sequence depends on the seed and the
  // number of calls alone.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::int64_t DemoRandom::between(std::int64_t low, std::int64_t high) {
  // The number of values, both ends included: for 1 to 6 the span is 6 and the remainder 0 to 5.
  // `low` must not exceed `high`; high = low - 1 would give a span of 0 and a division by zero.
  auto span = static_cast<std::uint64_t>(high - low) + 1;
  return low + static_cast<std::int64_t>(next() % span);
}

// 0 is never true and 100 always is, yet either way one number is used up.
bool DemoRandom::percent(int chance) { return between(1, 100) <= chance; }

std::string personName(DemoRandom& random) {
  std::string name(pick(random, kFirstNames));
  name += ' ';
  name += pick(random, kSurnames);
  // The second surname is drawn independently and may equal the first.
  if (random.percent(60)) {
    name += ' ';
    name += pick(random, kSurnames);
  }
  return name;
}

std::string companyName(DemoRandom& random) {
  std::string name(pick(random, kTrades));
  name += ' ';
  name += pick(random, kSurnames);
  name += random.percent(50) ? " Ltda." : " ME";
  return name;
}

std::string cityName(int index) { return std::string(kCities[static_cast<std::size_t>(index) % kCities.size()]); }

// The kind changes fastest: index 13 gives kind 1 and level 1, "Cliente Padrão". Names repeat
// after 36.
std::string categoryName(int index) {
  auto i = static_cast<std::size_t>(index);
  return std::string(kCategoryKinds[i % kCategoryKinds.size()]) + " " +
         std::string(kCategoryLevels[(i / kCategoryKinds.size()) % kCategoryLevels.size()]);
}

std::string cpf(DemoRandom& random) {
  auto digits = randomDigits(random, 9);
  appendCheckDigit(digits, 10, 10);
  // Runs over ten digits, the first check digit included, so the two calls can't be swapped.
  appendCheckDigit(digits, 11, 11);
  return digits;
}

std::string cnpj(DemoRandom& random) {
  auto digits = randomDigits(random, 8) + "0001";
  appendCheckDigit(digits, 5, 9);
  // Starts one weight higher because there is now one digit more; that way the last digit again
  // gets weight 2.
  appendCheckDigit(digits, 6, 9);
  return digits;
}

}  // namespace korvo::erp_testing

#pragma once

// The made-up but well-formed identities of the demo data: names with the
// accents of Brazilian Portuguese and registration numbers with valid check
// digits, drawn from a seeded generator.

#include <cstdint>
#include <string>
#include <string_view>

namespace korvo::erp_testing {

// SplitMix64: the same numbers for the same seed on every platform.
class DemoRandom {
 public:
  explicit DemoRandom(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next();
  // Uniform in [low, high].
  std::int64_t between(std::int64_t low, std::int64_t high);
  // True with the given chance in percent.
  bool percent(int chance);

 private:
  std::uint64_t state_;
};

std::string personName(DemoRandom& random);
std::string companyName(DemoRandom& random);
std::string cityName(int index);
std::string categoryName(int index);

// CPF (11 digits) and CNPJ (14 digits) with their check digits.
std::string cpf(DemoRandom& random);
std::string cnpj(DemoRandom& random);

}  // namespace korvo::erp_testing

#pragma once

// Rows for the ERP test database, one struct per table with the columns as
// members (lower case, without the table prefix) and defaults that make a
// valid row, so that a test names only what it is about:
//
//   fixture.add(Receber{.col = 7, .dtv = daysFromToday(-10), .sld = money("150.25")});

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/date_time.h"
#include "platform/firebird/connection.h"
#include "platform/money.h"
#include "tests/support/calendar_date.h"

namespace korvo::erp_testing {

// date(year, month, day) at midnight, as the tests without an ERP write it too.
using korvo::testing::date;
// Today's date (the machine's local calendar, as the server's 'NOW') plus `days`.
DateTime daysFromToday(int days);
Money money(std::string_view decimal);

struct Filial {
  int emp = 1;
  int cod = 1;
  std::string nom = "Loja Centro";
  std::optional<std::string> sen = "S3NHA";
  std::string sit = "A";
};

struct Caixa {
  int emp = 1;
  int fil = 1;
  DateTime dta = date(2024, 1, 2);
  int per = 1;
};

struct Colaborador {
  std::int64_t cod = 1;
  std::string tip = "F";
  std::string inf = "12345678909";
  std::string nom = "João da Silva";
};

struct Cliente {
  int emp = 1;
  std::int64_t col = 1;
  std::optional<std::int64_t> ctf = 1;
};

struct CategoriaFinanceira {
  int emp = 1;
  std::int64_t cod = 1;
  std::string nom = "Crediário Padrão";
  std::optional<std::string> ape = "PADRAO";
  std::string ckl = "N";
  Money lim{};
  std::string ckd = "N";
  int dia = 0;
  std::string pad = "N";
  std::string bcs = "N";
  std::string lcr = "N";
  std::string lcc = "N";
  std::string lcvc = "N";
};

struct Receber {
  int emp = 1;
  int fil = 1;
  DateTime dta = date(2024, 1, 2);
  int per = 1;
  std::int64_t mcx = 1;
  int par = 1;
  std::int64_t col = 1;
  std::optional<DateTime> dte{};
  DateTime dtv = date(2024, 2, 2);
  std::optional<DateTime> dpr{};
  Money vlr{};
  Money vtp{};
  Money sld{};
  int ctl = 1;
  std::optional<std::int64_t> guid{};
};

struct Cheque {
  int emp = 1;
  int fil = 1;
  std::int64_t cod = 1;
  std::int64_t col = 1;
  Money vlr{};
  int sts = 1;
  DateTime dtv = date(2024, 2, 2);
  std::optional<DateTime> dpr{};
  std::optional<DateTime> ddv{};
  std::optional<DateTime> dac{};
};

struct EstoqueTerceiros {
  int emp = 1;
  int fil = 1;
  std::int64_t cod = 1;
  std::int64_t col = 1;
  std::int64_t pro = 1;
  Money qtd{};  // three decimals are kept
  Money pru{};
  std::optional<std::int64_t> pop{};
};

// Inserts rows through the connection, each in its own transaction unless the
// connection is in one.
class ErpFixture {
 public:
  explicit ErpFixture(platform::firebird::Connection& connection) : connection_(connection) {}

  void add(const Filial& row);
  void add(const Caixa& row);
  void add(const Colaborador& row);
  void add(const Cliente& row);
  void add(const CategoriaFinanceira& row);
  void add(const Receber& row);
  void add(const Cheque& row);
  void add(const EstoqueTerceiros& row);

  // A customer ready to be asked about: COLABORADOR, CLIENTE of company 1 and
  // its category (added unless it exists).
  void addCustomer(std::int64_t code, std::string_view tipo, std::string_view inscricao, std::int64_t category = 1);

 private:
  platform::firebird::Connection& connection_;
};

}  // namespace korvo::erp_testing

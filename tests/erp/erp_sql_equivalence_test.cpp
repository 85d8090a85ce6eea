// The product's ERP statements answer exactly the rows of the reference texts:
// the same columns (name, type, scale, length, character set) and the same
// rows, value for value and in the same order, for every customer of
// generated stores and for customers that do not exist.
//
// Each store is the demo data plus rows of every shape the statements tell
// apart (see addEveryShape). The customer values are bound as parameters, so
// that each statement is prepared once per store; a sample of customers also
// runs the texts exactly as sent, with the values as literals.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "erp/erp_sql.h"
#include "platform/firebird/query.h"
#include "tests/erp/demo_data.h"
#include "tests/erp/erp_fixture.h"
#include "tests/erp/erp_server_test.h"
#include "tests/erp/reference_sql.h"
#include "tests/support/first_row.h"

namespace korvo::erp_testing {
namespace {

using korvo::testing::firstRowInteger;
using platform::firebird::Connection;
using platform::firebird::Query;

constexpr char kTipoMark[] = "{{TIPO}}";
constexpr char kInscricaoMark[] = "{{INSCRICAO}}";
// Shape rows get codes far above the demo data's.
constexpr std::int64_t kShapeCustomers = 900'000;
constexpr std::int64_t kShapeMovements = 50'000'000;

DateTime plusDaysOf(const DateTime& day, int days) {
  return DateTime::fromEpochMilliseconds((day.epochDays() + days) * 86'400'000);
}

struct Customer {
  std::string tipo;
  std::string inscricao;
};

// The statement's text with the customer's literals replaced by :TIPO and
// :INSCRICAO, each followed by a blank (one text runs "where" into its
// literal).
std::string withParameters(std::string text) {
  for (auto [mark, name] : {std::pair{kTipoMark, ":TIPO "}, std::pair{kInscricaoMark, ":INSCRICAO "}}) {
    auto literal = "'" + std::string(mark) + "'";
    for (auto at = text.find(literal); at != std::string::npos; at = text.find(literal, at)) {
      text.replace(at, literal.size(), name);
    }
  }
  return text;
}

// The rows as text: a first line describing the columns, then one line per
// row with every value (NULL told apart from empty text).
std::vector<std::string> rowsOf(Query& query) {
  std::vector<std::string> lines;
  std::string header;
  for (const auto& column : query.result().columns()) {
    header += column.name + ":" + std::to_string(column.type) + ":" + std::to_string(column.subType) + ":" +
              std::to_string(column.scale) + ":" + std::to_string(column.length) + ":" +
              std::to_string(column.charSet) + "|";
  }
  lines.push_back(header);
  for (query.first(); !query.eof(); query.next()) {
    std::string line;
    for (const auto& column : query.result().columns()) {
      auto field = query.field(column.name);
      line += field.isNull() ? std::string("<null>") : "'" + field.asText() + "'";
      line += "|";
    }
    lines.push_back(line);
  }
  return lines;
}

// Rows of every shape the statements tell apart, added to a demo store:
// receivables on each branch's last cash day in an earlier, the same and a
// later period and on the days around it, of control type 1 and 2, with and
// without a cloud id, paid, open and overpaid, overdue, due today and not yet
// due, prorogued, without a sale date, of another company; cheques of every
// status around the five days after deposit, settled or not; consignment
// open, settled, empty and negative; people sharing a type and number, people
// without a CLIENTE row, with a CLIENTE row of another company only, with a
// missing or no category; branches of another company, without cash days and
// without a password.
void addEveryShape(Connection& connection, std::uint64_t seed, int branches) {
  std::mt19937_64 random(seed);
  auto pick = [&](int size) { return static_cast<int>(random() % static_cast<std::uint64_t>(size)); };
  ErpFixture fixture(connection);
  connection.startTransaction();

  fixture.add(Filial{.cod = branches + 1, .nom = "Loja Nova"});  // active, licensed, no cash day yet
  fixture.add(Filial{.cod = branches + 2, .nom = "Loja Sem Senha", .sen = std::nullopt});
  fixture.add(Caixa{.fil = branches + 2, .dta = daysFromToday(-2), .per = 1});
  fixture.add(Filial{.emp = 2, .cod = 1, .nom = "Outra Empresa"});
  fixture.add(Caixa{.emp = 2, .fil = 1, .dta = daysFromToday(-1), .per = 4});

  // Last cash day and period per branch of company 1 (none for the new one).
  std::map<int, std::pair<DateTime, int>> lastCash;
  {
    Query days(connection);
    days.setSql(
        "select CXA_FIL, CXA_DTA, max(CXA_PER) as PER from CAIXA c where CXA_EMP = 1 and CXA_DTA = "
        "(select max(CXA_DTA) from CAIXA d where d.CXA_EMP = 1 and d.CXA_FIL = c.CXA_FIL) "
        "group by CXA_FIL, CXA_DTA");
    days.open();
    for (; !days.eof(); days.next()) {
      lastCash[static_cast<int>(days.field("CXA_FIL").asInteger())] = {days.field("CXA_DTA").asDateTime(),
                                                                       static_cast<int>(days.field("PER").asInteger())};
    }
  }

  // People: 40 ordinary shape customers, then the odd ones.
  std::vector<std::int64_t> people;
  for (std::int64_t i = 0; i < 40; ++i) {
    auto code = kShapeCustomers + i;
    fixture.addCustomer(code, i % 3 == 0 ? "J" : "F", "SHAPE" + std::to_string(seed) + "-" + std::to_string(i),
                        1 + pick(5));
    people.push_back(code);
  }
  auto twin = kShapeCustomers + 100;  // shares type and number with shape customer 0
  fixture.addCustomer(twin, "J", "SHAPE" + std::to_string(seed) + "-0", 2);
  people.push_back(twin);
  fixture.add(Colaborador{.cod = kShapeCustomers + 101, .tip = "F", .inf = "SEM-CLIENTE"});
  people.push_back(kShapeCustomers + 101);
  fixture.add(Colaborador{.cod = kShapeCustomers + 102, .tip = "F", .inf = "OUTRA-EMPRESA"});
  fixture.add(Cliente{.emp = 2, .col = kShapeCustomers + 102, .ctf = 1});
  people.push_back(kShapeCustomers + 102);
  fixture.add(Colaborador{.cod = kShapeCustomers + 103, .tip = "F", .inf = "SEM-CATEGORIA"});
  fixture.add(Cliente{.col = kShapeCustomers + 103, .ctf = std::nullopt});
  people.push_back(kShapeCustomers + 103);
  fixture.add(Colaborador{.cod = kShapeCustomers + 104, .tip = "F", .inf = "CATEGORIA-AUSENTE"});
  fixture.add(Cliente{.col = kShapeCustomers + 104, .ctf = 9999});
  people.push_back(kShapeCustomers + 104);
  fixture.add(Colaborador{.cod = kShapeCustomers + 105, .tip = "F", .inf = "DUAS-EMPRESAS"});
  fixture.add(Cliente{.col = kShapeCustomers + 105, .ctf = 1});
  fixture.add(Cliente{.emp = 2, .col = kShapeCustomers + 105, .ctf = 2});
  people.push_back(kShapeCustomers + 105);
  fixture.addCustomer(kShapeCustomers + 106, "F", "COM'ASPAS", 3);
  people.push_back(kShapeCustomers + 106);
  // Demo customers get shape rows too, on top of their ordinary ones.
  for (std::int64_t code : {1, 2, 3, 17, 500}) people.push_back(code);

  std::int64_t movement = kShapeMovements;
  std::int64_t document = kShapeMovements;
  for (auto person : people) {
    for (int row = 0; row < 24; ++row) {
      int branch = 1 + pick(branches + 2);
      auto cash = lastCash.count(branch) ? lastCash[branch] : std::pair{daysFromToday(-3), 1};
      Receber receivable{.fil = branch, .mcx = ++movement, .col = person};
      switch (pick(6)) {
        case 0:
          receivable.dta = cash.first;
          receivable.per = std::max(1, cash.second - 1);
          break;
        case 1:
          receivable.dta = cash.first;
          receivable.per = cash.second;
          break;
        case 2:
          receivable.dta = cash.first;
          receivable.per = cash.second + 1;
          break;
        case 3:
          receivable.dta = plusDaysOf(cash.first, -1);
          break;
        case 4:
          receivable.dta = plusDaysOf(cash.first, 1);
          break;
        default:
          receivable.dta = daysFromToday(-200 + pick(230));
          break;
      }
      if (receivable.dta.epochDays() > daysFromToday(0).epochDays()) receivable.dta = daysFromToday(0);
      receivable.ctl = pick(3) == 0 ? 2 : 1;
      if (pick(3) == 0) receivable.guid = static_cast<std::int64_t>(movement);
      receivable.dtv = daysFromToday(std::array{-40, -6, -5, -1, 0, 1, 5, 30}[static_cast<std::size_t>(pick(8))]);
      if (pick(4) == 0) receivable.dpr = daysFromToday(-3 + pick(10));
      if (pick(4) != 0) receivable.dte = plusDaysOf(receivable.dta, 0);
      receivable.vlr = Money::fromScaled(1000 + pick(90000), 2);
      switch (pick(4)) {
        case 0:
          receivable.vtp = receivable.vlr;
          break;  // paid
        case 1:
          receivable.vtp = Money::fromScaled(receivable.vlr.units() / 200, 2);
          break;  // part paid
        case 2:
          receivable.vtp = receivable.vlr + Money::fromScaled(1, 2);
          break;  // overpaid
        default:
          break;  // open
      }
      receivable.sld = receivable.vlr - receivable.vtp;
      if (pick(12) == 0) receivable.emp = 2;
      fixture.add(receivable);
    }
    for (int row = 0; row < 10; ++row) {
      Cheque cheque{.fil = 1 + pick(branches + 1), .cod = ++document, .col = person};
      cheque.vlr = Money::fromScaled(500 + pick(50000), 2);
      cheque.sts = 1 + pick(7);
      cheque.dtv = daysFromToday(-9 + pick(12));
      if (pick(3) == 0) cheque.dpr = daysFromToday(-7 + pick(6));
      if (pick(3) == 0) cheque.ddv = daysFromToday(-pick(20));
      if (pick(3) == 0) cheque.dac = daysFromToday(-pick(10));
      if (pick(12) == 0) cheque.emp = 2;
      fixture.add(cheque);
    }
    for (int row = 0; row < 4; ++row) {
      EstoqueTerceiros goods{.fil = 1 + pick(branches + 1), .cod = ++document, .col = person};
      goods.qtd = std::array{Money::fromScaled(0, 0), Money::fromScaled(3, 0), Money::fromScaled(1250, 3),
                             Money::fromScaled(-1, 0)}[static_cast<std::size_t>(pick(4))];
      goods.pru = Money::fromScaled(10000 + pick(900000), 4);
      if (pick(3) == 0) goods.pop = pick(1000);
      if (pick(12) == 0) goods.emp = 2;
      fixture.add(goods);
    }
  }
  // One customer with something open on every branch (of both companies),
  // a different kind of document leading on each, and one whose documents
  // are all settled: the balance by branch answers a row per active branch
  // for the first and none for the second.
  const auto everywhere = kShapeCustomers + 107;
  fixture.addCustomer(everywhere, "F", "TODAS-FILIAIS" + std::to_string(seed), 1);
  const auto settled = kShapeCustomers + 108;
  fixture.addCustomer(settled, "F", "QUITADO" + std::to_string(seed), 1);
  for (int emp = 1; emp <= 2; ++emp) {
    for (int branch = 1; branch <= branches + 1; ++branch) {
      const int kinds = branch % 4;  // 0: all three; 1: receivable; 2: cheque; 3: consignment
      const auto open = Money::fromScaled(100 + branch, 2);
      if (kinds == 0 || kinds == 1) {
        fixture.add(Receber{.emp = emp,
                            .fil = branch,
                            .dta = daysFromToday(-20),
                            .mcx = ++movement,
                            .col = everywhere,
                            .dtv = daysFromToday(-5),
                            .vlr = open,
                            .sld = open});
      }
      if (kinds == 0 || kinds == 2) {
        fixture.add(Cheque{.emp = emp,
                           .fil = branch,
                           .cod = ++document,
                           .col = everywhere,
                           .vlr = open,
                           .sts = 1,
                           .dtv = daysFromToday(10)});
      }
      if (kinds == 0 || kinds == 3) {
        fixture.add(EstoqueTerceiros{.emp = emp,
                                     .fil = branch,
                                     .cod = ++document,
                                     .col = everywhere,
                                     .qtd = Money::fromScaled(1250, 3),
                                     .pru = Money::fromScaled(33333, 4)});
      }
      const auto paid = Money::fromScaled(500, 2);
      fixture.add(Receber{.emp = emp,
                          .fil = branch,
                          .dta = daysFromToday(-20),
                          .mcx = ++movement,
                          .col = settled,
                          .dtv = daysFromToday(-5),
                          .vlr = paid,
                          .vtp = paid});
      fixture.add(Cheque{.emp = emp,
                         .fil = branch,
                         .cod = ++document,
                         .col = settled,
                         .vlr = paid,
                         .sts = 7,
                         .dtv = daysFromToday(-30)});
      fixture.add(EstoqueTerceiros{.emp = emp,
                                   .fil = branch,
                                   .cod = ++document,
                                   .col = settled,
                                   .qtd = Money::fromScaled(2, 0),
                                   .pru = Money::fromScaled(10000, 4),
                                   .pop = 1});
    }
  }

  // Ten cash days per branch instead of ninety: the last day and period are
  // what the statements look for, and every statement that reads them walks
  // a branch's cash days, once per customer here.
  Query shorter(connection);
  shorter.setSql("delete from CAIXA where CXA_DTA < dateadd(-10 day to current_date)");
  shorter.execute();
  connection.commit();
}

struct ReferencePair {
  std::string name;
  Query reference;
  Query product;
  ReferencePair(Connection& connection, std::string statement)
      : name(std::move(statement)), reference(connection), product(connection) {}
};

class ErpStatementEquivalenceTest : public ErpServerTest, public ::testing::WithParamInterface<std::uint64_t> {};

TEST_P(ErpStatementEquivalenceTest, EveryCustomerGetsTheReferenceRows) {
  DemoOptions demo;
  demo.seed = GetParam();
  demo.today = daysFromToday(0);
  // 2,000 customers with few movements each: the original branch filter reads
  // every receivable of every branch for each customer, so the movements are
  // what makes this test slow; the shape rows bring the variety.
  demo.scale = DemoScale{}.scaledBy(0.02);
  demo.scale.receivables = 5'000;
  demo.scale.cheques = 1'000;
  demo.scale.consignments = 400;
  generateDemoData(connection(), demo);
  addEveryShape(connection(), demo.seed, demo.scale.branches);

  std::vector<Customer> customers;
  {
    Query people(connection());
    people.setSql("select distinct COL_TIP, COL_INF from COLABORADOR");
    people.open();
    for (; !people.eof(); people.next()) {
      customers.push_back({people.field("COL_TIP").asText(), people.field("COL_INF").asText()});
    }
  }
  ASSERT_GE(customers.size(), 2000u);
  // Absent customers: unknown numbers, a known number with the other type, blanks, nothing.
  auto known = customers.front();
  for (Customer absent : {Customer{"F", "00000000000"}, Customer{known.tipo == "F" ? "J" : "F", known.inscricao},
                          Customer{"F", "   "}, Customer{"", ""}, Customer{"X", "COM'ASPAS"}}) {
    customers.push_back(absent);
  }

  // The statements that read, one prepared pair each; the two updates are
  // sent as the reference has them.
  auto product = erp::everyErpStatement(kTipoMark, kInscricaoMark);
  auto reference = reference::everyErpStatement(kTipoMark, kInscricaoMark);
  ASSERT_EQ(product.size(), reference.size());
  std::vector<std::unique_ptr<ReferencePair>> pairs;
  for (std::size_t i = 0; i < product.size(); ++i) {
    ASSERT_EQ(product[i].name, reference[i].name);
    if (product[i].text.starts_with("update ")) {
      EXPECT_EQ(product[i].text, reference[i].text) << product[i].name;
      continue;
    }
    auto pair = std::make_unique<ReferencePair>(connection(), product[i].name);
    pair->reference.setSql(withParameters(reference[i].text));
    pair->product.setSql(withParameters(product[i].text));
    pairs.push_back(std::move(pair));
  }

  auto run = [](Query& query, const Customer& customer, bool parameters) {
    query.close();
    if (parameters && query.sql().find(":TIPO") != std::string::npos) {
      query.setText("TIPO", customer.tipo);
      query.setText("INSCRICAO", customer.inscricao);
    }
    query.open();
    return rowsOf(query);
  };

  const std::size_t existing = customers.size() - 5;  // the absent ones come last
  connection().startTransaction();                    // one snapshot for both forms
  int differences = 0;
  std::size_t rows = 0;
  // How the balance by branch was exercised: most branches in one answer,
  // and existing customers answered no branch.
  std::size_t mostBranches = 0;
  std::size_t withoutBranches = 0;
  for (std::size_t c = 0; c < customers.size() && differences < 10; ++c) {
    const auto& customer = customers[c];
    bool odd = customer.inscricao.find_first_not_of("0123456789") != std::string::npos;
    bool sample = c % 97 == 0 || c + 5 >= customers.size() || odd;
    for (auto& pair : pairs) {
      // Statements that do not name the customer answer the same for all.
      if (!sample && pair->product.sql().find(":TIPO") == std::string::npos) continue;
      auto expected = run(pair->reference, customer, true);
      auto actual = run(pair->product, customer, true);
      rows += expected.size() - 1;
      if (pair->name == "branch balance") {
        mostBranches = std::max(mostBranches, expected.size() - 1);
        if (c < existing && expected.size() == 1) ++withoutBranches;
      }
      if (actual != expected) {
        ++differences;
        ADD_FAILURE() << pair->name << " for " << customer.tipo << " " << customer.inscricao << ":\n reference "
                      << ::testing::PrintToString(expected) << "\n product   " << ::testing::PrintToString(actual);
      }
    }
    // A sample (and every absent or odd customer) also as the texts are sent.
    if (sample) {
      auto sentProduct = erp::everyErpStatement(customer.tipo, customer.inscricao);
      auto sentReference = reference::everyErpStatement(customer.tipo, customer.inscricao);
      for (std::size_t i = 0; i < sentProduct.size(); ++i) {
        if (sentProduct[i].text.starts_with("update ")) continue;
        Query first(connection());
        first.setSql(sentReference[i].text);
        Query second(connection());
        second.setSql(sentProduct[i].text);
        auto expected = run(first, customer, false);
        auto actual = run(second, customer, false);
        if (actual != expected) {
          ++differences;
          ADD_FAILURE() << sentProduct[i].name << " as sent for " << customer.tipo << " " << customer.inscricao;
        }
      }
    }
  }
  connection().commit();
  // The comparison saw rows with something in them, not only empty answers.
  EXPECT_GT(rows, customers.size() * 4);
  // Every active branch of company 1 (the demo's but the closed one, and the new one).
  EXPECT_EQ(mostBranches, static_cast<std::size_t>(demo.scale.branches));
  EXPECT_GT(withoutBranches, 0u);
  EXPECT_GT(firstRowInteger(connection(), "select count(*) as N from RECEBER where REC_COL >= 900000"), 1000);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ErpStatementEquivalenceTest, ::testing::Values(1u, 2u, 3u));

}  // namespace
}  // namespace korvo::erp_testing

/*
 * Fills the tables of an ERP database with generated rows, one table after another.
 * generateDemoData checks the scale and hands over to DemoWriter, whose run() calls the steps in a
 * fixed order. Branches and categories go row by row through ErpFixture, while the larger tables
 * go through BatchedInsert, with a Batch around it that splits the load into transactions. The
 * steps share one random generator, so an added, dropped or moved draw changes the rows that come
 * after it. demoCustomer reads one person back once the load is done.
 */
#include "tests/erp/demo_data.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/error.h"
#include "platform/firebird/query.h"
#include "tests/erp/batched_insert.h"
#include "tests/erp/demo_identity.h"
#include "tests/erp/erp_fixture.h"

namespace korvo::erp_testing {

using platform::firebird::Connection;
using platform::firebird::Query;

namespace {

using Value = BatchedInsert::Value;

constexpr std::int64_t kMillisecondsPerDay = 86'400'000;
// Counts calls of rowDone, not table rows: a step that adds to two tables per call commits twice
// as many rows at a time.
constexpr std::int64_t kRowsPerCommit = 20'000;
constexpr int kCashDays = 90;

// Counts in days and only then converts to milliseconds; a negative count goes back in time.
DateTime plusDays(const DateTime& day, std::int64_t days) {
  return DateTime::fromEpochMilliseconds((day.epochDays() + days) * kMillisecondsPerDay);
}

// Two implied decimals: 12345 becomes 123.45.
Money cents(std::int64_t value) { return Money::fromScaled(value, 2); }

// Commits every so many rows, so that a large load is neither one huge
// transaction nor a commit per row.
class Batch {
 public:
  // The transaction is open from here on, so a Batch has to be made before the first row is sent.
  explicit Batch(Connection& connection) : connection_(connection) { connection_.startTransaction(); }
  // Reached with an open transaction when a step throws before finish(). Only the rows since the
  // last commit are undone; blocks committed earlier stay in the database.
  ~Batch() {
    if (connection_.inTransaction()) connection_.rollback();
  }
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

  // Sends the inserters' pending rows before every commit.
  template <typename... Inserts>
  void rowDone(Inserts&... inserts) {
    // The counter goes up first, so the first commit comes with the 20,000th call and not with the
    // first one.
    if (++rows_ % kRowsPerCommit == 0) {
      (inserts.flush(), ...);
      connection_.commit();
      // The next transaction begins at once, so that the rows still to come are again covered by a
      // commit or by the destructor's rollback.
      connection_.startTransaction();
    }
  }
  // Has to be the last call on a Batch. It leaves no transaction open, so the destructor has
  // nothing to undo and the next step can start its own.
  template <typename... Inserts>
  void finish(Inserts&... inserts) {
    (inserts.flush(), ...);
    connection_.commit();
  }

 private:
  Connection& connection_;
  std::int64_t rows_ = 0;
};

// Customers with more business come up more often: the square of a uniform
// draw leans towards the low codes.
std::int64_t someCustomer(DemoRandom& random, std::int64_t customers) {
  // The shift keeps the upper 53 bits, as many as a double holds exactly, so u lies in [0, 1).
  // With 100,000 customers u = 0.5 gives code 25,001: half of the draws fall on the first quarter
  // of the codes. The min below keeps the code in range even if the product rounds up, and needs
  // at least one customer.
  double u = static_cast<double>(random.next() >> 11) / static_cast<double>(1ull << 53);
  return 1 + std::min(customers - 1, static_cast<std::int64_t>(u * u * static_cast<double>(customers)));
}

// Holds one run's state. It keeps references to the connection and the options, so both must
// outlive it; generateDemoData uses it as a temporary within one statement.
class DemoWriter {
 public:
  DemoWriter(Connection& connection, const DemoOptions& options)
      : connection_(connection), options_(options), scale_(options.scale), random_(options.seed) {}

  // The order is part of the result, because the steps take their numbers from the same generator.
  // The index statistics come last, since they have to be computed from the filled tables.
  void run() {
    branches();
    cashDays();
    categories();
    customers();
    receivables();
    cheques();
    consignments();
    indexStatistics();
  }

 private:
  void announce(std::string_view table, std::int64_t rows) {
    // The callback is optional, and calling an empty std::function would throw.
    if (options_.progress) options_.progress(table, rows);
  }

  void branches() {
    announce("FILIAL", scale_.branches);
    ErpFixture fixture(connection_);
    for (int code = 1; code <= scale_.branches; ++code) {
      // cityName counts from zero and starts over after its 20 cities, so branch 21 would carry
      // the name of branch 1 again.
      Filial row{.cod = code, .nom = "Loja " + cityName(code - 1)};
      // Two branches without a licence and one closed, as real chains have.
      if (code % 9 == 0) row.sen.reset();
      // With the default 20 branches this hits code 17, and the line above hits 9 and 18. A run
      // with fewer than nine branches has neither case.
      if (code % 17 == 0) row.sit = "I";
      fixture.add(row);
    }
  }

  void cashDays() {
    announce("CAIXA", static_cast<std::int64_t>(scale_.branches) * kCashDays);
    Batch batch(connection_);
    BatchedInsert insert(connection_, "CAIXA",
                         {{"CXA_EMP", "smallint"},
                          {"CXA_FIL", "smallint"},
                          {"CXA_DTA", "date"},
                          {"CXA_PER", "smallint"},
                          {"CXA_SIT", "char(1)"}});
    for (int branch = 1; branch <= scale_.branches; ++branch) {
      // The last cash day of each branch lies a little before today.
      auto lastDay = random_.between(1, 4);
      // Exactly kCashDays days, oldest first: with lastDay = 3, back runs from 92 down to 3.
      for (std::int64_t back = kCashDays + lastDay - 1; back >= lastDay; --back) {
        // One row per period, so a branch ends up with 90 to 270 rows.
        auto periods = random_.between(1, 3);
        for (std::int64_t period = 1; period <= periods; ++period) {
          insert.add({1, branch, plusDays(options_.today, -back), period, "F"});
          batch.rowDone(insert);
        }
      }
    }
    batch.finish(insert);
  }

  void categories() {
    announce("CATEGORIAFINANCEIRA", scale_.categories);
    ErpFixture fixture(connection_);
    for (int code = 1; code <= scale_.categories; ++code) {
      CategoriaFinanceira row{.cod = code, .nom = categoryName(code - 1)};
      row.ape = "CAT" + std::to_string(code);
      row.ckl = random_.percent(70) ? "S" : "N";
      // Limits from 500.00 to 20,000.00 in steps of 100.00: the draw 5 becomes 50,000 cents.
      row.lim = cents(random_.between(5, 200) * 10000);
      row.ckd = random_.percent(60) ? "S" : "N";
      // One of 0, 5, 10 or 15.
      row.dia = static_cast<int>(random_.between(0, 3) * 5);
      // Tied to the code and not to a draw, so exactly one category has "S" whatever the seed.
      row.pad = code == 1 ? "S" : "N";
      row.bcs = random_.percent(20) ? "S" : "N";
      row.lcr = random_.percent(50) ? "S" : "N";
      row.lcc = random_.percent(30) ? "S" : "N";
      row.lcvc = random_.percent(10) ? "S" : "N";
      fixture.add(row);
    }
  }

  void customers() {
    announce("COLABORADOR, CLIENTE", scale_.customers);
    Batch batch(connection_);
    BatchedInsert person(connection_, "COLABORADOR",
                         {{"COL_COD", "integer"},
                          {"COL_TIP", "char(1)"},
                          {"COL_INF", "varchar(18)"},
                          {"COL_NOM", "varchar(60)"},
                          {"COL_CID", "varchar(40)"},
                          {"COL_UF", "char(2)"},
                          {"COL_DTC", "date"}});
    BatchedInsert customer(connection_, "CLIENTE",
                           {{"CLI_EMP", "smallint"},
                            {"CLI_COL", "integer"},
                            {"CLI_CTF", "integer"},
                            {"CLI_LIM", "numeric(15,2)"},
                            {"CLI_DTC", "date"}});
    for (std::int64_t code = 1; code <= scale_.customers; ++code) {
      // Decided once per person, because the type letter, the kind of registration number and the
      // kind of name have to agree.
      bool company = random_.percent(15);
      // Both rows of a customer carry this same date.
      auto since = plusDays(options_.today, -random_.between(30, 3650));
      auto inscricao = company ? cnpj(random_) : cpf(random_);
      auto name = company ? companyName(random_) : personName(random_);
      person.add({code, company ? "J" : "F", inscricao, name, cityName(static_cast<int>(random_.between(0, 19))), "SP",
                  since});
      // Two draws in one braced list are fine: its elements are evaluated left to right, so the
      // category is drawn before the limit with every compiler. The arguments of an ordinary call
      // have no such fixed order, and the rows could then differ between builds.
      customer.add({1, code, random_.between(1, scale_.categories), cents(random_.between(0, 50) * 10000), since});
      // Called once per pair, after both adds, so a commit never separates a person from the
      // matching CLIENTE row.
      batch.rowDone(person, customer);
    }
    batch.finish(person, customer);
  }

  void receivables() {
    announce("RECEBER", scale_.receivables);
    Batch batch(connection_);
    BatchedInsert insert(connection_, "RECEBER",
                         {{"REC_EMP", "smallint"},
                          {"REC_FIL", "smallint"},
                          {"REC_DTA", "date"},
                          {"REC_PER", "smallint"},
                          {"REC_MCX", "integer"},
                          {"REC_PAR", "smallint"},
                          {"REC_COL", "integer"},
                          {"REC_DTE", "date"},
                          {"REC_DTV", "date"},
                          {"REC_DPR", "date"},
                          {"REC_VLR", "numeric(15,2)"},
                          {"REC_VTP", "numeric(15,2)"},
                          {"REC_SLD", "numeric(15,2)"},
                          {"REC_CTL", "smallint"},
                          {"REC_GUID", "integer"}});
    // Counts rows, while movement counts sales; the loop ends on rows, so the number of sales
    // depends on the draws.
    std::int64_t written = 0;
    std::int64_t movement = 0;
    std::int64_t guid = 0;
    while (written < scale_.receivables) {
      // One sale on credit: its instalments share branch, cash day and movement.
      ++movement;
      // The first three sales go to customer 1 without a draw. Even a scale of a single receivable
      // therefore gives that customer a row.
      auto customer = movement <= 3 ? 1 : someCustomer(random_, scale_.customers);
      auto branch = random_.between(1, scale_.branches);
      auto saleDay = plusDays(options_.today, -random_.between(0, 720));
      auto period = random_.between(1, 3);
      // The last sale is cut short to meet the requested total exactly: with two rows left, a draw
      // of 5 yields two instalments.
      auto instalments = std::min<std::int64_t>(random_.between(1, 6), scale_.receivables - written);
      // Drawn per sale, outside the instalment loop, so that all instalments of a sale agree on
      // it.
      bool credit = random_.percent(70);
      bool control2 = random_.percent(10);
      for (std::int64_t instalment = 1; instalment <= instalments; ++instalment) {
        // Sales reach back 720 days and have up to six instalments, so due dates run from 690 days
        // before today to 180 days after.
        auto due = plusDays(saleDay, 30 * instalment);
        auto value = random_.between(2000, 80000);
        // Positive once the due day has passed. For a sale 100 days ago, the first instalment is
        // 70 days late (92 percent), the second 40 and the third 10 days late (40 percent), and
        // the fourth is due in 20 days (5 percent).
        auto daysPastDue = options_.today.epochDays() - due.epochDays();
        // Most instalments due long ago are paid; recent ones mostly open.
        auto paidChance = daysPastDue > 60 ? 92 : daysPastDue > 0 ? 40 : 5;
        // Paid in full, or else in one case of ten by half, or not at all. Halving rounds down to
        // a whole cent: of 2,001 cents 1,000 are paid, and the balance, taken by subtraction, is
        // 1,001, so the two still add up.
        std::int64_t paid = random_.percent(static_cast<int>(paidChance)) ? value : random_.percent(10) ? value / 2 : 0;
        Value prorrogation;
        if (random_.percent(5)) prorrogation = plusDays(due, random_.between(5, 30));
        Value cloudId;
        // The number only advances for rows that get one, so the ids run from 1 without gaps.
        if (random_.percent(30)) cloudId = ++guid;
        insert.add({1, branch, saleDay, period, movement, instalment, customer, credit ? Value(saleDay) : Value(), due,
                    prorrogation, cents(value), cents(paid), cents(value - paid), control2 ? 2 : 1, cloudId});
        batch.rowDone(insert);
        ++written;
      }
    }
    batch.finish(insert);
  }

  void cheques() {
    announce("CHEQUE", scale_.cheques);
    Batch batch(connection_);
    BatchedInsert insert(connection_, "CHEQUE",
                         {{"CHQ_EMP", "smallint"},
                          {"CHQ_FIL", "smallint"},
                          {"CHQ_COD", "integer"},
                          {"CHQ_COL", "integer"},
                          {"CHQ_BCO", "smallint"},
                          {"CHQ_AGE", "varchar(6)"},
                          {"CHQ_CTA", "varchar(15)"},
                          {"CHQ_NUM", "varchar(10)"},
                          {"CHQ_VLR", "numeric(15,2)"},
                          {"CHQ_STS", "smallint"},
                          {"CHQ_DTE", "date"},
                          {"CHQ_DTV", "date"},
                          {"CHQ_DPR", "date"},
                          {"CHQ_DDV", "date"},
                          {"CHQ_DAC", "date"}});
    // A position is drawn, not a status, so repeats act as weights of 5 percent each: 7 comes up
    // in 30 percent of the cheques, 2 in 25, 1 in 15, 3 and 6 in 10 each, 4 and 5 in 5 each.
    constexpr std::array<int, 20> kStatusMix{1, 1, 1, 2, 2, 2, 2, 2, 7, 7, 7, 7, 7, 7, 3, 3, 4, 5, 6, 6};
    for (std::int64_t code = 1; code <= scale_.cheques; ++code) {
      auto status = kStatusMix[static_cast<std::size_t>(random_.between(0, kStatusMix.size() - 1))];
      auto issued = plusDays(options_.today, -random_.between(0, 365));
      auto due = plusDays(issued, random_.between(0, 90));
      auto branch = random_.between(1, scale_.branches);
      // The first two cheques belong to customer 1, whatever the draws say.
      auto customer = code <= 2 ? 1 : someCustomer(random_, scale_.customers);
      auto bank = random_.between(1, 999);
      auto agency = std::to_string(random_.between(1000, 9999));
      auto account = std::to_string(random_.between(10000, 999999)) + "-" + std::to_string(random_.between(0, 9));
      auto number = std::to_string(random_.between(100000, 999999));
      auto value = cents(random_.between(5000, 300000));
      Value represented;
      // The optional dates hang on the status; where no condition holds, the Value stays at
      // std::monostate.
      if (status == 5) represented = plusDays(due, random_.between(3, 20));
      Value returnedOn;
      // Status 3 has this date without exception, status 5 in about half of the cases. The percent
      // draw happens for status 5 alone.
      if (status == 3 || (status == 5 && random_.percent(50))) returnedOn = plusDays(due, random_.between(2, 6));
      Value settledOn;
      // At least 10 days after the due date, while returnedOn is at most 6, so this date is later
      // than the return.
      if (status == 3 && random_.percent(40)) settledOn = plusDays(due, random_.between(10, 60));
      insert.add({1, branch, code, customer, bank, agency, account, number, value, status, issued, due, represented,
                  returnedOn, settledOn});
      batch.rowDone(insert);
    }
    batch.finish(insert);
  }

  void consignments() {
    announce("ESTOQUETERCEIROS", scale_.consignments);
    Batch batch(connection_);
    BatchedInsert insert(connection_, "ESTOQUETERCEIROS",
                         {{"ETE_EMP", "smallint"},
                          {"ETE_FIL", "smallint"},
                          {"ETE_COD", "integer"},
                          {"ETE_COL", "integer"},
                          {"ETE_PRO", "integer"},
                          {"ETE_DTA", "date"},
                          {"ETE_QTD", "numeric(15,3)"},
                          {"ETE_PRU", "numeric(15,4)"},
                          {"ETE_POP", "integer"}});
    for (std::int64_t code = 1; code <= scale_.consignments; ++code) {
      auto branch = random_.between(1, scale_.branches);
      auto customer = code <= 2 ? 1 : someCustomer(random_, scale_.customers);
      auto product = random_.between(1, 20000);
      auto day = plusDays(options_.today, -random_.between(0, 180));
      // Whole pieces mostly, sometimes by weight or length.
      auto quantity = random_.percent(80) ? Money::fromScaled(random_.between(1, 5), 0)
                                          : Money::fromScaled(random_.between(100, 5000), 3);
      // Four decimals, as in the column: 0.5000 to 200.0000.
      auto price = Money::fromScaled(random_.between(5000, 2000000), 4);
      Value settledBy;
      if (random_.percent(40)) settledBy = random_.between(1, 900000);
      insert.add({1, branch, code, customer, product, day, quantity, price, settledBy});
      batch.rowDone(insert);
    }
    batch.finish(insert);
  }

  // The indexes were made on empty tables; without fresh selectivities the
  // optimizer would scan whole tables for one customer.
  void indexStatistics() {
    announce("index statistics", 0);
    Query indexes(connection_);
    // A missing system flag counts as 0, so such indexes are included. Firebird pads the name with
    // blanks to a fixed width, and without trim they would end up inside the quoted name below.
    indexes.setSql("select trim(RDB$INDEX_NAME) as NAME from RDB$INDICES where coalesce(RDB$SYSTEM_FLAG, 0) = 0");
    indexes.open();
    // A second query, because the first one still has its cursor open while the statements run.
    Query recompute(connection_);
    for (; !indexes.eof(); indexes.next()) {
      // An identifier can't be passed as a parameter, so the name becomes part of the text. The
      // quotes keep its exact case.
      recompute.setSql("set statistics index \"" + indexes.field("NAME").asText() + "\"");
      recompute.execute();
    }
  }

  Connection& connection_;
  const DemoOptions& options_;
  DemoScale scale_;
  // The only source of randomness, seeded once and shared by the steps.
  DemoRandom random_;
};

// Rounds to the nearest whole number, then lifts zero to one: 50,000 at 0.0006 gives 30, and
// 100,000 at 1e-9 gives 1.
std::int64_t scaled(std::int64_t count, double factor) {
  return std::max<std::int64_t>(1, std::llround(static_cast<double>(count) * factor));
}

}  // namespace

// Starts from a copy, which is how branches and categories keep their values.
DemoScale DemoScale::scaledBy(double factor) const {
  DemoScale result = *this;
  result.customers = scaled(customers, factor);
  result.receivables = scaled(receivables, factor);
  result.cheques = scaled(cheques, factor);
  result.consignments = scaled(consignments, factor);
  return result;
}

void generateDemoData(Connection& connection, const DemoOptions& options) {
  // Checked before anything is written. The steps draw codes between 1 and these counts, and an
  // upper bound of 0 would make DemoRandom::between divide by zero. The other counts may be zero:
  // their loops then write nothing.
  if (options.scale.branches < 1 || options.scale.categories < 1 || options.scale.customers < 1) {
    throw Error("The demo data needs at least one branch, category and customer");
  }
  DemoWriter(connection, options).run();
}

DemoCustomer demoCustomer(Connection& connection, std::int64_t code) {
  Query query(connection);
  query.setSql("select COL_TIP, COL_INF, COL_NOM from COLABORADOR where COL_COD = :COD");
  query.setInteger("COD", code);
  query.open();
  // Being at the end right after open() means that no row matched.
  if (query.eof()) throw Error("The demo database has no customer " + std::to_string(code));
  return {query.field("COL_TIP").asText(), query.field("COL_INF").asText(), query.field("COL_NOM").asText()};
}

}  // namespace korvo::erp_testing

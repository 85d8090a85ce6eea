/*
 * Turns row structs into parameterised INSERT statements and runs them on the fixture's
 * connection. Each add overload hands insertRow a table, a prefix, a blank-separated column list
 * and the struct's members. insertRow pairs names with values by position alone, and ColumnValue
 * picks the setter that suits each member's type. A change to a struct therefore has to reach both
 * lists of its add, in the same order.
 */
#include "tests/erp/erp_fixture.h"

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/firebird/query.h"

namespace korvo::erp_testing {

using platform::firebird::Query;

namespace {

constexpr std::int64_t kMillisecondsPerDay = 86'400'000;

// The value of one column of a row; an empty optional is SQL null. Implicit,
// so that a row's members can be listed as they are.
class ColumnValue {
 public:
  // Takes the plain int members too, such as emp or par, which widen to 64 bits.
  ColumnValue(std::int64_t value) : value_(value) {}
  ColumnValue(std::string value) : value_(std::move(value)) {}
  ColumnValue(Money value) : value_(value) {}
  ColumnValue(DateTime value) : value_(value) {}
  template <typename T>
  ColumnValue(const std::optional<T>& value) {
    // An empty optional leaves value_ on its first alternative, std::monostate, which bind sends
    // as null. That alternative has to stay first in the variant for this to hold.
    if (value) value_ = *value;
  }

  void bind(Query& query, std::string_view parameter) const {
    std::visit(
        [&](const auto& value) {
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, std::monostate>) {
            query.setNull(parameter);
          } else if constexpr (std::is_same_v<T, std::int64_t>) {
            query.setInteger(parameter, value);
          } else if constexpr (std::is_same_v<T, std::string>) {
            query.setText(parameter, value);
          } else if constexpr (std::is_same_v<T, Money>) {
            query.setMoney(parameter, value);
          } else {
            // DateTime is the one alternative left here. A type added to the variant would land in
            // this branch too, unless it gets its own.
            query.setDateTime(parameter, value);
          }
        },
        value_);
  }

 private:
  std::variant<std::monostate, std::int64_t, std::string, Money, DateTime> value_;
};

// Inserts one row into `table`: `columns` names them without the table's
// prefix, blank-separated, in the order of `values`, and each name is its
// parameter's too: "insert into T (P_A, P_B) values (:A, :B)".
void insertRow(platform::firebird::Connection& connection, std::string_view table, std::string_view prefix,
               std::string_view columns, std::initializer_list<ColumnValue> values) {
  std::vector<std::string_view> names;
  // For "COD NOM" the first pass finds the blank at 3 and takes COD; the second starts at 4, finds
  // none, and std::min turns npos into the length 7, giving NOM. Names must be separated by
  // exactly one blank, as a double blank would yield an empty name.
  for (std::size_t start = 0, end; start < columns.size(); start = end + 1) {
    end = std::min(columns.find(' ', start), columns.size());
    names.push_back(columns.substr(start, end - start));
  }
  // Equal counts keep the binding loop below from running past the end of values. Two entries
  // swapped in one list are not noticed here.
  if (names.size() != values.size()) {
    throw std::logic_error("insert into " + std::string(table) + ": columns and values differ in number");
  }
  std::string columnList;
  std::string parameterList;
  for (const auto name : names) {
    // Chosen before either list grows, so one test serves both: empty for the first name, a comma
    // for the rest.
    const std::string_view separator = columnList.empty() ? "" : ", ";
    columnList.append(separator).append(prefix).append("_").append(name);
    parameterList.append(separator).append(":").append(name);
  }
  Query insert(connection);
  insert.setSql("insert into " + std::string(table) + " (" + columnList + ") values (" + parameterList + ")");
  auto value = values.begin();
  for (const auto name : names) (value++)->bind(insert, name);
  insert.execute();
}

}  // namespace

DateTime daysFromToday(int days) {
  // Whole days are shifted before going back to milliseconds, so the result carries no time of
  // day.
  return DateTime::fromEpochMilliseconds((DateTime::now().epochDays() + days) * kMillisecondsPerDay);
}

Money money(std::string_view decimal) { return Money::parse(decimal); }

void ErpFixture::add(const Filial& row) {
  insertRow(connection_, "FILIAL", "FIL", "EMP COD NOM SEN SIT", {row.emp, row.cod, row.nom, row.sen, row.sit});
}

void ErpFixture::add(const Caixa& row) {
  insertRow(connection_, "CAIXA", "CXA", "EMP FIL DTA PER", {row.emp, row.fil, row.dta, row.per});
}

void ErpFixture::add(const Colaborador& row) {
  insertRow(connection_, "COLABORADOR", "COL", "COD TIP INF NOM", {row.cod, row.tip, row.inf, row.nom});
}

void ErpFixture::add(const Cliente& row) {
  insertRow(connection_, "CLIENTE", "CLI", "EMP COL CTF", {row.emp, row.col, row.ctf});
}

void ErpFixture::add(const CategoriaFinanceira& row) {
  insertRow(connection_, "CATEGORIAFINANCEIRA", "CTF", "EMP COD NOM APE CKL LIM CKD DIA PAD BCS LCR LCC LCVC",
            {row.emp, row.cod, row.nom, row.ape, row.ckl, row.lim, row.ckd, row.dia, row.pad, row.bcs, row.lcr, row.lcc,
             row.lcvc});
}

void ErpFixture::add(const Receber& row) {
  // DTE, DPR and GUID come from optionals and are inserted as null unless the test sets them.
  insertRow(connection_, "RECEBER", "REC", "EMP FIL DTA PER MCX PAR COL DTE DTV DPR VLR VTP SLD CTL GUID",
            {row.emp, row.fil, row.dta, row.per, row.mcx, row.par, row.col, row.dte, row.dtv, row.dpr, row.vlr, row.vtp,
             row.sld, row.ctl, row.guid});
}

void ErpFixture::add(const Cheque& row) {
  insertRow(connection_, "CHEQUE", "CHQ", "EMP FIL COD COL VLR STS DTV DPR DDV DAC",
            {row.emp, row.fil, row.cod, row.col, row.vlr, row.sts, row.dtv, row.dpr, row.ddv, row.dac});
}

void ErpFixture::add(const EstoqueTerceiros& row) {
  insertRow(connection_, "ESTOQUETERCEIROS", "ETE", "EMP FIL COD COL PRO QTD PRU POP",
            {row.emp, row.fil, row.cod, row.col, row.pro, row.qtd, row.pru, row.pop});
}

void ErpFixture::addCustomer(std::int64_t code, std::string_view tipo, std::string_view inscricao,
                             std::int64_t category) {
  Query existing(connection_);
  // Company 1 is fixed here because the category and CLIENTE rows added below keep their default
  // emp of 1.
  existing.setSql("select count(*) as N from CATEGORIAFINANCEIRA where CTF_EMP = 1 and CTF_COD = :COD");
  existing.setInteger("COD", category);
  existing.open();
  // Lets several customers share a category, and a category the test added beforehand keeps its
  // own values instead of the defaults.
  if (existing.field("N").asInteger() == 0) add(CategoriaFinanceira{.cod = category});
  add(Colaborador{.cod = code, .tip = std::string(tipo), .inf = std::string(inscricao)});
  add(Cliente{.col = code, .ctf = category});
}

}  // namespace korvo::erp_testing

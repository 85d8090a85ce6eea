// Fills an ERP database with the deterministic demo data.
//
//   erp_demo_generate --database host/port:/path/erp.fdb [--create] [--seed N]
//                     [--scale FACTOR] [--today YYYY-MM-DD] [--page-buffers N]
//
// --scale 1 (the default) writes 20 branches, 100,000 customers, 1,000,000
// receivables, 200,000 cheques and 50,000 consignment rows; 0.01 writes a
// hundredth of the people and movements. The SYSDBA password is the ERP
// administrator password setting (DAVUDIZEVURAZIDIZ_ERP_ADMIN_PASSWORD).
//
// A database it creates gets a page cache that holds it whole, as a store's
// server of this size should be set up (docs/operations.md): 32,768 pages of
// 8 KiB (256 MiB) at scale 1, in proportion below, never under the server's
// default of 2,048. --page-buffers N sets another size; 0 keeps the server's.

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "platform/firebird/database_admin.h"
#include "platform/settings.h"
#include "tests/erp/demo_data.h"
#include "tests/erp/erp_database.h"
#include "tests/erp/erp_fixture.h"

namespace {

using korvo::Error;

struct Arguments {
  std::string database;
  bool create = false;
  std::uint64_t seed = 1;
  double scale = 1.0;
  korvo::DateTime today = korvo::erp_testing::daysFromToday(0);
  std::optional<int> pageBuffers;  // none: in proportion to the scale
};

template <typename Number>
Number number(std::string_view text, std::string_view option) {
  Number value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) {
    throw Error("Bad value for " + std::string(option) + ": '" + std::string(text) + "'");
  }
  return value;
}

korvo::DateTime day(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') throw Error("--today wants YYYY-MM-DD");
  auto result =
      korvo::erp_testing::date(number<int>(text.substr(0, 4), "--today"), number<int>(text.substr(5, 2), "--today"),
                               number<int>(text.substr(8, 2), "--today"));
  if (!result.isValid()) throw Error("--today names no date");
  return result;
}

Arguments parse(const std::vector<std::string_view>& args) {
  Arguments result;
  for (std::size_t i = 0; i < args.size(); ++i) {
    auto option = args[i];
    auto value = [&]() {
      if (i + 1 >= args.size()) throw Error(std::string(option) + " needs a value");
      return args[++i];
    };
    if (option == "--database") {
      result.database = value();
    } else if (option == "--create") {
      result.create = true;
    } else if (option == "--seed") {
      result.seed = number<std::uint64_t>(value(), option);
    } else if (option == "--scale") {
      result.scale = number<double>(value(), option);
      if (!(result.scale > 0)) throw Error("--scale must be positive");
    } else if (option == "--page-buffers") {
      result.pageBuffers = number<int>(value(), option);
      if (*result.pageBuffers < 0) throw Error("--page-buffers must not be negative");
    } else if (option == "--today") {
      result.today = day(value());
    } else {
      throw Error("Unknown option " + std::string(option));
    }
  }
  if (result.database.empty()) throw Error("--database host/port:path is required");
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    auto arguments = parse(std::vector<std::string_view>(argv + 1, argv + argc));
    auto settings = korvo::platform::Settings::load(korvo::platform::Settings::kFileName);
    auto options = korvo::platform::firebird::ConnectionOptions::erp(settings);
    options.database = arguments.database;

    auto started = std::chrono::steady_clock::now();
    if (arguments.create) {
      korvo::platform::firebird::NewDatabase creation;
      creation.forcedWrites = false;
      creation.pageBuffers = arguments.pageBuffers.value_or(
          std::max(2048, static_cast<int>(std::lround(32768 * std::min(arguments.scale, 2.0)))));
      korvo::platform::firebird::createDatabase(options, creation);
    }
    korvo::platform::firebird::Connection connection(options);
    if (arguments.create) korvo::erp_testing::applyErpSchema(connection);

    korvo::erp_testing::DemoOptions demo;
    demo.seed = arguments.seed;
    demo.scale = korvo::erp_testing::DemoScale{}.scaledBy(arguments.scale);
    demo.today = arguments.today;
    demo.progress = [](std::string_view table, std::int64_t rows) {
      std::printf("%-22.*s %lld rows\n", static_cast<int>(table.size()), table.data(), static_cast<long long>(rows));
      std::fflush(stdout);
    };
    korvo::erp_testing::generateDemoData(connection, demo);

    auto customer = korvo::erp_testing::demoCustomer(connection, 1);
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("done in %.1f s; customer 1: %s %s (%s)\n", seconds, customer.tipo.c_str(), customer.inscricao.c_str(),
                customer.nome.c_str());
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "erp_demo_generate: %s\n", error.what());
    return 1;
  }
}

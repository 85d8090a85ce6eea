// The report of --check from result records alone: the text lines, the JSON
// object, the verdict, and the masking of secret settings.
#include "service/check_report.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "platform/settings.h"
#include "service/self_check.h"

namespace korvo::service {
namespace {

using namespace std::chrono_literals;

// The warning flag is not set here, so the cases that expect OK count on it being false by
// default; a test that wants a warning sets it on the returned result.
CheckResult result(std::string name, std::string target, bool ok, std::string detail, std::chrono::milliseconds ms) {
  CheckResult r;
  r.name = std::move(name);
  r.target = std::move(target);
  r.ok = ok;
  r.detail = std::move(detail);
  r.elapsed = ms;
  return r;
}

TEST(CheckReportText, OneAlignedLinePerResult) {
  struct Case {
    const char* what;
    CheckResult result;
    std::string line;
  };
  const Case cases[] = {
      {"holds", result("settings", "", true, "every key known and in range", 3ms),
       "OK    settings                 every key known and in range (3 ms)\n"},
      {"fails", result("database", "", false, "file is not a database", 12ms),
       "FAIL  database                 file is not a database (12 ms)\n"},
      {"with a target", result("cloud", "10.0.0.5:41000", true, "Ping answered", 0ms),
       "OK    cloud 10.0.0.5:41000     Ping answered (0 ms)\n"},
      {"a label as wide as its column", result("tcp port", "127.0.0.1:25211", true, "free", 0ms),
       "OK    tcp port 127.0.0.1:25211 free (0 ms)\n"},
      {"a label wider than its column keeps one blank",
       result("erp", "erp-server/3050:/srv/dados/LOJA.FDB", true, "answered", 7ms),
       "OK    erp erp-server/3050:/srv/dados/LOJA.FDB answered (7 ms)\n"},
      {"a message of several lines",
       result("erp", "", false,
              "Unable to complete network request to host \"x\".\n-Failed to establish a connection.\r\n", 1ms),
       "FAIL  erp                      Unable to complete network request to host \"x\". -Failed to establish a "
       "connection. (1 ms)\n"},
      {"control characters inside",
       result("cloud", "", false,
              "a\tb\x01"
              "c",
              2ms),
       "FAIL  cloud                    a b c (2 ms)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<CheckResult> one{c.result};
    EXPECT_EQ(textReport(one), c.line);
  }
}

// A warning shows as WARN on a check that holds; a check that fails is FAIL
// whatever it warns of; neither warning changes the verdict.
TEST(CheckReportText, AWarningIsAThirdLevelThatLeavesTheVerdictAlone) {
  auto warns = result("exposure", "", true, "remote.password is the published default", 0ms);
  warns.warning = true;
  auto failsAndWarns = result("exposure", "", false, "x", 0ms);
  failsAndWarns.warning = true;
  EXPECT_EQ(textReport(std::vector{warns}),
            "WARN  exposure                 remote.password is the published default (0 ms)\n");
  EXPECT_EQ(textReport(std::vector{failsAndWarns}), "FAIL  exposure                 x (0 ms)\n");
  EXPECT_TRUE(allHold(std::vector{warns}));
  const auto report = nlohmann::json::parse(jsonReport(std::vector{warns, failsAndWarns}));
  EXPECT_EQ(report["checks"][0]["ok"], true);
  EXPECT_EQ(report["checks"][0]["warning"], true);
  // The flag was set on this result too, yet the object says false: a failure outranks a warning
  // here as it does in the text.
  EXPECT_EQ(report["checks"][1]["warning"], false);
}

TEST(CheckReportText, KeepsTheOrderOfTheResults) {
  // Neither sorting by name nor putting failures first would give this output, so a report that
  // reorders its lines fails here.
  const std::vector<CheckResult> results{result("settings", "", true, "a", 0ms),
                                         result("database", "", false, "b", 1ms)};
  EXPECT_EQ(textReport(results),
            "OK    settings                 a (0 ms)\n"
            "FAIL  database                 b (1 ms)\n");
}

TEST(CheckReportJson, IsOneObjectWithTheVerdictAndEveryCheckInOrder) {
  const std::vector<CheckResult> results{
      result("settings", "", true, "read", 3ms),
      result("erp", "h/3050:/x.fdb", false, "line one\nline two", 12ms),
  };
  const auto text = jsonReport(results);
  ASSERT_EQ(text.back(), '\n');
  // The second detail holds a line break, which has to leave as an escape sequence; a raw one
  // would be found before the last character.
  EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line";
  // Checked on the raw text because a parsed nlohmann object sorts its keys. rfind from position 0
  // can match only at the start.
  EXPECT_EQ(text.rfind("{\"ok\":false,\"checks\":[{\"name\":\"settings\",\"target\":\"\",\"ok\":true,", 0), 0u) << text;
  const auto report = nlohmann::json::parse(text);
  EXPECT_EQ(report["ok"], false);
  ASSERT_EQ(report["checks"].size(), 2u);
  // Comparing the whole object also catches a key too many. The detail keeps its line break, where
  // the text report would print a blank.
  EXPECT_EQ(report["checks"][1], (nlohmann::json{{"name", "erp"},
                                                 {"target", "h/3050:/x.fdb"},
                                                 {"ok", false},
                                                 {"warning", false},
                                                 {"detail", "line one\nline two"},
                                                 {"ms", 12}}));
}

TEST(CheckReportJson, BytesThatAreNotUtf8BecomeReplacementCharacters) {
  // 0xe1 opens a three-byte sequence in UTF-8, but the r after it is no continuation byte, so just
  // that one byte becomes U+FFFD (ef bf bd). With its default error handler nlohmann's dump would
  // throw on such text.
  const std::vector<CheckResult> results{result("erp", "", false, "Usu\xe1rio", 0ms)};
  const auto report = nlohmann::json::parse(jsonReport(results));
  EXPECT_EQ(report["checks"][0]["detail"], "Usu\xef\xbf\xbdrio");
}

TEST(CheckReportVerdict, HoldsOnlyWhenThereAreResultsAndAllHold) {
  struct Case {
    std::vector<bool> oks;
    bool holds;
  };
  // An empty list does not hold, though a plain std::all_of would say it does: a run that checked
  // nothing is no success.
  const Case cases[] = {{{}, false}, {{true}, true}, {{true, true}, true}, {{true, false}, false}, {{false}, false}};
  for (const auto& c : cases) {
    std::vector<CheckResult> results;
    for (bool ok : c.oks) results.push_back(result("x", "", ok, "", 0ms));
    EXPECT_EQ(allHold(results), c.holds) << results.size();
    EXPECT_EQ(nlohmann::json::parse(jsonReport(results))["ok"], c.holds);
  }
}

TEST(CheckReportSecrets, EveryValueOfASecretSettingIsMaskedWhereverItShows) {
  platform::Settings settings;
  settings.set(platform::setting::kCloudPassword, "Nuvem-Segredo-41");
  settings.set(platform::setting::kRemotePassword, "Remoto-Segredo-77");
  settings.set(platform::setting::kCloudUser, "nuvem");  // not a secret: stays
  std::vector<CheckResult> results{
      result("cloud", "h:1", false, "login of nuvem with Nuvem-Segredo-41 refused (Nuvem-Segredo-41)", 0ms),
      result("x", "Remoto-Segredo-77", true, "Remoto-Segredo-77Remoto-Segredo-77", 0ms),
  };
  // Masking changes the results in place, so it has to run before a report is made from them. The
  // mask is eight asterisks for the 16 characters of one password and the 17 of the other, so the
  // length does not show.
  maskSecrets(results, settings);
  EXPECT_EQ(results[0].detail, "login of nuvem with ******** refused (********)");
  EXPECT_EQ(results[1].target, "********");
  // Two values without a gap are masked one by one: 2 x 8 = 16 asterisks.
  EXPECT_EQ(results[1].detail, "****************");
}

}  // namespace
}  // namespace korvo::service

// The journal side of the log: which process counts as running under
// systemd, the entries a line becomes, and the queue that keeps journald's
// waits away from the callers. No journald is needed: the sender is ours.
#include "platform/journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <latch>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/journal_queue.h"
#include "tests/support/scoped_environment.h"

namespace korvo::platform {
namespace {

TEST(JournalStream, NamesOnlyTheFileWithThatDeviceAndInode) {
  struct Case {
    std::string_view value;
    bool names;
  };
  // The file is device 2049, inode 1234567.
  const Case cases[] = {
      {"2049:1234567", true},
      {"2049:1234568", false},
      {"2050:1234567", false},
      {"", false},
      {"2049", false},
      {":1234567", false},
      {"2049:", false},
      {"2049:1234567x", false},
      {" 2049:1234567", false},
      {"-2049:1234567", false},
      {"2049:1234567:1", false},
      {"0x801:1234567", false},
      {"2049:99999999999999999999999", false},  // past 64 bits
  };
  for (const auto& c : cases) EXPECT_EQ(journalStreamNames(c.value, 2049, 1234567), c.names) << c.value;
  EXPECT_TRUE(journalStreamNames("18446744073709551615:18446744073709551615", UINT64_MAX, UINT64_MAX));
}

TEST(JournalStream, StandardErrorIsTheJournalOnlyWhenTheVariableNamesIt) {
  struct stat standardError {};
  ASSERT_EQ(::fstat(STDERR_FILENO, &standardError), 0);
  const auto ours = std::to_string(standardError.st_dev) + ":" + std::to_string(standardError.st_ino);
  const auto another = std::to_string(standardError.st_dev) + ":" + std::to_string(standardError.st_ino + 1);

  const korvo::testing::ScopedEnvironmentVariable variable("JOURNAL_STREAM");
  variable.set(ours);
  EXPECT_TRUE(standardErrorIsJournal());
  variable.set(another);
  EXPECT_FALSE(standardErrorIsJournal());
  EXPECT_FALSE(journalSenderOfThisProcess());
  variable.unset();
  EXPECT_FALSE(standardErrorIsJournal());
  EXPECT_FALSE(journalSenderOfThisProcess());
}

TEST(Journal, EachLineIsOneEntryWithTheIdentifierAndTheCurrentStation) {
  std::vector<JournalEntry> sent;
  Journal journal("KorvoDavudizevuRazidiz", [&sent](const JournalEntry& entry) { sent.push_back(entry); });
  ASSERT_TRUE(journal.enabled());

  struct Case {
    std::optional<std::string> station;  // set before the line, when given
    std::string_view message;
    JournalPriority priority;
    std::string_view method;
    JournalEntry entry;
  };
  const Case cases[] = {
      {std::nullopt,
       "Verifica Execução",
       JournalPriority::info,
       "",
       {"KorvoDavudizevuRazidiz", "Verifica Execução", JournalPriority::info, "", ""}},
      {"00012345/1/0",
       "DodoDodo --> /dados/loja.fdb Server --> erp Porta --> 3050",
       JournalPriority::info,
       "",
       {"KorvoDavudizevuRazidiz", "DodoDodo --> /dados/loja.fdb Server --> erp Porta --> 3050", JournalPriority::info,
        "", "00012345/1/0"}},
      {std::nullopt,
       "Erro --> GetSaldoCrediarioCliente -->falhou",
       JournalPriority::error,
       "GetSaldoCrediarioCliente",
       {"KorvoDavudizevuRazidiz", "Erro --> GetSaldoCrediarioCliente -->falhou", JournalPriority::error,
        "GetSaldoCrediarioCliente", "00012345/1/0"}},
      {"",
       "Servidor WebServiceDodoDodo --> False",
       JournalPriority::warning,
       "",
       {"KorvoDavudizevuRazidiz", "Servidor WebServiceDodoDodo --> False", JournalPriority::warning, "", ""}},
  };
  for (const auto& c : cases) {
    if (c.station) journal.setStation(*c.station);
    journal.send(c.message, c.priority, c.method);
  }
  ASSERT_EQ(sent.size(), std::size(cases));
  for (std::size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i], cases[i].entry) << cases[i].message;
}

TEST(Journal, ASenderThatFailsNeverReachesTheCallerAndNoSenderSendsNothing) {
  Journal failing("x", [](const JournalEntry&) { throw std::runtime_error("journald gone"); });
  EXPECT_NO_THROW(failing.send("linha", JournalPriority::error, ""));

  Journal none("x", {});
  EXPECT_FALSE(none.enabled());
  EXPECT_NO_THROW(none.send("linha", JournalPriority::info, ""));
}

JournalEntry entryWith(std::string message) { return {"x", std::move(message), JournalPriority::info, "", ""}; }

std::vector<std::string> messagesOf(const std::vector<JournalEntry>& entries) {
  std::vector<std::string> messages;
  for (const auto& entry : entries) messages.push_back(entry.message);
  return messages;
}

// While the sender waits, callers still return at once: the queue fills to
// its capacity, then drops. What it took is sent, in order, by its end.
TEST(JournalQueue, ASenderThatWaitsNeverHoldsTheCallerAndAFullQueueDrops) {
  std::latch entered(1);
  std::latch released(1);
  std::vector<JournalEntry> sent;  // read only once the queue's thread has ended
  {
    bool first = true;
    JournalQueue queue(
        [&](const JournalEntry& entry) {
          if (first) {
            first = false;
            entered.count_down();
            released.wait();
          }
          sent.push_back(entry);
        },
        2);
    ASSERT_TRUE(queue.push(entryWith("0")));
    entered.wait();  // the thread holds "0" in the sender
    EXPECT_TRUE(queue.push(entryWith("1")));
    EXPECT_TRUE(queue.push(entryWith("2")));
    EXPECT_FALSE(queue.push(entryWith("3")));
    released.count_down();
  }
  EXPECT_EQ(messagesOf(sent), (std::vector<std::string>{"0", "1", "2"}));
}

// A sender that holds its first entry until `released`, having said so
// through `entered`: meanwhile the entries after it wait in the queue.
JournalSender holdingFirstEntry(std::latch& entered, std::latch& released) {
  return [&entered, &released, first = true](const JournalEntry&) mutable {
    if (!first) return;
    first = false;
    entered.count_down();
    released.wait();
  };
}

TEST(JournalQueue, EveryEntryAFullQueueDropsIsCounted) {
  std::latch entered(1);
  std::latch released(1);
  JournalQueue queue(holdingFirstEntry(entered, released), 2);
  EXPECT_EQ(queue.droppedEntries(), 0u);
  ASSERT_TRUE(queue.push(entryWith("0")));
  entered.wait();  // the thread holds "0" in the sender; two places left
  for (const auto* message : {"1", "2"}) EXPECT_TRUE(queue.push(entryWith(message)));
  EXPECT_EQ(queue.droppedEntries(), 0u);
  for (const auto* message : {"3", "4", "5"}) EXPECT_FALSE(queue.push(entryWith(message)));
  EXPECT_EQ(queue.droppedEntries(), 3u);
  released.count_down();
}

// What the queue in front of journald drops shows through the Journal, which
// never sees those entries itself; a sender without a queue drops nothing.
TEST(Journal, CountsTheEntriesItsQueuedSenderDropped) {
  std::latch entered(1);
  std::latch released(1);
  Journal journal("x", queuedJournalSender(holdingFirstEntry(entered, released), 2));
  ASSERT_TRUE(journal.enabled());
  journal.send("0", JournalPriority::info, "");
  entered.wait();
  for (const auto* message : {"1", "2", "3", "4", "5", "6"}) journal.send(message, JournalPriority::info, "");
  EXPECT_EQ(journal.droppedEntries(), 4u);
  released.count_down();

  Journal direct("x", [](const JournalEntry&) {});
  direct.send("linha", JournalPriority::info, "");
  EXPECT_EQ(direct.droppedEntries(), 0u);
  EXPECT_EQ(Journal("x", {}).droppedEntries(), 0u);
}

TEST(JournalQueue, AnEntryTheSenderRefusesLeavesTheNextOnesGoing) {
  std::vector<JournalEntry> sent;
  {
    JournalQueue queue(
        [&sent](const JournalEntry& entry) {
          if (entry.message == "recusada") throw std::runtime_error("refused");
          sent.push_back(entry);
        },
        8);
    for (const auto* message : {"a", "recusada", "b", "c"}) EXPECT_TRUE(queue.push(entryWith(message)));
  }
  EXPECT_EQ(messagesOf(sent), (std::vector<std::string>{"a", "b", "c"}));
}

}  // namespace
}  // namespace korvo::platform

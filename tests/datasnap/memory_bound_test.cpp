// Resident memory of the server (in this process) while many callers send
// bodies or leave downloads unread: bounded, and handed back afterwards.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "tests/datasnap/test_support.h"

namespace korvo::platform::datasnap {
namespace {

using namespace testing;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;  // their allocators keep freed memory on purpose
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Limits below are whole multiples of this unit, and the printed sizes are divided by it, so they
// round down to full MiB.
constexpr std::size_t kMiB = 1024 * 1024;

// Reads the VmRSS line of the Linux process status, whose figure is in units of 1024 bytes. The
// substr(6) drops the label, and stoul skips the blanks before the number and stops at the unit
// behind it, so "VmRSS:   2048 kB" gives 2097152. The result is 0 when no such line is found.
std::size_t residentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
  }
  return 0;
}

std::string statusLine(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

// Compares in unsigned arithmetic, so a resident size that fell counts as growth 0 instead of
// wrapping round to a huge number. Under a sanitizer the figures are still printed but not
// checked.
void expectGrowthBelow(std::size_t before, std::size_t limit, const char* what) {
  const auto after = residentBytes();
  const auto growth = after > before ? after - before : 0;
  std::printf("%s: resident %zu MiB -> %zu MiB\n", what, before / kMiB, after / kMiB);
  if (!kSanitized) {
    EXPECT_LT(growth, limit) << what;
  }
}

TEST(MemoryBound, BodiesOfCallersWhoHaveNotLoggedInAreNeverRead) {
  RunningServer running;
  const auto port = running.server.httpPort();
  const auto before = residentBytes();
  // One string serves all callers, so the test's own share of the growth measured below is about 1
  // MiB, not 100.
  const std::string chunk(kMiB, 'b');
  std::vector<std::unique_ptr<RawConnection>> callers;
  for (int i = 0; i < 100; ++i) {
    auto caller = std::make_unique<RawConnection>(port);
    caller->send(
        "POST /datasnap/rest/TProbe/%22Echo%22/a/ HTTP/1.1\r\nHost: x\r\nContent-Length: 4194000\r\n"
        "Authorization: " +
        basic("korvo", "wrong") + "\r\n\r\n");
    // Refused from the header alone, before any of the body is sent.
    EXPECT_EQ(statusLine(caller->readUntil("\r\n\r\n")), "HTTP/1.1 401 Unauthorized") << i;
    // The refused caller sends 1 MiB of its announced body anyway. Across 100 callers that is 100
    // MiB, about twice the limit checked below, so a server that kept these bytes would fail.
    caller->send(chunk);
    callers.push_back(std::move(caller));
  }
  // Measured while the vector still owns the connections; after the clear, memory held for each
  // connection could already be gone.
  expectGrowthBelow(before, 48 * kMiB, "100 refused 4 MiB bodies, connections open");
  callers.clear();
}

TEST(MemoryBound, UnreadDownloadsAreStreamedNotHeld) {
  const auto root = freshDirectory("downloads");
  // The temporary string of 16 MiB is freed at the end of this statement, before the baseline is
  // taken.
  writeFile(root / "big.zip", std::string(16 * kMiB, 'z'));
  auto settings = loopbackSettings();
  settings.set(setting::kRemoteWebRoot, root.string());
  {
    // The inner scope ends the callers and then the server before the directory they read from is
    // removed.
    RunningServer running(settings);
    const auto before = residentBytes();
    std::vector<std::unique_ptr<RawConnection>> callers;
    // A copy of the file for each caller would take 40 * 16 = 640 MiB, far above the limit of 48
    // MiB.
    for (int i = 0; i < 40; ++i) {
      callers.push_back(std::make_unique<RawConnection>(running.server.httpPort()));
      callers.back()->send("GET /big.zip HTTP/1.1\r\nHost: x\r\n\r\n");
    }
    // Let the server fill the sockets' buffers; nothing reads them.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    expectGrowthBelow(before, 48 * kMiB, "40 unread 16 MiB downloads");
    // Shows that a download had really begun; without an answer under way the low memory figure
    // would prove nothing.
    EXPECT_EQ(statusLine(callers.front()->readUntil("\r\n\r\n")), "HTTP/1.1 200 OK");
  }
  std::filesystem::remove_all(root);
}

TEST(MemoryBound, BodiesBeyondTheBudgetAreRefusedWith503) {
  auto settings = loopbackSettings();
  settings.set(setting::kRemoteMaxBodyBytes, "1048576");
  // The budget is exactly two bodies of the largest permitted size: 2 * 1048576 = 2097152.
  settings.set(setting::kRemoteBodyBudgetBytes, "2097152");
  RunningServer running(settings);
  const auto port = running.server.httpPort();
  // With Expect: 100-continue the server answers the header before the body is sent, so the test
  // sees each admission on its own.
  const std::string header =
      "POST /datasnap/rest/TProbe/%22Echo%22/a/ HTTP/1.1\r\nHost: x\r\nContent-Length: 1048576\r\n"
      "Authorization: " +
      goodCredentials() + "\r\nExpect: 100-continue\r\n\r\n";
  RawConnection first(port);
  RawConnection second(port);
  first.send(header);
  EXPECT_EQ(statusLine(first.readUntil("\r\n\r\n")), "HTTP/1.1 100 Continue");
  second.send(header);
  EXPECT_EQ(statusLine(second.readUntil("\r\n\r\n")), "HTTP/1.1 100 Continue");

  // The first two callers have not sent a byte of their bodies yet, so the refusal shows that the
  // announced length is what counts against the budget.
  RawConnection third(port);
  third.send(header);
  EXPECT_EQ(statusLine(third.readUntil("\r\n\r\n")), "HTTP/1.1 503 Service Unavailable");

  // The body is exactly as long as the maximum, which is still accepted.
  first.send(std::string(1048576, 'x'));
  EXPECT_EQ(statusLine(first.readUntil("\r\n\r\n")), "HTTP/1.1 200 OK");
  RawConnection fourth(port);  // the first body's share is back
  fourth.send(header);
  EXPECT_EQ(statusLine(fourth.readUntil("\r\n\r\n")), "HTTP/1.1 100 Continue");
}

TEST(MemoryBound, MemoryOfLargeBodiesGoesBackToTheSystem) {
  RunningServer running;
  const auto port = running.server.httpPort();
  // One call before the baseline, so that what a first request sets up is not counted as growth.
  httpGet(port, "/datasnap/rest/TProbe/Instance/", {{"Authorization", goodCredentials()}});
  const auto before = residentBytes();
  // Slightly under 4 MiB, so 24 callers send almost 96 MiB in total, four times the limit. This
  // one string is shared by reference and is itself part of the measured growth.
  const std::string body(4 * kMiB - 64, 'b');
  std::vector<std::thread> callers;
  std::atomic<int> answered{0};
  for (int i = 0; i < 24; ++i) {
    callers.emplace_back([&] {
      auto answer =
          httpCall(port, "POST", "/datasnap/rest/TProbe/%22Echo%22/a/", {{"Authorization", goodCredentials()}}, body);
      if (answer.status == 200U) ++answered;
    });
  }
  // Joining first means that the callers' answers, local to their threads, are destroyed before
  // memory is measured.
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(answered, 24);
  expectGrowthBelow(before, 24 * kMiB, "after 24 concurrent 4 MiB bodies");
}

}  // namespace
}  // namespace korvo::platform::datasnap

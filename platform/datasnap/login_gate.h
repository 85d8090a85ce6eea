#pragma once

#include <array>
#include <boost/asio/ip/address.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/datasnap/authentication_manager.h"

namespace korvo::platform::datasnap {

// When repeated wrong credentials put their source in a penalty.
struct LoginPenaltyRules {
  // Wrong credentials from one address within `window` that start a penalty.
  unsigned failuresAllowed = 5;
  std::chrono::milliseconds window = std::chrono::minutes(1);
  // The first penalty; each later one of the same address doubles, up to
  // `longestPenalty`. An address is forgotten `longestPenalty` after its last
  // failure or penalty, and starts again from the first.
  std::chrono::milliseconds firstPenalty = std::chrono::seconds(10);
  std::chrono::milliseconds longestPenalty = std::chrono::minutes(10);
  // Addresses remembered at once.
  std::size_t maxSources = 16384;
  // Report lines for the journal within a minute; the refusals beyond are
  // counted and their number reported with the next line.
  unsigned reportsPerMinute = 20;
};

// What the gate has done since it was made, for the operator's scrape.
struct LoginFigures {
  std::uint64_t refusedCredentials = 0;  // compared and wrong
  std::uint64_t refusedInPenalty = 0;    // refused unchecked
  std::uint64_t penaltiesStarted = 0;
  std::uint64_t sourcesNotTracked = 0;  // failures not counted: the table was full of penalties
  std::uint64_t reportsWithheld = 0;
  std::size_t sourcesTracked = 0;
  std::size_t sourcesInPenalty = 0;
};

// The remote credentials as a network caller meets them: each address that
// sends wrong credentials too often within a window is refused at once, with
// no credential compared, for a penalty that grows with each repeat and ends
// by itself (as OpenSSH's per-source penalties and fail2ban do). A penalty
// is the address's own: a till that logs in correctly is never slowed by
// another address's failures, and its own correct login forgets its earlier
// failures.
//
// The table of addresses is bounded. When it is full, a new address takes
// the place of the one whose last failure is oldest, unless that one is in
// a penalty: then the new address's failure is refused as usual but not
// counted. So a flood of addresses can neither grow the table nor free an
// address from its penalty, and, since only failures enter the table,
// cannot put any other address into one.
//
// Refusals are reported to `report` (a line of text naming the address) at
// most `reportsPerMinute` times a minute; the lines are for the journal, not
// the product's log, whose lines stay as they were.
//
// Thread-safe: both transports' network threads ask it at once. `report`
// runs on the asking thread, outside the gate's lock, and must not block.
class LoginGate {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using Report = std::function<void(std::string_view line)>;

  LoginGate(const AuthenticationManager& credentials, LoginPenaltyRules rules, Report report = {},
            Clock clock = std::chrono::steady_clock::now);

  // Whether `user` and `password` are the remote credentials, asked from
  // `source`; always false while `source` is in a penalty.
  bool admits(const boost::asio::ip::address& source, std::string_view user, std::string_view password);

  // Reports refusals left unreported at the end of the last minute; the
  // server calls it now and then so that a flood's count is never lost.
  void reportWithheld();

  LoginFigures figures() const;

 private:
  using Key = std::array<unsigned char, 16>;
  struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept;
  };
  using TimePoint = std::chrono::steady_clock::time_point;
  struct Source {
    Key key;
    unsigned failures = 0;  // within the window that began at windowStart
    TimePoint windowStart{};
    TimePoint lastFailure{};
    TimePoint penaltyEnds{};
    unsigned penalties = 0;  // started while remembered
  };
  // Least recently failed first.
  using SourceList = std::list<Source>;

  // Each under lock_; they return the line to report, if any.
  std::string countFailure(const boost::asio::ip::address& caller, const Key& key, TimePoint now);
  Source* track(const Key& key, TimePoint now);
  bool forgotten(const Source& source, TimePoint now) const;
  std::string limitedReport(TimePoint now, const std::function<std::string()>& makeLine);

  const AuthenticationManager& credentials_;
  const LoginPenaltyRules rules_;
  const Report report_;
  const Clock clock_;

  mutable std::mutex lock_;
  SourceList sources_;
  std::unordered_map<Key, SourceList::iterator, KeyHash> byKey_;
  LoginFigures figures_;
  TimePoint reportPeriodStart_{};
  unsigned reportsThisPeriod_ = 0;
  std::uint64_t withheld_ = 0;  // refusals not reported since the last line
};

}  // namespace korvo::platform::datasnap

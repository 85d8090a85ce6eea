#include "platform/datasnap/login_gate.h"

#include <algorithm>
#include <cstring>

namespace korvo::platform::datasnap {
namespace asio = boost::asio;
namespace {

// Rotations a full table makes past addresses in a penalty looking for one
// it may forget; bounds the work of one failure.
constexpr int kEvictionSteps = 8;
constexpr std::chrono::minutes kReportPeriod{1};

// "10 s", "1.5 s": how the settings' milliseconds read in a report line.
std::string seconds(std::chrono::milliseconds span) {
  const auto count = span.count();
  std::string text = std::to_string(count / 1000);
  if (count % 1000 != 0) {
    auto fraction = std::to_string(1000 + count % 1000).substr(1);
    while (fraction.back() == '0') fraction.pop_back();
    text += "." + fraction;
  }
  return text + " s";
}

// An IPv4 caller on a dual-stack socket is the same caller as over IPv4.
asio::ip::address unmapped(const asio::ip::address& address) {
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
  }
  return address;
}

}  // namespace

std::size_t LoginGate::KeyHash::operator()(const Key& key) const noexcept {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  std::memcpy(&high, key.data(), sizeof high);
  std::memcpy(&low, key.data() + sizeof high, sizeof low);
  return std::hash<std::uint64_t>{}(high ^ (low * 0x9e3779b97f4a7c15ULL));
}

LoginGate::LoginGate(const AuthenticationManager& credentials, LoginPenaltyRules rules, Report report, Clock clock)
    : credentials_(credentials), rules_(rules), report_(std::move(report)), clock_(std::move(clock)) {
  byKey_.reserve(std::min<std::size_t>(rules_.maxSources, 1024));
}

bool LoginGate::admits(const asio::ip::address& source, std::string_view user, std::string_view password) {
  const auto caller = unmapped(source);
  const Key key = caller.is_v4() ? asio::ip::make_address_v6(asio::ip::v4_mapped, caller.to_v4()).to_bytes()
                                 : caller.to_v6().to_bytes();
  const auto now = clock_();
  std::string line;
  bool inPenalty = false;
  {
    const std::scoped_lock hold(lock_);
    if (const auto known = byKey_.find(key); known != byKey_.end() && now < known->second->penaltyEnds) {
      inPenalty = true;
      ++figures_.refusedInPenalty;
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(known->second->penaltyEnds - now);
      line = limitedReport(now, [&] {
        return "Remote login from " + caller.to_string() + " refused unchecked: in a penalty for " + seconds(left) +
               " more";
      });
    }
  }
  if (inPenalty) {
    if (report_ && !line.empty()) report_(line);
    return false;
  }
  // Compared outside the lock: the comparison takes its time whatever the
  // texts, and other addresses need not wait for it.
  const bool accepted = credentials_.authenticate(user, password);
  {
    const std::scoped_lock hold(lock_);
    if (accepted) {
      if (const auto known = byKey_.find(key); known != byKey_.end()) {
        sources_.erase(known->second);
        byKey_.erase(known);
      }
      return true;
    }
    ++figures_.refusedCredentials;
    line = countFailure(caller, key, now);
  }
  if (report_ && !line.empty()) report_(line);
  return false;
}

std::string LoginGate::countFailure(const asio::ip::address& caller, const Key& key, TimePoint now) {
  Source* source = nullptr;
  if (const auto known = byKey_.find(key); known != byKey_.end()) {
    source = &*known->second;
    sources_.splice(sources_.end(), sources_, known->second);
  } else {
    source = track(key, now);
  }
  if (source == nullptr) {
    ++figures_.sourcesNotTracked;
    return limitedReport(now, [&] {
      return "Remote login from " + caller.to_string() +
             " refused: wrong user or password (not counted: every remembered address is in a penalty)";
    });
  }
  if (forgotten(*source, now)) *source = Source{source->key};
  if (source->failures == 0 || now - source->windowStart >= rules_.window) {
    source->failures = 0;
    source->windowStart = now;
  }
  ++source->failures;
  source->lastFailure = now;
  if (source->failures < rules_.failuresAllowed) {
    return limitedReport(now, [&] {
      return "Remote login from " + caller.to_string() + " refused: wrong user or password (" +
             std::to_string(source->failures) + " of " + std::to_string(rules_.failuresAllowed) + " within " +
             seconds(rules_.window) + ")";
    });
  }
  // Doubles with each penalty; it stops doubling at the longest, so it never overflows.
  auto penalty = rules_.firstPenalty;
  for (unsigned i = 0; i < source->penalties && penalty < rules_.longestPenalty; ++i) penalty *= 2;
  penalty = std::min(penalty, rules_.longestPenalty);
  source->penaltyEnds = now + penalty;
  ++source->penalties;
  source->failures = 0;
  ++figures_.penaltiesStarted;
  return limitedReport(now, [&] {
    return "Remote logins from " + caller.to_string() + " refused unchecked for " + seconds(penalty) + ": " +
           std::to_string(rules_.failuresAllowed) + " wrong user names or passwords within " + seconds(rules_.window);
  });
}

// A new address's place: the least recently failed address that is in no
// penalty makes room when the table is full; nothing when all it looked at
// are in one.
LoginGate::Source* LoginGate::track(const Key& key, TimePoint now) {
  while (!sources_.empty() && forgotten(sources_.front(), now)) {
    byKey_.erase(sources_.front().key);
    sources_.pop_front();
  }
  for (int step = 0; sources_.size() >= rules_.maxSources && step < kEvictionSteps; ++step) {
    if (now < sources_.front().penaltyEnds) {
      sources_.splice(sources_.end(), sources_, sources_.begin());
      continue;
    }
    byKey_.erase(sources_.front().key);
    sources_.pop_front();
  }
  if (sources_.size() >= rules_.maxSources) return nullptr;
  sources_.push_back(Source{key});
  byKey_.emplace(key, std::prev(sources_.end()));
  return &sources_.back();
}

// Remembered for the longest penalty after its last failure or penalty, so
// that a repeat within that time gets a longer one.
bool LoginGate::forgotten(const Source& source, TimePoint now) const {
  return now >= std::max(source.lastFailure, source.penaltyEnds) + rules_.longestPenalty;
}

// The line is made only when it will be reported: a flood of refusals costs
// a count each, not a string.
std::string LoginGate::limitedReport(TimePoint now, const std::function<std::string()>& makeLine) {
  if (now - reportPeriodStart_ >= kReportPeriod) {
    reportPeriodStart_ = now;
    reportsThisPeriod_ = 0;
  }
  if (reportsThisPeriod_ >= rules_.reportsPerMinute) {
    ++withheld_;
    ++figures_.reportsWithheld;
    return {};
  }
  ++reportsThisPeriod_;
  auto line = makeLine();
  if (withheld_ > 0) {
    line += " (" + std::to_string(withheld_) + " refusals before it not reported)";
    withheld_ = 0;
  }
  return line;
}

void LoginGate::reportWithheld() {
  std::string line;
  {
    const std::scoped_lock hold(lock_);
    const auto now = clock_();
    if (withheld_ == 0 || now - reportPeriodStart_ < kReportPeriod) return;
    line = "Remote logins: " + std::to_string(withheld_) + " refusals in the last minute not reported one by one";
    withheld_ = 0;
    reportPeriodStart_ = now;
    reportsThisPeriod_ = 1;
  }
  if (report_) report_(line);
}

LoginFigures LoginGate::figures() const {
  const std::scoped_lock hold(lock_);
  auto figures = figures_;
  const auto now = clock_();
  figures.sourcesTracked = sources_.size();
  figures.sourcesInPenalty = static_cast<std::size_t>(
      std::count_if(sources_.begin(), sources_.end(), [now](const Source& s) { return now < s.penaltyEnds; }));
  return figures;
}

}  // namespace korvo::platform::datasnap

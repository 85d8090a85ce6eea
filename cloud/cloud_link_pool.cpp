#include "cloud/cloud_link_pool.h"

#include <algorithm>
#include <optional>
#include <set>

#include "platform/error.h"

namespace korvo::cloud {

namespace {

CloudConnectionOptions keepingSome(CloudConnectionOptions options) {
  if (options.poolSize == 0) throw Error("A pool of cloud connections keeps at least one");
  return options;
}

}  // namespace

CloudLinkPool::CloudLinkPool(CloudConnectionOptions options) : options_(keepingSome(std::move(options))) {}

CloudLinkPool::~CloudLinkPool() {
  if (reaper_.joinable()) {
    reaper_.request_stop();
    reaper_.join();
  }
  std::vector<std::unique_ptr<CloudLink>> idle;
  for (auto& [server, state] : servers_) {
    for (auto& entry : state.idle) idle.push_back(std::move(entry.link));
  }
  constexpr auto kStopBudget = std::chrono::seconds(1);
  retire(std::move(idle), Clock::now() + kStopBudget);
}

std::unique_ptr<CloudLink> CloudLinkPool::take(const CloudServer& server) {
  const auto deadline = Clock::now() + options_.timeout;
  std::unique_lock lock(mutex_);
  auto state = servers_.try_emplace(server).first;
  const auto available = [&] { return !state->second.idle.empty() || state->second.open < options_.poolSize; };
  // The entry stays while this call waits on it, whatever the others do.
  ++state->second.waiting;
  const bool freed = linkFreed_.wait_until(lock, deadline, available);
  --state->second.waiting;
  if (!freed) {
    forgetIfUnused(state);
    throw Error("No connection to the cloud server " + server.address() + " came free within " +
                std::to_string(options_.timeout.count()) + " ms");
  }
  if (!state->second.idle.empty()) {
    auto link = std::move(state->second.idle.back().link);
    state->second.idle.pop_back();
    ++reused_;
    return link;
  }
  // The reaper starts with the first connection made: a pool that never
  // makes one (a session that never calls the cloud) costs no thread. A
  // thread that cannot be started fails the call, as a failed connect does.
  if (!reaper_.joinable()) {
    try {
      reaper_ = std::jthread([this](const std::stop_token& stop) { reap(stop); });
    } catch (...) {
      forgetIfUnused(state);
      throw;
    }
  }
  ++state->second.open;
  ++made_;
  lock.unlock();
  try {
    return std::make_unique<CloudLink>(server, options_);
  } catch (...) {
    lock.lock();
    --state->second.open;
    forgetIfUnused(state);
    lock.unlock();
    linkFreed_.notify_one();
    throw;
  }
}

void CloudLinkPool::giveBack(std::unique_ptr<CloudLink> link) noexcept {
  if (!link) return;
  const auto traffic = link->trafficSinceAsked();
  {
    std::lock_guard lock(mutex_);
    connections_ += traffic.connections;
    resent_ += traffic.resent;
    const auto state = servers_.find(link->server());
    // Every link handed out is counted in its server's entry until it comes back.
    state->second.idle.push_back({std::move(link), Clock::now()});
    ++returns_;
  }
  linkFreed_.notify_one();
  reaperWakes_.notify_one();
}

void CloudLinkPool::forgetIfUnused(std::map<CloudServer, PerServer>::iterator server) {
  const auto& state = server->second;
  if (state.open == 0 && state.idle.empty() && state.waiting == 0) servers_.erase(server);
}

// Wakes when the oldest idle connection comes of age, or when one goes idle
// with none before it.
void CloudLinkPool::reap(const std::stop_token& stop) {
  std::unique_lock lock(mutex_);
  while (!stop.stop_requested()) {
    const auto now = Clock::now();
    std::vector<std::unique_ptr<CloudLink>> aged;
    std::optional<Clock::time_point> next;
    for (auto state = servers_.begin(); state != servers_.end();) {
      auto& idle = state->second.idle;
      while (!idle.empty() && idle.front().since + options_.idleTimeout <= now) {
        aged.push_back(std::move(idle.front().link));
        idle.pop_front();
        --state->second.open;
      }
      if (!idle.empty())
        next = std::min(next.value_or(Clock::time_point::max()), idle.front().since + options_.idleTimeout);
      const auto current = state++;
      forgetIfUnused(current);
    }
    if (!aged.empty()) {
      lock.unlock();
      linkFreed_.notify_all();
      retire(std::move(aged));
      lock.lock();
      continue;
    }
    const auto seen = returns_;
    const auto returned = [&] { return returns_ != seen; };
    if (next) {
      reaperWakes_.wait_until(lock, stop, *next, returned);
    } else {
      reaperWakes_.wait(lock, stop, returned);
    }
  }
}

void CloudLinkPool::retire(std::vector<std::unique_ptr<CloudLink>> links,
                           std::optional<Clock::time_point> deadline) const noexcept {
  std::set<CloudServer> silent;
  for (auto& link : links) {
    std::optional<std::chrono::milliseconds> within;
    if (deadline) {
      within =
          std::min(options_.timeout, std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()));
    }
    if (silent.contains(link->server()) || (within && within->count() <= 0)) {
      link->abandon();
    } else if (!link->endSession(within)) {
      silent.insert(link->server());
    }
    link.reset();
  }
}

CloudLinkPool::Figures CloudLinkPool::figures() const {
  std::lock_guard lock(mutex_);
  Figures figures{
      .open = 0, .idle = 0, .made = made_, .reused = reused_, .connections = connections_, .resent = resent_};
  for (const auto& [server, state] : servers_) {
    figures.open += state.open;
    figures.idle += state.idle.size();
  }
  return figures;
}

}  // namespace korvo::cloud

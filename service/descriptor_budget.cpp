/*
 * Works out how many file descriptors the settings call for, as three shares that DescriptorBudget
 * adds up and explains.
 */
#include "service/descriptor_budget.h"

namespace korvo::service {
namespace {

constexpr std::uint64_t kTransports = 2;
// An ERP attachment in use and one kept, a cloud connection, a served file.
constexpr std::uint64_t kPerCallThread = 4;
constexpr std::uint64_t kProcessOwn = 64;

}  // namespace

std::string DescriptorBudget::explained() const {
  return std::to_string(total()) + " (" + std::to_string(connections) + " connections, " +
         std::to_string(perCallThread) + " for the call threads, " + std::to_string(own) + " of the process's own)";
}

DescriptorBudget descriptorBudget(const platform::Settings& settings) {
  const auto connections = static_cast<std::uint64_t>(settings.integer(platform::setting::kRemoteMaxConnections));
  const auto threads = static_cast<std::uint64_t>(settings.integer(platform::setting::kRemoteCallThreads));
  // The order follows the struct's fields. With 100 connections and 8 call threads the shares are
  // 200, 32 and 64, which makes 296.
  return {kTransports * connections, kPerCallThread * threads, kProcessOwn};
}

}  // namespace korvo::service

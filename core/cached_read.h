#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <utility>

#include "core/data_modulo.h"
#include "platform/sqlite.h"

namespace korvo::core {

// A read of the configuration store that every remote call makes (the run
// flag, the active stations), kept until the store's contents may have
// changed: a sibling program's commit or a write of our own gives a new data
// version (see platform::SqliteDatabase::dataVersion), and the next call
// reads again. What a call sees is therefore what a fresh read would give.
//
// A read that throws is not kept; the error reaches the caller, as an
// uncached read's would. Safe to call from any thread; forget() drops the
// kept value (a database opened again has versions of its own). The data
// module `dm` outlives the object.
template <typename Value>
class CachedRead {
 public:
  CachedRead(TFrmDM& dm, std::function<Value()> read) : dm_(dm), read_(std::move(read)) {}

  Value operator()() {
    // Taken before the read: a change that lands during the read gives a
    // newer version, so the value kept here is read again next time.
    const auto version = currentVersion();
    {
      std::lock_guard guard(lock_);
      if (kept_ && kept_->first == version) return kept_->second;
    }
    auto value = read_();
    std::lock_guard guard(lock_);
    kept_.emplace(version, value);
    return value;
  }

  void forget() {
    std::lock_guard guard(lock_);
    kept_.reset();
  }

 private:
  platform::SqliteDatabase::DataVersion currentVersion() {
    auto guard = dm_.bloquear();
    return dm_.SQLiteConnection().dataVersion();
  }

  TFrmDM& dm_;
  std::function<Value()> read_;
  std::mutex lock_;
  std::optional<std::pair<platform::SqliteDatabase::DataVersion, Value>> kept_;
};

}  // namespace korvo::core

#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/data_modulo.h"
#include "tests/support/temp_dir.h"

namespace korvo::core {

// A data module on a fresh database file in a temporary directory; notices
// are collected instead of printed.
class DataModuloTest : public ::testing::Test {
 protected:
  DataModuloTest() { recreate(platform::Settings{}); }

  void recreate(const platform::Settings& settings) {
    dm_.reset();
    dm_ = std::make_unique<TFrmDM>(settings, [this](const std::string& message) { notices_.push_back(message); });
    dm_->abrir(databasePath());
  }

  std::filesystem::path databasePath() const { return dir_.path() / "raviduda.sqlite"; }
  TFrmDM& dm() { return *dm_; }

  void executeSql(const std::string& sql) {
    auto guard = dm().bloquear();
    dm().SQLiteConnection().execute(sql);
  }

  // Runs a query on the shared connection and returns column 0 of every row as text.
  std::vector<std::string> column(const std::string& sql) {
    auto guard = dm().bloquear();
    platform::SqliteStatement statement(dm().SQLiteConnection(), sql);
    std::vector<std::string> values;
    while (statement.step()) values.push_back(statement.isNull(0) ? "<null>" : statement.text(0));
    return values;
  }

  korvo::testing::TempDir dir_;
  std::vector<std::string> notices_;
  std::unique_ptr<TFrmDM> dm_;
};

}  // namespace korvo::core

#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data_modulo.h"
#include "tests/support/temp_dir.h"

namespace korvo::core {

// A process-wide data module on a fresh database file in a temporary
// directory; notices are collected instead of printed.
class DataModuloTest : public ::testing::Test {
 protected:
  void SetUp() override { criar(platform::Settings{}); }
  void TearDown() override { TFrmDM::liberar(); }

  void criar(const platform::Settings& settings) {
    TFrmDM::liberar();
    TFrmDM::criar(settings, [this](const std::string& message) { notices_.push_back(message); });
    TFrmDM::instancia().abrir(banco());
  }

  std::filesystem::path banco() const { return dir_.path() / "raviduda.sqlite"; }
  TFrmDM& dm() { return TFrmDM::instancia(); }

  void executarSql(const std::string& sql) {
    auto guard = dm().bloquear();
    dm().SQLiteConnection().execute(sql);
  }

  // Runs a query on the shared connection and returns column 0 of every row as text.
  std::vector<std::string> coluna(const std::string& sql) {
    auto guard = dm().bloquear();
    platform::SqliteStatement statement(dm().SQLiteConnection(), sql);
    std::vector<std::string> values;
    while (statement.step()) values.push_back(statement.isNull(0) ? "<null>" : statement.text(0));
    return values;
  }

  korvo::testing::TempDir dir_;
  std::vector<std::string> notices_;
};

}  // namespace korvo::core

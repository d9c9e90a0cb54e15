#pragma once
// Fixtures for model tests: a registry with nothing stored, or with the machine-wide defaults
// the package installs.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/engine_state.h"
#include "test_env.h"

namespace vareru {

class EmptyRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    setenv("VARERU_USER_REGISTRY", (dir_ / "user.reg").c_str(), 1);
    setenv("VARERU_MACHINE_REGISTRY", (dir_ / "machine.reg").c_str(), 1);
    engine().ProjErr.clear();
    engine().dbContext = DBContext{};
  }
  std::filesystem::path dir_;
};

class InstalledDefaults : public EmptyRegistry {
 protected:
  void SetUp() override {
    EmptyRegistry::SetUp();
    std::filesystem::copy_file(std::filesystem::path(VARERU_SOURCE_DIR) / "resources" / "machine.reg",
                               dir_ / "machine.reg");
  }
};

}  // namespace vareru

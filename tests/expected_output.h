#pragma once
// Expected output kept in the source tree (script .out files, case tables). A test compares
// with it and never rewrites it. When the output differs, the actual text is saved under the
// build's actual/ folder at the same path relative to the source tree, and
// `scripts/update-expected` copies those files over the expectations: regenerating them is an
// explicit step whose diff is reviewed, never a side effect of running the tests.
// tests/EXPECTATIONS.md records which expectations were checked independently of this engine.
#include <filesystem>
#include <string>

#include "test_env.h"

namespace vareru::test {

// Saves `actual` for scripts/update-expected when it differs from the expectation file's text
// (and removes a copy saved by an earlier run when it no longer does); tells whether it differed.
inline bool recordActual(const std::filesystem::path& expectedFile, const std::string& actual) {
  const std::filesystem::path saved =
      std::filesystem::path(VARERU_ACTUAL_DIR) / std::filesystem::relative(expectedFile, VARERU_SOURCE_DIR);
  std::error_code ec;
  if (std::filesystem::exists(expectedFile) && readFile(expectedFile) == actual) {
    std::filesystem::remove(saved, ec);
    return false;
  }
  std::filesystem::create_directories(saved.parent_path(), ec);
  writeFile(saved, actual);
  return true;
}

}  // namespace vareru::test

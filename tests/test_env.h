#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace vareru::test {

// A temporary folder holding the registry stores, documents and library folders; the
// VARERU_* variables point into it for the life of the object, which then deletes it. Without
// a folder of its own the test program stops: falling back to a shared folder would let the
// tests read and write, and at the end delete, files that are not theirs.
class TempEnvironment {
 public:
  TempEnvironment() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vareru-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
      std::perror(("cannot create a temporary folder " + tmpl).c_str());
      std::exit(2);
    }
    root_ = tmpl;
    std::filesystem::create_directories(root_ / "documents");
    std::filesystem::create_directories(root_ / "library");
    setenv("VARERU_USER_REGISTRY", (root_ / "user.reg").c_str(), 1);
    setenv("VARERU_MACHINE_REGISTRY", (root_ / "machine.reg").c_str(), 1);
    setenv("VARERU_DOCUMENTS", (root_ / "documents").c_str(), 1);
    setenv("VARERU_LIBRARY_DIR", (root_ / "library").c_str(), 1);
  }
  ~TempEnvironment() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

// A fresh folder under the test environment for one test.
inline std::filesystem::path freshDir(const std::string& name) {
  auto p = std::filesystem::path(std::getenv("VARERU_DOCUMENTS")).parent_path() / "t" / name;
  std::error_code ec;
  std::filesystem::remove_all(p, ec);
  std::filesystem::create_directories(p);
  return p;
}

inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const std::filesystem::path& p, const std::string& s) {
  std::ofstream out(p, std::ios::binary);
  out << s;
}

}  // namespace vareru::test

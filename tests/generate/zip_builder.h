#pragma once
// Builds zip archives for tests with libzip: packages for the generation tests, and hostile
// archives (unsafe names, symbolic links, too many or too large entries) for the extractor.
#include <sys/stat.h>
#include <zip.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace vareru::test {

struct ZipEntry {
  std::string name;
  std::string data;
  bool folder = false;
  unsigned mode = 0;  // Unix file type and permissions; 0 leaves libzip's default
};

inline void writeZip(const std::filesystem::path& file, const std::vector<ZipEntry>& entries) {
  int err = 0;
  zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!z) throw std::runtime_error("cannot create " + file.string());
  for (const ZipEntry& e : entries) {
    zip_int64_t idx;
    if (e.folder) {
      idx = zip_dir_add(z, e.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      // libzip keeps the buffer until the archive is closed; the entries outlive that.
      zip_source_t* src = zip_source_buffer(z, e.data.data(), e.data.size(), 0);
      idx = zip_file_add(z, e.name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    }
    if (idx < 0) throw std::runtime_error("cannot add " + e.name + ": " + zip_strerror(z));
    if (e.mode) zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(idx), 0, ZIP_OPSYS_UNIX, e.mode << 16);
  }
  if (zip_close(z) != 0) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace vareru::test

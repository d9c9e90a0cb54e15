// Build helper: packs the files of a folder into a zip archive the way a package is shipped.
//   vareru_pack_folder OUT.zip FOLDER
// Every entry carries its sizes and checksum in its local header (no data descriptors, which
// strict readers, the generator's own unpacker among them, take for an inconsistent archive),
// the names are sorted and every time stamp is the same fixed date, so an unchanged folder gives
// the same bytes from build to build and the generation cache sees a package change only when
// its content changed. The archive is written beside OUT and renamed over it when complete.
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: vareru_pack_folder OUT.zip FOLDER\n";
    return 2;
  }
  const fs::path out = argv[1];
  const fs::path folder = argv[2];
  std::vector<std::string> names;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_regular_file()) names.push_back(fs::relative(it->path(), folder).generic_string());
  }
  if (ec) {
    std::cerr << "vareru_pack_folder: cannot read " << folder << ": " << ec.message() << '\n';
    return 1;
  }
  std::sort(names.begin(), names.end());

  const fs::path temp = out.string() + ".tmp";
  fs::remove(temp, ec);
  int code = 0;
  zip_t* z = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!z) {
    std::cerr << "vareru_pack_folder: cannot create " << temp << '\n';
    return 1;
  }
  std::tm fixed{};
  fixed.tm_year = 2025 - 1900;
  fixed.tm_mon = 0;
  fixed.tm_mday = 1;
  fixed.tm_hour = 12;
  const time_t stamp = std::mktime(&fixed);
  for (const std::string& name : names) {
    const std::string path = (folder / name).string();
    zip_source_t* src = zip_source_file(z, path.c_str(), 0, -1);
    zip_int64_t index = src ? zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      if (src) zip_source_free(src);
      std::cerr << "vareru_pack_folder: cannot add " << path << ": " << zip_strerror(z) << '\n';
      zip_discard(z);
      return 1;
    }
    zip_file_set_mtime(z, static_cast<zip_uint64_t>(index), stamp, 0);
    zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
  }
  if (zip_close(z) != 0) {
    std::cerr << "vareru_pack_folder: cannot write " << temp << ": " << zip_strerror(z) << '\n';
    zip_discard(z);
    return 1;
  }
  fs::rename(temp, out, ec);
  if (ec) {
    std::cerr << "vareru_pack_folder: cannot rename " << temp << " to " << out << ": " << ec.message() << '\n';
    return 1;
  }
  return 0;
}

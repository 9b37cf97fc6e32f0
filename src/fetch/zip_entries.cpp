#include "fetch/zip_entries.h"

#include <memory>

#include "fetch/zip_loader.h"

namespace velum {

Result<std::map<std::string, std::string>> ReadZipEntries(
    const std::string& archive, const std::function<bool(const std::string&)>& wanted,
    size_t maxBytes) {
  auto api = LoadZip();
  if (!api.ok()) return api.error();
  const ZipApi& z = **api;
  int code = 0;
  std::unique_ptr<zip_t, void (*)(zip_t*)> zip(z.open(archive.c_str(), ZIP_RDONLY, &code),
                                               z.discard);
  if (!zip) {
    zip_error_t error;
    z.error_init_with_code(&error, code);
    std::string text = z.error_strerror(&error);
    z.error_fini(&error);
    return Errorf("open %s: %s", archive, text);
  }
  std::map<std::string, std::string> out;
  zip_int64_t count = z.get_num_entries(zip.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    auto index = static_cast<zip_uint64_t>(i);
    const char* rawName = z.get_name(zip.get(), index, ZIP_FL_ENC_RAW);
    if (rawName == nullptr || !wanted(rawName)) continue;
    std::string name = rawName;
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(z.fopen_index(zip.get(), index, 0),
                                                           z.fclose);
    if (!file)
      return Errorf("%s in %s: %s", name, archive, z.error_strerror(z.get_error(zip.get())));
    std::string data;
    char buffer[65536];
    while (true) {
      zip_int64_t n = z.fread(file.get(), buffer, sizeof buffer);
      if (n < 0) {
        return Errorf("%s in %s: %s", name, archive,
                      z.error_strerror(z.file_get_error(file.get())));
      }
      if (n == 0) break;
      data.append(buffer, static_cast<size_t>(n));
      if (data.size() > maxBytes) {
        return Errorf("%s in %s is larger than %d bytes", name, archive, maxBytes);
      }
    }
    out[name] = std::move(data);
  }
  return out;
}

}  // namespace velum

#include "fetch/unzip.h"

#include <memory>
#include <new>

#include "base/file_names.h"
#include "base/paths.h"
#include "base/text.h"
#include "fetch/zip_loader.h"
#include "platform/file_writer.h"
#include "platform/fs.h"
#include "platform/name_folding.h"

namespace velum {

namespace {

constexpr uint8_t kUnixCreators[] = {ZIP_OPSYS_UNIX, ZIP_OPSYS_MACINTOSH, ZIP_OPSYS_OS_X};

std::string zipErrorText(const ZipApi& z, zip_error_t* error) {
  return z.error_strerror(error);
}

// An absolute name or one with a ".." element.
bool climbs(const std::string& name) {
  std::string slashed = ReplaceAll(name, std::string(1, PathSeparator()), "/");
  if (slashed.starts_with("/") || IsAbsolutePath(name)) return true;
  for (const std::string& part : Split(slashed, "/")) {
    if (part == "..") return true;
  }
  return false;
}

Error tooLarge(const std::string& name, size_t limit) {
  return Errorf("%s: larger than %d bytes unpacked", name, limit);
}

Error tooLargeInAll(size_t limit) {
  return Errorf("the archive unpacks to more than %d bytes", limit);
}

// Permission bits for a file entry.
FileMode fileMode(const ZipApi& z, zip_t* archive, zip_uint64_t index) {
  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
  if (z.file_get_external_attributes(archive, index, 0, &opsys, &attributes) != 0) return 0666;
  for (uint8_t unix : kUnixCreators) {
    if (opsys == unix && (attributes >> 16) != 0) return (attributes >> 16) & 0777;
  }
  if (opsys == ZIP_OPSYS_DOS || opsys == ZIP_OPSYS_WINDOWS_NTFS || opsys == ZIP_OPSYS_VFAT) {
    return (attributes & 0x01) ? 0444 : 0666;  // the read-only attribute
  }
  return 0666;
}

// Streams an entry into the file at `path`, counting what it unpacks to
// against the limits; `total` is what the entries before it took.
Status unpackEntry(const ZipApi& z, zip_t* archive, zip_uint64_t index, const std::string& name,
                   const std::string& path, const UnzipLimits& limits, size_t& total) {
  zip_stat_t st;
  z.stat_init(&st);
  if (z.stat_index(archive, index, 0, &st) != 0) {
    return Errorf("%s: %s", name, zipErrorText(z, z.get_error(archive)));
  }
  // What the archive declares is checked first, what it holds as it comes.
  if ((st.valid & ZIP_STAT_SIZE) != 0) {
    if (st.size > limits.entryBytes) return tooLarge(name, limits.entryBytes);
    if (st.size > limits.totalBytes - total) return tooLargeInAll(limits.totalBytes);
  }
  std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(z.fopen_index(archive, index, 0),
                                                         z.fclose);
  if (!file) return Errorf("%s: %s", name, zipErrorText(z, z.get_error(archive)));
  auto out = FileWriter::Create(path, fileMode(z, archive, index));
  if (!out.ok()) return out.error();
  size_t size = 0;
  char buffer[65536];
  while (true) {
    zip_int64_t n = z.fread(file.get(), buffer, sizeof buffer);
    if (n < 0) return Errorf("%s: %s", name, zipErrorText(z, z.file_get_error(file.get())));
    if (n == 0) break;
    auto got = static_cast<size_t>(n);
    size += got;
    if (size > limits.entryBytes) return tooLarge(name, limits.entryBytes);
    if (got > limits.totalBytes - total) return tooLargeInAll(limits.totalBytes);
    total += got;
    if (Status w = out->Write(std::string_view(buffer, got)); !w.ok()) return w;
  }
  return out->Close();
}

// Where the system takes names that differ in letter case or trailing dots
// and spaces for one, two such entries would overwrite each other: the
// archive is refused before anything is unpacked, as it is for an entry
// whose name the system can't hold.
Status checkNamesFit(const ZipApi& z, zip_t* archive, zip_int64_t count) {
  std::vector<std::string> names;
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* rawName = z.get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (!rawName) return Error(zipErrorText(z, z.get_error(archive)));
    names.emplace_back(rawName);
    if (auto problem = WindowsPathProblem(names.back())) {
      return Errorf("entry %q can't be unpacked on this system: %s", names.back(), *problem);
    }
  }
  if (auto clash = FindFoldedNameClash(names)) {
    return Errorf("entries %q and %q would be unpacked into one file: %s", clash->first,
                  clash->second, kFoldedNamesReason);
  }
  return {};
}

Result<std::vector<std::string>> unzipInto(const std::string& archive,
                                           const std::string& destination,
                                           const UnzipLimits& limits) {
  auto api = LoadZip();
  if (!api.ok()) return api.error();
  const ZipApi& z = **api;
  int code = 0;
  std::unique_ptr<zip_t, void (*)(zip_t*)> zip(z.open(archive.c_str(), ZIP_RDONLY, &code),
                                               z.discard);
  if (!zip) {
    zip_error_t error;
    z.error_init_with_code(&error, code);
    std::string text = zipErrorText(z, &error);
    z.error_fini(&error);
    return Errorf("open %s: %s", archive, text);
  }

  std::string root = CleanPath(destination) + PathSeparator();
  std::vector<std::string> paths;
  zip_int64_t count = z.get_num_entries(zip.get(), 0);
  if (count > 0 && static_cast<zip_uint64_t>(count) > limits.entries) {
    return Errorf("the archive holds more than %d entries", limits.entries);
  }
  if (FileNamesFold()) {
    if (Status names = checkNamesFit(z, zip.get(), count); !names.ok()) return names.error();
  }
  size_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    auto index = static_cast<zip_uint64_t>(i);
    const char* rawName = z.get_name(zip.get(), index, ZIP_FL_ENC_RAW);
    if (!rawName) return Error(zipErrorText(z, z.get_error(zip.get())));
    std::string name = rawName;
    std::string path = JoinPaths(destination, name);
    if (climbs(name) || !path.starts_with(root)) return Errorf("%s: illegal file path", path);
    paths.push_back(path);

    if (name.ends_with("/")) {
      if (Status st = MakeDirs(path, 0777); !st.ok()) return st.error();
      continue;
    }
    if (Status st = MakeDirs(DirName(path), 0777); !st.ok()) return st.error();
    // A link entry's data is the link's target; it is written as plain text.
    Status st = unpackEntry(z, zip.get(), index, name, path, limits, total);
    if (!st.ok()) return st.error();
  }
  return paths;
}

}  // namespace

Result<std::vector<std::string>> Unzip(const std::string& archive, const std::string& destination,
                                       const UnzipLimits& limits) {
  try {
    return unzipInto(archive, destination, limits);
  } catch (const std::bad_alloc&) {
    return Errorf("unpacking %s: out of memory", archive);
  }
}

}  // namespace velum

#include "fetch/zip_loader.h"

namespace velum {

namespace {

// On Windows libzip is linked into velum.exe (there is no system library to
// load by name): the table is filled from the linked functions.
ZipApi linked() {
  ZipApi a{};
  a.open = &zip_open;
  a.discard = &zip_discard;
  a.get_num_entries = &zip_get_num_entries;
  a.get_name = &zip_get_name;
  a.get_error = &zip_get_error;
  a.stat_init = &zip_stat_init;
  a.stat_index = &zip_stat_index;
  a.fopen_index = &zip_fopen_index;
  a.fread = &zip_fread;
  a.fclose = &zip_fclose;
  a.file_get_error = &zip_file_get_error;
  a.file_get_external_attributes = &zip_file_get_external_attributes;
  a.error_init_with_code = &zip_error_init_with_code;
  a.error_strerror = &zip_error_strerror;
  a.error_fini = &zip_error_fini;
  return a;
}

}  // namespace

Result<const ZipApi*> LoadZip() {
  static const ZipApi api = linked();
  return &api;
}

}  // namespace velum

// libzip, loaded on first use rather than at start-up: it pulls in the
// cryptography library, and only a zip download needs it.
#pragma once

#include <zip.h>

#include "base/error.h"

namespace velum {

// The libzip functions velum calls, resolved from the loaded library.
struct ZipApi {
  decltype(&::zip_open) open;
  decltype(&::zip_discard) discard;
  decltype(&::zip_get_num_entries) get_num_entries;
  decltype(&::zip_get_name) get_name;
  decltype(&::zip_get_error) get_error;
  decltype(&::zip_stat_init) stat_init;
  decltype(&::zip_stat_index) stat_index;
  decltype(&::zip_fopen_index) fopen_index;
  decltype(&::zip_fread) fread;
  decltype(&::zip_fclose) fclose;
  decltype(&::zip_file_get_error) file_get_error;
  decltype(&::zip_file_get_external_attributes) file_get_external_attributes;
  decltype(&::zip_error_init_with_code) error_init_with_code;
  decltype(&::zip_error_strerror) error_strerror;
  decltype(&::zip_error_fini) error_fini;
};

// Loads libzip once per process and returns its functions; later calls
// return the same table, or the same error.
Result<const ZipApi*> LoadZip();

}  // namespace velum

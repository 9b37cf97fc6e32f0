# Writes OUTPUT, a C++ source holding every CATALOG_DIR/NAME.yaml as a
# built-in catalog entry (name and text as byte arrays). Run at build time:
#   cmake -DOUTPUT=... -DCATALOG_DIR=... -P EmbedCatalog.cmake
file(GLOB entries LIST_DIRECTORIES false "${CATALOG_DIR}/*.yaml")
list(SORT entries)

function(byte_array var text_hex)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${text_hex}")
  set(${var} "${bytes}" PARENT_SCOPE)
endfunction()

set(arrays "")
set(table "")
set(i 0)
foreach(entry IN LISTS entries)
  get_filename_component(file_name "${entry}" NAME)
  string(REGEX REPLACE "\\.yaml$" "" name "${file_name}")
  string(HEX "${name}" name_hex)
  file(READ "${entry}" text_hex HEX)
  byte_array(name_bytes "${name_hex}")
  byte_array(text_bytes "${text_hex}")
  string(APPEND arrays "const unsigned char kName${i}[] = {${name_bytes}0};\n")
  string(APPEND arrays "const unsigned char kText${i}[] = {${text_bytes}0};\n")
  string(APPEND table "      {view(kName${i}, sizeof kName${i}), view(kText${i}, sizeof kText${i})},\n")
  math(EXPR i "${i} + 1")
endforeach()

set(content "// Generated from catalog/*.yaml at build time. Do not edit.
#include \"theme/builtin_catalog.h\"

namespace velum {

namespace {
// The bytes without the final zero that keeps an empty array valid.
std::string_view view(const unsigned char* bytes, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(bytes), size - 1);
}
${arrays}}  // namespace

const std::vector<BuiltInEntry>& BuiltInCatalogEntries() {
  static const std::vector<BuiltInEntry> entries = {
${table}  };
  return entries;
}

}  // namespace velum
")

# Rewritten only when it changes, so that nothing is rebuilt for nothing.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL content)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${content}")

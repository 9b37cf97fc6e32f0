#include "state/natural_order.h"

#include <utf8proc.h>

#include <cstdint>
#include <string>

#include "base/text.h"

namespace velum {

namespace {

bool isLetter(char32_t c) {
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO: return true;
    default: return false;
  }
}

bool isDigit(char32_t c) {
  if (c >= '0' && c <= '9') return true;
  return c > 0x7F && utf8proc_category(static_cast<utf8proc_int32_t>(c)) == UTF8PROC_CATEGORY_ND;
}

uint64_t digitValue(char32_t c) {
  return static_cast<uint64_t>(c) - '0';
}

}  // namespace

bool NaturalLess(std::string_view aText, std::string_view bText) {
  const std::u32string a = ToCodePoints(aText);
  const std::u32string b = ToCodePoints(bText);
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] == b[i]) continue;
    bool aLetter = isLetter(a[i]);
    bool bLetter = isLetter(b[i]);
    if (aLetter && bLetter) return a[i] < b[i];
    if (aLetter || bLetter) return bLetter;

    // A zero inside a number that began earlier must not read as a leading
    // zero: seed both values so that the zero counts.
    // Very long runs wrap around rather than overflow.
    uint64_t an = 0, bn = 0;
    if (a[i] == '0' || b[i] == '0') {
      for (size_t j = i; j-- > 0 && isDigit(a[j]);) {
        if (a[j] != '0') {
          an = bn = 1;
          break;
        }
      }
    }
    size_t ai = i, bi = i;
    for (; ai < a.size() && isDigit(a[ai]); ++ai) an = an * 10 + digitValue(a[ai]);
    for (; bi < b.size() && isDigit(b[bi]); ++bi) bn = bn * 10 + digitValue(b[bi]);
    if (an != bn) return static_cast<int64_t>(an) < static_cast<int64_t>(bn);
    if (ai != bi) return ai < bi;
    return a[i] < b[i];
  }
  return a.size() < b.size();
}

}  // namespace velum

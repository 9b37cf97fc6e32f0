#include "base/format.h"

#include <fmt/format.h>
#include <utf8proc.h>

#include <cmath>

#include "base/text.h"

namespace velum {

FmtArg::FmtArg(const std::vector<std::string>& items) : kind_(Kind::List), typeName_("[]string") {
  for (const auto& s : items) items_.emplace_back(s);
}

FmtArg::FmtArg(const std::map<std::string, std::string>& entries)
    : kind_(Kind::Map), typeName_("map[string]string") {
  for (const auto& [k, v] : entries) {
    keys_.push_back(k);
    items_.emplace_back(v);
  }
}

FmtArg FmtArg::List(std::vector<FmtArg> items, std::string typeName) {
  FmtArg a;
  a.kind_ = Kind::List;
  a.items_ = std::move(items);
  a.typeName_ = std::move(typeName);
  return a;
}

FmtArg FmtArg::Styled(std::string text) {
  FmtArg a;
  a.kind_ = Kind::Styled;
  a.text_ = std::move(text);
  return a;
}

FmtArg FmtArg::Map(std::vector<std::pair<std::string, FmtArg>> entries, std::string typeName) {
  FmtArg a;
  a.kind_ = Kind::Map;
  for (auto& [k, v] : entries) {
    a.keys_.push_back(k);
    a.items_.push_back(std::move(v));
  }
  a.typeName_ = std::move(typeName);
  return a;
}

std::string ShortestReal(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "+Inf" : "-Inf";
  return fmt::format("{}", d);
}

std::string FmtArg::plain() const {
  switch (kind_) {
    case Kind::Text:
    case Kind::Styled: return text_;
    case Kind::Int: return std::to_string(int_);
    case Kind::Uint: return std::to_string(uint_);
    case Kind::Real: return ShortestReal(real_);
    case Kind::Bool: return int_ ? "true" : "false";
    case Kind::Null: return "<nil>";
    case Kind::List: {
      std::string out = "[";
      for (size_t i = 0; i < items_.size(); ++i) {
        if (i) out += ' ';
        out += items_[i].plain();
      }
      return out + "]";
    }
    case Kind::Map: {
      std::string out = "map[";
      for (size_t i = 0; i < items_.size(); ++i) {
        if (i) out += ' ';
        out += keys_[i] + ":" + items_[i].plain();
      }
      return out + "]";
    }
  }
  return "";
}

std::string FmtArg::quoted() const {
  return QuoteText(plain());
}

std::string FmtArg::decimal() const {
  switch (kind_) {
    case Kind::Int: return std::to_string(int_);
    case Kind::Uint: return std::to_string(uint_);
    case Kind::Bool: return "%!d(bool=" + plain() + ")";
    case Kind::Real: return "%!d(float64=" + plain() + ")";
    default: return "%!d(string=" + plain() + ")";
  }
}

std::string FmtArg::source() const {
  switch (kind_) {
    case Kind::Text:
    case Kind::Styled: return QuoteText(text_);
    case Kind::Null: return "interface {}(nil)";
    case Kind::List: {
      std::string out = typeName_ + "{";
      for (size_t i = 0; i < items_.size(); ++i) {
        if (i) out += ", ";
        out += items_[i].source();
      }
      return out + "}";
    }
    case Kind::Map: {
      std::string out = typeName_ + "{";
      for (size_t i = 0; i < items_.size(); ++i) {
        if (i) out += ", ";
        out += QuoteText(keys_[i]) + ":" + items_[i].source();
      }
      return out + "}";
    }
    default: return plain();
  }
}

namespace {

bool isPrintable(char32_t r) {
  if (r == U' ') return true;
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(r))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO:
    case UTF8PROC_CATEGORY_PC:
    case UTF8PROC_CATEGORY_PD:
    case UTF8PROC_CATEGORY_PS:
    case UTF8PROC_CATEGORY_PE:
    case UTF8PROC_CATEGORY_PI:
    case UTF8PROC_CATEGORY_PF:
    case UTF8PROC_CATEGORY_PO:
    case UTF8PROC_CATEGORY_SM:
    case UTF8PROC_CATEGORY_SC:
    case UTF8PROC_CATEGORY_SK:
    case UTF8PROC_CATEGORY_SO: return true;
    default: return false;
  }
}

}  // namespace

std::string QuoteText(std::string_view s) {
  std::string out = "\"";
  size_t i = 0;
  while (i < s.size()) {
    auto [r, len] = DecodeRune(s, i);
    if (len == 0) {  // invalid byte
      out += fmt::format("\\x{:02x}", static_cast<unsigned char>(s[i]));
      ++i;
      continue;
    }
    std::string_view raw = s.substr(i, len);
    i += len;
    if (r == U'"' || r == U'\\') {
      out += '\\';
      out += static_cast<char>(r);
    } else if (isPrintable(r)) {
      out += raw;
    } else {
      switch (r) {
        case U'\a': out += "\\a"; break;
        case U'\b': out += "\\b"; break;
        case U'\f': out += "\\f"; break;
        case U'\n': out += "\\n"; break;
        case U'\r': out += "\\r"; break;
        case U'\t': out += "\\t"; break;
        case U'\v': out += "\\v"; break;
        default:
          if (r < U' ' || r == 0x7f) {
            out += fmt::format("\\x{:02x}", static_cast<unsigned>(r));
          } else if (r < 0x10000) {
            out += fmt::format("\\u{:04x}", static_cast<unsigned>(r));
          } else {
            out += fmt::format("\\U{:08x}", static_cast<unsigned>(r));
          }
      }
    }
  }
  return out + "\"";
}

std::string FormatArgs(std::string_view format, const std::vector<FmtArg>& args,
                       std::string (*plainFilter)(std::string_view)) {
  std::string out;
  out.reserve(format.size() + 16 * args.size());
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c != '%' || i + 1 >= format.size()) {
      out += c;
      continue;
    }
    char verb = format[++i];
    bool sharp = false;
    if (verb == '#' && i + 1 < format.size()) {
      sharp = true;
      verb = format[++i];
    }
    if (verb == '%') {
      out += '%';
      continue;
    }
    if (next >= args.size()) {
      out += std::string("%!") + verb + "(MISSING)";
      continue;
    }
    const FmtArg& a = args[next++];
    auto filtered = [&] {
      return plainFilter && a.kind() != FmtArg::Kind::Styled ? plainFilter(a.plain()) : a.plain();
    };
    switch (verb) {
      case 's':
      case 'w': out += filtered(); break;
      case 'v':
        if (sharp) {
          out += a.source();
        } else {
          out += filtered();
        }
        break;
      case 'q': out += a.quoted(); break;
      case 'd': out += a.decimal(); break;
      default: out += std::string("%!") + verb + "(" + a.plain() + ")";
    }
  }
  return out;
}

}  // namespace velum

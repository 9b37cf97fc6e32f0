#include "install/json_encode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velum {
namespace {

using V = ConfigValue;

TEST(EncodeJSONTest, Values) {
  struct Case {
    ConfigValue value;
    std::string want;
  } cases[] = {
      {V::Boolean(true), "true"},
      {V::Boolean(false), "false"},
      {V::Integer(3), "3"},
      {V::Integer(-42), "-42"},
      {V::Integer(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
      {V::Real(1.5), "1.5"},
      {V::Real(2.0), "2"},
      {V::Real(0), "0"},
      {V::Real(-0.0), "-0"},
      {V::Real(0.1), "0.1"},
      {V::Real(123456789.125), "123456789.125"},
      {V::Real(1e20), "100000000000000000000"},
      {V::Real(1e21), "1e+21"},
      {V::Real(-1.5e300), "-1.5e+300"},
      {V::Real(1.7976931348623157e308), "1.7976931348623157e+308"},
      {V::Real(1e-6), "0.000001"},
      {V::Real(1e-7), "1e-7"},
      {V::Real(1.25e-10), "1.25e-10"},
      {V::Real(5e-324), "5e-324"},
      {V::Text("dark"), "\"dark\""},
      {V::Text(""), "\"\""},
      {V::Text("a<b"), "\"a\\u003cb\""},
      {V::Text("&>"), "\"\\u0026\\u003e\""},
      {V::Text("q\"b\\"), "\"q\\\"b\\\\\""},
      {V::Text("\n\t\r\x01\x1f\x7f"), "\"\\n\\t\\r\\u0001\\u001f\x7f\""},
      {V::Text("\u2028\u2029"), "\"\\u2028\\u2029\""},
      {V::Text("é €"), "\"é €\""},
      {V::Text("a\xff"
               "b"),
       "\"a\\ufffdb\""},
      {V::Text("\xed\xa0\x80"), "\"\\ufffd\\ufffd\\ufffd\""},  // a surrogate is not UTF-8
      {V::Null(), "null"},
      {V::List({}), "[]"},
      {V::List({V::Integer(1), V::Integer(2)}), "[1,2]"},
      {V::List({V::Text("a"), V::List({V::Boolean(true), V::Null()}), V::Real(0.5)}),
       "[\"a\",[true,null],0.5]"},
  };
  for (const auto& c : cases) {
    auto got = EncodeJSON(c.value);
    ASSERT_TRUE(got.ok()) << c.want;
    EXPECT_EQ(*got, c.want);
  }
}

TEST(EncodeJSONTest, WhatCannotBeEncoded) {
  struct Case {
    ConfigValue value;
    std::string want;
  } cases[] = {
      {V::Mapping({{"a", V::Integer(1)}}), "json: unsupported type: map[string]interface {}"},
      {V::List({V::Integer(1), V::Mapping({})}), "json: unsupported type: map[string]interface {}"},
      {V::Real(std::numeric_limits<double>::infinity()), "json: unsupported value: +Inf"},
      {V::Real(-std::numeric_limits<double>::infinity()), "json: unsupported value: -Inf"},
      {V::Real(std::nan("")), "json: unsupported value: NaN"},
  };
  for (const auto& c : cases) {
    auto got = EncodeJSON(c.value);
    ASSERT_FALSE(got.ok()) << c.want;
    EXPECT_EQ(got.error().text(), c.want);
  }
}

}  // namespace
}  // namespace velum

// Fields of plain digits and plain decimals that the decoders read without
// a record statement: every value must match what the statement gives.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "message_fixture.hpp"
#include "records/records.hpp"
#include "text_fields.hpp"

namespace recon {
namespace {

using PlainFieldTest = testing::MessageTest;

// Every text of `width` characters drawn from `alphabet`.
std::vector<std::string> all_texts(std::string_view alphabet, std::size_t width) {
  std::vector<std::string> out{""};
  for (std::size_t k = 0; k < width; ++k) {
    std::vector<std::string> next;
    for (const std::string& s : out) {
      for (const char c : alphabet) next.push_back(s + c);
    }
    out = std::move(next);
  }
  return out;
}

// The field in columns 2.. of a line, after one character that must not
// count: the reads take their columns out of a longer text.
TEST_F(PlainFieldTest, DigitFieldsReadAsTheStatementReadsThem) {
  struct Case {
    rec::Layout layout;
    std::size_t width;
    bool real;
  };
  const Case cases[] = {{"(i1)", 1, false},  {"(i2)", 2, false},  {"(i3)", 3, false},
                        {"(f2.0)", 2, true}, {"(f3.0)", 3, true}, {"(f3.1)", 3, true},
                        {"(f4.1)", 4, true}, {"(i4)", 4, false}};
  for (const Case& c : cases) {
    // Digits everywhere; "/", blanks, a sign and a point only in 3-wide fields
    // (taken by the statement, here for the fields that mix them with digits).
    const std::string_view alphabet = c.width <= 3 ? "0123456789/ -." : "0123456789";
    for (const std::string& field : all_texts(alphabet, c.width)) {
      const std::string line = "9" + field + "9";
      std::int32_t want_i = -7, got_i = -7;
      float want_x = -7.0f, got_x = -7.0f;
      int want = 0, got = 0;
      if (c.real) {
        want = rec::read_text(field, c.layout, {want_x}, rec::kErrExit);
        got = detail::read_real(line, 2, static_cast<std::int64_t>(c.width), c.layout, got_x,
                                rec::kErrExit);
      } else {
        want = rec::read_text(field, c.layout, {want_i}, rec::kErrExit);
        got = detail::read_int(line, 2, static_cast<std::int64_t>(c.width), c.layout, got_i,
                               rec::kErrExit);
      }
      ASSERT_EQ(got, want) << c.layout.text() << " '" << field << "'";
      ASSERT_EQ(got_i, want_i) << c.layout.text() << " '" << field << "'";
      ASSERT_EQ(std::bit_cast<std::uint32_t>(got_x), std::bit_cast<std::uint32_t>(want_x))
          << c.layout.text() << " '" << field << "'";
    }
  }
}

// Each F6.1 and F7.1 text the level records can hold, and a few texts of
// other shapes, read back as the free-form read reads them.
TEST_F(PlainFieldTest, PlainDecimalsReadAsTheFreeFormReadReadsThem) {
  std::vector<std::string> fields = {"  -0.0", "   0.0",  "    .5",         "   -.5",      "   12.",
                                     "1.5E3",  "  +1.0",  "******",         "      ",      "1 2.0",
                                     "1.2.3",  "  -1.0 ", "123456789012.3", "0.1234567890"};
  for (int k = -9999; k <= 99999; ++k) {
    rec::FixedText<6> f6;
    rec::FixedText<7> f7;
    const float x = static_cast<float>(k) / 10.0f;
    rec::write_text(f6, "(f6.1)", {x});
    rec::write_text(f7, "(f7.1)", {x});
    fields.emplace_back(f6.view());
    if (k % 7 == 0) fields.emplace_back(f7.view());
  }
  int plain = 0;
  for (const std::string& field : fields) {
    float got = -7.0f;
    if (!detail::plain_decimal(field, got)) continue;
    ++plain;
    float want = -7.0f;
    ASSERT_EQ(rec::read_list(field, {want}, rec::kErrEndExit), 0) << "'" << field << "'";
    ASSERT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(want))
        << "'" << field << "'";
  }
  EXPECT_GT(plain, 100000);  // the fast path did take the written fields
}

// The time field of a level record: digits and blanks are judged here, any
// other field by the "(i4)" read itself.
TEST_F(PlainFieldTest, ZeroTimeFieldsAsTheStatementJudgesThem) {
  int judged = 0;
  for (const std::string& field : all_texts(" 01-+*a", 4)) {
    const int zero = detail::plain_int_is_zero(field);
    if (zero < 0) continue;
    ++judged;
    std::int32_t t = -1;
    const int st = rec::read_text(field, "(i4)", {t}, rec::kErrExit);
    ASSERT_EQ(zero == 1, st == 0 && t == 0) << "'" << field << "'";
  }
  EXPECT_GT(judged, 50);
}

}  // namespace
}  // namespace recon

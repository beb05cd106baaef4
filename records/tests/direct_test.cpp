// Statements done in one straight pass against the same statements run by
// the layout runner: every case runs both ways and must give the same
// values, text, files and status. The cases are the ones where the two
// could part: moves back and past the record's end, fields the record cuts
// short, commas, stray characters, quoted text after the last field, moves
// off the end of a text record, items stored in the very text being read
// or written, and a last record without its line-feed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "records/records.hpp"
#include "simple_fields.hpp"
#include "test_support.hpp"

namespace {

using rec::testing::ScratchDir;
using rec::testing::slurp;

// Runs `body` with the one-pass statements off and then on; both results
// must agree.
void expect_same_both_ways(const std::function<std::string()>& body) {
  rec::detail::enable_planned_fields(false);
  const std::string general = body();
  rec::detail::enable_planned_fields(true);
  const std::string direct = body();
  EXPECT_EQ(direct, general);
}

// Item shapes the cases read into, each giving its values as text.
using Reader = std::function<std::string(std::string_view record, rec::Layout layout)>;

std::string three_ints(std::string_view record, rec::Layout layout) {
  std::int32_t a = -7, b = -7, c = -7;
  const int st = rec::read_text(record, layout, {a, b, c}, rec::kErrEndExit);
  return std::to_string(st) + ":" + std::to_string(a) + "," + std::to_string(b) + "," +
         std::to_string(c);
}

std::string int_real_text(std::string_view record, rec::Layout layout) {
  std::int32_t i = -7;
  float x = -7.0f;
  rec::FixedText<8> t("????????");
  const int st = rec::read_text(record, layout, {i, x, t}, rec::kErrEndExit);
  return std::to_string(st) + ":" + std::to_string(i) + "," + std::to_string(x) + ",[" +
         std::string(t.view()) + "]";
}

std::string two_doubles(std::string_view record, rec::Layout layout) {
  double x = -7, y = -7;
  const int st = rec::read_text(record, layout, {x, y}, rec::kErrEndExit);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d:%.17g,%.17g", st, x, y);
  return buf;
}

std::string int_and_marks(std::string_view record, rec::Layout layout) {
  std::int32_t i = -7;
  char marks[10];
  const int st = rec::read_text(record, layout, {i, rec::Into::chars(marks)}, rec::kErrEndExit);
  return std::to_string(st) + ":" + std::to_string(i) + ",[" + std::string(marks, sizeof marks) +
         "]";
}

TEST(DirectStatements, ReadTextRecords) {
  struct Case {
    rec::Layout layout;
    const char* record;
    Reader read;
  };
  // clang-format off
  const Case cases[] = {
      {"(I5,F8.2,A8)", "  123  45.67abcdefgh", int_real_text},
      {"(I5,F8.2,A8)", "  123", int_real_text},            // the record ends inside the fields
      {"(I3,F6.2,A8)", "12,3.5,   xyz", int_real_text},    // commas end fields early
      {"(I5,F8.2,A8)", "  1x3    1.00abc", int_real_text},  // a stray character
      {"(I5,F8.2,A8)", "  123   1.0E", int_real_text},      // an exponent without digits
      {"(T10,I3,T1,I3,X,I3)", "123456789012345", three_ints},
      {"(2X,I3,10X,I3,I3)", "  12", three_ints},  // moves past the end, then more fields
      {"(3(I2,1X))", " 1 -2 +3", three_ints},
      {"(I3,I3,I3)", " - 1 2 3+4", three_ints},
      {"(F8.3,F8.3)", "    1234  -1.5E2", two_doubles},  // implied decimals, exponent
      {"(F8.0,D12.3)", " 1.5D+3  12345678901", two_doubles},
      {"(F20.2,F5.1)", "12345678901234567890  1.5-1", two_doubles},  // long mantissa; sign starts exponent
      {"(I2,10A1)", "12abcdefghij", int_and_marks},
      {"(I2,10A1)", "12abc", int_and_marks},
      {"(I2,1X,5A1,5A1)", "12 abcdefghij", int_and_marks},
      {"(I2,A3,A3)", "12abcdefgh", int_and_marks},  // a shape that does not fit: the runner's failure
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout.text()) + " on \"" + c.record + "\"");
    expect_same_both_ways([&] { return c.read(c.record, c.layout); });
  }
}

// A reading prepared once gives, record after record, what the statement
// gives each time: numbers and marks at their columns, a record too short
// for the numbers (read the general way), a stray character (the failure
// status, nothing stored), and items that are reals, which the prepared
// fields leave to the general reading.
TEST(DirectStatements, PreparedReadingsAsStatements) {
  const char* records[] = {"  12345abcdefghij", "    7ab", "  1x3abcdefghij", "", "-42 +9 "};
  const auto text_records = [&](bool prepared) {
    std::int32_t i = -7;
    char marks[10];
    float x = -7.0f;
    rec::PreparedRead marks_reading("(2X,I3,10A1)", {i, rec::Into::chars(marks)});
    rec::PreparedRead real_reading("(I3,F4.1)", {i, x});
    std::string seen;
    for (const char* record : records) {
      i = -7;
      x = -7.0f;
      std::memset(marks, '?', sizeof marks);
      const int st = prepared ? marks_reading.read_text(record, rec::kErrEndExit)
                              : rec::read_text(record, "(2X,I3,10A1)", {i, rec::Into::chars(marks)},
                                               rec::kErrEndExit);
      seen += std::to_string(st) + ":" + std::to_string(i) + "[" + std::string(marks, 10) + "]";
      const int st2 = prepared ? real_reading.read_text(record, rec::kErrEndExit)
                               : rec::read_text(record, "(I3,F4.1)", {i, x}, rec::kErrEndExit);
      seen += std::to_string(st2) + ":" + std::to_string(i) + "," + std::to_string(x) + ";";
    }
    return seen;
  };
  expect_same_both_ways([&] { return text_records(true); });
  EXPECT_EQ(text_records(true), text_records(false));

  // Items that share storage, and items stored in the text being read.
  const auto shared_storage = [](bool prepared) {
    rec::FixedText<8> line("abcdefgh");
    char both[6];
    std::memset(both, '?', sizeof both);
    const std::span<char> first(both, 4), second(both + 2, 4);
    rec::PreparedRead sharing("(A4,A4)", {first, second});
    rec::PreparedRead inside("(A4,A4)", {line.span().subspan(4, 4), line.span().subspan(0, 4)});
    const int st1 = prepared ? sharing.read_text("12345678")
                             : rec::read_text("12345678", "(A4,A4)", {first, second});
    const int st2 = prepared ? inside.read_text(line.view())
                             : rec::read_text(line.view(), "(A4,A4)",
                                              {line.span().subspan(4, 4), line.span().subspan(0, 4)});
    return std::to_string(st1) + std::string(both, 6) + std::to_string(st2) +
           std::string(line.view());
  };
  expect_same_both_ways([&] { return shared_storage(true); });
  EXPECT_EQ(shared_storage(true), shared_storage(false));

  // Through a channel: whole records, a short one, a stray character, an
  // empty record, a last record without its line-feed, the end of the file.
  const auto channel_records = [](bool prepared) {
    ScratchDir dir;
    std::FILE* f = std::fopen("r.txt", "w");
    std::fputs("  12345 ab cdef\n    7\n  1x3 zz abcd\n\n -42  9 xy wxyz", f);
    std::fclose(f);
    rec::open(22, "r.txt", "OLD");
    std::int32_t a = -1, b = -1;
    rec::FixedText<2> t;
    char marks[4];
    const rec::Layout layout = "(I5,I3,1X,A2,1X,4A1)";
    rec::PreparedRead reading(layout, {a, b, t, rec::Into::chars(marks)});
    std::string seen;
    for (int k = 0; k < 7; ++k) {
      a = b = -1;
      t = rec::FixedText<2>("??");
      std::memset(marks, '?', sizeof marks);
      const int st =
          prepared ? reading.read(22, rec::kErrEndExit)
                   : rec::read(22, layout, {a, b, t, rec::Into::chars(marks)}, rec::kErrEndExit);
      seen += std::to_string(st) + ":" + std::to_string(a) + "," + std::to_string(b) + "[" +
              std::string(t.view()) + std::string(marks, 4) + "];";
    }
    rec::close(22);
    return seen;
  };
  expect_same_both_ways([&] { return channel_records(true); });
  EXPECT_EQ(channel_records(true), channel_records(false));
}

// Records taken whole from the channel's block, and the statement reading
// the ones that cannot be: before the first block is read, a last record
// without its line-feed (read up to the end of the file), the end itself.
// Each way continues where the other left off.
TEST(DirectStatements, WholeRecordsTakenOrLeftToAStatement) {
  const auto records = [] {
    ScratchDir dir;
    std::FILE* f = std::fopen("r.txt", "w");
    std::fputs("ab\n\n  cd\nlast", f);
    std::fclose(f);
    rec::open(22, "r.txt", "OLD");
    rec::FixedText<6> line;
    std::string seen;
    for (int k = 0; k < 5; ++k) {
      line = rec::FixedText<6>("??????");
      if (std::string_view record; rec::take_whole_record(22, record)) {
        seen += "take[" + std::string(record) + "]";
      } else {
        const int st = rec::read(22, "(A)", {line}, rec::kEndExit);
        seen += "read" + std::to_string(st) + "[" + std::string(line.view()) + "]";
      }
    }
    rec::close(22);
    return seen;
  };
  EXPECT_EQ(records(), "read0[ab    ]take[]take[  cd]read-1[last??]read-1[??????]");
  rec::detail::enable_planned_fields(false);
  EXPECT_EQ(records(), "read0[ab    ]read0[      ]read0[  cd  ]read-1[last??]read-1[??????]");
  rec::detail::enable_planned_fields(true);
}

// Items stored into the text they are read from, or written from the text
// they are written into.
TEST(DirectStatements, ItemsInsideTheirOwnRecord) {
  expect_same_both_ways([] {
    rec::FixedText<8> line("abcdefgh");
    const int st = rec::read_text(
        line.view(), "(A4,A4)",
        {rec::Into(line.span().subspan(4, 4)), rec::Into(line.span().subspan(0, 4))});
    return std::to_string(st) + std::string(line.view());
  });
  expect_same_both_ways([] {
    rec::FixedText<8> line("abcdefgh");
    const std::string_view view = line.view();
    const int st = rec::write_text(line.span(), "(A4,A4)", {view.substr(4, 4), view.substr(0, 4)});
    return std::to_string(st) + std::string(line.view());
  });
}

TEST(DirectStatements, WriteTextRecords) {
  using Writer = std::function<int(std::span<char>)>;
  struct Case {
    const char* name;
    Writer write;
  };
  const std::int32_t n = -42, big = 123456;
  const float x = -3.14159f, tiny = -0.001f;
  const double huge = 1.0e30;
  // clang-format off
  const Case cases[] = {
      {"plain", [&](std::span<char> r) { return rec::write_text(r, "(I5,F8.2,A6)", {n, x, "abc"}, rec::kErrExit); }},
      {"overflow", [&](std::span<char> r) { return rec::write_text(r, "(I3,F5.1,F6.3)", {big, huge, tiny}, rec::kErrExit); }},
      {"back", [&](std::span<char> r) { return rec::write_text(r, "(T10,I3,T2,I3)", {n, big}, rec::kErrExit); }},
      {"tail", [&](std::span<char> r) { return rec::write_text(r, "(I3,' km',2X)", {n}, rec::kErrExit); }},
      {"past end", [&](std::span<char> r) { return rec::write_text(r, "(I3,T30,I3)", {n, n}, rec::kErrExit); }},
      {"at end", [&](std::span<char> r) { return rec::write_text(r, "(I3,T21,I3)", {n, n}, rec::kErrExit); }},
      {"to end", [&](std::span<char> r) { return rec::write_text(r, "(I3,T20,I3)", {n, n}, rec::kErrExit); }},
      {"cut", [&](std::span<char> r) { return rec::write_text(r, "(I3,A30)", {n, "a text longer than the record"}, rec::kErrExit); }},
      {"widths", [&](std::span<char> r) { return rec::write_text(r, "(A,A3,A8)", {"ab", "abcdef", "ab"}, rec::kErrExit); }},
      {"kinds", [&](std::span<char> r) { return rec::write_text(r, "(F6.2,D12.4,I3)", {n, x, huge}, rec::kErrExit); }},
      {"groups", [&](std::span<char> r) { return rec::write_text(r, "(2(I3,'|'))", {n, big}, rec::kErrExit); }},
      {"empty", [&](std::span<char> r) { return rec::write_text(r, "(A,A5,I3)", {std::string_view(), std::string_view(), n}, rec::kErrExit); }},
      {"overwrite", [&](std::span<char> r) { return rec::write_text(r, "(A6,T3,'xy',T1,I1,3X,I4,T8,A1)", {"abcdef", 7, n, "z"}, rec::kErrExit); }},
      {"lead", [&](std::span<char> r) { return rec::write_text(r, "(3X,I4,1X)", {n}, rec::kErrExit); }},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_same_both_ways([&] {
      rec::FixedText<20> record("####################");
      const int st = c.write(record.span());
      return std::to_string(st) + "[" + std::string(record.view()) + "]";
    });
  }
}

// Records written to a file and read back, through a channel: the file's
// bytes and every value read.
TEST(DirectStatements, ChannelRecords) {
  expect_same_both_ways([] {
    ScratchDir dir;
    std::string seen;
    const std::int32_t n = 17;
    const float x = 2.5f;
    rec::open(20, "a.txt", "UNKNOWN");
    for (int k = 0; k < 3; ++k) rec::write(20, "(I5,F8.2)", {n, x});
    rec::write(20, "(T12,I3,T1,A4,T20,' end')", {n, "left"});
    rec::write(20, "(I5,F8.2)", {n, x});
    rec::write(20, "(I3,2X)", {n});
    // Whole texts under "(A)": plain, empty, after an empty array, past
    // the one-piece size, and two (a record each); then written as records.
    const std::string long_text(5000, 'y');
    const std::int32_t none[1] = {0};
    rec::write(20, "(A)", {"a whole line"});
    rec::write(20, "(A)", {""});
    rec::write(20, "(A)", {std::span<const std::int32_t>(none, 0), "after nothing"});
    rec::write(20, "(A)", {long_text});
    rec::write(20, "(A)", {"one", "two"});
    // The same texts as records of their own, the layout left unsaid.
    for (const std::string_view t :
         {std::string_view("a whole line"), std::string_view(), std::string_view(long_text)})
      rec::write_record(20, t);
    rec::close(20);
    seen += slurp("a.txt") + "|";
    {
      std::FILE* f = std::fopen("a.txt", "a");
      std::fputs("  9,  1.5", f);  // a last record with a comma and no line-feed
      std::fclose(f);
    }
    rec::open(20, "a.txt", "OLD");
    for (int k = 0; k < 9; ++k) {
      std::int32_t i = -1;
      float y = -1;
      const int st = rec::read(20, "(I5,F8.2)", {i, y}, rec::kErrEndExit);
      seen += std::to_string(st) + ":" + std::to_string(i) + "," + std::to_string(y) + ";";
    }
    rec::close(20);
    return seen;
  });
}

// Free-form records: values of every kind, the 80-column rule breaking a
// statement over several records, and a statement longer than one pass
// takes.
TEST(DirectStatements, FreeFormRecords) {
  expect_same_both_ways([] {
    ScratchDir dir;
    const std::int32_t ints[12] = {0, -1, 7, 123456789, -2147483647, 42, 5, 6, 7, 8, 9, 10};
    const float reals[6] = {0.0f, -1.5f, 3.14159f, 1.0e-5f, 2.5e12f, -0.000123f};
    const double d = 1.0 / 3.0;
    const std::string long_text(5000, 'x');
    rec::open(21, "list.txt", "UNKNOWN");
    rec::write_list(21, {ints, reals, d, "UNKNOWN STATION: ", ints[3]});
    rec::write_list(
        21, {std::string_view(long_text.data(), 70), std::string_view(long_text.data(), 20)});
    rec::write_list(21, {long_text});
    rec::write_list(21, {});
    // A few single reals, each record laid out in one piece.
    rec::write_list(21, {reals[1], reals[2]});
    rec::write_list(21, {d, -1.0e-300, 1.0e300, reals[5]});
    rec::write_list(21, {reals[0]});
    // An array far longer than one pass holds: hundreds of records.
    const std::vector<std::int32_t> many(150000, -7);
    rec::write_list(21, {std::span<const std::int32_t>(many)});
    // Texts with no characters, and none behind them.
    rec::write_list(21, {std::string_view(), "", std::string_view()});
    rec::close(21);
    return slurp("list.txt");
  });
}

}  // namespace

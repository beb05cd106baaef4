// A day's feed: every product decoded as its single-kind run decodes it,
// one bad message skipped without losing the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "recon/feed.hpp"
#include "feed_samples.hpp"

namespace recon {
namespace {

using testing::sample;

std::string golden(const std::string& name) {
  return testing::read_file(std::string(RECON_GOLDEN_DIR) + "/" + name + "/input/messages.txt");
}

FeedOptions options() {
  FeedOptions o;
  o.year = 26;
  o.month = 8;
  o.reference_day = 29;
  o.platform = 2;
  return o;
}

std::vector<std::string> levels(const std::string& text, FeedKind kind) {
  const FeedResult r = decode_feed(text, kind, options());
  EXPECT_TRUE(r.skipped.empty());
  return r.levels.strings();
}

const char kUnknown[] = "000\nURNT40 KNHC 281900\nSOMETHING ELSE ENTIRELY\n";
const char kGarbledHdob[] =
    "URPN15 KWBC 122103\nNOAA9 41WSE IOP42              HDOB 10 20260312\n"
    "205330 4250N 13336W 1793 12771 0300 -711 //// ////// /// /// 09\n";

TEST(Feed, EveryProductDecodesAsItsSingleKindRun) {
  const std::string drop = golden("drop_three_messages"), recco = golden("recco_two_bulletins"),
                    vortex = golden("vortex_two_bulletins_to_end_of_input"), h2 = sample("h2.txt"),
                    v4 = sample("v4.txt"), v1 = sample("v1.txt"), r1 = sample("r1.txt");
  // Raw-stream framing too: control characters and carriage returns.
  std::string h2_raw = "\x01" + h2;
  for (std::size_t at = h2_raw.find('\n'); at != std::string::npos; at = h2_raw.find('\n', at + 2)) {
    h2_raw.insert(at, "\r");
  }
  const std::string feed = drop + kUnknown + recco + h2_raw + "\x03\n" + v4 + vortex + kGarbledHdob + v1 + r1;
  const FeedResult r = decode_feed(feed, FeedKind::feed, options());

  std::vector<std::string> want;
  for (const auto& part : {levels(drop, FeedKind::drop), levels(recco, FeedKind::recco),
                           levels(h2, FeedKind::hdob), levels(vortex, FeedKind::vortex),
                           levels(r1, FeedKind::recco)}) {
    want.insert(want.end(), part.begin(), part.end());
  }
  ASSERT_EQ(r.levels.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_EQ(r.levels[k], want[k]) << k;
  EXPECT_EQ(r.hdob.size(), 20u);
  ASSERT_EQ(r.fixes.size(), 2u);
  EXPECT_EQ(r.fixes[0].storm, "BERTHA");
  EXPECT_EQ(r.fixes[1].storm, "LENNYTEST1");

  ASSERT_EQ(r.skipped.size(), 2u);
  EXPECT_EQ(r.skipped[0].heading, "URNT40 KNHC 281900");
  EXPECT_EQ(r.skipped[0].reason, "unknown product URNT40");
  EXPECT_EQ(r.skipped[1].heading, "URPN15 KWBC 122103");
  const std::size_t garbled_line =
      static_cast<std::size_t>(std::count(feed.begin(), feed.begin() + static_cast<std::ptrdiff_t>(feed.find("URPN15")), '\n')) + 1;
  EXPECT_EQ(r.skipped[1].line, garbled_line);
  EXPECT_EQ(skipped_line(r.skipped[1]),
            "line " + std::to_string(garbled_line) +
                ": URPN15 KWBC 122103: garbled data line '205330 4250N 13336W 1793 12771 0300 -711 //// ////// "
                "/// /// 09'\n");
}

TEST(Feed, ModernReccoTakesTheAircraftFromTheRemark) {
  const FeedResult rita = decode_feed(sample("r1.txt"), FeedKind::recco, options());
  ASSERT_EQ(rita.levels.size(), 1u);
  // NOAA aircraft: neither word of the platform rule. 23:08Z, 27.4 N 84.4 W,
  // 180 degrees 29 kt, -3 C and -5 C, 500 hPa at 588 dam.
  EXPECT_EQ(rita.levels[0], " 0 260822. 2308  27.400  84.400  500.0   -3.0   86.0  5880.0   0.0   14.9 RECO");

  const FeedResult af = decode_feed(
      "URNT11 KNHC 221200\n"
      "97779 11304 10274 84419 51900 18029 53557 /4588\n"
      "97779 11404 10275 84418 51900 18029 53/// /4588\n"
      "DEW POINT -4.5\n"
      "42045\n"
      "RMK AF305 0113A KAREN OB 05\n"
      "LAST REPORT\n;\n",
      FeedKind::recco, options());
  ASSERT_EQ(af.levels.size(), 2u);
  // Only the aircraft counts: a NOAA aircraft in storm RAFAEL is not the
  // Air Force.
  const FeedResult rafael = decode_feed(
      "URNT10 KWBC 222308\n97779 23084 50274 84419 51900 18029 53557 /4588\n"
      "RMK NOAA2 WX18A RAFAEL OB 23 KWBC\n",
      FeedKind::recco, options());
  ASSERT_EQ(rafael.levels.size(), 1u);
  EXPECT_EQ(rafael.levels[0].substr(0, 2), " 0");
  EXPECT_EQ(af.levels[0].substr(0, 2), " 6");
  EXPECT_EQ(af.levels[1].substr(0, 2), " 6");
  EXPECT_EQ(af.levels[1].substr(46, 6), "  89.3");  // humidity from the DEW line's -4.5
}

TEST(Feed, ModernReccoObservedBeforeMidnightSentAfter) {
  // Sent at 00:05 on the 1st (of September: the reference day 29 moves a
  // day-1 bulletin into the next month); observed at 23:55 on 31 August.
  const FeedResult r = decode_feed(
      "URNT11 KNHC 010005\n97779 23554 10274 84419 51900 18029 53557 /4588\n"
      "97779 00014 10274 84419 51900 18029 53557 /4588\nRMK AF305 0113A KAREN OB 05\n",
      FeedKind::recco, options());
  ASSERT_EQ(r.levels.size(), 2u);
  EXPECT_EQ(r.levels[0].substr(0, 15), " 6 260831. 2355");
  EXPECT_EQ(r.levels[1].substr(0, 15), " 6 260901.    1");
}

TEST(Feed, RetransmittedBulletinIsNotLost) {
  // The same bulletin twice with no NNNN between: the second start line has
  // the text of the first and must still start a message.
  const std::string bulletin =
      "URNT11 KNHC 311630\nAF305 0113A KAREN OB 05\n97779 15304 11253 99800 30513 27530 15102 /3105\n";
  const std::vector<std::string> once = levels(bulletin, FeedKind::recco);
  ASSERT_EQ(once.size(), 1u);
  EXPECT_EQ(levels(bulletin + bulletin, FeedKind::recco), (std::vector<std::string>{once[0], once[0]}));
}

TEST(Feed, MessageTheRecordLayerCannotReadIsSkipped) {
  const std::string good = golden("vortex_two_bulletins_to_end_of_input");
  const std::string first = good.substr(0, good.find("NNNN") + 5);
  std::string bad = first;
  bad.replace(bad.find("01234  0876"), 11, "01A34  0876");
  // The bad message twice: each skip carries its own report, not the
  // reports of the messages before it.
  const FeedResult r = decode_feed(first + bad + first + bad, FeedKind::vortex, options());
  const std::vector<std::string> one = levels(first, FeedKind::vortex);
  ASSERT_EQ(r.skipped.size(), 2u);
  EXPECT_EQ(r.skipped[1].reason, r.skipped[0].reason);
  EXPECT_EQ(r.skipped[0].heading, "URNT14 KNHC 311815");
  EXPECT_EQ(r.skipped[0].line, static_cast<std::size_t>(std::count(first.begin(), first.end(), '\n')) + 3);
  EXPECT_NE(r.skipped[0].reason.find("read unexpected character"), std::string::npos) << r.skipped[0].reason;
  std::vector<std::string> twice = one;
  twice.insert(twice.end(), one.begin(), one.end());
  EXPECT_EQ(r.levels.strings(), twice);
  EXPECT_EQ(r.messages, 2u);
}

// Level records handed out as the feed runs: the same records in the same
// order as the feed that keeps them all, never a failed message's, the
// failures still reported as the messages' own, batch after batch.
TEST(Feed, LevelSinkGetsTheRecordsOfGoodMessagesAsTheyEnd) {
  const std::string good = golden("vortex_two_bulletins_to_end_of_input");
  const std::string first = good.substr(0, good.find("NNNN") + 5);
  std::string bad = first;
  bad.replace(bad.find("01234  0876"), 11, "01A34  0876");
  const std::string feed = first + bad + first + bad + first;
  const FeedResult kept = decode_feed(feed, FeedKind::vortex, options());
  for (const std::size_t batch : {std::size_t{1}, std::size_t{1} << 18}) {
    SCOPED_TRACE(batch);
    FeedOptions o = options();
    std::vector<std::string> got;
    std::size_t batches = 0;
    o.level_batch = batch;
    o.level_sink = [&](const LevelRecords& levels) {
      ++batches;
      for (const std::string_view l : levels) got.emplace_back(l);
    };
    const FeedResult r = decode_feed(feed, FeedKind::vortex, o);
    EXPECT_EQ(got, kept.levels.strings());
    EXPECT_TRUE(r.levels.empty());
    EXPECT_EQ(batches, batch == 1 ? 3u : 1u);  // after each good message, or once at the end
    ASSERT_EQ(r.skipped.size(), 2u);
    EXPECT_EQ(r.skipped[0].reason, kept.skipped[0].reason);
    EXPECT_EQ(r.skipped[1].reason, kept.skipped[1].reason);
    EXPECT_EQ(r.messages, kept.messages);
  }
}

// The program writes the level records in batches while the feed runs: on
// a feed long enough for several batches, its standard output is every
// record the feed keeps, in order.
TEST(Feed, ProgramWritesEveryBatchInOrder) {
  std::string feed;
  for (int k = 0; k < 600; ++k) feed += golden("drop_three_messages");
  std::string want;
  for (const std::string_view l : decode_feed(feed, FeedKind::drop, options()).levels) {
    want += l;
    want += '\n';
  }
  ASSERT_GT(want.size(), std::size_t{4} << 18);  // four batches at least

  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("recon_feed_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "feed.txt", std::ios::binary) << feed;
  const std::string command = std::string(RECONDECODE_PROGRAM) + " drop '" +
                              (dir / "feed.txt").string() + "' 26 8 29 2 > '" +
                              (dir / "out.txt").string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_TRUE(testing::read_file((dir / "out.txt").string()) == want) << "outputs differ";
  std::filesystem::remove_all(dir);
}

TEST(Feed, LevelRecordsKeepEveryRecordAcrossBlocksAndTakeBackATail) {
  // Enough records of 80 characters to fill several blocks, a tail taken
  // back from inside a block and from a block's start, then more records.
  LevelRecords records;
  std::vector<std::string> want;
  const auto add = [&](std::size_t k) {
    std::string r = std::to_string(k);
    r.resize(k % 7 == 0 ? 78 : 80, static_cast<char>('a' + k % 26));
    records.push_back(r);
    want.push_back(r);
  };
  for (std::size_t k = 0; k < 3000; ++k) add(k);
  for (const std::size_t n :
       {std::size_t{2500}, std::size_t{1638}, std::size_t{819}, std::size_t{0}}) {
    records.truncate(n);
    want.resize(n);
    ASSERT_EQ(records.strings(), want);
    for (std::size_t k = n; k < n + 900; ++k) add(k);
    ASSERT_EQ(records.strings(), want);
  }
  LevelRecords copy;
  for (const std::string& r : want) copy.push_back(r);
  EXPECT_EQ(copy, records);
  copy.truncate(copy.size() - 1);
  EXPECT_FALSE(copy == records);
}

}  // namespace
}  // namespace recon

// The feed decoder on an arbitrary day of reconnaissance traffic: products
// framed by WMO headings, each decoded by the decoder its heading names
// (dropsonde, RECCO of either layout, supplementary vortex, HDOB, VDM), a
// bad message skipped, and the results written as fix lines and CSV.
// Input: an optional first line "YEAR MONTH REFDAY [PLATFORM]" as for the
// other message targets (see recon_feed.hpp), then the feed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/recon_feed.hpp"
#include "recon/feed.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = fuzz::as_text(data, size);
  const fuzz::ReconRun run = fuzz::take_recon_run(text);
  recon::reset_dropdata();
  recon::reset_output();
  recon::FeedOptions options;
  options.year = run.year;
  options.month = run.month;
  options.reference_day = run.reference_day;
  options.platform = run.platform;
  const recon::FeedResult result = recon::decode_feed(text, recon::FeedKind::feed, options);
  // The writers must cope with whatever the decoders made of the input.
  std::size_t bytes = recon::hdob_csv(result.hdob).size() + recon::fixes_csv(result.fixes).size();
  for (const recon::VdmFix& f : result.fixes) bytes += recon::fix_line(f).size();
  for (const recon::SkippedMessage& s : result.skipped) bytes += recon::skipped_line(s).size();
  for (const std::string_view l : result.levels) {
    if (l.size() != 78 && l.size() != 80) __builtin_trap();  // a level record is whole
    bytes += l.size();
  }
  if (bytes == static_cast<std::size_t>(-1)) __builtin_trap();
  return 0;
}

// The dropsonde feed of the decoding benchmarks, shared by the in-process
// benchmark and the whole-program one so both time the same bytes: the
// three messages of the whole-program sample feed, over and over, 667
// times (2001 messages, 874 KB).
// The including target defines PROJ_RECON_GOLDEN_DIR, the folder of those
// whole-program cases.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace bench {

// Writes "feed.txt" into `dir` and returns its path.
inline std::string write_drop_feed(const std::filesystem::path& dir) {
  std::ifstream sample(PROJ_RECON_GOLDEN_DIR "/drop_three_messages/input/messages.txt",
                       std::ios::binary);
  std::stringstream text;
  text << sample.rdbuf();
  const std::string three = text.str();
  const std::string path = (dir / "feed.txt").string();
  std::ofstream feed(path, std::ios::binary);
  for (int k = 0; k < 2000 / 3 + 1; ++k) feed << three;
  return path;
}

}  // namespace bench

/*
 * Checks the city table through its one entry point, city(mode, name, lat, lon). Mode 0 looks a
 * name up and writes its coordinates, or the not-found value -99 to both when the name has no
 * entry. Modes 1 up to the table size write a place's name and leave the coordinates alone. The
 * last test ties the two directions together over the whole table.
 */
#include "city.hpp"

#include <gtest/gtest.h>

#include <array>

namespace planner {
namespace {

TEST(City, LookupByName) {
  struct Case {
    const char* name;
    float lat, lon;
  };
  // A name matches only as the exact 20-column text, so a leading blank, lower case or a dot each
  // give -99 in both coordinates.
  const Case cases[] = {
      {"MIAMI", 25.79f, 80.29f},
      {"FT LAUDERDALE", 26.07f, 80.15f},
      {"ANCHORAGE", 61.18f, 150.0f},
      {" MIAMI", -99.0f, -99.0f},  // all 20 characters count, a leading blank too
      {"miami", -99.0f, -99.0f},   // callers fold to upper case first
      {"FT. LAUDERDALE", -99.0f, -99.0f},
  };
  for (const Case& c : cases) {
    rec::FixedText<20> name(c.name);
    float lat = 0.0f;
    float lon = 0.0f;
    city(0, name, lat, lon);
    EXPECT_EQ(lat, c.lat) << c.name;
    EXPECT_EQ(lon, c.lon) << c.name;
    // The lookup reads the name but never rewrites it, whether or not it was found.
    EXPECT_EQ(name, rec::FixedText<20>(c.name));
  }
}

TEST(City, ReverseLookupAndOtherModes) {
  struct Case {
    int mode;
    const char* name;
  };
  // Mode 26 writes "ERROR" and -1 leaves the name as it was. In every case here, lat and lon keep
  // their 1.5 and 2.5.
  const Case cases[] = {{1, "MACDILL"}, {24, "HONOLULU"}, {25, "ANCHORAGE"}, {26, "ERROR"}, {-1, "UNCHANGED"}};
  for (const Case& c : cases) {
    rec::FixedText<20> name("UNCHANGED");
    float lat = 1.5f;
    float lon = 2.5f;
    city(c.mode, name, lat, lon);
    EXPECT_EQ(name.view(), rec::FixedText<20>(c.name).view()) << c.mode;
    EXPECT_EQ(lat, 1.5f);
    EXPECT_EQ(lon, 2.5f);
  }
}

TEST(City, EveryNameIsFoundAndDistinct) {
  // A name given twice would make the later place unreachable by name.
  std::array<rec::FixedText<20>, kCityCount> all;
  // Each name the reverse lookup gives must resolve by name, and must differ from every name
  // before it.
  for (int mode = 1; mode <= kCityCount; ++mode) {
    rec::FixedText<20>& name = all[static_cast<std::size_t>(mode - 1)];
    float lat = 0.0f;
    float lon = 0.0f;
    city(mode, name, lat, lon);
    city(0, name, lat, lon);
    EXPECT_NE(lat, kCityNotFound) << name.str();
    for (int other = 1; other < mode; ++other) EXPECT_NE(all[static_cast<std::size_t>(other - 1)], name);
  }
}

}  // namespace
}  // namespace planner

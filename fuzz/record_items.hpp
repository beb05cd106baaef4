// The items the record-layer fuzz targets read and write: four chosen by
// a kinds byte, two bits each (integer, single real, double real,
// 12-character text), and an array of three integers.
#pragma once

#include <array>
#include <cstdint>

#include "records/fixed_text.hpp"
#include "records/records.hpp"

namespace fuzz {

struct Values {
  std::array<std::int32_t, 4> i{};
  std::array<float, 4> f{};
  std::array<double, 4> d{};
  std::array<rec::FixedText<12>, 4> t{};
  std::array<std::int32_t, 3> array{};
};

// Item k as chosen by the kinds byte: a rec::Into of a Values, a rec::Item
// of a const one.
template <typename Piece, typename V>
Piece chosen(V& v, unsigned kinds, int k) {
  switch ((kinds >> (2 * k)) & 3u) {
    case 0: return v.i[k];
    case 1: return v.f[k];
    case 2: return v.d[k];
    default: return v.t[k];
  }
}

inline rec::Into into(Values& v, unsigned kinds, int k) { return chosen<rec::Into>(v, kinds, k); }
inline rec::Item item(const Values& v, unsigned kinds, int k) { return chosen<rec::Item>(v, kinds, k); }

}  // namespace fuzz

// The sine, arcsine, arccosine and arctangent tables: computed once in
// extended precision and cached in "SINCOS.TBL", "ARCSIN.TBL", "ARCCOS.TBL"
// and "ARCTAN.TBL" (headerless little-endian 32-bit arrays).
#pragma once
#include <cstddef>
#include <cstdint>

#include "library/maths/fixed.h"

namespace vrel {

inline constexpr std::size_t SIN_COS_TABLE_SIZE = 10241;  // a turn and a quarter
inline constexpr std::size_t ARCSIN_TABLE_SIZE = 8193;
inline constexpr std::size_t ARCCOS_TABLE_SIZE = 8193;
inline constexpr std::size_t ARCTAN_TABLE_SIZE = 4097;
// The cosine of index i is the sine entry this far on.
inline constexpr std::size_t COSINE_OFFSET = 2048;

// All zero until initialise_trig_tables (or compute_trig_tables) fills them.
// 2147483647 x sin(6.28318530718 x i / 8192), truncated.
extern std::int32_t sin_cos_table[SIN_COS_TABLE_SIZE];
// asin(i / 8192), acos(i / 8192) and atan(i / 4096) as binary angles, truncated.
extern std::int32_t arcsin_table[ARCSIN_TABLE_SIZE];
extern std::int32_t arccos_table[ARCCOS_TABLE_SIZE];
extern std::int32_t arctan_table[ARCTAN_TABLE_SIZE];

// A cached table and how its entries are made.
struct TrigTableFile {
  const char* name;
  std::int32_t* table;
  std::size_t entries;
  std::int32_t (*compute_entry)(std::size_t index);
};

// The four in the order they are set up: sine, arcsine, arccosine, arctangent.
inline constexpr int TRIG_TABLE_FILE_COUNT = 4;
extern const TrigTableFile trig_table_files[TRIG_TABLE_FILE_COUNT];

std::int32_t compute_sin_cos_entry(std::size_t index);
std::int32_t compute_arcsin_entry(std::size_t index);
std::int32_t compute_arccos_entry(std::size_t index);
std::int32_t compute_arctan_entry(std::size_t index);

// Loads each table from its file (current directory, else the read-only
// path), or computes it and saves it to the current directory. A file of the
// wrong size, or whose contents fail a check against recomputed samples and
// the table's ordering, is not trusted: the table is computed and the file
// rewritten. A failed save is ignored.
void initialise_trig_tables();
// Fills every table by computing it, without reading or writing any file
// (for tests and tools that need the tables but no caches).
void compute_trig_tables();

// Table index of an angle: its top 13 bits, rounded (0..8192).
constexpr std::uint32_t get_angle_table_index(BinaryAngle angle) {
  return (angle >> 19) + ((angle >> 18) & 1);
}

// Arcsine and arccosine index of a 1.31 value's magnitude (0..8192; -2^31
// gives 8192).
constexpr std::uint32_t get_fraction_table_index(std::int32_t value) {
  const std::uint32_t magnitude = get_magnitude(value);
  return (magnitude >> 18) + ((magnitude >> 17) & 1);
}

// 1.31 sine and cosine of an angle, from the table.
inline std::int32_t get_sine(BinaryAngle angle) {
  return sin_cos_table[get_angle_table_index(angle)];
}
inline std::int32_t get_cosine(BinaryAngle angle) {
  return sin_cos_table[get_angle_table_index(angle) + COSINE_OFFSET];
}

// Arcsine of a 1.31 value as an angle (signed like the value); arccosine of
// its magnitude (0..a quarter turn).
inline BinaryAngle get_arcsin(std::int32_t value) {
  const auto angle = static_cast<BinaryAngle>(arcsin_table[get_fraction_table_index(value)]);
  return value < 0 ? 0u - angle : angle;
}
inline BinaryAngle get_arccos_of_magnitude(std::int32_t value) {
  return static_cast<BinaryAngle>(arccos_table[get_fraction_table_index(value)]);
}

}  // namespace vrel

#include "library/maths/trig_tables.h"

#include <cmath>

#include "library/system/files.h"

namespace vrel {

std::int32_t sin_cos_table[SIN_COS_TABLE_SIZE];
std::int32_t arcsin_table[ARCSIN_TABLE_SIZE];
std::int32_t arccos_table[ARCCOS_TABLE_SIZE];
std::int32_t arctan_table[ARCTAN_TABLE_SIZE];

namespace {

// The sine table's turn has always been this rounded 2 pi, and the inverse
// tables' scale this 1 / (2 pi); cached files and every angle in the game
// depend on both, so neither is the exact value.
constexpr long double sine_table_turn = 6.28318530718L;
constexpr long double radians_to_turns = 0.15915494309188485L;
constexpr long double angle_units = 4294967295.0L;
constexpr long double fixed_one = 2147483647.0L;

}  // namespace

// Extended precision throughout; the casts truncate toward zero.
std::int32_t compute_sin_cos_entry(std::size_t index) {
  const long double i = static_cast<long double>(index);
  return static_cast<std::int32_t>(fixed_one * std::sin(sine_table_turn * i / 8192.0L));
}

std::int32_t compute_arcsin_entry(std::size_t index) {
  const long double x = static_cast<long double>(index) / 8192.0L;
  return static_cast<std::int32_t>(std::asin(x) * radians_to_turns * angle_units);
}

std::int32_t compute_arccos_entry(std::size_t index) {
  const long double x = static_cast<long double>(index) / 8192.0L;
  return static_cast<std::int32_t>(std::acos(x) * radians_to_turns * angle_units);
}

std::int32_t compute_arctan_entry(std::size_t index) {
  const long double x = static_cast<long double>(index) / 4096.0L;
  return static_cast<std::int32_t>(std::atan(x) * radians_to_turns * angle_units);
}

const TrigTableFile trig_table_files[TRIG_TABLE_FILE_COUNT] = {
    {"SINCOS.TBL", sin_cos_table, SIN_COS_TABLE_SIZE, compute_sin_cos_entry},
    {"ARCSIN.TBL", arcsin_table, ARCSIN_TABLE_SIZE, compute_arcsin_entry},
    {"ARCCOS.TBL", arccos_table, ARCCOS_TABLE_SIZE, compute_arccos_entry},
    {"ARCTAN.TBL", arctan_table, ARCTAN_TABLE_SIZE, compute_arctan_entry},
};

namespace {

// Every table is monotonic between its turning points: the sine rises to a
// quarter turn, falls to three quarters and rises again; the arcsine and
// arctangent rise, the arccosine falls.
struct TableShape {
  int first_direction;  // +1 rising, -1 falling
  std::size_t turns[2];
  int turn_count;
};

constexpr TableShape table_shapes[TRIG_TABLE_FILE_COUNT] = {
    {+1, {2048, 6144}, 2},
    {+1, {0, 0}, 0},
    {-1, {0, 0}, 0},
    {+1, {0, 0}, 0},
};

constexpr std::size_t largest_table_bytes = SIN_COS_TABLE_SIZE * 4;
unsigned char file_bytes[largest_table_bytes];

bool has_shape(const TrigTableFile& file, const TableShape& shape) {
  int direction = shape.first_direction;
  int next_turn = 0;
  for (std::size_t i = 1; i < file.entries; ++i) {
    if (next_turn < shape.turn_count && i - 1 == shape.turns[next_turn]) {
      direction = -direction;
      ++next_turn;
    }
    const std::int64_t step = static_cast<std::int64_t>(file.table[i]) - file.table[i - 1];
    if (step * direction < 0) return false;
  }
  return true;
}

// Recomputing costs a few milliseconds: no entry is trusted unchecked.
bool matches_every_entry(const TrigTableFile& file) {
  for (std::size_t i = 0; i < file.entries; ++i) {
    if (file.table[i] != file.compute_entry(i)) return false;
  }
  return true;
}

// Fills the table from its cached file; false when the file is missing,
// unreadable, short, long or damaged.
bool load_table(const TrigTableFile& file, const TableShape& shape) {
  const std::size_t bytes = file.entries * 4;
  if (!cache_file_readable(file.name)) return false;
  if (get_file_name_size(file.name) != static_cast<std::int64_t>(bytes)) return false;
  if (!VREL_LOAD_FILE(file.name, file_bytes, bytes)) return false;
  for (std::size_t i = 0; i < file.entries; ++i) {
    const unsigned char* b = file_bytes + i * 4;
    file.table[i] = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
        static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
  }
  return has_shape(file, shape) && matches_every_entry(file);
}

void compute_table(const TrigTableFile& file) {
  for (std::size_t i = 0; i < file.entries; ++i) file.table[i] = file.compute_entry(i);
}

void compute_and_save_table(const TrigTableFile& file) {
  compute_table(file);
  for (std::size_t i = 0; i < file.entries; ++i) {
    const auto v = static_cast<std::uint32_t>(file.table[i]);
    unsigned char* b = file_bytes + i * 4;
    b[0] = static_cast<unsigned char>(v);
    b[1] = static_cast<unsigned char>(v >> 8);
    b[2] = static_cast<unsigned char>(v >> 16);
    b[3] = static_cast<unsigned char>(v >> 24);
  }
  // A cache that cannot be written costs only the computation next time.
  save_cache_file(file.name, file_bytes, file.entries * 4);
}

}  // namespace

void compute_trig_tables() {
  for (const TrigTableFile& file : trig_table_files) compute_table(file);
}

void initialise_trig_tables() {
  for (int t = 0; t < TRIG_TABLE_FILE_COUNT; ++t) {
    if (!load_table(trig_table_files[t], table_shapes[t])) {
      compute_and_save_table(trig_table_files[t]);
    }
  }
}

}  // namespace vrel

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "library/maths/maths.h"
#include "library/maths/tests/maths_test_support.h"
#include "library/system/files.h"

namespace vrel {
namespace {

using test_support::ScratchDirectory;

// Reference values from a 60-digit evaluation of each table's formula,
// truncated; except where marked, the true value is far from an integer, so
// extended precision must give the same.
struct PinnedEntry {
  const std::int32_t* table;
  std::size_t index;
  std::int32_t value;
};

const PinnedEntry pinned_entries[] = {
    {sin_cos_table, 0, 0},
    {sin_cos_table, 1, 1647099},
    {sin_cos_table, 1000, 1490292363},
    {sin_cos_table, 2047, 2147483015},
    // The exact product is 2^31 - 1 - 1e-20: extended precision rounds the
    // sine to exactly 1, as it always has, and so gives 2^31 - 1.
    {sin_cos_table, 2048, 2147483647},
    {sin_cos_table, 2049, 2147483015},
    {sin_cos_table, 4096, 0},  // sin(3.14159265359) is -2e-13: truncates to 0
    {sin_cos_table, 5000, -1372509293},
    {sin_cos_table, 6144, -2147483647},  // as 2048
    {sin_cos_table, 8191, -1647099},
    {sin_cos_table, 8192, 0},
    {sin_cos_table, 10240, 2147483647},  // as 2048
    {arcsin_table, 0, 0},
    {arcsin_table, 1, 83443},
    {arcsin_table, 4096, 357913941},
    {arcsin_table, 8191, 1063061007},
    {arcsin_table, 8192, 1073741823},
    {arccos_table, 0, 1073741823},
    {arccos_table, 1, 1073658380},
    {arccos_table, 4096, 715827882},
    {arccos_table, 8191, 10680816},
    {arccos_table, 8192, 0},
    {arctan_table, 0, 0},
    {arctan_table, 1, 166886},
    {arctan_table, 2048, 316933405},
    {arctan_table, 4095, 536787458},
    {arctan_table, 4096, 536870911},
};

class TrigTables : public ScratchDirectory {
 protected:
  void SetUp() override {
    ScratchDirectory::SetUp();
    initialise_maths_library();
    for (const TrigTableFile& file : trig_table_files) {
      good_bytes_.push_back(read_bytes(file.name));
    }
  }

  static std::vector<std::int32_t> decode(const std::vector<unsigned char>& bytes) {
    std::vector<std::int32_t> values(bytes.size() / 4);
    for (std::size_t i = 0; i < values.size(); ++i) {
      values[i] = static_cast<std::int32_t>(
          bytes[4 * i] | bytes[4 * i + 1] << 8 | bytes[4 * i + 2] << 16 |
          static_cast<std::uint32_t>(bytes[4 * i + 3]) << 24);
    }
    return values;
  }

  static void clear_tables() {
    for (const TrigTableFile& file : trig_table_files) {
      std::fill(file.table, file.table + file.entries, 0x5A5A5A5A);
    }
  }

  static void expect_tables_computed() {
    for (const TrigTableFile& file : trig_table_files) {
      for (std::size_t i = 0; i < file.entries; ++i) {
        ASSERT_EQ(file.table[i], file.compute_entry(i)) << file.name << " entry " << i;
      }
    }
  }

  std::vector<std::vector<unsigned char>> good_bytes_;
};

TEST_F(TrigTables, EntriesMatchIndependentValues) {
  for (const PinnedEntry& e : pinned_entries) {
    EXPECT_EQ(e.table[e.index], e.value) << "index " << e.index;
  }
}

TEST_F(TrigTables, WholeTablesFollowTheirFunctions) {
  // Within one unit of a double-precision evaluation everywhere: catches a
  // wrong scale, index step or cosine offset anywhere in a table.
  constexpr double turn = 6.28318530718;
  constexpr double units = 0.15915494309188485 * 4294967295.0;
  for (std::size_t i = 0; i < SIN_COS_TABLE_SIZE; ++i) {
    ASSERT_NEAR(sin_cos_table[i], 2147483647.0 * std::sin(turn * i / 8192), 1.0) << i;
  }
  for (std::size_t i = 0; i < ARCSIN_TABLE_SIZE; ++i) {
    ASSERT_NEAR(arcsin_table[i], std::asin(i / 8192.0) * units, 1.0) << i;
    ASSERT_NEAR(arccos_table[i], std::acos(i / 8192.0) * units, 1.0) << i;
  }
  for (std::size_t i = 0; i < ARCTAN_TABLE_SIZE; ++i) {
    ASSERT_NEAR(arctan_table[i], std::atan(i / 4096.0) * units, 1.0) << i;
  }
  EXPECT_EQ(get_cosine(0), 2147483647);
  EXPECT_EQ(get_sine(ANGLE_QUARTER), 2147483647);
  EXPECT_EQ(get_cosine(ANGLE_HALF), -2147483647);
}

TEST_F(TrigTables, LookupIndicesRoundAndStayInRange) {
  EXPECT_EQ(get_angle_table_index(0), 0u);
  EXPECT_EQ(get_angle_table_index(0x3FFFF), 0u);   // below half a step
  EXPECT_EQ(get_angle_table_index(0x40000), 1u);   // half a step rounds up
  EXPECT_EQ(get_angle_table_index(0xFFFFFFFFu), 8192u);  // a whole turn
  EXPECT_EQ(get_fraction_table_index(0x7FFFFFFF), 8192u);
  EXPECT_EQ(get_fraction_table_index(-0x7FFFFFFF), 8192u);
  EXPECT_EQ(get_fraction_table_index(0x1FFFF), 0u);
  EXPECT_EQ(get_fraction_table_index(0x20000), 1u);
  EXPECT_EQ(get_arcsin(-0x7FFFFFFF), 0u - 1073741823u);
  EXPECT_EQ(get_arccos_of_magnitude(0), 1073741823u);
}

TEST_F(TrigTables, MissingCachesAreWrittenAtTheirSizes) {
  const std::uintmax_t sizes[] = {40964, 32772, 32772, 16388};
  for (int t = 0; t < TRIG_TABLE_FILE_COUNT; ++t) {
    const TrigTableFile& file = trig_table_files[t];
    EXPECT_EQ(std::filesystem::file_size(file.name), sizes[t]) << file.name;
    const std::vector<std::int32_t> values = decode(good_bytes_[t]);
    EXPECT_TRUE(std::equal(values.begin(), values.end(), file.table)) << file.name;
  }
  // Deleting one cache makes the next start rewrite just that one, the same.
  std::filesystem::remove("SINCOS.TBL");
  clear_tables();
  initialise_maths_library();
  EXPECT_EQ(read_bytes("SINCOS.TBL"), good_bytes_[0]);
  expect_tables_computed();
}

// Every kind of damage is caught in every table, and the table and its file
// both come out as computed.
TEST_F(TrigTables, DamagedCachesAreRecomputedAndRewritten) {
  struct Damage {
    const char* what;
    void (*apply)(std::vector<unsigned char>& bytes);
  };
  const Damage damages[] = {
      {"short by one entry", [](std::vector<unsigned char>& b) { b.resize(b.size() - 4); }},
      {"one byte short", [](std::vector<unsigned char>& b) { b.pop_back(); }},
      {"long by one entry", [](std::vector<unsigned char>& b) { b.insert(b.end(), 4, 0); }},
      {"empty", [](std::vector<unsigned char>& b) { b.clear(); }},
      {"all zero", [](std::vector<unsigned char>& b) { std::fill(b.begin(), b.end(), 0); }},
      {"sampled entry changed", [](std::vector<unsigned char>& b) { b[64 * 4] ^= 1; }},
      // Off every sample point and keeping the table's shape: only a check
      // of every entry sees it.
      {"one entry off by one", [](std::vector<unsigned char>& b) { b[1001 * 4] ^= 1; }},
      {"last entry changed", [](std::vector<unsigned char>& b) { b[b.size() - 4] ^= 1; }},
      {"two entries swapped",
       [](std::vector<unsigned char>& b) {
         std::swap_ranges(b.begin() + 100 * 4, b.begin() + 101 * 4, b.begin() + 101 * 4);
       }},
      {"high byte of an entry flipped", [](std::vector<unsigned char>& b) { b[300 * 4 + 3] ^= 0x40; }},
  };
  for (const Damage& damage : damages) {
    for (int t = 0; t < TRIG_TABLE_FILE_COUNT; ++t) {
      SCOPED_TRACE(std::string(trig_table_files[t].name) + ": " + damage.what);
      std::vector<unsigned char> bytes = good_bytes_[t];
      damage.apply(bytes);
      write_bytes(trig_table_files[t].name, bytes);
      clear_tables();
      initialise_maths_library();
      expect_tables_computed();
      EXPECT_EQ(read_bytes(trig_table_files[t].name), good_bytes_[t]);
    }
  }
}

TEST_F(TrigTables, SoundCacheIsLoadedNotRewritten) {
  // A rewrite goes through a new file renamed over the old one.
  write_bytes("ARCTAN.TBL", good_bytes_[3]);
  struct stat before, after;
  ASSERT_EQ(stat("ARCTAN.TBL", &before), 0);
  clear_tables();
  initialise_maths_library();
  ASSERT_EQ(stat("ARCTAN.TBL", &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(arctan_table[1], 166886);
}

TEST_F(TrigTables, ReadOnlyCopiesAreUsedButNeverRewritten) {
  const std::filesystem::path cd = directory_ / "cd";
  std::filesystem::create_directory(cd);
  for (int t = 0; t < TRIG_TABLE_FILE_COUNT; ++t) {
    std::filesystem::rename(trig_table_files[t].name, cd / trig_table_files[t].name);
  }
  std::vector<unsigned char> damaged = good_bytes_[1];
  damaged.resize(100);
  write_bytes(cd / "ARCSIN.TBL", damaged);
  register_read_only_path(cd.string().c_str());
  clear_tables();
  initialise_maths_library();
  register_read_only_path(nullptr);
  expect_tables_computed();
  // Only the damaged one is written, to the current directory.
  EXPECT_FALSE(std::filesystem::exists("SINCOS.TBL"));
  EXPECT_EQ(read_bytes("ARCSIN.TBL"), good_bytes_[1]);
  EXPECT_EQ(read_bytes(cd / "ARCSIN.TBL"), damaged);
}

TEST_F(TrigTables, AnUnreadableCacheIsRecomputedAndOneThatCannotBeSavedIsSaidOnce) {
  ::testing::internal::CaptureStderr();
  {
    // Neither read (it used to be fatal) nor replaced.
    test_support::UnreadableFile locked(tree_.in_cwd("ARCSIN.TBL"), tree_.root());
    for (int run = 0; run < 2; ++run) {
      clear_tables();
      initialise_maths_library();
      expect_tables_computed();
    }
  }
  const std::string said = ::testing::internal::GetCapturedStderr();
  const std::string line = "vrel: cannot write the cache ARCSIN.TBL; it is built again at the next start\n";
  EXPECT_NE(said.find(line), std::string::npos) << said;
  EXPECT_EQ(said.find(line), said.rfind(line)) << said;
  EXPECT_EQ(said.find("SINCOS.TBL"), std::string::npos) << said;
}

TEST_F(TrigTables, UnwritableCacheIsIgnored) {
  // A directory in the file's place cannot be read or replaced.
  std::filesystem::remove("ARCCOS.TBL");
  std::filesystem::create_directory("ARCCOS.TBL");
  clear_tables();
  initialise_maths_library();
  expect_tables_computed();
  EXPECT_TRUE(std::filesystem::is_directory("ARCCOS.TBL"));
}

}  // namespace
}  // namespace vrel

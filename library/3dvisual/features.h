// The theatre's flat scenery: one feature per sector and one super feature
// per super-sector, each a vertex list at ground level and lists of dots,
// lines and convex polygons, drawn at once while the ground is scanned; and
// the surface type under any world position.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vrel {

enum SurfaceType : int32_t {
  SURFACE_UNKNOWN, SURFACE_RIVER, SURFACE_LAKE, SURFACE_OCEAN, SURFACE_ROAD, SURFACE_RAILWAY,
  SURFACE_RUNWAY, SURFACE_TAXIWAY
};
constexpr int SURFACE_TYPES = 8;
extern const char* const surface_type_names[SURFACE_TYPES];

// A feature record with its offsets made pointers into the loaded file
// (null where the file has none).
struct FeatureRecord {
  const uint8_t* vertex_list;
  const uint8_t* face_list;
  const uint8_t* approx_face_list;
};

constexpr int FEATURE_SECTORS = 64;
constexpr int FEATURE_SUPER_SECTORS = 16;
constexpr int MAX_FEATURE_VERTICES = 256;

extern uint8_t* feature_data;
extern uint8_t* super_feature_data;
extern const FeatureRecord* feature_layer_1[FEATURE_SECTORS][FEATURE_SECTORS];
extern const FeatureRecord* super_feature_layer_1[FEATURE_SUPER_SECTORS][FEATURE_SUPER_SECTORS];

// Loads "FEATURES.BIN", "FEATURE1.LYR", "SUPER.BIN" and "SUPER1.LYR" of the
// theatre, replacing what was loaded; a damaged file is fatal.
void initialise_features();
void draw_features();
void draw_super_features();
SurfaceType get_surface_type(int32_t x, int32_t y);

constexpr const char* ILLEGAL_RENDER_MODE_MESSAGE =
    "Illegal render mode encountered in feature or super feature data.";

// Little-endian fields of the feature files.
inline int32_t read_feature_i16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }
inline int32_t read_feature_i32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
                              uint32_t{p[3]} << 24);
}

// Checks a feature file image (super: the super feature form) and makes its
// records: 1 when every count, offset, index and mode is sound, else 0 with
// the fault. `records` gets one entry per feature number, 1 first.
int check_feature_file(const uint8_t* bytes, std::size_t size, bool super,
                       std::vector<FeatureRecord>* records, const char** fault);
// Checks a layer file image ("FEATURE1.LYR", "SUPER1.LYR"): `sectors` by
// `sectors` signed 32-bit feature numbers, each 0 (none) or 1 to `records`.
int check_feature_layer(const uint8_t* bytes, std::size_t size, int sectors, std::size_t records,
                        const char** fault);
// The surface at (x, y) relative to a record's origin, from its face list.
SurfaceType get_record_surface_type(const FeatureRecord& record, bool super, int32_t x, int32_t y);

}  // namespace vrel

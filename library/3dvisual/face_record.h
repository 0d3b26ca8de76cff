// The shape of a face record of a display program: byte render mode, byte
// vertex count n, the mode's leading bytes (colours, normal, texture), then n
// vertex entries (vertex number, and the vertex normal and u, v where the
// mode has them). Shared by the loader's checks and the face drawers.
#pragma once
#include <cstdint>

namespace vrel {

enum RenderMode : uint8_t {
  RENDER_POINTS = 0,
  RENDER_LINES = 1,
  RENDER_FLAT = 2,
  RENDER_TWO_COLOUR = 3,
  RENDER_FINE_MESHED = 4,
  RENDER_COARSE_MESHED = 5,
  RENDER_GLASS = 6,
  RENDER_TEXTURED = 7,
  RENDER_MASKED_TEXTURED = 8,
  RENDER_SHADED_POINTS = 9,
  RENDER_SHADED_LINES = 10,
  RENDER_SHADED_FLAT = 11,
  RENDER_SHADED_TWO_COLOUR = 12,
  RENDER_SHADED_FINE_MESHED = 13,
  RENDER_SHADED_COARSE_MESHED = 14,
  RENDER_CONSTANT_SHADED_TEXTURED = 15,
  RENDER_CONSTANT_SHADED_MASKED_TEXTURED = 16,
  RENDER_GOURAUD = 17,
  RENDER_GOURAUD_TWO_COLOUR = 18,
  RENDER_GOURAUD_TEXTURED = 19,
  RENDER_GOURAUD_MASKED_TEXTURED = 20,
  RENDER_HEAT_HAZE = 21,
};
inline constexpr int RENDER_MODE_COUNT = 22;

// Where a mode's fields sit: leading bytes after the vertex count, then the
// bytes of each vertex entry. -1: the mode has no such field.
struct FaceLayout {
  int8_t colours;         // 0, 1 or 2 colour bytes first
  int8_t normal;          // index of the normal byte among the leading bytes
  int8_t texture;         // index of the texture byte among the leading bytes
  int8_t leading;         // leading bytes in all
  int8_t vertex_bytes;    // per vertex entry
  int8_t vertex_normal;   // index within a vertex entry
  int8_t vertex_uv;       // index of u within a vertex entry (v follows)
  bool polygon;           // false for points and lines
};

inline constexpr FaceLayout face_layouts[RENDER_MODE_COUNT] = {
    {1, -1, -1, 1, 1, -1, -1, false},  // points
    {1, -1, -1, 1, 1, -1, -1, false},  // lines
    {1, -1, -1, 1, 1, -1, -1, true},   // flat
    {2, -1, -1, 2, 1, -1, -1, true},   // two-colour
    {1, -1, -1, 1, 1, -1, -1, true},   // fine meshed
    {1, -1, -1, 1, 1, -1, -1, true},   // coarse meshed
    {0, -1, -1, 0, 1, -1, -1, true},   // glass
    {2, -1, 2, 3, 3, -1, 1, true},     // textured
    {2, -1, 2, 3, 3, -1, 1, true},     // masked textured
    {1, 1, -1, 2, 1, -1, -1, false},   // shaded points
    {1, 1, -1, 2, 1, -1, -1, false},   // shaded lines
    {1, 1, -1, 2, 1, -1, -1, true},    // shaded flat
    {2, 2, -1, 3, 1, -1, -1, true},    // shaded two-colour
    {1, 1, -1, 2, 1, -1, -1, true},    // shaded fine meshed
    {1, 1, -1, 2, 1, -1, -1, true},    // shaded coarse meshed
    {2, 2, 3, 4, 3, -1, 1, true},      // constant-shaded textured
    {2, 2, 3, 4, 3, -1, 1, true},      // constant-shaded masked textured
    {1, 1, -1, 2, 2, 1, -1, true},     // Gouraud
    {2, 2, -1, 3, 2, 1, -1, true},     // Gouraud two-colour
    {2, 2, 3, 4, 4, 1, 2, true},       // Gouraud textured
    {2, 2, 3, 4, 4, 1, 2, true},       // Gouraud masked textured
    {0, -1, -1, 0, 1, -1, -1, true},   // heat haze
};

// Bytes of the whole record from its mode byte.
constexpr int32_t get_face_record_size(const FaceLayout& layout, int32_t vertex_count) {
  return 2 + layout.leading + vertex_count * layout.vertex_bytes;
}

// Display program opcodes.
enum FaceListOpcode : uint8_t {
  FACE_PRIMARY = 0,
  FACE_SECONDARY = 1,
  FACE_DECISION_PLANE = 2,
  FACE_IF = 3,
  FACE_IF_ELSE = 4,
  FACE_SELECT = 5,
  FACE_GOSUB = 6,
  FACE_END = 7,
};

}  // namespace vrel

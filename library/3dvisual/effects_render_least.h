// Least stand-ins for the object renderer's shared state, its state stack
// and its display-program interpreter, which walks a FaceList and hands each
// face to a face-drawer policy:
//   const uint8_t* draw_primary_face(const uint8_t* record);   // returns the byte after it
//   const uint8_t* draw_secondary_face(const uint8_t* record);
//   int32_t get_decision_plane_winding(const uint8_t* vertex_numbers, int32_t count);
//   void process_gosub(int32_t slot);
// The interpreter owns the opcodes, the branches on animation_flags, the
// decision plane's order (winding >= 0: A then B) and the secondary-face
// skip on a negative face_cyclic; the policy sets face_cyclic.
#pragma once
#include <cstdint>
#include <cstring>

#include "library/3dvisual/effects_objects_least.h"
#include "library/debug/debug_log.h"

namespace vrel {

extern Object3dInstance* current_3d_instance;
extern uint32_t animation_flags;
extern int32_t xeo_object, yeo_object, zeo_object;
extern int32_t object_x_scale, object_y_scale, object_z_scale;
extern int32_t object_is_scaled;
extern int32_t face_cyclic;

namespace face_list_bytes {
inline int16_t offset_at(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }
// The list an offset field names: counted from the byte after the field.
inline const uint8_t* follow(const uint8_t* field) { return field + 2 + offset_at(field); }
inline uint32_t word_at(const uint8_t* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}
}  // namespace face_list_bytes

template <typename FaceDrawer>
void scan_3d_object_face_list(const uint8_t* list, FaceDrawer& drawer) {
  using namespace face_list_bytes;
  const uint8_t* p = list;
  for (;;) {
    switch (*p) {
      case 0:
        p = drawer.draw_primary_face(p + 1);
        break;
      case 1:
        p = face_cyclic >= 0 ? drawer.draw_secondary_face(p + 2) : p + 2 + p[1];
        break;
      case 2: {
        const int32_t n = p[1];
        const uint8_t* fields = p + 2 + n;
        face_cyclic = drawer.get_decision_plane_winding(p + 2, n);
        const uint8_t* first = follow(fields + (face_cyclic >= 0 ? 2 : 4));
        const uint8_t* second = follow(fields + (face_cyclic >= 0 ? 4 : 2));
        scan_3d_object_face_list(first, drawer);
        scan_3d_object_face_list(second, drawer);
        p = follow(fields);
        break;
      }
      case 3:
        if (animation_flags & word_at(p + 1)) scan_3d_object_face_list(follow(p + 7), drawer);
        p = follow(p + 5);
        break;
      case 4:
        scan_3d_object_face_list(follow(p + ((animation_flags & word_at(p + 1)) ? 7 : 9)), drawer);
        p = follow(p + 5);
        break;
      case 5: {
        const uint32_t d = (animation_flags >> p[6]) & word_at(p + 2);
        scan_3d_object_face_list(follow(p + 9 + 2 * d), drawer);
        p = follow(p + 7);
        break;
      }
      case 6:
        drawer.process_gosub(p[1]);
        p += 2;
        break;
      case 7:
        return;
      default:
        VREL_FATAL("Illegal face type encountered in 3D object data.");
        return;
    }
  }
}

}  // namespace vrel

// Face drawers of the display programs: a face record names its render
// mode, colours, normal, texture and vertices; the drawer links the
// vertices, decides whether the face is seen, picks the fill the object
// detail and visual mode allow, clips it when the object is only partly in
// view, and fills it. Each returns the byte after the record.
#pragma once
#include <cstdint>

#include "library/graphics/polygon.h"

namespace vrel {

// The winding of the last primary face or decision plane: negative when it
// faced away or was not visible.
extern int32_t face_cyclic;

const uint8_t* draw_completely_visible_primary_face(const uint8_t* face, PolygonVertex* vertices,
                                                    const int32_t* intensities);
const uint8_t* draw_completely_visible_secondary_face(const uint8_t* face,
                                                      PolygonVertex* vertices,
                                                      const int32_t* intensities);
const uint8_t* draw_partially_visible_primary_face(const uint8_t* face, PolygonVertex* vertices,
                                                   const int32_t* intensities);
const uint8_t* draw_partially_visible_secondary_face(const uint8_t* face, PolygonVertex* vertices,
                                                     const int32_t* intensities);

}  // namespace vrel

/*
 * Loads the theatre's features and super features, and draws the one belonging to the sector being
 * scanned. Loading checks a file image, makes records that point into it, and turns the layer
 * file's numbers into pointers to those records, so image and records must stay in place as long
 * as the layer tables are used. Drawing takes the sector, its visibility and its eye-space origin
 * from globals that the sector scan sets first. The vertex list is transformed into a local array,
 * then the face list is drawn from it in file order.
 */
#include "library/3dvisual/features.h"

#include <cstring>

#include "library/3dvisual/clip_3d.h"
#include "library/3dvisual/view_core.h"
#include "library/3dvisual/palette_3d.h"
#include "library/3dvisual/sector_scan.h"
#include "library/3dvisual/theatre_files.h"
#include "library/debug/debug_log.h"
#include "library/graphics/lines.h"
#include "library/graphics/screen.h"
#include "library/system/files.h"
#include "library/system/memory.h"

namespace vrel {

uint8_t* feature_data = nullptr;
uint8_t* super_feature_data = nullptr;
// Indexed x first, then y. Null means nothing to draw; other entries point into the record vectors
// below.
const FeatureRecord* feature_layer_1[FEATURE_SECTORS][FEATURE_SECTORS];
const FeatureRecord* super_feature_layer_1[FEATURE_SUPER_SECTORS][FEATURE_SUPER_SECTORS];

namespace {

// The layer tables hold addresses of these elements, so the vectors must not grow or shrink
// without the tables being rebuilt.
std::vector<FeatureRecord> feature_records, super_feature_records;

}  // namespace

namespace {

// N is deduced from the layer array passed in. The old image, records and table are dropped before
// anything is loaded, so an early return leaves an empty layer and not pointers into freed memory.
template <int N>
void load_feature_pair(const char* data_file, const char* layer_file, bool super, uint8_t*& data,
                       std::vector<FeatureRecord>& records, const FeatureRecord* (&layer)[N][N]) {
  if (data) VREL_FREE(data);
  data = nullptr;
  records.clear();
  std::memset(layer, 0, sizeof layer);
  char name[256];
  get_theatre_file_spec(name, sizeof name, data_file);
  std::size_t size = 0;
  data = static_cast<uint8_t*>(VREL_LOAD_VARIABLE_LENGTH_FILE(name, &size));
  const char* fault = nullptr;
  if (!data || !check_feature_file(data, size, super, &records, &fault)) {
    report_bad_theatre_file(name, data ? fault : "unreadable");
    return;
  }
  get_theatre_file_spec(name, sizeof name, layer_file);
  uint8_t numbers[N * N * 4];
  if (!load_exact_theatre_file(name, numbers, sizeof numbers)) return;
  if (!check_feature_layer(numbers, sizeof numbers, N, records.size(), &fault)) {
    report_bad_theatre_file(name, fault);
    return;
  }
  for (int x = 0; x < N; ++x)
    for (int y = 0; y < N; ++y) {
      // The file runs through y fastest: with N = 64, sector (2, 5) is number 64 * 2 + 5 = 133, at
      // byte 532.
      const int32_t number = read_feature_i32(numbers + 4 * (N * x + y));
      const FeatureRecord* record = number ? &records[number - 1] : nullptr;
      // A record without a vertex list becomes null here, which lets draw_feature_record read
      // vertex_list without a test.
      layer[x][y] = record && record->vertex_list ? record : nullptr;
    }
}

}  // namespace

int check_feature_layer(const uint8_t* bytes, std::size_t size, int sectors, std::size_t records,
                        const char** fault) {
  // The exact size is settled first, so the loop can read four bytes at each step without passing
  // the end.
  if (size != std::size_t(sectors) * sectors * 4) return *fault = "not the layer's size", 0;
  for (std::size_t at = 0; at < size; at += 4) {
    const int32_t number = read_feature_i32(bytes + at);
    // Numbers start at 1, so one equal to `records` is still valid and names the last record.
    if (number < 0 || static_cast<std::size_t>(number) > records)
      return *fault = "a feature number outside 1..N", 0;
  }
  return 1;
}

namespace {

// Eye space of one vertex from the grid tables, plus its outcode.
struct FeatureVertices {
  PolygonVertex v[MAX_FEATURE_VERTICES];
};

// Transforms the vertex list into `out` (by list position): all of them, or
// only those of the approximate form; `partial` computes outcodes and
// projects only the vertices in view.
void scan_feature_vertex_list(const uint8_t* list, bool super, bool only_approximate, bool partial,
                              int32_t ox, int32_t oy, int32_t oz, PolygonVertex* out) {
  const int count = read_feature_i16(list);
  const uint8_t* p = list + 2;
  for (int k = 0; k < count; ++k) {
    PolygonVertex& v = out[k];
    // Each vertex starts at the sector's eye-space origin and adds grid steps along x and y. No
    // height is added, so the whole feature lies in the ground plane.
    int32_t x = ox, y = oy, z = oz;
    bool skip = false;
    if (super) {
      const int hx = p[1], hy = p[2], lx = p[3], ly = p[4];
      x += xgx_h[hx] + xgy_h[hy] + xgx_l[lx] + xgy_l[ly];
      y += ygx_h[hx] + ygy_h[hy] + ygx_l[lx] + ygy_l[ly];
      z += zgx_h[hx] + zgy_h[hy] + zgx_l[lx] + zgy_l[ly];
      p += 5;
    } else {
      const uint8_t flags = p[0];
      skip = only_approximate && !(flags & 16);
      const int lx = p[1], ly = p[2];
      // 32, the middle of the 0 to 64 grid range, is the index used when a vertex has no medium or
      // small part.
      int mx = 32, my = 32, sx = 32, sy = 32;
      p += 3;
      if (flags & 4) mx = p[0], my = p[1], p += 2;
      if (flags & 8) sx = p[0], sy = p[1], p += 2;
      x += xgx_l[lx] + xgy_l[ly] + xgx_m[mx] + xgy_m[my] + xgx_s[sx] + xgy_s[sy];
      y += ygx_l[lx] + ygy_l[ly] + ygx_m[mx] + ygy_m[my] + ygx_s[sx] + ygy_s[sy];
      z += zgx_l[lx] + zgy_l[ly] + zgx_m[mx] + zgy_m[my] + zgx_s[sx] + zgy_s[sy];
    }
    // The test waits until p has passed the optional bytes, since the entry's length depends on
    // its flags. A skipped vertex is left unset in `out`; check_face_list has made sure that no
    // approximate face uses one.
    if (skip) continue;
    v.x = x, v.y = y, v.z = scale_eye_z(z);
    v.outcode = partial ? get_3d_outcode(v.x, v.y, v.z) : 0;
    // A vertex out of view gets no screen position, so later code must look at outcode before
    // using screen_x or screen_y.
    if (v.outcode == 0) project_3d_vertex(&v);
  }
}

void fill_feature_face(uint8_t mode, const uint8_t* colours, const PolygonVertex* first) {
  const uint8_t c = remap_visual_colours.colour[colours[0]];
  switch (mode) {
    case 2: fill_polygon(first, solid_colours[c]); break;
    case 3: {
      const uint32_t c2 = remap_visual_colours.colour[colours[1]];
      // Packs the two colours alternately into four bytes: 0x12 and 0x34 give 0x34123412.
      fill_polygon(first, c | c2 << 8 | uint32_t{c} << 16 | c2 << 24);
      break;
    }
    case 4: fill_fine_meshed_polygon(first, c); break;
    default: fill_coarse_meshed_polygon(first, c); break;
  }
}

void scan_face_list(const uint8_t* list, PolygonVertex* vertices, bool partial) {
  const int faces = read_feature_i16(list);
  const uint8_t* p = list + 2;
  for (int f = 0; f < faces; ++f) {
    const uint8_t mode = p[0], n = p[2];
    const uint8_t* colours = p + 3;
    const uint8_t* index = colours + (mode == 3 ? 2 : 1);
    // p moves to the next face before any branch, so each `continue` below is free to leave early.
    p = index + n;
    if (mode > 5) {
      VREL_FATAL("%s", ILLEGAL_RENDER_MODE_MESSAGE);
      return;
    }
    const uint8_t colour = remap_visual_colours.colour[colours[0]];
    if (mode == 0) {
      for (int k = 0; k < n; ++k) {
        const PolygonVertex& v = vertices[index[k]];
        if (!partial || v.outcode == 0) screen_line_start[v.screen_y][v.screen_x] = colour;
      }
      continue;
    }
    if (mode == 1) {
      // n vertices make an open chain of n - 1 lines; the last is not joined to the first, and a
      // single vertex draws nothing.
      for (int k = 0; k + 1 < n; ++k) {
        PolygonVertex* a = &vertices[index[k]];
        PolygonVertex* b = &vertices[index[k + 1]];
        if (partial) {
          // A bit set in both outcodes puts both ends outside the same edge, so the line cannot be
          // seen. If only one end is out, or they are out on different sides, the line is clipped,
          // which may point a and b at other vertices.
          if (a->outcode & b->outcode) continue;
          if ((a->outcode | b->outcode) && !clip_raw_3d_line(&a, &b)) continue;
        }
        draw_line(colour, a->screen_x, a->screen_y, b->screen_x, b->screen_y);
      }
      continue;
    }
    // `any` gathers the edges that some vertex is outside, `all` those that every vertex is
    // outside. Outcodes of 1, 5 and 1 give any = 5 and all = 1, and the face is dropped.
    uint32_t any = 0, all = 0xff;
    for (int k = 0; k < n; ++k) {
      PolygonVertex& v = vertices[index[k]];
      // Faces share vertices, so the links are made afresh for each face just before it is filled.
      v.next = k + 1 < n ? &vertices[index[k + 1]] : nullptr;
      any |= v.outcode, all &= v.outcode;
    }
    PolygonVertex* first = &vertices[index[0]];
    if (partial && all) continue;
    if (partial && any) {
      first = clip_raw_3d_polygon(any, first, &vertices[index[n - 1]], vertex_buffer);
      // Clipping can leave nothing even when no single edge rejects the face.
      if (!first) continue;
    }
    fill_feature_face(mode, colours, first);
  }
}

void draw_feature_record(const FeatureRecord& record, bool super, int32_t visibility, bool approximate,
                         int32_t ox, int32_t oy, int32_t oz) {
  FeatureVertices vertices;
  const bool partial = visibility != 2;
  // One flag picks both the vertices to transform and the face list. A record without an
  // approximate list falls back to the full form of both, so no face meets an unset vertex.
  const bool use_approximate = approximate && record.approx_face_list;
  scan_feature_vertex_list(record.vertex_list, super, use_approximate, partial, ox, oy, oz, vertices.v);
  const uint8_t* faces = use_approximate ? record.approx_face_list : record.face_list;
  if (faces) scan_face_list(faces, vertices.v, partial);
}

}  // namespace

void initialise_features() {
  load_feature_pair("FEATURES.BIN", "FEATURE1.LYR", false, feature_data, feature_records, feature_layer_1);
  load_feature_pair("SUPER.BIN", "SUPER1.LYR", true, super_feature_data, super_feature_records,
                    super_feature_layer_1);
}

void draw_features() {
  // The scan adds offsets to the eye's sector without limiting them, so near the theatre's edge it
  // can ask for sectors off the map.
  if (x_sector < 0 || y_sector < 0 || x_sector >= FEATURE_SECTORS || y_sector >= FEATURE_SECTORS) return;
  const FeatureRecord* record = feature_layer_1[x_sector][y_sector];
  if (record) draw_feature_record(*record, false, sector_visibility, approx_sector != 0, xeo, yeo, zeo);
}

void draw_super_features() {
  if (x_super_sector < 0 || y_super_sector < 0 || x_super_sector >= FEATURE_SUPER_SECTORS ||
      y_super_sector >= FEATURE_SUPER_SECTORS)
    return;
  const FeatureRecord* record = super_feature_layer_1[x_super_sector][y_super_sector];
  // Super features have no approximate form: the loader clears that pointer, and false is passed
  // here.
  if (record) draw_feature_record(*record, true, super_sector_visibility, false, xeo_ss, yeo_ss, zeo_ss);
}

}  // namespace vrel

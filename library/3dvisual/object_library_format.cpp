/*
 * Parses the two file images into an ObjectLibrary and refuses them at the first value that could
 * lead a read outside its bounds. Textures are resolved first, then each object's header and
 * lists, then what needs the whole table: level of detail chains, sub-object trees and display
 * programs. The programs are walked as run_list in the renderer walks them, with both branches of
 * a choice followed, so the renderer can draw without bounds tests of its own. Resolved lists and
 * texels stay pointers into the images, while headers are copied. A failure returns false up
 * through all callers with one message.
 */
#include "library/3dvisual/object_library_format.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <set>

#include "library/3dvisual/face_record.h"

namespace vrel {

// read_image_16, read_image_32 and the header's memcpy take the bytes as they lie, with no
// swapping.
static_assert(std::endian::native == std::endian::little, "the files are little-endian");

namespace {

// Deeper nesting of display lists or sub-objects than this is refused: the
// interpreter and the builders recurse once per level.
constexpr int MAX_NESTING = 32;
// Case values run from 0 to 255 at the most, since check_list refuses a greatest value of 256 or
// more.
constexpr int32_t MAX_SELECT_CASES = 256;
constexpr int32_t MAX_SUB_OBJECTS = 256;
constexpr int MAX_LEVELS_OF_DETAIL = 32;


// A file image and its length. Positions are 64-bit, so sums of a position and a 32-bit offset
// cannot overflow before holds tests them.
struct Image {
  const uint8_t* data;
  int64_t size;
  // Compares `count` with what is left rather than adding it to `at`, so a huge count cannot wrap.
  // With size 100, 4 bytes at 96 fit and 5 do not; zero bytes at 100 are accepted.
  bool holds(int64_t at, int64_t count) const {
    return at >= 0 && count >= 0 && at <= size && count <= size - at;
  }
};

// One object's checks; `fault` records the first problem.
class ObjectChecker {
 public:
  // One checker serves one object: the vertex and normal limits come from `lists`, so a program
  // shared by two objects has to be walked for each of them.
  ObjectChecker(const Image& image, const ObjectLibrary& library, const Object3dLists& lists,
                int32_t number, std::string* error)
      : image_(image), library_(library), lists_(lists), number_(number), error_(error) {}

  bool check_program(int64_t at) { return check_list(at, 0); }

 private:
  // Returns false so that a check can report and leave in one statement; callers pass the false on
  // without touching the message.
  bool fail(const std::string& what) {
    *error_ = "object " + std::to_string(number_) + ": " + what;
    return false;
  }

  // A 16-bit offset counted from the byte after the field at `field`.
  bool target(int64_t field, int64_t* out) {
    if (!image_.holds(field, 2)) return fail("display program runs past the end of the file");
    *out = field + 2 + read_image_16(image_.data + field);
    // The offset is signed and may lead backwards. One byte is enough here, as check_list tests
    // each operation's length when it gets there.
    if (!image_.holds(*out, 1)) return fail("display program offset outside the file");
    return true;
  }

  // The vertex byte later indexes an array that scan_vertex_list fills for vertex_count entries; a
  // higher number would read a vertex left there by another object.
  bool check_vertex(uint8_t v) {
    return v < lists_.vertex_count ? true : fail("vertex number out of range");
  }
  bool check_normal(uint8_t k) {
    return k < lists_.normal_count ? true : fail("normal number out of range");
  }

  // Texture t, and the livery partner it may be exchanged for; u and v must
  // stay inside both.
  bool check_texture(uint8_t t, int32_t* extent) {
    const auto count = static_cast<int32_t>(library_.textures.size());
    if (t >= count || !library_.textures[t]) return fail("texture number without a texture");
    *extent = library_.textures[t]->size;
    // exchange_livery can swap the two textures under a face whose coordinates stay the same, so
    // the smaller size counts. If texture 14 is 64 texels wide and its partner 56 only 32, u and v
    // must stay below 32 for both.
    for (const auto& pair : LIVERY_TEXTURE_PAIRS) {
      for (int side = 0; side < 2; ++side) {
        if (pair[side] != t) continue;
        const int32_t other = pair[1 - side];
        if (other < count && library_.textures[other]) {
          *extent = std::min(*extent, library_.textures[other]->size);
        }
      }
    }
    return true;
  }

  // The face record at `at`; its size in `size`.
  bool check_face(int64_t at, int64_t* size) {
    // The two leading bytes, mode and vertex count, must be readable before the layout can give
    // the record's size. The rest of the record is then tested as a whole, so the reads below need
    // no further tests.
    if (!image_.holds(at, 2)) return fail("face record runs past the end of the file");
    const uint8_t mode = image_.data[at];
    const uint8_t n = image_.data[at + 1];
    if (mode >= RENDER_MODE_COUNT) return fail("Illegal render mode encountered in 3D object data.");
    const FaceLayout& layout = face_layouts[mode];
    *size = get_face_record_size(layout, n);
    if (!image_.holds(at, *size)) return fail("face record runs past the end of the file");
    if (layout.polygon && n == 0) return fail("polygon face without vertices");
    const uint8_t* lead = image_.data + at + 2;
    if (layout.normal >= 0 && !check_normal(lead[layout.normal])) return false;
    // Coordinates are bytes and so stay below 256: a face without a texture passes the extent test
    // with any u and v.
    int32_t extent = 256;
    if (layout.texture >= 0 && !check_texture(lead[layout.texture], &extent)) return false;
    bool seen[256] = {};
    for (int32_t i = 0; i < n; ++i) {
      const uint8_t* entry = lead + layout.leading + i * layout.vertex_bytes;
      if (!check_vertex(entry[0])) return false;
      // A polygon links its vertex records: each may appear once.
      if (layout.polygon && seen[entry[0]]) return fail("vertex used twice in one face");
      seen[entry[0]] = true;
      if (layout.vertex_normal >= 0 && !check_normal(entry[layout.vertex_normal])) return false;
      if (layout.vertex_uv >= 0 &&
          (entry[layout.vertex_uv] >= extent || entry[layout.vertex_uv + 1] >= extent)) {
        return fail("texture coordinate outside its texture");
      }
    }
    return true;
  }

  // Walks one list to its FACE_END and recurses into the lists it branches to. `checked_` lets a
  // list reached by several branches be walked once, which keeps the work from multiplying;
  // `open_` holds the lists on the current path, so meeting one again means the renderer would
  // recurse without end.
  bool check_list(int64_t at, int depth) {
    if (depth > MAX_NESTING) return fail("display lists nested too deeply");
    if (checked_.count(at)) return true;
    if (open_.count(at)) return fail("display list calls itself");
    open_.insert(at);
    int64_t p = at;
    for (;;) {
      if (!image_.holds(p, 1)) return fail("display program runs past the end of the file");
      const int64_t op_at = p;
      const uint8_t op = image_.data[p];
      // Stays -1 for operations that move `p` past themselves. Those with branches store their
      // continuation here, and the test after the switch takes it.
      int64_t end = -1;
      switch (op) {
        case FACE_PRIMARY: {
          int64_t size = 0;
          if (!check_face(p + 1, &size)) return false;
          p += 1 + size;
          break;
        }
        case FACE_SECONDARY: {
          if (!image_.holds(p + 1, 1)) return fail("display program runs past the end of the file");
          int64_t size = 0;
          if (!check_face(p + 2, &size)) return false;
          // The renderer skips a hidden secondary face by this length byte instead of working out
          // the size, so a wrong value would land it in the middle of a record.
          if (size != image_.data[p + 1]) return fail("secondary face length does not match");
          p += 2 + size;
          break;
        }
        case FACE_DECISION_PLANE: {
          if (!image_.holds(p + 1, 1)) return fail("display program runs past the end of the file");
          const uint8_t n = image_.data[p + 1];
          if (n == 0) return fail("decision plane without vertices");
          // After the count come n vertex bytes and three 16-bit offsets: continuation, list a,
          // list b. With n = 4 the offsets stand at p + 6, p + 8 and p + 10, and 10 bytes must fit
          // from p + 2.
          if (!image_.holds(p + 2, n + 6)) return fail("display program runs past the end of the file");
          bool seen[256] = {};
          for (int i = 0; i < n; ++i) {
            const uint8_t v = image_.data[p + 2 + i];
            if (!check_vertex(v)) return false;
            // plane_winding links the vertex records through their `next` fields, and a repeated
            // vertex would break the chain or close it into a loop.
            if (seen[v]) return fail("vertex used twice in one face");
            seen[v] = true;
          }
          const int64_t fields = p + 2 + n;
          int64_t a = 0, b = 0;
          if (!target(fields, &end) || !target(fields + 2, &a) || !target(fields + 4, &b)) {
            return false;
          }
          if (!check_list(a, depth + 1) || !check_list(b, depth + 1)) return false;
          break;
        }
        case FACE_IF:
        case FACE_IF_ELSE: {
          // The 4-byte mask is followed by the continuation at p + 5, the list for a set flag at p
          // + 7 and, for FACE_IF_ELSE only, the other list at p + 9. Only the mask is tested here
          // because `target` tests each offset field itself.
          if (!image_.holds(p + 1, 4)) return fail("display program runs past the end of the file");
          int64_t then_list = 0, else_list = 0;
          if (!target(p + 5, &end) || !target(p + 7, &then_list)) return false;
          if (!check_list(then_list, depth + 1)) return false;
          if (op == FACE_IF_ELSE) {
            if (!target(p + 9, &else_list) || !check_list(else_list, depth + 1)) return false;
          }
          break;
        }
        case FACE_SELECT: {
          if (!image_.holds(p + 1, 7)) return fail("display program runs past the end of the file");
          const auto mask = static_cast<uint32_t>(read_image_32(image_.data + p + 2));
          const uint8_t shift = image_.data[p + 6];
          if (shift > 31) return fail("select shift of 32 or more");
          // The greatest case the renderer can compute from (flags >> shift) & mask. Mask 0xFF
          // with shift 30 leaves 0xFF & 3 = 3, so four table entries are checked; the mask alone
          // would demand 256.
          const uint32_t highest = mask & (0xFFFFFFFFu >> shift);
          if (highest >= static_cast<uint32_t>(MAX_SELECT_CASES)) return fail("select with too many cases");
          int64_t table = 0;
          if (!target(p + 7, &end) || !target(p + 9, &table)) return false;
          // Every value up to the greatest is checked, even one the mask cannot produce: mask 6
          // yields only 0, 2, 4 and 6, yet entries 1, 3 and 5 must be valid too. Each entry's
          // offset counts from the byte after that entry.
          for (uint32_t d = 0; d <= highest; ++d) {
            int64_t list = 0;
            if (!target(table + 2 * int64_t{d}, &list) || !check_list(list, depth + 1)) return false;
          }
          break;
        }
        case FACE_GOSUB:
          // The slot is checked against the instance when drawn: a coarser
          // level may draw its finer level's sub-instances.
          if (!image_.holds(p + 1, 1)) return fail("display program runs past the end of the file");
          p += 2;
          break;
        case FACE_END:
          // Only a list walked to its end becomes checked. Failures leave it open, which does no
          // harm because the whole parse stops there.
          open_.erase(at);
          checked_.insert(at);
          return true;
        default:
          return fail("Illegal face type encountered in 3D object data.");
      }
      if (end >= 0) {
        // Only forward: the walk must end.
        if (end <= op_at) return fail("display program continues backwards");
        p = end;
      }
    }
  }

  const Image& image_;
  const ObjectLibrary& library_;
  const Object3dLists& lists_;
  int32_t number_;
  std::string* error_;
  // Start offsets of lists already accepted for this object, and of those still being walked.
  std::set<int64_t> checked_, open_;
};

// Fills the texture table from a count, that many 32-bit record offsets, and the records they
// point to. A zero offset leaves a null entry, which is an error only if a face uses that number.
bool parse_textures(const Image& image, ObjectLibrary* library, std::string* error) {
  auto fail = [&](int32_t number, const std::string& what) {
    *error = (number >= 0 ? "texture " + std::to_string(number) + ": " : std::string()) + what;
    return false;
  };
  if (!image.holds(0, 4)) return fail(-1, "too short for its count");
  const int32_t count = read_image_32(image.data);
  if (count < 0 || !image.holds(4, int64_t{count} * 4)) return fail(-1, "count larger than the file");
  // Sized once, before any address is taken: `textures` points into this vector, and growing it
  // later would leave those pointers dangling.
  library->texture_storage.assign(static_cast<std::size_t>(count), TextureDescriptor{});
  library->textures.assign(static_cast<std::size_t>(count), nullptr);
  for (int32_t t = 0; t < count; ++t) {
    const int32_t offset = read_image_32(image.data + 4 + 4 * int64_t{t});
    if (offset == 0) continue;
    if (!image.holds(offset, TEXTURE_RECORD_SIZE)) return fail(t, "record outside the file");
    const int32_t size_index = read_image_32(image.data + offset);
    const int32_t size = read_image_32(image.data + offset + 4);
    if (size_index < 0 || size_index > MAX_TEXTURE_SIZE_INDEX) return fail(t, "bad size index");
    // Rows are 16 << size_index bytes apart, and a row's texels may fill only part of that. Size
    // index 2 gives rows 64 bytes apart, so a size of 40 passes and 65 does not.
    const int64_t stride = int64_t{16} << size_index;
    if (size < 1 || size > stride) return fail(t, "size does not fit its rows");
    // The last row needs only its own texels, not a full stride: size 40 with stride 64 takes 39 *
    // 64 + 40 = 2536 bytes after the record's fields.
    if (!image.holds(int64_t{offset} + TEXTURE_RECORD_SIZE, (size - 1) * stride + size)) {
      return fail(t, "texels run past the end of the file");
    }
    library->texture_storage[t] = {size_index, size,
                                   image.data + offset + TEXTURE_RECORD_SIZE};
    library->textures[t] = &library->texture_storage[t];
  }
  return true;
}

// A list offset of a header resolved against the file, with room for
// `count` bytes; null for a zero offset that is allowed.
bool resolve(const Image& image, int64_t header_at, int32_t offset, bool required,
             const uint8_t** out, std::string* why) {
  *out = nullptr;
  if (offset == 0) {
    if (required) *why = "missing list";
    return !required;
  }
  // Added in 64 bits, so the sum cannot overflow. A negative offset is accepted as long as it
  // lands inside the file.
  const int64_t at = header_at + offset;
  // This proves the first byte only; parse_lists tests the full length with `room` once it has
  // read the list's count.
  if (!image.holds(at, 1)) {
    *why = "list outside the file";
    return false;
  }
  *out = image.data + at;
  return true;
}

// Resolves a header's lists in an order that matters: each count is read, tested for its range and
// then used to test the length, and the grid intensity test needs the normal count found before
// it. Corners, vertices and faces are required; the other lists may be absent, leaving a null
// pointer and a count of zero.
bool parse_lists(const Image& image, int64_t header_at, const Object3dHeader& header,
                 Object3dLists* lists, std::string* why) {
  const bool grid = header.kind == OBJECT_KIND_GRID;
  auto room = [&](const uint8_t* p, int64_t count) {
    return image.holds(p - image.data, count);
  };
  if (header.kind != OBJECT_KIND_TRUE && !grid) return (*why = "unknown kind", false);
  if (!resolve(image, header_at, header.corner_list, true, &lists->corners, why)) return false;
  if (!room(lists->corners, 48)) return (*why = "box corners run past the end", false);
  if (!resolve(image, header_at, header.vertex_list, true, &lists->vertices, why)) return false;
  if (!room(lists->vertices, 2)) return (*why = "vertex list runs past the end", false);
  lists->vertex_count = read_image_16(lists->vertices);
  lists->vertices += 2;
  // The count is a signed 16-bit field, so a stored value of 32768 or more arrives negative and is
  // refused here too.
  if (lists->vertex_count < 0 || lists->vertex_count > MAX_OBJECT_VERTICES) {
    return (*why = "more than 256 vertices", false);
  }
  if (!room(lists->vertices, int64_t{lists->vertex_count} * 6)) {
    return (*why = "vertex list runs past the end", false);
  }
  if (grid) {
    // Grid indices pick entries of the 65-entry medium and small tables.
    for (int32_t i = 0; i < 48; ++i) {
      if (lists->corners[i] > 64) return (*why = "grid corner index above 64", false);
    }
    // grid_eye_point uses all six bytes of a vertex as table indices, so each byte is tested, not
    // each vertex.
    for (int32_t i = 0; i < lists->vertex_count * 6; ++i) {
      if (lists->vertices[i] > 64) return (*why = "grid vertex index above 64", false);
    }
  }
  if (!resolve(image, header_at, header.normal_list, false, &lists->normals, why)) return false;
  if (lists->normals) {
    if (!room(lists->normals, 4)) return (*why = "normal list runs past the end", false);
    lists->gouraud_lit_count = read_image_16(lists->normals);
    lists->flat_lit_count = read_image_16(lists->normals + 2);
    lists->normals += 4;
    if (lists->gouraud_lit_count < 0 || lists->gouraud_lit_count > MAX_OBJECT_NORMALS ||
        lists->flat_lit_count < 0 || lists->flat_lit_count > MAX_OBJECT_NORMALS) {
      return (*why = "more than 256 lit normals", false);
    }
    // The two counts are prefixes of one list, so the longer gives its length: 40 Gouraud and 12
    // flat normals mean 40 stored, or 120 bytes.
    lists->normal_count = std::max(lists->gouraud_lit_count, lists->flat_lit_count);
    if (!room(lists->normals, int64_t{lists->normal_count} * 3)) {
      return (*why = "normal list runs past the end", false);
    }
  }
  if (!resolve(image, header_at, header.sub_object_list, false, &lists->sub_objects, why)) {
    return false;
  }
  if (lists->sub_objects) {
    if (!room(lists->sub_objects, 4)) return (*why = "sub-object list runs past the end", false);
    lists->sub_object_count = read_image_32(lists->sub_objects);
    lists->sub_objects += 4;
    if (lists->sub_object_count < 0 || lists->sub_object_count > MAX_SUB_OBJECTS) {
      return (*why = "bad sub-object count", false);
    }
    if (!room(lists->sub_objects, int64_t{lists->sub_object_count} * SUB_OBJECT_ENTRY_SIZE)) {
      return (*why = "sub-object list runs past the end", false);
    }
  }
  if (!resolve(image, header_at, header.plan_outline, false, &lists->plan_outline, why)) {
    return false;
  }
  if (lists->plan_outline) {
    if (!room(lists->plan_outline, 2)) return (*why = "plan outline runs past the end", false);
    const int32_t polygons = read_image_16(lists->plan_outline);
    if (polygons < 0) return (*why = "bad plan outline", false);
    const uint8_t* p = lists->plan_outline + 2;
    // Polygons vary in length, so each must be tested before the next can be found: a 16-bit point
    // count, then 4 bytes a point. Five points move `p` on by 22 bytes.
    for (int32_t i = 0; i < polygons; ++i) {
      if (!room(p, 2)) return (*why = "plan outline runs past the end", false);
      const int32_t points = read_image_16(p);
      if (points < 0 || points > MAX_OUTLINE_POINTS) {
        return (*why = "plan outline polygon of more than 32 points", false);
      }
      if (!room(p + 2, int64_t{points} * 4)) return (*why = "plan outline runs past the end", false);
      p += 2 + points * 4;
    }
  }
  const uint8_t* intensities;
  if (!resolve(image, header_at, header.grid_intensities, false, &intensities, why)) return false;
  // The file's buffer is only checked for room at 4 bytes a normal. The intensities in use live in
  // the library's own intensity_storage, as the image is const.
  if (intensities && !room(intensities, int64_t{lists->normal_count} * 4)) {
    return (*why = "grid intensity buffer runs past the end", false);
  }
  if (!resolve(image, header_at, header.face_list, true, &lists->face_list, why)) return false;
  return true;
}

// Sub-object numbers must name objects, without a tree that contains itself.
bool check_tree(const ObjectLibrary& library, int32_t number, int depth, std::vector<int8_t>& state,
                std::string* error) {
  // States are 0 for not visited, 1 for on the current path and 2 for accepted. Sharing them
  // between calls visits each object once, however many trees contain it; reaching a 1 means an
  // object lies inside itself, and building its instances would never end.
  if (state[number] == 2) return true;
  if (state[number] == 1) {
    *error = "object " + std::to_string(number) + ": sub-objects contain the object itself";
    return false;
  }
  if (depth > MAX_NESTING) {
    *error = "object " + std::to_string(number) + ": sub-objects nested too deeply";
    return false;
  }
  state[number] = 1;
  const Object3dLists& lists = library.lists[number];
  const auto count = static_cast<int32_t>(library.headers.size());
  for (int32_t i = 0; i < lists.sub_object_count; ++i) {
    const int32_t sub = read_image_32(lists.sub_objects + i * SUB_OBJECT_ENTRY_SIZE);
    // Zero is a placeholder: construct_3d_object takes that number from its variable_list, so
    // there is nothing to look up yet.
    if (sub == 0) continue;
    if (sub < 0 || sub >= count || !library.headers[sub]) {
      *error = "object " + std::to_string(number) + ": sub-object " + std::to_string(sub) +
               " does not exist";
      return false;
    }
    if (!check_tree(library, sub, depth + 1, state, error)) return false;
  }
  state[number] = 2;
  return true;
}

}  // namespace

// Works in passes, because levels, sub-objects and faces may name any object or texture, including
// ones later in the file. On failure `library` keeps what was filled up to then and must not be
// used.
bool parse_3d_object_library(const uint8_t* objects, std::size_t objects_size,
                             const uint8_t* textures, std::size_t textures_size,
                             ObjectLibrary* library, std::string* error) {
  *library = ObjectLibrary{};
  const Image texture_image{textures, static_cast<int64_t>(textures_size)};
  std::string why;
  if (!parse_textures(texture_image, library, &why)) {
    *error = "OBJTEXT.BIN: " + why;
    return false;
  }
  const Image image{objects, static_cast<int64_t>(objects_size)};
  auto fail = [&](const std::string& what) {
    *error = "3DOBJS.BIN: " + what;
    return false;
  };
  if (!image.holds(0, 4)) return fail("too short for its count");
  const int32_t count = read_image_32(objects);
  if (count < 0 || !image.holds(4, int64_t{count} * 4)) return fail("count larger than the file");
  // Sized once, like the texture tables, since `headers` points into this storage. A missing
  // object keeps a null header and empty lists.
  library->header_storage.assign(static_cast<std::size_t>(count), Object3dHeader{});
  library->headers.assign(static_cast<std::size_t>(count), nullptr);
  library->lists.assign(static_cast<std::size_t>(count), Object3dLists{});

  // Headers and lists first; the grid intensity buffers after, once their
  // total is known.
  std::size_t intensities = 0;
  for (int32_t number = 0; number < count; ++number) {
    const int32_t at = read_image_32(objects + 4 + 4 * int64_t{number});
    if (at == 0) continue;
    auto object_fail = [&](const std::string& what) {
      return fail("object " + std::to_string(number) + ": " + what);
    };
    if (!image.holds(at, sizeof(Object3dHeader))) return object_fail("header outside the file");
    Object3dHeader& header = library->header_storage[number];
    // Copied because the offset may have any alignment, so the image's bytes could not be used as
    // a header in place.
    std::memcpy(&header, objects + at, sizeof header);
    if (!parse_lists(image, at, header, &library->lists[number], &why)) return object_fail(why);
    // Entered only after its lists pass, so a non-null header always has resolved lists beside it.
    library->headers[number] = &header;
    library->tallest = std::max(library->tallest, header.height);
    if (header.kind == OBJECT_KIND_GRID) intensities += library->lists[number].normal_count;
  }
  // The total is allocated in one go, because each grid object then receives a pointer into the
  // buffer. With 10 and 6 normals the second object starts at entry 10.
  library->intensity_storage.assign(intensities, 0);
  std::size_t next = 0;
  for (int32_t number = 0; number < count; ++number) {
    const Object3dHeader* header = library->headers[number];
    if (!header || header->kind != OBJECT_KIND_GRID) continue;
    Object3dLists& lists = library->lists[number];
    if (lists.normal_count > 0) lists.grid_intensities = library->intensity_storage.data() + next;
    next += lists.normal_count;
  }

  std::vector<int8_t> state(static_cast<std::size_t>(count), 0);
  for (int32_t number = 0; number < count; ++number) {
    const Object3dHeader* header = library->headers[number];
    if (!header) continue;
    // Each level chain must reach a last level through existing objects.
    const Object3dHeader* level = header;
    int steps = 0;
    while (level->switch_range != LAST_LEVEL_OF_DETAIL) {
      const int32_t n = level->next_level;
      if (n < 0 || n >= count || !library->headers[n]) {
        return fail("object " + std::to_string(number) + ": next level of detail does not exist");
      }
      // Also ends chains that loop: two objects naming each other as next level fail on the 33rd
      // step.
      if (++steps > MAX_LEVELS_OF_DETAIL) {
        return fail("object " + std::to_string(number) + ": levels of detail never end");
      }
      level = library->headers[n];
    }
    if (!check_tree(*library, number, 0, state, &why)) return fail(why);
    ObjectChecker checker(image, *library, library->lists[number], number, &why);
    // Turns the resolved pointer back into a file offset, since the checker works in offsets. It
    // runs after the tables are complete because faces are tested against the textures and this
    // object's counts.
    if (!checker.check_program(library->lists[number].face_list - objects)) return fail(why);
  }
  return true;
}

}  // namespace vrel

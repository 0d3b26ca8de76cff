/*
 * Holds the 3D object library and shares it through global pointers and counts. Images come either
 * from two files or from the caller's memory, and both ways lead through install, which parses
 * them and then publishes the result. The globals point into storage held by loaded, so they last
 * only until the next install or release. Grid object intensities are worked out separately, once
 * the library is published.
 */
#include "library/3dvisual/object_library.h"

#include <cstring>
#include <string>
#include <vector>

#include "library/debug/debug_log.h"
#include "library/maths/fixed.h"
#include "library/system/files.h"
#include "library/system/memory.h"

namespace vrel {

const uint8_t* object_3d_data = nullptr;
const uint8_t* object_texture_data = nullptr;
int32_t num_3d_objects = 0;
Object3dHeader** object_3d_headers = nullptr;
Object3dLists* object_3d_lists = nullptr;
int32_t num_object_textures = 0;
TextureDescriptor** object_textures = nullptr;
int32_t tallest_object = 0;
int32_t compute_grid_object_intensities = 0;

namespace {

// The images and what they resolve to, for the rest of the run.
struct LoadedLibrary {
  std::vector<uint8_t> objects;
  std::vector<uint8_t> textures;
  ObjectLibrary library;
};
LoadedLibrary loaded;

std::vector<uint8_t> read_whole(const std::string& name) {
  std::size_t size = 0;
  void* block = VREL_LOAD_LIMITED_FILE(name.c_str(), &size, OBJECT_LIBRARY_FILE_LIMIT);
  if (!block) {
    VREL_FATAL("Cannot read %s", name.c_str());
    return {};
  }
  const auto* bytes = static_cast<const uint8_t*>(block);
  std::vector<uint8_t> image(bytes, bytes + size);
  VREL_FREE(block);
  return image;
}

// The globals are raw pointers into the vectors, so resizing any of these would leave them stale.
// Setting the flag marks the new library's grid intensities as still to be computed.
void publish() {
  ObjectLibrary& library = loaded.library;
  object_3d_data = loaded.objects.data();
  object_texture_data = loaded.textures.data();
  num_3d_objects = static_cast<int32_t>(library.headers.size());
  object_3d_headers = library.headers.data();
  object_3d_lists = library.lists.data();
  num_object_textures = static_cast<int32_t>(library.textures.size());
  object_textures = library.textures.data();
  tallest_object = library.tallest;
  compute_grid_object_intensities = 1;
}

// The images move into loaded before parsing, so the parser works on the buffers that will stay.
// Until publish or release runs, the globals still describe the previous library and must not be
// used. A failed parse empties everything before the error is reported.
void install(std::vector<uint8_t> objects, std::vector<uint8_t> textures, const char* name) {
  loaded.objects = std::move(objects);
  loaded.textures = std::move(textures);
  std::string error;
  if (!parse_3d_object_library(loaded.objects.data(), loaded.objects.size(),
                               loaded.textures.data(), loaded.textures.size(), &loaded.library,
                               &error)) {
    release_3d_object_library();
    VREL_FATAL("Bad 3D object library %s%s", name, error.c_str());
    return;
  }
  publish();
}

}  // namespace

void initialise_3d_objects() {
  // A library put in place by install_3d_object_library also counts, and the files are then not
  // read.
  if (object_3d_data) return;
  // File names are appended directly, so the directory must end in its separator.
  const char* directory = visual_initialisation ? visual_initialisation->common_directory
                                                : "3DDATA\\";
  const std::string objects = std::string(directory) + "3DOBJS.BIN";
  const std::string textures = std::string(directory) + "OBJTEXT.BIN";
  std::vector<uint8_t> object_image = read_whole(objects);
  std::vector<uint8_t> texture_image = read_whole(textures);
  install(std::move(object_image), std::move(texture_image), directory);
}

// Copies both images, so the caller may free its own on return. Unlike initialise_3d_objects, it
// replaces a library already present.
void install_3d_object_library(const uint8_t* objects, std::size_t objects_size,
                               const uint8_t* textures, std::size_t textures_size,
                               const char* name) {
  install(std::vector<uint8_t>(objects, objects + objects_size),
          std::vector<uint8_t>(textures, textures + textures_size), name);
}

// Clearing object_3d_data lets initialise_3d_objects load again.
void release_3d_object_library() {
  loaded = LoadedLibrary{};
  object_3d_data = object_texture_data = nullptr;
  num_3d_objects = num_object_textures = 0;
  object_3d_headers = nullptr;
  object_3d_lists = nullptr;
  object_textures = nullptr;
  tallest_object = 0;
}

void check_3d_object_number(int32_t number) {
  if (!is_3d_object_number_valid(number)) VREL_FATAL("Unknown 3D object number %d.", number);
}

// Stores, for each lit normal of the grid objects, its dot product with ls_uvec, with negative
// results held at 0. The values fit only the ls_uvec of this call, so a change to it needs another
// run.
void get_grid_object_intensity_values() {
  for (int32_t number = 0; number < num_3d_objects; ++number) {
    const Object3dHeader* header = object_3d_headers[number];
    if (!header || header->kind != OBJECT_KIND_GRID) continue;
    const Object3dLists& lists = object_3d_lists[number];
    for (int32_t i = 0; i < lists.gouraud_lit_count; ++i) {
      // Normals are three signed bytes each. Multiplying by 1 << 24 moves a component to the top
      // byte, and even -128 still fits in 32 bits.
      const auto* n = reinterpret_cast<const int8_t*>(lists.normals + 3 * i);
      const int32_t value =
          dot_fixed(n[0] * (1 << 24), ls_uvec[0], n[1] * (1 << 24), ls_uvec[1],
                    n[2] * (1 << 24), ls_uvec[2]);
      lists.grid_intensities[i] = value > 0 ? value : 0;
    }
  }
  compute_grid_object_intensities = 0;
}

}  // namespace vrel

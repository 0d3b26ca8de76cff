// The pilot's night vision and the gunner's optics (low-light television or
// infra-red): palette faders over the scene's colour ranges and the engine's
// sensor mode.
#pragma once
#include <cstdint>

namespace vrel {

struct Fader;

enum OpticsType : int32_t {
  OPTICS_LLTV = 0,
  OPTICS_FLIR = 1,
};

// Colour ranges of the 3D palette and the cockpit's.
inline constexpr int32_t OBJECT_COLOURS_FIRST = 2, OBJECT_COLOURS_LAST = 82;
inline constexpr int32_t TERRAIN_COLOURS_FIRST = 83, TERRAIN_COLOURS_LAST = 154;
inline constexpr int32_t SKY_COLOURS_FIRST = 155, SKY_COLOURS_LAST = 167;
inline constexpr int32_t LUMINOUS_COLOURS_FIRST = 168, LUMINOUS_COLOURS_LAST = 191;
inline constexpr int32_t MAP_COLOURS_FIRST = 192, MAP_COLOURS_LAST = 207;
inline constexpr int32_t COCKPIT_COLOURS_FIRST = 224, COCKPIT_COLOURS_LAST = 255;

// 1 while the pilot asks for night vision (the frame update applies it).
extern int32_t pnvs_status;
// Chosen at flight start by the darkness.
extern int32_t gunners_optics_type;  // OpticsType

// Made on first use and kept for the program's run.
struct NightVisionFaders {
  Fader* pnvs_fader;
  Fader* pnvs_fader_2;
  Fader* pnvs_visual_glare;
  Fader* pnvs_cockpit_glare;
  Fader* pnvs_map_glare;
  Fader* pnvs_terrain_fade_down;
  Fader* pnvs_sky_fade_down;
  Fader* pnvs_luminous_fade_up;
  Fader* pnvs_object_fade_up;
  Fader* lltv_fader;
  Fader* lltv_cockpit_fader;
  Fader* lltv_map_fader;
};
extern NightVisionFaders night_vision;

inline constexpr int32_t NIGHT_VISION_PRIORITY = 10000;

// The V key: nothing in the turret, optics and crash views.
void toggle_pnvs_on_off();
void pnvs_on();
void pnvs_off();
void gunners_optics_on();
void gunners_optics_off();
void initialise_pnvs();
void deinitialise_pnvs();
void initialise_gunners_optics();
void deinitialise_gunners_optics();
int32_t initialise_lltv();
void get_gunners_optics_type(int32_t* type);

}  // namespace vrel

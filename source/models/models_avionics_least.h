// Least stand-ins for the avionics and weapons services that the flight
// models use: the fault word, the comms panel, the views, pods and kills.
#pragma once
#include <cstdint>

#include "source/models/models_forces_least.h"

namespace vrel {

// FaultBit: the bits of vrel_faults (the top byte survives a reset).
inline constexpr uint32_t FAULT_LOW_FUEL = 0x00000400;
inline constexpr uint32_t FAULT_HYDRAULICS = 0x00020000;
inline constexpr uint32_t FAULT_LOW_ROTOR_RPM = 0x00040000;
inline constexpr uint32_t FAULT_LANDING_GEAR = 0x00080000;
inline constexpr uint32_t FAULT_LEFT_ENGINE_FAILED = 0x00100000;
inline constexpr uint32_t FAULT_RIGHT_ENGINE_FAILED = 0x00200000;
inline constexpr uint32_t FAULT_LEFT_ENGINE_FIRE = 0x00400000;
inline constexpr uint32_t FAULT_RIGHT_ENGINE_FIRE = 0x00800000;

extern uint32_t vrel_faults;
extern int32_t invulnerable;
extern int32_t view_mode;  // 11 the crash view

void initialise_vrel_fault_status();
void add_comms_panel_message(const char* text, int32_t priority, int32_t duration);
void add_comms_panel_changing_message(char* text, int32_t priority);
void remove_comms_panel_changing_message(char* text);
void get_roll_only_transformation_matrix(BinaryAngle angle, Matrix3& matrix);

inline constexpr int VREL_POD_STATIONS = 8;
extern int32_t vrel_pod_object_numbers[VREL_POD_STATIONS];
extern Object3dInstance* vrel_pod_pointers[VREL_POD_STATIONS];
extern Object3dInstance* cannon_pod_object;
extern Object3dInstance* cannon_pod_object_2;
extern int32_t inner_pod_cannon_flag;

void reinitialise_vrel_weapons();
void kill_3d_instance(Object3dInstance* instance, void* round);
void kill_ground_object(GroundObjectRecord* object, const Vector3& position, void* round);

}  // namespace vrel

// The campaign: which of a level's missions comes next, the situation texts
// shown between missions, the level's cut-scene and the loading of the
// chosen mission onto the planning map. What a campaign has flown lives in
// the pilot log; this keeps only the choice between two flights.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace vrel {

struct MissionRecord;
struct PilotLog;

// Kept across flights; reset only when a campaign begins.
struct CampaignChoice {
  MissionRecord* current_campaign_mission;  // the next mission, or null
  int32_t last_campaign_mission_result;     // MissionOutcome; 0 at the start
};
extern CampaignChoice campaign_choice;

// A level offers at most this many missions, the first in list order.
constexpr int32_t MAX_CAMPAIGN_CANDIDATES = 8;
// The flow whose mission-name letter names the situation texts.
constexpr int32_t SITUATION_TEXT_FLOW = 7;

enum NextCampaignMission : int32_t {
  CAMPAIGN_NO_MAP = -1,
  CAMPAIGN_LOST = -2,
  CAMPAIGN_WON = -3,
  // The level has no mission to offer.
  CAMPAIGN_NO_MISSION = -4,
};

// The debrief's report of the campaign mission just flown.
void set_last_campaign_mission_result(int32_t outcome);

// The current log's next mission at its campaign's level (its number), or
// a NextCampaignMission with out null. Untried missions come before failed
// ones, failed before done; the slot's seed picks among them and is left
// as it is, so the same log always gets the same mission.
int32_t get_next_campaign_mission(MissionRecord** out);
// The index among `count` candidates that the seed picks; 0 when there are
// none.
int32_t pick_campaign_candidate(int32_t seed, int32_t count);

// The campaign road after a theatre was chosen: a new campaign, the next
// mission's situation, or the end of a lost or won one.
void do_campaign_missions();
// Ok on a situation with a chosen mission: its data, its cut-scene, its
// briefing and the planning map.
void load_campaign_mission(MissionRecord* mission);
// The cut-scene of the mission's level (3 to 10), when "Animations" is on.
void play_campaign_animation(const MissionRecord* mission);
// The cut-scene file of a campaign level; null outside maps 1 to 3 or
// levels 3 to 10.
const char* get_campaign_animation(int32_t map, int32_t level);

// The situation text of a level (0: the campaign's own file) and result
// into the situation screen. A missing file or section is fatal.
void set_situation_text(int32_t map, int32_t level, int32_t result);
// The text of `section` in a situation file: from the line after its name
// to the next single ':' or the end; "::" reads ": ". False when the file
// has no such section.
bool find_situation_section(const char* bytes, std::size_t size, const char* section,
                            std::string* text);

}  // namespace vrel

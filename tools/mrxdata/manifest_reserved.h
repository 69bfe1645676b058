// The archive ids that the game's code looks up by number: the title battle's units, the
// computer's clone table and base reserve, the worker's build list, the unit controllers'
// periods, the casters' three spell tables and the statistics screen's lists. Each is reserved
// for its kind and, where the sample ships it, for its name; the others stay absent (the code
// takes an absent id as none). A manifest line that gives a reserved id to another kind, or to
// a name of its own, is refused: a free name takes an id that no line uses and none reserves.
#pragma once

#include <cstdint>
#include <string>

struct ReservedId {
    int32_t id;
    uint32_t kind;
    const char* name;  // the sample's resource of that id, or null for one that stays absent
    const char* role;  // what of the game looks it up
};

// The reservation of the id, or null.
const ReservedId* FindReservedId(int32_t id);
// False with the reason when a resource of that kind and name may not take the id.
bool CheckReservedId(uint32_t kind, const std::string& name, int32_t id, std::string* why);

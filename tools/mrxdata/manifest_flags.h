// The manifest's named flag words: a flag word of a record written as the names of its bits
// rather than as a number, e.g. poFlags=FIRES_FROM_UPDATE, bFlags=SLAVE_MARKET,
// prjFlags=INSTANT|BEAM. It writes one u32 where it stands, as u32= would; names are joined
// with |, and a number (0x400) may stand among them. The words and their names:
//     menuFlags   UNLIMITED RESOURCE_SOURCE YIELDS_FOOD ... YIELDS_LUMBER NOT_TARGET
//                 BOUGHT_BY_COMPUTER PLAYER_0 ... PLAYER_4 ALL_PLAYERS
//     poFlags     ATTACK_AIRBORNE ATTACK_IN_LIQUID FIRES_FROM_UPDATE STAND_WAITING
//     uFlags      MAY_ENTER KEEP_SLOPE CROSS_SPECIAL SUBMERGED PARTICLES NO_AI_ATTACK
//                 AI_RETURN_TO_START
//     u2Flags     RECON MAGE ELITE ENGINEER WARRIOR UNDEVELOPED GLADIATOR BERSERKER CONJURER
//                 RABID ATTACK_MOVE SEEK_BUILDINGS SEEK_UNITS
//     bFlags      SLAVE_MARKET NO_CAPTION ALTAR TELEPORTER PICKABLE FORCE_FIELD COMMAND_CENTRE
//                 SIX_PACK
//     prjFlags    INSTANT HOMING HIDDEN_UNTIL_LAUNCH BEAM AIR_AT_AIR AIR_AT_GROUND GROUND_AT_AIR
//                 GROUND_AT_GROUND ARMOUR PIERCE BILLBOARD ARC UPWARD BOUNCE (LOBBED)
//                 SMOKE_AT_REST INTERCEPTOR PARTICLE_LINE NO_KILL SLOWS MAKES_DYING PAYS_COST
//                 SPEED_DAMAGE DEFLECT_SOUND NEVER_FIRED NEVER_DRAWN
//     spellFlags  RELOCATE INVULNERABLE NO_TARGET KEEP_NUMBERS POINT REVIVE PERMANENT DYING
//                 EMIT_BEAM EMIT_BOLT EMIT_SPOT GLOW PILLAR LIGHTNING SLOW HEAL CHANNEL
// Each name stands for the bit the game's own code tests. Names match without regard to case.
#pragma once

#include <cstdint>
#include <string>

// True when `word` names a flag word; its value is then parsed into `out` (false with the
// reason for a name that is not one of its bits).
bool IsFlagWord(const std::string& word);
bool ParseFlagWord(const std::string& word, const std::string& value, uint32_t* out, std::string* error);

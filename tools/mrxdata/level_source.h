// The level source: a text file (ending ".level") that gives a level file ".QSV" at its start,
// one statement a line; # and ; begin comment lines; words holding blanks go in double quotes.
//
//     flags SCENARIO START            flags1 (0 a campaign level) and flags2 (1 a level start);
//                                     default 1 1
//     part-title TEXT                 the texts: each at most its field less its terminator
//     title TEXT                      (255, 255, 2047, 63, 1023, 1023 and 2047 characters); a
//     story TEXT                      statement without its TEXT opens a block of the lines that
//     voice FILE                      follow, up to a line "end", taken verbatim with CR LF line
//     primary TEXT                    ends (the script always so: its parser reads CR LF lines)
//     secondary TEXT
//     script
//     mark X Y                        the mark on the campaign map
//     next NAME                       the next campaign level (at most 63 characters)
//     cdtrack N                       the CD track (0: one chosen at random at each load)
//     atmosphere storm N sky RED GREEN BLUE
//                                     the weather switch and the sky's percentages (0 to 1 and
//                                     more), stored red, blue, green
//     terrain NAME                    a terrain (kind 15) of the archive, by name
//     fog DENSITY START END START2 END2 [colours RRGGBB RRGGBB]
//                                     default the terrain's own: 1, 60, 80, 39000, 40000 and the
//                                     colours of its base colour
//     player P type T [resources F B M J L] [slaves N] [base X Y Z]
//                                     player 0 to 4 (types default 1, 2, 2, 2, 3; 100 slaves)
//     camera X Y Z FX FY FZ UX UY UZ RX RY RZ
//     camera path N                   the local player's camera: given, or record N of the camera
//                                     path file (--campath; record 0 when no camera line is given)
//     camera-height H                 default 4
//     side human|computer [projprod N] [resources F B M J L] [slaves N] [money N]
//                                     the side rules' values; the lines after it, up to the next
//                                     "side" line, fill the side's lists:
//         ALLOW UNIT|BUILDING|PROJ|SPELL|TI NAME      the allowed lists
//         GIVE PROJ|SPELL|TI NAME                     the give lists
//         RESEARCH PROJ|SPELL NAME                    the researchable lists
//
// Objects, created by the level compiler (tools/mrxdata/level_compile.h) in the game itself:
//     unit NAME player=P at X Y Z [heading=DEG] [name=NAME] [colour=C] [arm0=PROJ] ... [arm3=PROJ]
//     building NAME player=P at X Y Z [heading=DEG] [name=NAME]
//     static NAME [player=P] at X Y Z [heading=DEG]          (default the neutral player 4)
// NAME is a definition of that kind; underscores in names stand for blanks, as scripts write
// them. The heading turns the object from facing +z toward +x; colour=C is its colour index (0
// to 5); armK loads that projectile into dock K. Every field a source does not give takes the
// value the game's Init gives it (tools/writers/level_writer.h).
#pragma once

#include <string>
#include <vector>

#include "host/api.h"
#include "tools/writers/level_writer.h"

constexpr int kLevelArmDocks = 4;

// An object line, its names with blanks for underscores.
struct LevelObjectLine {
    int line = 0;
    DWORD kind = 0;  // KIND_UNIT, KIND_BUILDING or KIND_STATIC
    std::string type;
    int player = 4;
    float at[3] = {};
    float heading = 0;  // degrees
    std::string name;
    int colour = -1;  // -1: the owner's
    std::string arms[kLevelArmDocks];
};

// A side-rule line: the verb (ALLOW, GIVE, RESEARCH), the kind word and the definition's name.
struct SideRuleLine {
    int line = 0;
    int side = 1;  // 1 human, 2 computer
    std::string verb;
    DWORD kind = 0;
    std::string name;
};

// What the source names in the archive and the camera path, resolved by the caller.
struct LevelSourceRefs {
    std::string terrain;
    int terrainLine = 0;
    bool fogGiven = false;
    bool coloursGiven = false;
    bool cameraGiven = false;
    int cameraRecord = -1;  // "camera path N"
    int cameraLine = 0;
    int scriptLine = 0;  // the source's line of the script's first line
    std::vector<LevelObjectLine> objects;
    std::vector<SideRuleLine> sideRules;
};

// Reads a source's text into the level; false with the line and the reason.
bool ParseLevelSource(const std::string& text, LevelSource* level, LevelSourceRefs* refs, std::string* error);

// "mrxdata check INSTALL": the install tree opened with the game's own readers on the null host.
// Each step prints one line; failures are collected and named at the end.
//
// 1. The catalogue: the game's reader, and the archives and level files it names exist.
// 2. Every archive: every record loads with its kind's reader and is released again; an id that
//    several index entries give is named once (the game reads the last entry's record); a header
//    string other than the builder's is a warning, since the game reads past it.
// 3. The names the game looks up, with their kinds and the frames their readers index.
// 4. Every level file of the catalogue and the built-in scenario's "!base" loads with the game's
//    loader in a game that game initialisation brought up on the tree; its terrain is a terrain,
//    its script parses with its objects standing, and every unit, building and static stands on
//    the terrain's ground (tools/mrxdata/check_levels.cpp).
// 5. "CAM.TXT": as many records as lines, each within the camera's limits; at every fourth record
//    the terrain view keeps fewer than 16 batches and collects fewer than 5,000 triangles of any
//    mesh, and the terrain's two passes leave no pixel of a marker colour in the back buffer.
// 6. The two slot lists hold eight lines each.
// 7. The music: every cd/TRACKnn.WAV is PCM that the CD drive reads, lasting a whole number of
//    seconds from 40 to 90, and a level file whose CD track n is above 0 finds audio track n + 1.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct QLevelEntry;

// What follows a campaign level's file name in the level file the game loads for it.
inline constexpr const char kCampaignLevelSuffix[] = "00";

struct CheckReport {
    std::ostream& out;
    std::vector<std::string> failures;
    std::vector<std::string> warnings;  // what differs from what the builder writes, unread by the game

    void Fail(const std::string& what) { failures.push_back(what); }
    void Warn(const std::string& what) { warnings.push_back(what); }
};

// Steps 2 and 3 on the archive of that base (its own archive object; every record released).
void CheckArchive(const std::string& name, const std::string& base, CheckReport& r);
// The command panel's resources: its Init's names, each button's three pictures of at most
// 26 x 26, a button for every type, and the commands it dispatches on (every record released).
class QKdfArchive;
void CheckPanel(QKdfArchive& a, const std::string& name, CheckReport& r);
// Step 4 in the game brought up on the tree.
void CheckLevels(CheckReport& r);
// Steps 4 and 5 in the game brought up on the tree (the caller has read the catalogue).
void CheckGame(const std::string& install, const std::vector<std::string>& archives, CheckReport& r);
// Step 7, on the tree's files alone.
void CheckMusic(const std::string& install, CheckReport& r);

// The subcommands of mrxdata, the project's data builder.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/mrxdata/terrain_scene.h"

// Builds OUTBASE.DIX and OUTBASE.KDF from the manifest; false with the reason. The number of
// resources written goes to `resources` when given.
bool BuildArchive(const std::string& manifest, const std::string& outBase, std::string* error,
                  size_t* resources = nullptr);
// "mrxdata kdf MANIFEST OUTBASE": builds OUTBASE.DIX and OUTBASE.KDF from the manifest.
int RunKdfCommand(const std::string& manifest, const std::string& outBase, std::ostream& out,
                  std::ostream& err);
// "mrxdata list BASE": opens the archive with the game's reader and prints one line per
// resource in index order: kind, id, name and size (the bytes to the next higher record offset
// or to the end of the data file). Non-zero, with the reader's error, on a bad archive.
int RunListCommand(const std::string& base, std::ostream& out, std::ostream& err);
// "mrxdata buttons BASE [--sheet FILE.png]": one line per button definition (kind 18): its name,
// id and command, its three pictures' names and sizes (or "none"), and the definitions whose
// button it is; with --sheet a contact sheet of every button in its three states with its name,
// drawn by the game's blits and GDI text.
int RunButtonsCommand(const std::string& base, const std::string& sheet, std::ostream& out, std::ostream& err);
// "mrxdata model DESCRIPTION OUT": builds the object file OUT from a model description.
int RunModelCommand(const std::string& description, const std::string& out, std::ostream& os,
                    std::ostream& err);
// "mrxdata show OBJECTFILE": loads the object file with the game's reader and prints its
// textures, frame tree, tracks and meshes. Non-zero, with the step the reader failed at, on a
// bad file.
int RunShowCommand(const std::string& path, std::ostream& out, std::ostream& err);
// "mrxdata da BASE NAME": loads the DA effect of that name from the archive with the game's
// reader and prints its numbers and its frames (time, size, texture, levels, stage, colour key).
// Non-zero when the archive, the name or the load fails.
int RunDACommand(const std::string& base, const std::string& name, std::ostream& out, std::ostream& err);
// "mrxdata sound BASE NAME": loads the sound of that name from the archive with the game's reader
// (on the host's DirectSound object) and prints its channels, rate, bits, data bytes and length
// in seconds. Non-zero when the archive, the name or the load fails.
int RunSoundCommand(const std::string& base, const std::string& name, std::ostream& out, std::ostream& err);
// "mrxdata explosion BASE NAME": loads the explosion type of that name from the archive with the
// game's reader and prints its flags, the DA and the sound its ids name, its damage, particle
// kinds and waves, and the lifetime, radius and air speed it uses. Non-zero when the archive, the
// name or the load fails.
int RunExplosionCommand(const std::string& base, const std::string& name, std::ostream& out, std::ostream& err);
// "mrxdata projectile BASE NAME": loads the projectile type of that name (kind 7) from the
// archive with the game's reader and prints its kind, id and name, its flags with the flight
// routine they chose, each id with the name it resolves to (or "(missing)"), its numbers and
// times, the bolt count as loaded, and the speed, radius, lifetime and colour of its model part.
// "mrxdata weapon BASE NAME": the weapon type's wFlags, its projectile ids with their names and
// the default one. Non-zero, naming the cause, when the archive does not open, no such type
// exists or it does not load.
int RunProjectileCommand(const std::string& base, const std::string& name, std::ostream& out, std::ostream& err);
int RunWeaponCommand(const std::string& base, const std::string& name, std::ostream& out, std::ostream& err);
// "mrxdata terrain DESCRIPTION OUT [--manifest MANIFEST]": writes the terrain entry (what follows
// the kind code, the name and the second string) of a terrain description; its resource names
// resolve against the manifest.
int RunTerrainCommand(const std::string& description, const std::string& out, const std::string& manifest,
                      std::ostream& os, std::ostream& err);
// What "mrxdata show BASE NAME" does after loading the terrain.
struct TerrainShowOptions {
    std::string exportName;  // --export NAME: NAME.FTW and NAME.RAW
    std::string renderPath;  // --render FILE: the picture of the last frame (PNG or TGA)
    bool hasCamera = false;  // --camera X Y Z FX FY FZ: position and forward direction
    D3DVECTOR camera[2] = {};
    int width = 640, height = 480;  // --size WxH
    float fov = 45.0f;              // --fov 45|60
    float sky[3] = {0, 0, 0};       // --sky R G B: atmosphere words 1, 2 and 3 (red, blue, green)
    bool hasVision = false;         // --vision X Z SEEN EXPLORED (else title mode)
    SceneVision vision;
    std::vector<LightSpot> spots;  // --spot X Y Z R G B RADIUS FLAGS, repeatable
    int frames = 2;                // --frames N
    float step = 1.0f / 30.0f;     // --step SECONDS
    std::vector<std::pair<std::string, LONG>> settings;  // --set KEY=VALUE
};
// "mrxdata show BASE NAME [--export NAME] [--render FILE ...]": loads the terrain NAME of the
// archive BASE with the game's reader through the terrain scene (tools/mrxdata/terrain_scene.h;
// the working folder receives "MapDef.txt") and prints its head, meshes, textures, sky and moon
// slots and map-def cells; exports its cell flags; draws frames of the terrain view and writes the
// last picture. Non-zero, with the reader's log lines, when it does not load.
// The options after "show BASE NAME"; false with the reason.
bool ParseTerrainShowOptions(const std::vector<std::string>& words, TerrainShowOptions* out, std::string* why);
int RunTerrainShowCommand(const std::string& base, const std::string& name, const TerrainShowOptions& options,
                          std::ostream& out, std::ostream& err);
// "mrxdata type BASE NAME": loads the unit type (else the building type) of that name from the
// archive with the game's reader and prints its kind, id and name, the player-object part (the
// poFlags template, the attack pairs, the docks with their ids, the four id lists) and the
// resolved clone and build lists with the names of their types; then a unit type's part (its
// templates, the set of each action, the variants) or a building type's (bFlags, gatherRange,
// mineTime, mineAmount, the mined resources by name, the production and research lists with
// their ids and names, the set of each of its four actions, the smoke points off the origin).
// Non-zero when the archive does not open, no such type exists or it does not load.
int RunTypeCommand(const std::string& base, const std::string& name, std::ostream& out, std::ostream& err);
// Builds the camera path OUT from a description (tools/mrxdata/campath_desc.h) over the terrain of
// the archive BASE, read back with the game's reader; false with the reason. Its size goes to
// `bytes` when given.
bool BuildCameraPath(const std::string& description, const std::string& out, const std::string& archive,
                     std::string* error, size_t* bytes = nullptr);
// "mrxdata campath DESCRIPTION OUT --archive BASE".
int RunCampathCommand(const std::string& description, const std::string& out, const std::string& archive,
                      std::ostream& os, std::ostream& err);
// Builds the level file OUT from a level source (tools/mrxdata/level_source.h), its terrain named
// in the archive BASE and its camera, unless the source gives one, record 0 of the camera path
// file (empty for none); false with the reason. A source with objects or side-rule lists is
// compiled in the game itself (tools/mrxdata/level_compile.h); the number of its objects goes to
// `objects` when given.
bool BuildLevelFile(const std::string& source, const std::string& out, const std::string& archive,
                    const std::string& campath, std::string* error, size_t* bytes = nullptr,
                    size_t* objects = nullptr);
// "mrxdata level SOURCE OUT --archive BASE [--campath FILE]".
int RunLevelCommand(const std::string& source, const std::string& out, const std::string& archive,
                    const std::string& campath, std::ostream& os, std::ostream& err);
// "mrxdata build SOURCES OUT": the install tree from the sources (tools/mrxdata/build_command.cpp);
// the last line printed is "built N files, B bytes in S s".
int RunBuildCommand(const std::string& sources, const std::string& out, std::ostream& os, std::ostream& err);
// "mrxdata check INSTALL": opens the tree with the game's readers and prints one line a part and
// a last line; 1 naming every failure.
int RunCheckCommand(const std::string& install, std::ostream& os, std::ostream& err);

// The whole command line (without the program name); the exit status.
int RunMrxdata(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// "mrxdata qsv INSTALL NAME [--resave NAME2]": brings the game up headless on the install folder,
// loads the level file NAME of its qsv folder under the edit-load flag and prints its two flags,
// its titles, one line per block of the loader's block table (name, offset, size) and the nine
// object lists' counts. With --resave it saves the game as NAME2 and prints each block's verdict
// ("same", "reset", "differs") and a closing "resave:" line. 0 when the load (and the save)
// succeeded and no block differs; else 1 with the failure line or the blocks that differ.
int RunQsvCommand(const std::string& install, const std::string& name, const std::string& resave, std::ostream& out,
                  std::ostream& err);

// The manifest of an archive: a text file with one resource a line.
//
//     # or ; begins a comment line; blank lines are ignored
//     index-header "TEXT"            the index file's header string (optional)
//     data-header "TEXT"             the data file's header string (optional)
//     KIND NAME SECOND ID [FIELD...]  one resource
//
// KIND is a kind code or its name (bitmap, sound, cursor, da, explosion, projectile, weapon,
// spell, ti, unit, building, static, terrain, level, gameinfo, button); ID is 1 to 2047 and
// unique. Words holding blanks, and empty words, are written in double quotes (\" and \\ inside).
// The record's fields after the name and the second string follow in order:
//     u8=1,2  u16=...  u32=7,0x10  i32=-3  f32=1.5   numbers, little-endian
//     str="text"                                        a zero-terminated string
//     file=PATH                                         a file's bytes (PATH from the manifest's folder)
//     da=PATH                                           a DA effect's record from a DA description
//                                                       (tools/mrxdata/da_desc.h)
//     wav=PATH                                          a sound's WAV image in the canonical 44-byte
//                                                       layout, from a PCM WAV file (8 or 16 bits,
//                                                       mono or stereo; converted) or from a sound
//                                                       description (tools/mrxdata/sound_desc.h)
//     model=PATH                                        a model type's numbers, events and object
//                                                       file from a model description
//                                                       (tools/mrxdata/model_desc.h); a unit or
//                                                       building type's player-object part
//                                                       follows it as typed words: u32= poFlags,
//                                                       i32= the three pairs, per dock u8= kind
//                                                       and u32= count and ids, u32= count and
//                                                       ids of the lists A, build, clone, D; a
//                                                       unit type's part after that: u32= the
//                                                       templates of uFlags and u2Flags, then
//                                                       str= the set names of its nine actions;
//                                                       a building type's part after the
//                                                       player-object part: u32= bFlags, i32=
//                                                       gatherRange, f32= mineTime, i32= the
//                                                       five resValues and the five mineAmount,
//                                                       u32= count and ids of the production,
//                                                       research-projectile and research-spell
//                                                       lists, then str= the set names of its
//                                                       four actions (stand, die, attack, a
//                                                       fourth); a spell type's part: u32=
//                                                       flags and carrier id, f32= aim height
//                                                       and the speeds air, ground, water,
//                                                       i32= armour, the pairs range, damage,
//                                                       variance, endurance and hit points,
//                                                       f32= lifetime, i32= strength, vision,
//                                                       weight, f32= range, casting time,
//                                                       cooldown, u32= count and summon ids,
//                                                       i32= summons per id, u32= the spare,
//                                                       cast effect, cast sound, explosion,
//                                                       apply effect, apply sound, transform
//                                                       unit and second projectile ids, f32= x
//                                                       spread, u32= reserved, f32= z spread
//                                                       and period
//     terrain=PATH                                      a terrain entry from a terrain description
//                                                       (tools/mrxdata/terrain_desc.h), its names
//                                                       resolved against this manifest
//     bmp="PICTURE"                                     a picture (tools/mrxdata/picture_words.h,
//                                                       e.g. bmp="glow 32 32 FFCC00") as a 24-bit
//                                                       Windows bitmap file
//     id=NAME                                           u32: the id of the manifest's resource of
//                                                       that name (exactly one must have it)
//     poFlags=FIRES_FROM_UPDATE, prjFlags=INSTANT|BEAM  u32: a flag word by the names of its bits
//                                                       (tools/mrxdata/manifest_flags.h)
//
// The ids that the game's code looks up by number are reserved for the resources it expects
// there (tools/mrxdata/manifest_reserved.h): a line that gives one of them to another kind or
// to a name of its own is refused.
//
// Names, second strings, headers and str= strings have at most 2047 characters, the fields of
// the game's readers (tools/mrxdata/reader_limits.h); a longer one is refused at its line. Once
// written, the archive is read back with the game's readers, each part built from a description
// with the reader of that part (tools/mrxdata/reader_checks.h), before it replaces the old pair.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/mrxdata/reader_checks.h"

// A field that names another resource: where its id goes in the fields.
struct ManifestNameRef {
    size_t offset = 0;
    std::string name;
};

struct ManifestResource {
    uint32_t kind = 0;
    std::string name;
    std::string second;
    int32_t id = 0;
    std::string fields;            // the bytes after the two strings
    std::vector<PartCheck> parts;  // the parts built from descriptions, read back once written
    int line = 0;
    std::vector<ManifestNameRef> nameRefs;  // filled in once every resource is read
    // Terrain descriptions named in the fields, built once every name of the manifest is known
    // (after the named ids): where their bytes go in `fields`, and the path.
    std::vector<std::pair<size_t, std::string>> terrains;
};

struct Manifest {
    std::string indexHeader;
    std::string dataHeader;
    std::vector<ManifestResource> resources;
};

// Reads a manifest's text; files named by "file=" are read from `folder`. False with the line
// and the reason in `error`.
bool ParseManifest(const std::string& text, const std::string& folder, Manifest* out, std::string* error);

// A resource that names in text sources resolve to, and such names by their upper-cased text.
struct ResourceName {
    int32_t id = 0;
    uint32_t kind = 0;
};
using ResourceNames = std::map<std::string, ResourceName>;
// The key of a name in ResourceNames: names match without regard to case.
std::string ResourceKey(const std::string& name);

// The names of a manifest's resources with their ids and kinds, without building any field
// (the first of a name counts); false with the line and the reason.
bool ParseManifestNames(const std::string& text, ResourceNames* out, std::string* error);
// Builds the terrain entries a parsed manifest names, their names resolved against it; false
// with the line and the reason.
bool BuildManifestTerrains(Manifest* m, std::string* error);

// The kind code of a kind's name or number; false when it names no archive kind.
bool ParseKind(const std::string& word, uint32_t* kind);
// The name of a kind code ("?" for none).
const char* KindName(uint32_t kind);

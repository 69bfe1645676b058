// The log of one start-up pass on the standard machine, from the end of the analysis to the
// quit, on an install holding the fixture archive: the program tests and the start-up tests both
// expect it.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

// Game initialisation's lines of a pass, from the texture manager to "IN GAME".
inline const std::vector<std::string> kGameInitLog = {"textureMan.Init()",
                                                      "alloc obj info",
                                                      "alloc 3D viewing structs",
                                                      "alloc vis map",
                                                      "create font arial 8",
                                                      "create font courier new 10",
                                                      "init cam",
                                                      "open kdf",
                                                      "MRXDEMO",
                                                      "init cursors",
                                                      "show game title",
                                                      "create yellow pen",
                                                      "init console",
                                                      "create viewport",
                                                      "Intro",
                                                      "set render states...",
                                                      "set render states...OK",
                                                      "set tex render mode...",
                                                      "set tex render mode...OK",
                                                      "set tex filters...",
                                                      "set tex filters...OK",
                                                      "set default render states",
                                                      "set pixel fog",
                                                      "init proj lights",
                                                      "init explosion lights",
                                                      "EVSOUND_Init()",
                                                      "LIGHTNING_Init",
                                                      "PROJ_Init",
                                                      "GUTS_Init",
                                                      "PARTICLESYSTEM_Init",
                                                      "SOUND3D_Init",
                                                      "miniMapMan.Init",
                                                      "projMan.Init",
                                                      "uiMan.Init",
                                                      "mapMan.Init",
                                                      "netMan.Init",
                                                      "procMan.Init",
                                                      "batchMan.Init",
                                                      "batchMapMan.Init",
                                                      "eventMan.Init",
                                                      "cityMan.Init",
                                                      "menuMan.Init",
                                                      "loading level...OK",
                                                      "grid man initial update...",
                                                      "in gm iu...",
                                                      "calc units...OK",
                                                      "calc buildings...OK",
                                                      "calc statics...OK",
                                                      "grid man initial update...OK",
                                                      "IN GAME"};

// The whole pass with the level's display name `display`; with the maker's splash, its release
// follows the cursors.
inline std::vector<std::string> PassLog(const std::string& display = "Intro", bool splash = false) {
    // These sixteen lines run up to the gamma line and stand in the order the program writes them.
    // Callers compare whole vectors, so a line moved, added or respelt here, "analize" included,
    // makes the comparison fail.
    std::vector<std::string> log = {"analize system",
                                    "parsing command line...",
                                    "parsing command line...OK",
                                    "hardware rendering",
                                    "create DD",
                                    "create DD4",
                                    "create D3D3",
                                    "set DD coop level",
                                    "set vid mode",
                                    "create DD buffers",
                                    "get surf desc",
                                    "create Z buffer",
                                    "create D3D device",
                                    "Set DS prim buff to stereo, 16bit, 22050Hz...OK",
                                    "create DS",
                                    "GAMMA CONTROL FOUND!!!"};
    // The shared list is const and is copied line by line, so a changed title or a splash line in
    // one call leaves the next call's expectation as it was.
    for (const std::string& l : kGameInitLog) {
        // The entry "Intro" is a placeholder, matched by its full text. With `display` "Desert"
        // the result has "Desert" between "create viewport" and "set render states..."; with the
        // default the line replaces itself.
        log.push_back(l == "Intro" ? display : l);
        // The check comes after the push above, so the release lands between "init cursors" and
        // "show game title". It stands long before "Release QTextureMan", so WithoutArchiveLines
        // keeps it although it begins like an archive release.
        if (splash && l == "init cursors") log.push_back("Release BITMAP : BMPSysKELDOBack");
    }
    // "Release QTextureMan" and "QUIT GAME" are neighbours here because the releases between them
    // vary with the archive. A real log therefore has to go through WithoutArchiveLines before it
    // can equal this one.
    for (const char* l : {"DoGame", "init fps counter", "game loop...", "Release QTextureMan", "QUIT GAME",
                          "quit game"})
        log.push_back(l);
    // The sum is 16 opening lines, 50 from kGameInitLog and 6 closing ones: 72 in all, or 73 with
    // the splash.
    return log;
}

// A log without the lines whose number and order depend on what the archive holds: the
// texture loader's alpha lines and the archive reset's releases, which must all stand between
// "Release QTextureMan" and "QUIT GAME".
inline std::vector<std::string> WithoutArchiveLines(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    // The flag starts off, so a release logged before the marker is kept and still has to be
    // expected by the caller.
    bool inReset = false;
    for (const std::string& l : log) {
        // The marker begins with none of the three release prefixes tested below, so it opens the
        // range and is kept itself.
        if (l == "Release QTextureMan") inReset = true;
        // The range closes before this line is judged. A release logged after "QUIT GAME" is thus
        // kept, and a comparison with PassLog shows it. The later "quit game" differs in case and
        // does not matter here.
        if (l == "QUIT GAME") inReset = false;
        // Searching backwards from position 0 can match at the start alone, which makes this a
        // prefix test: "Release BITMAP : BMPSysLoading" gives 0, and a line holding that text
        // further in gives npos.
        const bool release = l.rfind("Release BITMAP : ", 0) == 0 || l.rfind("Release DA : ", 0) == 0 ||
                             l.rfind("Release SOUND : ", 0) == 0;
        // Lines that begin with a parenthesis go wherever they stand, in the reset or not. An
        // empty line has no first character to test and is kept.
        if (!l.empty() && l[0] == '(') continue;
        // Both conditions are needed: the splash's release has the prefix but comes before the
        // range, and other lines inside the range lack the prefix. Either kind stays in the
        // result.
        if (release && inReset) continue;
        out.push_back(l);
    }
    return out;
}

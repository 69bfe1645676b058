// "mrxdata qsv": a level file as the game's loader reads it, and whether the game saves it back.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "host/api.h"
#include "host/files.h"
#include "host/null/null_driver.h"
#include "levels/level_load.h"
#include "levels/level_save.h"
#include "objects/proc_man.h"
#include "platform/data_folders.h"
#include "platform/sysinfo.h"
#include "shell/frame.h"
#include "shell/game_init.h"
#include "shell/startup.h"
#include "tools/mrxdata/commands.h"
#include "tools/mrxdata/game_setup.h"
#include "tools/mrxdata/level_compare.h"
#include "ui/screens/item_buy.h"

namespace {

// The whole file as bytes. A name with no path and a file that does not open both give an empty
// string, which the caller cannot tell from an empty file.
std::string LevelBytes(const std::string& name) {
    char path[kPathSize];
    if (!GetQsvPath(path, name.c_str())) return {};
    // Binary mode keeps the bytes as they are on disk: newline translation would shift the block
    // offsets and upset the comparison after a resave.
    std::ifstream in(host::ResolvePath(path), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void PrintLevel(const std::string& bytes, std::ostream& out) {
    out << "flags: " << g_bScenario << " " << g_bLevelStart << "\n";
    out << "partTitle: " << partTitle << "\nlevelTitle: " << levelTitle << "\n";
    // The table and the globals printed here are those of the last load, so this runs only after
    // LoadLevel has succeeded.
    const QLevelBlocks& t = g_loadedBlocks;
    for (size_t i = 0; i < t.rows.size(); ++i) {
        // A block's size is the distance to the next block's offset, and the last block runs to
        // the end of the file. Offsets 16 and 40 in a file of 100 bytes give sizes 24 and 60. This
        // relies on the rows standing in file order.
        const long end = i + 1 < t.rows.size() ? t.rows[i + 1].offset : static_cast<long>(bytes.size());
        out << "block " << t.rows[i].name << " " << t.rows[i].offset << " " << end - t.rows[i].offset << "\n";
    }
    QProcMan& m = g_procMan;
    // The order must match kObjectListNames, because the loop below takes name and count by the
    // same index.
    const LONG counts[kObjectListCount] = {m.statics.count, m.units.count, m.buildings.count,
                                           m.daObjs.count,  m.weapons.count, m.tis.count,
                                           m.projectiles.count, m.explosions.count, m.spells.count};
    out << "objects:";
    for (int i = 0; i < kObjectListCount; ++i)
        out << (i ? ", " : " ") << kObjectListNames[i] << " " << counts[i];
    out << "\n";
}

// The save back and its comparison; 0 when no block differs.
int Resave(const std::string& name, const std::string& resave, std::ostream& out, std::ostream& err) {
    // The load's table and bytes are copied before the save, so that saving under the same name
    // still compares against the file as it was loaded.
    const QLevelBlocks loaded = g_loadedBlocks;
    const std::string first = LevelBytes(name);
    // This process has bought nothing on the item-buy screen: its lists are the file's.
    g_humanBought = g_loadedHumanItems;
    g_computerBought = g_loadedComputerItems;
    const int rc = SaveLevel(resave.c_str(), g_bScenario, g_bLevelStart);
    if (rc != 0) {
        err << "mrxdata qsv: save level...FAILED(" << rc << ")\n";
        return 1;
    }
    std::vector<std::string> differ;
    bool reset = false;
    // Only kDiffers makes the command fail. A kReset block merely changes the closing line: one
    // reset and the rest equal prints "equal but for the load's resets" and returns 0.
    for (const BlockVerdict& v : CompareLevelFiles(first, loaded, LevelBytes(resave), g_savedBlocks)) {
        out << "resave " << v.name << " " << BlockResultWord(v.result) << "\n";
        if (v.result == BlockResult::kDiffers) differ.push_back(v.name);
        reset = reset || v.result == BlockResult::kReset;
    }
    if (differ.empty()) {
        out << (reset ? "resave: equal but for the load's resets\n" : "resave: identical\n");
        return 0;
    }
    out << "resave: " << differ.size() << " blocks differ\n";
    for (const std::string& d : differ)
        err << "mrxdata qsv: " << d << " differs\n";
    return 1;
}

}  // namespace

int RunQsvCommand(const std::string& install, const std::string& name, const std::string& resave, std::ostream& out,
                  std::ostream& err) {
    if (!host::null::Current()) host::SetDriver(host::null::CreateDriver());
    // The profile lives to the end of the function, so it is still in force while the game and the
    // display are shut down below.
    ToolProfile profile(install);
    g_sysInfo.Reset();
    if (const int rc = g_sysInfo.LoadLevelCatalogue()) {
        err << "mrxdata qsv: the catalogue of " << install << " does not load (" << rc << ")\n";
        return 1;
    }
    g_sysInfo.Analyse();
    g_sysInfo.LoadSettings();
    // The settings choose the current driver, device, mode and texture format.
    g_sysInfo.SaveSettings();
    // The game comes up on the intro's archive (the catalogue's first when the intro names none)
    // and loads no level of its own: the file asked for is loaded after.
    static QLevelEntry entry;
    entry = g_sysInfo.intro;
    // The entry is a copy, so filling in its archive and clearing its file name leave the intro in
    // g_sysInfo unchanged.
    if (!entry.archive[0] && g_sysInfo.archiveCount > 0)
        std::snprintf(entry.archive, sizeof entry.archive, "%s", g_sysInfo.archives[0]);
    entry.file[0] = '\0';
    // The global keeps this address after the function returns, which is why the entry is static.
    g_pCurLevelRec = &entry;
    g_bTitleMode = 1;
    // Failure is the default: only a load that returns 0 replaces it, with 0 or with the result of
    // the resave.
    int status = 1;
    if (!CreateGameDisplay(GameDisplayRequest{})) {
        err << "mrxdata qsv: no display to load on\n";
    } else if (!GameInit()) {
        err << "mrxdata qsv: the game does not start on " << install << "\n";
    } else {
        g_bLoadForEdit = 1;
        const int rc = LoadLevel(name.c_str());
        // The flag is cleared before the result is looked at, so a failed load does not leave it
        // set.
        g_bLoadForEdit = 0;
        if (rc != 0) {
            err << "mrxdata qsv: load level...FAILED(" << rc << ")\n";
        } else {
            PrintLevel(LevelBytes(name), out);
            status = resave.empty() ? 0 : Resave(name, resave, out, err);
        }
    }
    // Reached by every outcome from the display request on, failures included. The game goes
    // before the display it was started on.
    GameQuit();
    ReleaseGameDisplay();
    return status;
}

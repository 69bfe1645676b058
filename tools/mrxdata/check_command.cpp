// "mrxdata check INSTALL": the driver, the catalogue (check 1) and the slot lists (check 6).
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "host/api.h"
#include "host/null/null_driver.h"
#include "platform/data_folders.h"
#include "platform/sysinfo.h"
#include "tools/mrxdata/commands.h"
#include "tools/mrxdata/game_setup.h"
#include "tools/mrxdata/tree_check.h"
#include "tools/writers/file_out.h"

namespace fs = std::filesystem;

namespace {

// Counts newline characters, so a list whose eighth line lacks its closing newline comes out as 7
// and fails.
constexpr int kSlotLines = 8;

// The error_code overload keeps the test from throwing: a path that cannot be examined simply
// counts as absent.
bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

// The game's catalogue reader's answer in words.
std::string CatalogueFailure(int rc) {
    switch (rc) {
        case 17: return "qlc/init.qlc cannot be read (the game's reader answers 17)";
        case 18: return "qlc/init.qlc has a line with too few words, or its path cannot be built from the "
                        "install folder (the game's reader answers 18)";
        default: return "the game's reader refuses qlc/init.qlc (it answers " + std::to_string(rc) + ")";
    }
}

// Check 1: the game's reader, and the archives and level files the entries name.
std::vector<std::string> CheckCatalogue(const std::string& install, CheckReport& r) {
    // The catalogue goes into the global g_sysInfo and stays there: CheckGame and CheckLevels
    // later take the intro, scenarios and campaigns from it.
    g_sysInfo.Reset();
    const int rc = g_sysInfo.LoadLevelCatalogue();
    if (rc != 0) {
        r.Fail("catalogue: " + CatalogueFailure(rc));
        // The failure just recorded also makes RunCheckCommand skip CheckGame, so the empty list
        // is never taken for a catalogue without archives.
        return {};
    }
    std::vector<std::string> archives;
    for (LONG i = 0; i < g_sysInfo.archiveCount; ++i) {
        archives.push_back(g_sysInfo.archives[i]);
        for (const char* ext : {".DIX", ".KDF"})
            if (!Exists(install + "/kdf/" + g_sysInfo.archives[i] + ext))
                r.Fail(std::string("catalogue: no kdf/") + g_sysInfo.archives[i] + ext);
    }
    // A campaign's level is loaded from its file name followed by "00".
    std::vector<std::pair<const QLevelEntry*, const char*>> entries = {{&g_sysInfo.intro, ""}};
    // Scenario 0 gets no file test here; CheckLevels starts at index 0, so a file named there is
    // still loaded later.
    for (LONG i = 1; i < g_sysInfo.scenarioCount; ++i)
        entries.push_back({&g_sysInfo.scenarios[i], ""});
    for (LONG c = 0; c < g_sysInfo.campaignCount; ++c)
        for (LONG i = 0; i < g_sysInfo.campaigns[c].levelCount; ++i)
            entries.push_back({&g_sysInfo.campaigns[c].levels[i], kCampaignLevelSuffix});
    for (const auto& [e, suffix] : entries) {
        const std::string file = std::string(e->file) + suffix;
        // The test is on e->file, not on the joined name: a campaign level with an empty file name
        // would otherwise become "00" and be sought as qsv/00.QSV.
        if (e->file[0] && !Exists(install + "/qsv/" + file + ".QSV"))
            r.Fail("catalogue: no qsv/" + file + ".QSV for \"" + e->displayName + "\"");
    }
    r.out << "catalogue: " << archives.size() << " archives, intro \"" << g_sysInfo.intro.displayName << "\" ("
          << (g_sysInfo.intro.file[0] ? g_sysInfo.intro.file : "no level file") << "), "
          << g_sysInfo.scenarioCount << " scenarios, " << g_sysInfo.campaignCount << " campaigns\n";
    return archives;
}

// Check 6: the two save-slot lists.
void CheckSlotLists(const std::string& install, CheckReport& r) {
    // Earlier checks share the same failure list, so only its growth from here on tells whether
    // these two lists are at fault.
    const size_t before = r.failures.size();
    for (const char* list : {"SCENARIO.LST", "CAMPAIGN.LST"}) {
        std::string text;
        if (!ReadWholeFile(install + "/qsv/" + list, &text)) {
            r.Fail(std::string("slot list ") + list + " is missing");
            continue;
        }
        const long lines = static_cast<long>(std::count(text.begin(), text.end(), '\n'));
        if (lines != kSlotLines) r.Fail(std::string("slot list ") + list + " holds " + std::to_string(lines) + " lines");
    }
    if (r.failures.size() == before) r.out << "slot lists: SCENARIO.LST and CAMPAIGN.LST\n";
}

// What keeps a folder from being an install at all, or "" for one that may be.
std::string NotAnInstall(const std::string& install) {
    // The tests run from the outside in, so the message names the first thing that is wrong: no
    // folder, then a file in its place, then a folder without the catalogue.
    std::error_code ec;
    if (!fs::exists(install, ec)) return "there is no folder " + install;
    if (!fs::is_directory(install, ec)) return install + " is no folder";
    if (!fs::exists(fs::path(install) / "qlc" / "init.qlc", ec))
        return install + " holds no install: it has no level catalogue qlc/init.qlc";
    return "";
}

}  // namespace

// Returns 0 only when no check recorded a failure, and 1 both for a folder that is no install and
// for one with faults. Progress and the closing summary go to os, faults and warnings to err.
int RunCheckCommand(const std::string& install, std::ostream& os, std::ostream& err) {
    // Comes before the driver is set and the environment changed, so a mistyped path ends the
    // command without touching either.
    if (const std::string why = NotAnInstall(install); !why.empty()) {
        err << "mrxdata check: " << why << "\n";
        return 1;
    }
    // A null driver that is already current is kept, so a second call in the same process does not
    // replace it.
    if (!host::null::Current()) host::SetDriver(host::null::CreateDriver());
    // The tree checked is the one named, whatever install the environment chose for a run.
    ::unsetenv("MURROX_INSTALL");
    // The checks write their summary lines to os as they go, while failures and warnings are
    // collected and printed at the end.
    CheckReport r{os, {}, {}};
    {
        // Lives only to the end of this block. The slot list and music checks after it work from
        // the install path alone.
        ToolProfile profile(install);
        const std::vector<std::string> archives = CheckCatalogue(install, r);
        // The game is brought up only on a catalogue without failures, because its archives and
        // levels come from there. The slot lists and the music are checked either way.
        if (r.failures.empty()) CheckGame(install, archives, r);
    }
    CheckSlotLists(install, r);
    CheckMusic(install, r);
    // Warnings are printed but leave the exit code alone.
    for (const std::string& w : r.warnings)
        err << "mrxdata check: warning: " << w << "\n";
    if (r.failures.empty()) {
        os << "check: " << install << " loads as the game loads it\n";
        return 0;
    }
    for (const std::string& f : r.failures)
        err << "mrxdata check: " << f << "\n";
    os << "check: " << r.failures.size() << (r.failures.size() == 1 ? " fault" : " faults") << " in " << install << "\n";
    return 1;
}

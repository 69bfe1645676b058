/*
 * Builds the paths of data files under the install folder and reads the level catalogue into the
 * lists of QSystemInfo. The path functions differ only in the folder and extension they hand to
 * Build. LoadLevelCatalogue takes the catalogue line by line, cuts each line into words and lets
 * keywords choose which list the following lines fill. Each entry also records the archive named
 * by the latest KDF line, so the order of lines in the file matters. FindScenario then searches
 * the loaded list.
 */
#include "platform/data_folders.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "levels/script_line.h"
#include "platform/sysinfo.h"
#include "shell/log.h"

std::string AppPath() {
    CWinApp* app = AfxGetApp();
    return app ? app->GetProfileString("General", "appPath", "")
               : host::profile::GetString("General", "appPath", "");
}

namespace {

// Joins the parts without adding separators, so the folder brings its own: "C:\Game", "\qsv\", "a"
// and ".QSV" give "C:\Game\qsv\a.QSV". A null name or extension counts as empty, which is how the
// folder-only paths are made.
int Build(char* out, size_t size, const char* folder, const char* name, const char* ext) {
    std::string base = AppPath();
    if (base.empty() || !out) return 0;
    std::string path = base + folder + (name ? name : "") + (ext ? ext : "");
    if (path.size() + 1 > size) return 0;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return 1;
}

// The words of a catalogue line and its display name (the text after the first "~").
struct CatalogueLine {
    std::vector<std::string> words;
    std::string display;
};

// The "~" does not end the word list: "r f ~Old Mill" gives the four words "r", "f", "~Old" and
// "Mill", and the display name "Old Mill". The minimum word counts checked by the loader therefore
// include words of the display name.
CatalogueLine Split(const char* line) {
    CatalogueLine l;
    const char* p = line;
    while (*p) {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
            ++p;
        if (!*p) break;
        const char* start = p;
        while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n')
            ++p;
        l.words.emplace_back(start, p);
    }
    if (const char* tilde = std::strchr(line, '~')) l.display = tilde + 1;
    return l;
}

// "*" stands for an empty field.
void CopyWord(char (&field)[32], const std::string& word) {
    CopyField(field, word == "*" ? "" : word.c_str());
}

// Needs at least two words in the line; the loader checks for three before it calls. Clearing the
// entry first leaves zero in whatever is not copied here.
void FillEntry(QLevelEntry& e, const char* archive, const CatalogueLine& l) {
    std::memset(&e, 0, sizeof e);
    CopyField(e.archive, archive);
    CopyWord(e.resource, l.words[0]);
    CopyWord(e.file, l.words[1]);
    CopyField(e.displayName, l.display.c_str());
}

// The catalogue's failures, logged with what failed before the start-up shows its error.
int CatalogueUnreadable(const char* path) {
    std::string text = std::string("cannot open ") + path;
    Log(text.c_str());
    return 17;
}

int TooFewWords(int lineNo) {
    std::string text = "init.qlc line " + std::to_string(lineNo) + ": too few words";
    Log(text.c_str());
    return 18;
}

}  // namespace

int GetInitQlcPath(char* out, size_t size) {
    return Build(out, size, "\\qlc\\", "init.qlc", nullptr);
}
int GetKdfPath(char* out, const char* name, size_t size) {
    return Build(out, size, "\\kdf\\", name, nullptr);
}
int GetQlcPath(char* out, const char* name, size_t size) {
    return Build(out, size, "\\qlc\\", name, ".QLC");
}
int GetQsvPath(char* out, const char* name, size_t size) {
    return Build(out, size, "\\qsv\\", name, ".QSV");
}
int GetWavDir(char* out, size_t size) {
    return Build(out, size, "\\wav\\", nullptr, nullptr);
}
int GetQsvDir(char* out, size_t size) {
    return Build(out, size, "\\qsv\\", nullptr, nullptr);
}

// Returns 0 when the file was read to its end, 17 when it cannot be opened, and 18 when its path
// cannot be built or a line has too few words. A short line stops the reading, but the entries
// stored before it stay in the lists.
int QSystemInfo::LoadLevelCatalogue() {
    scenarioCount = campaignCount = archiveCount = 0;
    char path[kPathSize];
    if (!GetInitQlcPath(path)) {
        Log("no install folder: the path of init.qlc cannot be built from appPath");
        return 18;
    }
    Log("open init.qlc");
    host::FILE* f = host::fopen(path, "rt");
    if (!f) return CatalogueUnreadable(path);
    Log("open init.qlc OK");
    host::fseek(f, 0, SEEK_SET);

    bool scenarioMode = false, campaignMode = false;
    char archive[32] = "";
    // Entry 0 is made here and not read from the file, so scenarios of the catalogue start at
    // index 1 and this one counts towards kMaxScenarios.
    QLevelEntry& base = scenarios[0];
    std::memset(&base, 0, sizeof base);
    CopyField(base.archive, "MRXDEMO");
    CopyField(base.displayName, "MRXBASE");
    CopyField(base.file, "!base");
    scenarioCount = 1;

    int result = 0;
    char line[512];
    int lineNo = 0;         // the file's line that the piece read belongs to
    bool lineEnded = true;  // a line longer than one read goes on in the next piece
    while (host::fgets(line, 511, f)) {
        if (lineEnded) ++lineNo;
        size_t n = std::strlen(line);
        // A read returns at most 510 characters, so a full piece without a line end means that the
        // same line goes on and lineNo must not rise. This is settled before any "continue" below,
        // or skipped lines would upset the numbering. Testing n < 510 first also keeps line[n - 1]
        // from being read when n is 0.
        lineEnded = n < 510 || line[n - 1] == '\n';
        if (!ScriptLineUsable(line)) continue;
        CatalogueLine l = Split(line);
        if (l.words.empty() || l.words[0][0] == ';') continue;
        const char* key = l.words[0].c_str();
        // The whole word is compared, so this keyword, which closes the open list, is distinct
        // from "SCENERIOS", which opens one.
        if (host::stricmp(key, "SCENERIO") == 0) {
            scenarioMode = campaignMode = false;
        } else if (host::stricmp(key, "CAMPAIGN") == 0) {
            scenarioMode = campaignMode = false;
            if (!archive[0] || l.words.size() < 2) continue;
            // With the table full, campaignMode stays off, so the level lines of the dropped
            // campaign are not added to the campaign before it.
            if (campaignCount >= kMaxCampaigns) {
                Log("too many campaigns, dropped:");
                Log(l.display.c_str());
                continue;
            }
            QCampaignEntry& c = campaigns[campaignCount];
            // This also sets levelCount to 0, from where the level lines below count up.
            std::memset(&c, 0, sizeof c);
            CopyField(c.archive, archive);
            CopyField(c.displayName, l.display.c_str());
            campaignMode = true;
            Log("found campaign");
            Log(c.displayName);
            ++campaignCount;
        } else if (host::stricmp(key, "INTRO") == 0) {
            scenarioMode = campaignMode = false;
            // The five words are the keyword, archive, resource, file and at least one word more,
            // as in "INTRO a r f ~Start".
            if (l.words.size() < 5) {
                result = TooFewWords(lineNo);
                break;
            }
            std::memset(&intro, 0, sizeof intro);
            CopyField(intro.archive, l.words[1].c_str());
            CopyWord(intro.resource, l.words[2]);
            CopyWord(intro.file, l.words[3]);
            CopyField(intro.displayName, l.display.c_str());
            Log("found intro level");
            Log(intro.displayName);
        } else if (host::stricmp(key, "KDF") == 0) {
            scenarioMode = campaignMode = false;
            if (l.words.size() < 2) {
                result = TooFewWords(lineNo);
                break;
            }
            // The current archive changes even if the list below has no room for it, so later
            // entries still carry the right name.
            CopyField(archive, l.words[1].c_str());
            bool known = false;
            // An archive may head several parts of the catalogue; the search, which ignores case,
            // lists it once.
            for (LONG i = 0; i < archiveCount && !known; ++i)
                known = host::stricmp(archives[i], archive) == 0;
            if (!known && archiveCount < kMaxArchives)
                CopyField(archives[archiveCount++], archive);
            else if (!known)
                Log("too many archives, dropped:");
            Log("found kdf");
            Log(archive);
        } else if (!archive[0]) {
            // An entry needs an archive, so such lines before the first KDF line are passed over.
            continue;
        } else if (scenarioMode) {
            if (l.words.size() < 3) {
                result = TooFewWords(lineNo);
                break;
            }
            // Only the entry is dropped and the reading goes on, so campaigns further down are
            // still found.
            if (scenarioCount >= kMaxScenarios) {
                Log("too many scenarios, dropped:");
                Log(l.display.c_str());
                continue;
            }
            QLevelEntry& e = scenarios[scenarioCount++];
            FillEntry(e, archive, l);
            Log("found scenerio");
            Log(e.displayName);
            Log(e.file);
        } else if (host::stricmp(key, "SCENERIOS") == 0) {
            // Tested ahead of campaignMode, so the word ends a campaign's levels instead of being
            // read as one of them.
            scenarioMode = true;
            campaignMode = false;
        } else if (campaignMode) {
            if (l.words.size() < 3) {
                result = TooFewWords(lineNo);
                break;
            }
            // campaignMode is set only after a campaign was stored, so campaignCount is at least 1
            // here.
            QCampaignEntry& c = campaigns[campaignCount - 1];
            if (c.levelCount >= kMaxCampaignLevels) {
                Log("too many campaign levels, dropped:");
                Log(l.display.c_str());
                continue;
            }
            QLevelEntry& e = c.levels[c.levelCount++];
            FillEntry(e, archive, l);
            Log("found campaign level");
            Log(e.displayName);
            Log(e.file);
        }
    }
    // A break for a short line also arrives here, so the file is closed on that path too.
    host::fclose(f);
    return result;
}

// Compares without regard to case and returns the first match, or null. The pointer leads into the
// scenarios table itself, so loading the catalogue again changes what it shows.
QLevelEntry* QSystemInfo::FindScenario(const char* displayName) {
    for (LONG i = 0; i < scenarioCount; ++i)
        if (host::stricmp(scenarios[i].displayName, displayName) == 0) return &scenarios[i];
    return nullptr;
}

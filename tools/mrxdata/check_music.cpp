// The music of "mrxdata check": the CD drive's disc in the tree's cd/ folder and the tracks the
// level files ask for. The drive reads "TRACKnn.WAV" (any letter case) as track nn; the game
// plays its track number n as disc track n + 1 and a level's stored track 0 as one at random.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <strings.h>

#include "host/mm_disc.h"
#include "levels/level_save.h"
#include "tools/mrxdata/tree_check.h"
#include "tools/writers/file_out.h"

namespace fs = std::filesystem;

namespace {

constexpr int kShortestTrack = 40;
constexpr int kLongestTrack = 90;

// The track number of a disc file's name, 0 for a name the drive does not read as a track.
int TrackNumber(const std::string& name) {
    if (name.size() != 11 || strncasecmp(name.c_str(), "TRACK", 5) != 0 || strcasecmp(name.c_str() + 7, ".WAV") != 0)
        return 0;
    if (!std::isdigit(static_cast<unsigned char>(name[5])) || !std::isdigit(static_cast<unsigned char>(name[6])))
        return 0;
    return (name[5] - '0') * 10 + (name[6] - '0');
}

// The files of a folder in name order, each with its name.
std::vector<fs::path> FilesOf(const std::string& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The disc's audio tracks by number with their seconds; every file that is not one the drive
// plays in whole seconds of the allowed length is a failure.
std::map<int, double> AudioTracks(const std::string& install, CheckReport& r) {
    std::map<int, double> tracks;
    for (const fs::path& p : FilesOf(install + "/cd")) {
        const std::string name = p.filename().string();
        const int n = TrackNumber(name);
        if (n == 0) continue;
        std::string why;
        const auto audio = host::cd::MapWav(p.string(), &why);
        if (!audio) {
            r.Fail("music: cd/" + name + " is no PCM track the drive reads: " + why);
            continue;
        }
        const double seconds = static_cast<double>(audio->frames) / audio->rate;
        if (audio->frames % static_cast<size_t>(audio->rate) != 0 || seconds < kShortestTrack ||
            seconds > kLongestTrack) {
            char line[160];
            std::snprintf(line, sizeof line,
                          "music: cd/%s lasts %.3f s; a track lasts a whole number of seconds from %d to %d",
                          name.c_str(), seconds, kShortestTrack, kLongestTrack);
            r.Fail(line);
        }
        tracks[n] = seconds;
    }
    return tracks;
}

// The CD track a level file stores at the end of its head, or -1 for a file that is no level
// (the level check names those).
long StoredTrack(const fs::path& level) {
    std::string bytes;
    if (!ReadWholeFile(level.string(), &bytes) || bytes.size() < static_cast<size_t>(kLevelHeadSize) ||
        bytes.compare(0, kLevelMagicSize, kLevelMagic) != 0)
        return -1;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + kLevelHeadSize - 4;
    return static_cast<long>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

}  // namespace

void CheckMusic(const std::string& install, CheckReport& r) {
    const size_t before = r.failures.size();
    const std::map<int, double> tracks = AudioTracks(install, r);
    int levels = 0;
    for (const fs::path& p : FilesOf(install + "/qsv")) {
        if (strcasecmp(p.extension().c_str(), ".QSV") != 0) continue;
        const long n = StoredTrack(p);
        if (n < 0) continue;
        ++levels;
        if (n > 0 && !tracks.count(static_cast<int>(n + 1)))
            r.Fail("music: level " + p.stem().string() + " plays track " + std::to_string(n) +
                   ", and the disc has no audio track " + std::to_string(n + 1));
    }
    std::string list;
    for (const auto& [n, seconds] : tracks) {
        char item[32];
        std::snprintf(item, sizeof item, "%s%d (%.0f s)", list.empty() ? "" : ", ", n, seconds);
        list += item;
    }
    r.out << "music: " << tracks.size() << (tracks.size() == 1 ? " audio track" : " audio tracks") << " on the disc"
          << (list.empty() ? "" : ": " + list) << "; " << levels << (levels == 1 ? " level" : " levels")
          << (r.failures.size() == before ? " find the tracks they play" : " checked with faults") << "\n";
}

// "mrxdata build SOURCES OUT": the whole install tree from the readable sources.
//
// Each source folder gives its install folder, and a source's ending picks its builder:
// kdf/NAME.txt an archive's manifest (kdf/NAME.DIX and .KDF), qlc/init.qlc the catalogue with
// CR LF line ends, wav/NAME.campath a camera path (wav/NAME.TXT), qsv/NAME.level a level file
// (qsv/NAME.QSV), wav/NAME.snd a spoken file (wav/NAME.WAV) and cd/TRACKnn.snd a track of the CD
// drive's disc (cd/TRACKnn.WAV), each a sound description (tools/mrxdata/sound_desc.h) written
// as canonical 16-bit PCM at 22050 Hz. README.txt files are documentation, neither built nor copied; the other files
// of kdf/ are the pictures and descriptions the manifests name. The archives come first, then
// the camera paths (which read the terrains), then the levels (which read the archives' ids and
// the camera path); the sounds, which read nothing else, come before them all. Everything is built under a staging folder in OUT and renamed into place
// only when all of it built; the files of OUT the build does not write (saves in qsv/) stay.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "tools/mrxdata/commands.h"
#include "tools/mrxdata/sound_source.h"
#include "tools/writers/file_out.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kStaging = ".mrxdata-build";
constexpr int kSlotLines = 8;
constexpr uint32_t kSoundRate = 22050;
constexpr uint16_t kSoundBits = 16;

// The sources of a folder with the ending, in name order, README.txt left out.
std::vector<std::string> Sources(const std::string& folder, const std::string& ending) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (!e.is_regular_file() || name == "README.txt") continue;
        if (name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string Stem(const std::string& name) {
    return name.substr(0, name.find_last_of('.'));
}

// Text with CR LF line ends, whatever the source used.
std::string WithCrLf(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') continue;
        if (text[i] == '\n') out += '\r';
        out += text[i];
    }
    return out;
}

class TreeBuild {
public:
    TreeBuild(const std::string& sources, const std::string& out)
        : sources_(sources), out_(out), stage_(out + "/" + kStaging) {}
    ~TreeBuild() {
        std::error_code ec;
        fs::remove_all(stage_, ec);
    }

    bool Run(std::string* error);
    size_t Files() const { return files_.size(); }
    uintmax_t Bytes() const { return bytes_; }

private:
    bool Prepare(std::string* error);
    bool Archives(std::string* error);
    bool Catalogue(std::string* error);
    bool CameraPaths(std::string* error);
    bool Levels(std::string* error);
    bool Sounds(const std::string& folder, std::string* error);
    bool Install(std::string* error);
    void Staged(const std::string& relative) { files_.push_back(relative); }

    std::string sources_, out_, stage_;
    std::string archive_;  // the staged base of the first archive, which the tools read
    std::string campath_;  // the staged camera path
    std::vector<std::string> files_;  // relative paths staged
    uintmax_t bytes_ = 0;
};

bool TreeBuild::Prepare(std::string* error) {
    std::error_code ec;
    fs::remove_all(stage_, ec);
    for (const char* folder : {"qlc", "kdf", "qsv", "wav", "cd"}) {
        fs::create_directories(stage_ + "/" + folder, ec);
        fs::create_directories(out_ + "/" + folder, ec);
        if (ec) {
            *error = "cannot create " + out_ + "/" + folder + ": " + ec.message();
            return false;
        }
    }
    return true;
}

bool TreeBuild::Archives(std::string* error) {
    for (const std::string& manifest : Sources(sources_ + "/kdf", ".txt")) {
        const std::string base = Stem(manifest);
        if (!BuildArchive(sources_ + "/kdf/" + manifest, stage_ + "/kdf/" + base, error, nullptr)) return false;
        Staged("kdf/" + base + ".DIX");
        Staged("kdf/" + base + ".KDF");
        if (archive_.empty()) archive_ = stage_ + "/kdf/" + base;
    }
    return true;
}

bool TreeBuild::Catalogue(std::string* error) {
    std::string text;
    const std::string source = sources_ + "/qlc/init.qlc";
    if (!fs::exists(source)) return true;
    if (!ReadWholeFile(source, &text, error) || !WriteFileReplacing(stage_ + "/qlc/init.qlc", WithCrLf(text), error))
        return false;
    Staged("qlc/init.qlc");
    return true;
}

bool TreeBuild::CameraPaths(std::string* error) {
    for (const std::string& path : Sources(sources_ + "/wav", ".campath")) {
        if (archive_.empty()) {
            *error = sources_ + "/wav/" + path + ": no archive to take the terrain from";
            return false;
        }
        const std::string out = "wav/" + Stem(path) + ".TXT";
        if (!BuildCameraPath(sources_ + "/wav/" + path, stage_ + "/" + out, archive_, error)) return false;
        Staged(out);
        if (campath_.empty() || Stem(path) == "CAM") campath_ = stage_ + "/" + out;
    }
    return true;
}

// "TRACKnn" with nn from 01 to 99: the name the CD drive reads a track under.
bool IsTrackName(const std::string& stem) {
    return stem.size() == 7 && stem.compare(0, 5, "TRACK") == 0 && std::isdigit(static_cast<unsigned char>(stem[5])) &&
           std::isdigit(static_cast<unsigned char>(stem[6])) && stem.compare(5, 2, "00") != 0;
}

// The folder's sound descriptions as WAV files of the tree's one format.
bool TreeBuild::Sounds(const std::string& folder, std::string* error) {
    for (const std::string& source : Sources(sources_ + "/" + folder, ".snd")) {
        const std::string path = sources_ + "/" + folder + "/" + source;
        if (folder == "cd" && !IsTrackName(Stem(source))) {
            *error = path + ": a track of the disc is named TRACKnn.snd, nn from 01 to 99";
            return false;
        }
        WavSound sound;
        if (!ReadSoundSource(path, &sound, error)) return false;
        if (sound.rate != kSoundRate || sound.bits != kSoundBits) {
            *error = path + ": the tree's music and spoken files are 16-bit PCM at 22050 Hz";
            return false;
        }
        const std::string out = folder + "/" + Stem(source) + ".WAV";
        if (!WriteFileReplacing(stage_ + "/" + out, WriteWav(sound), error)) return false;
        Staged(out);
    }
    return true;
}

bool TreeBuild::Levels(std::string* error) {
    for (const std::string& source : Sources(sources_ + "/qsv", ".level")) {
        if (archive_.empty()) {
            *error = sources_ + "/qsv/" + source + ": no archive to take the terrain from";
            return false;
        }
        const std::string out = "qsv/" + Stem(source) + ".QSV";
        if (!BuildLevelFile(sources_ + "/qsv/" + source, stage_ + "/" + out, archive_, campath_, error)) return false;
        Staged(out);
    }
    return true;
}

// Every staged file onto its place at once; then the slot lists, which belong to the game once
// written, where they are missing.
bool TreeBuild::Install(std::string* error) {
    std::vector<FileMove> moves;
    for (const std::string& f : files_)
        moves.push_back({stage_ + "/" + f, out_ + "/" + f});
    if (!ReplaceFiles(moves, error)) return false;
    std::string slots;
    for (int i = 0; i < kSlotLines; ++i)
        slots += "<Unused> ~\r\n";
    for (const char* list : {"qsv/SCENARIO.LST", "qsv/CAMPAIGN.LST"}) {
        const std::string path = out_ + "/" + list;
        if (fs::exists(path)) continue;
        if (!WriteNewFile(path, slots, error)) return false;
        files_.push_back(list);
    }
    std::error_code ec;
    for (const std::string& f : files_)
        bytes_ += fs::file_size(out_ + "/" + f, ec);
    return true;
}

bool TreeBuild::Run(std::string* error) {
    if (!fs::is_directory(sources_)) {
        *error = sources_ + " is not a folder of sources";
        return false;
    }
    return Prepare(error) && Sounds("wav", error) && Sounds("cd", error) && Archives(error) && Catalogue(error) &&
           CameraPaths(error) && Levels(error) && Install(error);
}

}  // namespace

int RunBuildCommand(const std::string& sources, const std::string& out, std::ostream& os, std::ostream& err) {
    const auto start = std::chrono::steady_clock::now();
    TreeBuild build(sources, out);
    std::string error;
    if (!build.Run(&error)) {
        err << "mrxdata build: " << error << "\n";
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char line[96];
    std::snprintf(line, sizeof line, "built %zu files, %ju bytes in %.1f s", build.Files(), build.Bytes(), seconds);
    os << line << "\n";
    return 0;
}

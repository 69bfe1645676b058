// "mrxdata campath": the title mode's camera path from a description, over the terrain of an
// archive loaded with the game's reader.
#include <cmath>
#include <cstdio>

#include "objects/frame.h"
#include "shell/camera.h"
#include "shell/game_init.h"
#include "tools/mrxdata/campath_desc.h"
#include "tools/mrxdata/commands.h"
#include "tools/mrxdata/terrain_scene.h"
#include "tools/mrxdata/text_words.h"
#include "tools/writers/file_out.h"
#include "world/terrain.h"

namespace {

constexpr int kMaxRecords = 240;
constexpr float kEdge = 16.0f;
constexpr float kHighest = 100.0f;
// An orbit looking level at its own centre turns 360 / N degrees a record, so it needs about 120
// records to keep to this.
constexpr float kMaxTurnDegrees = 3.0f;
constexpr float kPi = 3.14159265358979f;

struct V3 {
    float x, y, z;
};
V3 Sub(V3 a, V3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
float Dot(V3 a, V3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V3 Scale(V3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
// Divides by the length, so the vector must not be zero.
V3 Unit(V3 a) {
    return Scale(a, 1.0f / std::sqrt(Dot(a, a)));
}
// The order of the arguments sets the sign: up (0, 1, 0) crossed with forward (0, 0, 1) gives
// right (1, 0, 0).
V3 Cross(V3 a, V3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

std::string At(int line, const std::string& why) {
    return "line " + std::to_string(line) + ": " + why;
}

// The records of the orbit; false with the line and the reason of the first refusal.
bool Orbit(const CampathDescription& d, QTerrain* t, std::vector<CamRecord>* out, std::string* error) {
    // The parser lets through up to 1000000 records; the path's own limit is applied here, where
    // the refusal can name the statement's line.
    if (d.records > kMaxRecords) {
        *error = At(d.recordsLine, std::to_string(d.records) + " records; the path holds " + std::to_string(kMaxRecords));
        return false;
    }
    const V3 look = {d.look[0], d.look[1], d.look[2]};
    // Filled locally and handed over after the turn check, so a refusal leaves the caller's vector
    // as it was.
    std::vector<CamRecord> records;
    for (int i = 0; i < d.records; ++i) {
        // With 240 records, record 60 stands a quarter turn round, at the centre's x and at its z
        // plus the radius.
        const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(d.records);
        V3 p = {d.centre[0] + d.radius * std::cos(a), d.height, d.centre[1] + d.radius * std::sin(a)};
        const float hiX = t->width - kEdge, hiZ = t->depth - kEdge;
        // Written as the negation of "inside", so a position that is not a number fails the
        // comparisons and is refused too.
        if (!(p.x >= kEdge && p.x <= hiX && p.z >= kEdge && p.z <= hiZ)) {
            char why[160];
            std::snprintf(why, sizeof why, "record %d at x %.1f, z %.1f lies outside %.0f to %.0f, %.0f", i,
                          static_cast<double>(p.x), static_cast<double>(p.z), static_cast<double>(kEdge),
                          static_cast<double>(hiX), static_cast<double>(hiZ));
            *error = At(d.centreLine, why);
            return false;
        }
        float ground;
        // The ground is asked for from y 1000, and without an answer of 1 the described height
        // stands. With height 40 and clearance 10, ground at 35 lifts the record to 45, while
        // ground at 20 leaves it at 40.
        if (t->GetHeight({p.x, kHighest * 10.0f, p.z}, &ground, nullptr, 0, nullptr) == 1)
            p.y = std::max(p.y, ground + d.clearance);
        // Tested after the lift, so high ground can push a record over the limit even where the
        // described height is below it.
        if (p.y > kHighest) {
            *error = At(d.heightLine, "record " + std::to_string(i) + " at y " + std::to_string(p.y) +
                                          " lies above " + std::to_string(static_cast<int>(kHighest)));
            return false;
        }
        const V3 f = Unit(Sub(look, p));
        // f.y is the dot product of the world's up and f; taking that much of f away leaves a
        // vector at right angles to f.
        const V3 u = Unit(Sub({0, 1, 0}, Scale(f, f.y)));
        // Both factors are unit vectors at right angles, so the product has unit length without
        // another division.
        const V3 r = Cross(u, f);
        records.push_back({p.x, p.y, p.z, f.x, f.y, f.z, u.x, u.y, u.z, r.x, r.y, r.z});
    }
    // The playback interpolates the axes from one record to the next, the last to record 0.
    for (size_t i = 0; i < records.size() && records.size() > 1; ++i) {
        const CamRecord& a = records[i];
        // The modulo pairs the last record with record 0, so the wrap is held to the same limit as
        // the other steps. A single record has no step and skips the loop.
        const CamRecord& b = records[(i + 1) % records.size()];
        // Values 3 to 5 are the forward axis. Rounding can carry the product of two nearly equal
        // axes just past 1, where acos gives no number and the comparison below would let it pass.
        const float c = std::clamp(a[3] * b[3] + a[4] * b[4] + a[5] * b[5], -1.0f, 1.0f);
        const float degrees = std::acos(c) * 180.0f / kPi;
        if (degrees > kMaxTurnDegrees) {
            char why[128];
            std::snprintf(why, sizeof why, "the path turns %.2f degrees from record %zu to the next; at most %.0f",
                          static_cast<double>(degrees), i, static_cast<double>(kMaxTurnDegrees));
            *error = At(d.recordsLine, why);
            return false;
        }
    }
    *out = records;
    return true;
}

// Twelve numbers a line with single spaces between them and none at the end.
std::string PathText(const std::vector<CamRecord>& records) {
    std::string text;
    for (const CamRecord& r : records) {
        std::string line;
        for (float v : r) {
            char number[32];
            std::snprintf(number, sizeof number, "%f", static_cast<double>(v));
            if (!line.empty()) line += ' ';
            line += number;
        }
        text += line + "\r\n";
    }
    return text;
}

// The written file read back with the game's own reader, record by record.
bool ReadBack(const std::string& path, const std::vector<CamRecord>& records, std::string* why) {
    // The reader leaves the values in the global g_camPath. The counts are compared first because
    // the loop below indexes both arrays by n.
    const int n = ReadCameraPathFile(path.c_str());
    if (n != static_cast<int>(records.size())) {
        *why = "the game reads " + std::to_string(n) + " records of " + std::to_string(records.size());
        return false;
    }
    // "%f" keeps six decimals, an error of at most 0.0000005, well inside the tolerance of
    // 0.00001.
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < kCamPathValues; ++k)
            if (std::fabs(g_camPath[i][k] - records[static_cast<size_t>(i)][static_cast<size_t>(k)]) > 1e-5f) {
                *why = "the game reads record " + std::to_string(i) + " otherwise";
                return false;
            }
    return true;
}

}  // namespace

bool BuildCameraPath(const std::string& description, const std::string& out, const std::string& archive,
                     std::string* error, size_t* bytes) {
    std::string text;
    CampathDescription d;
    if (!ReadWholeFile(description, &text, error)) return false;
    if (!ParseCampathDescription(text, &d, error)) {
        *error = description + ": " + *error;
        return false;
    }
    // The orbit reads the terrain through this object's pointer, so it has to live until the
    // records are made.
    TerrainScene scene;
    std::string why;
    if (!scene.Load(archive, d.terrain, &why)) {
        *error = description + ": " + At(d.terrainLine, why);
        return false;
    }
    std::vector<CamRecord> records;
    if (!Orbit(d, scene.Terrain(), &records, error)) {
        *error = description + ": " + *error;
        return false;
    }
    const std::string bytesOut = PathText(records);
    // The check reads the temporary file it is handed, not the final path, and compares it with
    // the records the text was made from.
    if (!WriteFileReplacing(out, bytesOut, error,
                            [&](const std::string& temp, std::string* w) { return ReadBack(temp, records, w); }))
        return false;
    // The size is optional; the command below leaves it out.
    if (bytes) *bytes = bytesOut.size();
    return true;
}

int RunCampathCommand(const std::string& description, const std::string& out, const std::string& archive,
                      std::ostream& os, std::ostream& err) {
    std::string error;
    if (!BuildCameraPath(description, out, archive, &error)) {
        err << "mrxdata campath: " << error << "\n";
        return 1;
    }
    os << "wrote " << out << "\n";
    return 0;
}

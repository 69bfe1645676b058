/*
 * Builds a model in memory from a text description, one statement at a time. ReadModelDescription
 * gets the file, ParseModelDescription feeds its statements to a DescriptionParser, and Statement
 * picks a method by the first word; that method adds to the shared ModelDescription or leaves a
 * reason in why and ends the reading. Order matters: textures come before the meshes that use
 * them, frames before the first set, and keys go to the base tracks until a set is opened, then to
 * the newest set. Finish runs once after the last statement, checks for a top frame and fills the
 * tracks left without keys.
 */
#include "tools/mrxdata/model_desc.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <strings.h>

#include "objects/ox_reader.h"
#include "tools/mrxdata/model_motion.h"
#include "tools/mrxdata/picture_words.h"
#include "tools/mrxdata/reader_limits.h"
#include "tools/mrxdata/text_words.h"
#include "tools/writers/file_out.h"
#include "tools/writers/images.h"
#include "tools/writers/primitives.h"

namespace {

// Works on the caller's ModelDescription through a reference, so that object must outlive the
// parser, and after a failure it holds whatever was read up to then.
class DescriptionParser {
public:
    DescriptionParser(const std::string& folder, ModelDescription* out) : folder_(folder), d_(*out) {}

    // w must hold at least one word. The line is noted before the dispatch because Frame keeps it
    // for a message that Finish may give much later.
    bool Statement(const std::vector<std::string>& w, int line) {
        line_ = line;
        const std::string& s = w[0];
        if (s == "paths") return Paths(w);
        if (s == "second") return Second(w);
        if (s == "texture") return Texture(w);
        if (s == "frame") return Frame(w);
        if (s == "mesh") return Mesh(w);
        if (s == "dock") return Dock(w);
        if (s == "key") return Key(w);
        if (s == "set") return Set(w);
        if (s == "type") return Type(w);
        if (s == "event") return Event(w);
        if (s == "include") return Include(w);
        if (s == "motion") return Motion(w);
        return Error("unknown statement \"" + s + "\"");
    }

    // The set tracks of frames that got no key in a set: their first base key (or the identity).
    // False when the model would have no top frame, which the game's reader refuses.
    bool Finish() {
        bool top = false;
        for (const OxFrame& f : d_.model.frames)
            top = top || f.parent == 0;
        if (!top) {
            const std::string lack =
                " (the game's object-file reader stops at step " + std::to_string(OX_NO_TOP_FRAME) + ")";
            // With no frame there is no line to point at; otherwise the first "frame" statement is
            // the place named.
            why = d_.model.frames.empty()
                      ? "the description gives no frame, so the model has no top frame" + lack
                      : "line " + std::to_string(firstFrameLine_) +
                            ": no frame has parent 0, so the model has no top frame" + lack;
            return false;
        }
        // The event keys first: they need to know which top-frame tracks were given no keys.
        if (!FillEventKeys()) return false;
        for (OxSet& set : d_.model.sets)
            for (size_t i = 0; i < set.tracks.size(); ++i)
                if (set.tracks[i].empty()) {
                    // A base track may begin at another number, say 5; the copy is renumbered to 0
                    // so that the pose holds from the start of the set.
                    OxKey k = d_.model.frames[i].baseKeys.empty() ? OxKey{} : d_.model.frames[i].baseKeys[0];
                    k.number = 0;
                    set.tracks[i].push_back(k);
                }
        return true;
    }

    std::string why;

private:
    // Events attach to the top frame's keys of their number, and the game steps a track one key
    // at a time, ten a second. In a set with events, a top-frame track given no keys of its own
    // gets one at every number up to the set's last (or the last event's), its rest pose held,
    // so that the set plays through and each event's key is reached at its time; a track with
    // keys of its own gets one at each event's number it lacks, blended from its neighbours.
    bool FillEventKeys() {
        // Finish has already found a frame with parent 0; without that check this search would run
        // past the last frame. With several top frames the first one given is used.
        size_t top = 0;
        while (d_.model.frames[top].parent != 0)
            ++top;
        const std::vector<std::vector<ModelEvent>>& events = d_.type.events;
        // Event lists are numbered one ahead of the sets: list 0 belongs to the base tracks and
        // list 2 to sets[1]. Lists beyond the last set have no tracks to fill and are passed over.
        for (size_t set = 0; set < events.size() && set <= d_.model.sets.size(); ++set) {
            if (events[set].empty()) continue;
            // Returns a reference, so that assigning to own below changes the model itself.
            auto track = [&](size_t frame) -> std::vector<OxKey>& {
                return set == 0 ? d_.model.frames[frame].baseKeys : d_.model.sets[set - 1].tracks[frame];
            };
            std::vector<OxKey>& own = track(top);
            // The end is taken over all frames, not just the top one. If a wheel has keys to 12
            // and the last event is at 15, last becomes 15; with events to 7 it stays at 12.
            uint32_t last = 0;
            for (size_t f = 0; f < d_.model.frames.size(); ++f)
                for (const OxKey& k : track(f))
                    last = std::max(last, k.number);
            std::vector<uint32_t> numbers;
            // Fractions are cut off, so an event at 7.9 asks for key 7. A negative time asks for
            // no key, and it could not be cast to an unsigned number.
            for (const ModelEvent& e : events[set])
                if (e.time >= 0) {
                    numbers.push_back(static_cast<uint32_t>(e.time));
                    last = std::max(last, numbers.back());
                }
            if (own.empty()) {
                const std::vector<OxKey>& base = d_.model.frames[top].baseKeys;
                // For set 0 the empty track is the base track itself, so there is no key to copy
                // and a default one serves. Later sets see the base track as this loop left it.
                std::vector<OxKey> rest = {set == 0 || base.empty() ? OxKey{} : base[0]};
                rest[0].number = 0;
                own = DenseTrack(rest, last);
            } else {
                own = WithKeysAt(own, numbers);
            }
            // The fill can pass the limit that Key held to, so the size is checked again, and the
            // limit's own reason is put after the set and the key number that led to it.
            if (!WithinLimit(own.size(), set == 0 ? kBaseKeys : kSetKeys, &why)) {
                why = "the events of set " + std::to_string(set) + " need top-frame keys to " + std::to_string(last) +
                      ": " + why;
                return false;
            }
        }
        return true;
    }

    // "include FILE": the statements of another description, read from this one's folder; the
    // file's own names (pictures, further includes) are taken from its folder.
    bool Include(const std::vector<std::string>& w) {
        if (!Exactly(w, 2)) return false;
        const std::string path = InFolder(folder_, w[1]);
        // includes_ is the chain of files open now, not a list of all files read. A path is popped
        // when its file ends, so this test refuses a file inside itself but not the same file
        // named twice in a row.
        if (std::find(includes_.begin(), includes_.end(), path) != includes_.end())
            return Error("\"" + w[1] + "\" includes itself");
        // Eight files may be open one inside the other, the outermost description not counted; the
        // ninth is refused.
        if (includes_.size() >= kIncludeDepth)
            return Error("includes nest deeper than " + std::to_string(kIncludeDepth) + " files");
        std::string text;
        if (!ReadWholeFile(path, &text, &why)) return false;
        // Statement overwrites line_ and the nested file needs its own folder, so both are put
        // aside here and restored below before the result is looked at, on failure too.
        const std::string outerFolder = folder_;
        const int outerLine = line_;
        includes_.push_back(path);
        folder_ = FolderOf(path);
        std::string error;
        // Goes back through Statement, so the included text adds to the same model and may hold
        // includes of its own.
        auto statement = [this](const std::vector<std::string>& words, int line, std::string* e) {
            if (Statement(words, line)) return true;
            *e = why;
            return false;
        };
        const bool ok = ForEachStatement(text, statement, &error);
        includes_.pop_back();
        folder_ = outerFolder;
        line_ = outerLine;
        // Error returns false, so the whole is true only when the file was read through. Nested
        // includes each put their path in front, which leaves the chain of files in the message.
        return ok || Error(path + ": " + error);
    }

    // "motion SET FRAME KIND AMPLITUDE PERIOD [PHASE]": the frame's keys in that set.
    bool Motion(const std::vector<std::string>& w) {
        // Six or seven words are accepted; for a longer statement Exactly words the error and
        // names the eighth.
        if (!Need(w, 6) || (w.size() > 7 && !Exactly(w, 7))) return false;
        size_t set = 0;
        while (set < d_.model.sets.size() && d_.model.sets[set].name != w[1])
            ++set;
        if (set == d_.model.sets.size()) return Error("no set \"" + w[1] + "\"");
        const int frame = FrameIndex(w[2]);
        float amplitude, phase = 0;
        int64_t period;
        if (frame < 0 || !Float(w[4], &amplitude) || !Int(w[5], 1, static_cast<int64_t>(kSetKeys.most) - 1, &period)) return false;
        if (w.size() > 6 && !Float(w[6], &phase)) return false;
        if (phase < 0 || phase >= 1) return Error("a motion's phase runs from 0 to below 1");
        std::vector<OxKey>& track = d_.model.sets[set].tracks[static_cast<size_t>(frame)];
        if (!track.empty())
            return Error("the frame \"" + w[2] + "\" has keys in the set \"" + w[1] + "\" already");
        // The base keys given in the text are complete here: a set exists, and from the first set
        // on Key adds to sets only.
        const std::vector<OxKey>& base = d_.model.frames[static_cast<size_t>(frame)].baseKeys;
        return MotionKeys(w[3], amplitude, static_cast<int>(period), phase, base.empty() ? OxKey{} : base[0],
                          &track, &why);
    }

    // Returns false so that a caller can record the reason and fail in one return.
    bool Error(const std::string& text) {
        why = text;
        return false;
    }

    // n counts the statement's own name, which the message leaves out: Need(w, 3) for "key" asks
    // for 2 words.
    bool Need(const std::vector<std::string>& w, size_t n) {
        if (w.size() >= n) return true;
        return Error("\"" + w[0] + "\" needs " + std::to_string(n - 1) + " words");
    }

    // A statement of exactly n words.
    bool Exactly(const std::vector<std::string>& w, size_t n) {
        if (!Need(w, n)) return false;
        if (w.size() > n) return Error("\"" + w[n] + "\" is one word too many");
        return true;
    }

    bool Int(const std::string& text, int64_t lo, int64_t hi, int64_t* v) {
        if (ParseInteger(text, lo, hi, v)) return true;
        return Error("\"" + text + "\" is not a number from " + std::to_string(lo) + " to " +
                     std::to_string(hi));
    }

    bool Float(const std::string& text, float* v) {
        if (ParseFloat(text, v)) return true;
        return Error("\"" + text + "\" is not a number");
    }

    // Values are stored as they are read, so a bad third number leaves the first two changed.
    bool Floats(const std::string& text, float* v, size_t n) {
        std::vector<std::string> items = SplitList(text);
        if (items.size() != n) return Error("\"" + text + "\" needs " + std::to_string(n) + " numbers");
        for (size_t i = 0; i < n; ++i)
            if (!Float(items[i], &v[i])) return false;
        return true;
    }

    bool Vector(const std::string& text, Vec3* v) {
        float f[3];
        if (!Floats(text, f, 3)) return false;
        *v = {f[0], f[1], f[2]};
        return true;
    }

    // The options NAME=VALUE from word `from` on.
    bool Options(const std::vector<std::string>& w, size_t from, std::map<std::string, std::string>* out) {
        // The cut is at the first equals sign, so a value may hold more of them. When an option is
        // repeated the last one counts, and the names are not judged here.
        for (size_t i = from; i < w.size(); ++i) {
            size_t eq = w[i].find('=');
            if (eq == std::string::npos) return Error("\"" + w[i] + "\" is not an option NAME=VALUE");
            (*out)[w[i].substr(0, eq)] = w[i].substr(eq + 1);
        }
        return true;
    }

    // On failure why is already set, so a caller that gets -1 can simply return false.
    int FrameIndex(const std::string& name) {
        for (size_t i = 0; i < d_.model.frames.size(); ++i)
            if (d_.model.frames[i].name == name) return static_cast<int>(i);
        Error("no frame \"" + name + "\"");
        return -1;
    }

    bool Paths(const std::vector<std::string>& w) {
        if (!Exactly(w, 2)) return false;
        if (w[1] != "on" && w[1] != "off") return Error("paths is on or off");
        d_.model.paths = w[1] == "on";
        return true;
    }

    bool Second(const std::vector<std::string>& w) {
        if (!Exactly(w, 2) || !FitsTextField(w[1], kModelSecondLimit, &why)) return false;
        d_.model.second = w[1];
        return true;
    }

    bool Texture(const std::vector<std::string>& w) {
        if (!Need(w, 3) || !FitsTextField(w[1], kTexturePathLimit, &why) ||
            !WithinLimit(d_.model.textures.size() + 1, kModelTextures, &why))
            return false;
        Picture p;
        if (!ParsePictureWords(w, 2, folder_, &p, &why)) return false;
        // textureNames_ runs in step with the model's textures, since both grow together below; a
        // name's place in it is the index that Mesh stores.
        for (const std::string& name : textureNames_)
            if (name == w[1]) return Error("the texture \"" + w[1] + "\" is given twice");
        textureNames_.push_back(w[1]);
        d_.model.textures.push_back(
            {w[1], static_cast<uint16_t>(p.width), static_cast<uint16_t>(p.height), p.bgr});
        return true;
    }

    bool Frame(const std::vector<std::string>& w) {
        OxFrame f;
        int64_t id, parent;
        if (!Need(w, 4) || !Int(w[2], 0, 0xFFFFFFFFll, &id) || !Int(w[3], 0, 0xFFFFFFFFll, &parent))
            return false;
        std::map<std::string, std::string> opt;
        if (!Options(w, 4, &opt)) return false;
        f.name = w[1];
        f.id = static_cast<uint32_t>(id);
        f.parent = static_cast<uint32_t>(parent);
        if (opt.count("pivot") && !Floats(opt["pivot"], f.pivot, 3)) return false;
        if (FrameIndexQuiet(w[1]) >= 0) return Error("the frame \"" + w[1] + "\" is given twice");
        // Set makes one track for each frame known at that moment. A frame added later would have
        // no track there, and looking it up by frame index would run past the end.
        if (!d_.model.sets.empty()) return Error("frames come before the first set");
        if (!FitsTextField(w[1], kFrameNameLimit, &why) ||
            !WithinLimit(d_.model.frames.size() + 1, kModelFrames, &why))
            return false;
        // 0 is not free as a frame's number because a parent of 0 marks a top frame.
        if (id < 1 || id > kOxMaxFrames)
            return Error("a frame's number runs from 1 to " + std::to_string(kOxMaxFrames));
        for (const OxFrame& other : d_.model.frames)
            if (other.id == f.id) return Error("the frame number " + w[2] + " is given twice");
        if (d_.model.frames.empty()) firstFrameLine_ = line_;
        d_.model.frames.push_back(f);
        return true;
    }

    // Leaves why alone: Frame asks this to make sure that a name is not yet taken, where finding
    // nothing is the good case.
    int FrameIndexQuiet(const std::string& name) const {
        for (size_t i = 0; i < d_.model.frames.size(); ++i)
            if (d_.model.frames[i].name == name) return static_cast<int>(i);
        return -1;
    }

    // w holds the words without the options: the mesh name at 2, the shape at 3, its sizes from 4.
    // next gives back the first word the shape did not use, so that Mesh can refuse leftovers; m
    // is assigned after the sizes have been read.
    bool Shape(const std::vector<std::string>& w, size_t* next, Vec3 at, OxMesh* m) {
        const std::string& name = w[2];
        const std::string& shape = w[3];
        float a, b;
        int64_t n1, n2;
        Vec3 v[3];
        if (shape == "box") {
            if (!Need(w, 5) || !Vector(w[4], &v[0])) return false;
            *m = BoxMesh(name, v[0], at);
            *next = 5;
        } else if (shape == "cylinder") {
            if (!Need(w, 7) || !Float(w[4], &a) || !Float(w[5], &b) || !Int(w[6], 3, 1000, &n1)) return false;
            *m = CylinderMesh(name, a, b, static_cast<int>(n1), at);
            *next = 7;
        } else if (shape == "sphere") {
            if (!Need(w, 7) || !Float(w[4], &a) || !Int(w[5], 2, 1000, &n1) || !Int(w[6], 3, 1000, &n2))
                return false;
            *m = SphereMesh(name, a, static_cast<int>(n1), static_cast<int>(n2), at);
            *next = 7;
        } else if (shape == "cone") {
            if (!Need(w, 7) || !Float(w[4], &a) || !Float(w[5], &b) || !Int(w[6], 3, 1000, &n1)) return false;
            *m = ConeMesh(name, a, b, static_cast<int>(n1), at);
            *next = 7;
        } else if (shape == "wedge") {
            if (!Need(w, 5) || !Vector(w[4], &v[0])) return false;
            *m = WedgeMesh(name, v[0], at);
            *next = 5;
        } else if (shape == "capsule") {
            if (!Need(w, 7) || !Float(w[4], &a) || !Float(w[5], &b) || !Int(w[6], 3, 1000, &n1)) return false;
            // Each round end takes up one radius of the length, so a radius of 0.5 needs a length
            // of at least 1.
            if (a <= 0 || b < 2 * a) return Error("a capsule's radius is above 0 and its length at least twice it");
            *m = CapsuleMesh(name, a, b, static_cast<int>(n1), at);
            *next = 7;
        } else if (shape == "lathe") {
            if (!Need(w, 7) || !Int(w[4], 3, 1000, &n1)) return false;
            std::vector<LathePoint> profile;
            // The profile has no fixed length: each remaining word is one point, and because seven
            // words were asked for there are at least two. Options do not get in the way, as Mesh
            // has taken them out.
            for (size_t i = 5; i < w.size(); ++i) {
                float p[2];
                if (!Floats(w[i], p, 2)) return false;
                if (p[0] < 0) return Error("a lathe's radius \"" + w[i] + "\" is below 0");
                profile.push_back({p[0], p[1]});
            }
            *m = LatheMesh(name, profile, static_cast<int>(n1), at);
            *next = w.size();
        } else if (shape == "quad") {
            if (!Need(w, 6) || !Float(w[4], &a) || !Float(w[5], &b)) return false;
            *m = QuadMesh(name, a, b, at);
            *next = 6;
        } else if (shape == "triangle") {
            if (!Need(w, 7) || !Vector(w[4], &v[0]) || !Vector(w[5], &v[1]) || !Vector(w[6], &v[2]))
                return false;
            *m = TriangleMesh(name, v[0], v[1], v[2]);
            *next = 7;
        } else {
            return Error("unknown shape \"" + shape + "\"");
        }
        // Checked on the finished mesh, because the number of vertices follows from the shape and
        // its counts. 65535 is the most that 16 bits can hold.
        if (m->verts.size() > 65535) return Error("the mesh \"" + name + "\" has more than 65535 vertices");
        return true;
    }

    bool Mesh(const std::vector<std::string>& w) {
        if (!Need(w, 4) || !FitsTextField(w[2], kMeshNameLimit, &why)) return false;
        int frame = FrameIndex(w[1]);
        if (frame < 0) return false;
        // The options may stand anywhere after the shape's sizes; "at" is needed first.
        std::vector<std::string> plain, options;
        // A word counts as an option as soon as it has an equals sign, so a frame or mesh name
        // with one in it cannot be used here.
        for (const std::string& word : w)
            (word.find('=') == std::string::npos ? plain : options).push_back(word);
        std::map<std::string, std::string> opt;
        if (!Options(options, 0, &opt)) return false;
        Vec3 at = {0, 0, 0};
        if (opt.count("at") && !Vector(opt["at"], &at)) return false;
        OxMesh m;
        size_t next = 0;
        if (!Shape(plain, &next, at, &m)) return false;
        if (next != plain.size()) return Error("\"" + plain[next] + "\" is one word too many");
        if (opt.count("color") && !Floats(opt["color"], m.color, 3)) return false;
        if (opt.count("alpha") && !Float(opt["alpha"], &m.alpha)) return false;
        if (opt.count("texture")) {
            size_t i = 0;
            while (i < textureNames_.size() && textureNames_[i] != opt["texture"])
                ++i;
            if (i == textureNames_.size()) return Error("no texture \"" + opt["texture"] + "\"");
            m.texture = static_cast<uint16_t>(i);
        }
        // Unknown options are refused before the mesh is stored, so a misspelt "colour" is
        // reported and not silently dropped.
        for (const auto& [key, value] : opt)
            if (key != "at" && key != "color" && key != "alpha" && key != "texture")
                return Error("unknown mesh option \"" + key + "\"");
        d_.model.frames[frame].meshes.push_back(std::move(m));
        return true;
    }

    bool Dock(const std::vector<std::string>& w) {
        int64_t n;
        Vec3 at, dir, up;
        if (!Exactly(w, 6) || !Int(w[1], 1, 4, &n)) return false;
        int frame = FrameIndex(w[2]);
        if (frame < 0 || !Vector(w[3], &at) || !Vector(w[4], &dir) || !Vector(w[5], &up)) return false;
        // The game finds the marker's corner between the triangle's two shorter edges: only a
        // right angle puts it at the dock point with these two directions.
        const double dd = double{dir.x} * dir.x + double{dir.y} * dir.y + double{dir.z} * dir.z;
        const double uu = double{up.x} * up.x + double{up.y} * up.y + double{up.z} * up.z;
        const double du = double{dir.x} * up.x + double{dir.y} * up.y + double{dir.z} * up.z;
        // du is both lengths times the cosine of the angle, so measuring it against the product of
        // the lengths leaves a test on the angle alone. With dir 0,0,2 and up 0,3,0.01, du is 0.02
        // and the limit about 0.0006, so the pair is refused.
        if (dd == 0 || uu == 0 || std::fabs(du) > 1e-4 * std::sqrt(dd * uu))
            return Error("a dock's direction and up must be at right angles and not zero");
        d_.model.frames[frame].meshes.push_back(DockMarkerMesh(static_cast<int>(n), at, dir, up));
        return true;
    }

    bool Key(const std::vector<std::string>& w) {
        int64_t number;
        if (!Need(w, 3)) return false;
        int frame = FrameIndex(w[1]);
        if (frame < 0 || !Int(w[2], 0, 0xFFFFFFFFll, &number)) return false;
        std::map<std::string, std::string> opt;
        if (!Options(w, 3, &opt)) return false;
        // Whatever the options do not give keeps the value that OxKey starts with.
        OxKey k;
        k.number = static_cast<uint32_t>(number);
        if (opt.count("pos") && !Floats(opt["pos"], k.pos, 3)) return false;
        if (opt.count("rot") && !Floats(opt["rot"], k.rot, 3)) return false;
        if (opt.count("scale") && !Floats(opt["scale"], k.scale, 3)) return false;
        for (const auto& [key, value] : opt)
            if (key != "pos" && key != "rot" && key != "scale")
                return Error("unknown key option \"" + key + "\"");
        // An earlier set cannot be added to with "key" once a new one is opened. The limit below
        // depends on the same choice of track.
        std::vector<OxKey>& track =
            d_.model.sets.empty() ? d_.model.frames[frame].baseKeys : d_.model.sets.back().tracks[frame];
        if (!WithinLimit(track.size() + 1, d_.model.sets.empty() ? kBaseKeys : kSetKeys, &why)) return false;
        track.push_back(k);
        return true;
    }

    bool Set(const std::vector<std::string>& w) {
        if (!Exactly(w, 2) || !FitsTextField(w[1], kSetNameLimit, &why) ||
            !WithinLimit(d_.model.sets.size() + 1, kModelSets, &why))
            return false;
        // Tracks are found by frame index, so each frame gets one, empty for now; Finish gives a
        // key to those still empty at the end.
        d_.model.sets.push_back({w[1], std::vector<std::vector<OxKey>>(d_.model.frames.size())});
        return true;
    }

    bool Type(const std::vector<std::string>& w) {
        std::map<std::string, std::string> opt;
        if (!Options(w, 1, &opt)) return false;
        // Several "type" statements add up, since they write to the same fields and leave the ones
        // they do not name alone.
        ModelTypeFields& t = d_.type;
        struct U32Field {
            const char* name;
            uint32_t* v;
        };
        struct I32Field {
            const char* name;
            int32_t* v;
        };
        struct F32Field {
            const char* name;
            float* v;
            size_t n;
        };
        const U32Field u32s[] = {{"flags", &t.flags},
                                 {"valueA", &t.valueA},
                                 {"valueB", &t.valueB},
                                 {"valueC", &t.valueC}};
        const I32Field i32s[] = {{"armour", &t.armour},        {"hitPoints", &t.hitPoints},
                                 {"vision", &t.vision},        {"airAttack", &t.airAttack},
                                 {"airDefend", &t.airDefend},  {"grndAttack", &t.grndAttack},
                                 {"importance", &t.importance}};
        const F32Field f32s[] = {{"lifetime", &t.lifetime, 1},
                                 {"sinkTime", &t.sinkTime, 1},
                                 {"radius", &t.radius, 1},
                                 {"centreHeight", &t.centreHeight, 1},
                                 {"airSpeed", &t.airSpeed, 1},
                                 {"landSpeed", &t.landSpeed, 1},
                                 {"liquidSpeed", &t.liquidSpeed, 1},
                                 {"light", t.light, 3},
                                 {"flyHeight", &t.flyHeight, 1},
                                 {"halfExtents", t.halfExtents, 3},
                                 {"fireIntervals", t.fireIntervals, 3}};
        // The map is sorted, so the fields are handled in the order of their names, and of two bad
        // fields the first by name is reported.
        for (const auto& [key, value] : opt) {
            bool known = false;
            int64_t n;
            for (const U32Field& f : u32s)
                if (strcasecmp(key.c_str(), f.name) == 0) {
                    if (!Int(value, 0, 0xFFFFFFFFll, &n)) return false;
                    *f.v = static_cast<uint32_t>(n);
                    known = true;
                }
            for (const I32Field& f : i32s)
                if (strcasecmp(key.c_str(), f.name) == 0) {
                    if (!Int(value, INT32_MIN, INT32_MAX, &n)) return false;
                    *f.v = static_cast<int32_t>(n);
                    known = true;
                }
            for (const F32Field& f : f32s)
                if (strcasecmp(key.c_str(), f.name) == 0) {
                    if (!Floats(value, f.v, f.n)) return false;
                    known = true;
                }
            // Three unsigned numbers fit none of the tables: U32Field has no count, and reading
            // them as floats would round large values.
            if (strcasecmp(key.c_str(), "fireKinds") == 0) {
                std::vector<std::string> items = SplitList(value);
                if (items.size() != 3) return Error("fireKinds needs 3 numbers");
                for (int i = 0; i < 3; ++i) {
                    if (!Int(items[i], 0, 0xFFFFFFFFll, &n)) return false;
                    t.fireKinds[i] = static_cast<uint32_t>(n);
                }
                known = true;
            }
            if (!known) return Error("unknown type field \"" + key + "\"");
        }
        return true;
    }

    bool Event(const std::vector<std::string>& w) {
        if (!Need(w, 4) || (w.size() > 5 && !Exactly(w, 5))) return false;
        // -1 stands for "not found yet"; the name search and the reading as a number below both
        // depend on it.
        int64_t set = -1, code, param = 0;
        if (w[1] == "AS_BASE") set = 0;
        for (size_t i = 0; set < 0 && i < d_.model.sets.size(); ++i)
            if (d_.model.sets[i].name == w[1]) set = static_cast<int64_t>(i) + 1;
        // Names go before numbers, so a set called "2" is found by its name. With the sets walk
        // and fire, "fire" gives 2, as 0 is the base. A plain number is not checked against the
        // sets given so far, so it may stand for one that comes later in the text.
        if (set < 0 && !Int(w[1], 0, 1000, &set)) return Error("no set \"" + w[1] + "\"");
        float time;
        if (!Float(w[2], &time) || !Int(w[3], 0, 0xFFFFFFFFll, &code)) return false;
        if (w.size() > 4 && !Int(w[4], 0, 0xFFFFFFFFll, &param)) return false;
        std::vector<std::vector<ModelEvent>>& events = d_.type.events;
        // Lists for skipped numbers are made empty: a first event for set 3 makes four lists, and
        // FillEventKeys passes over 0 to 2.
        if (events.size() <= static_cast<size_t>(set)) events.resize(static_cast<size_t>(set) + 1);
        events[static_cast<size_t>(set)].push_back(
            {time, static_cast<uint32_t>(code), static_cast<uint32_t>(param)});
        return true;
    }

    static constexpr size_t kIncludeDepth = 8;
    std::string folder_;
    std::vector<std::string> includes_;  // the files being included, outermost first
    ModelDescription& d_;
    std::vector<std::string> textureNames_;
    int line_ = 0;            // the line of the statement in hand
    int firstFrameLine_ = 0;  // the line of the first "frame"
};

}  // namespace

bool ParseModelDescription(const std::string& text, const std::string& folder, ModelDescription* out,
                           std::string* error) {
    *out = ModelDescription{};
    // The parser writes straight into out, which was reset above, so nothing of an earlier model
    // remains.
    DescriptionParser p(folder, out);
    auto statement = [&p](const std::vector<std::string>& w, int line, std::string* why) {
        if (p.Statement(w, line)) return true;
        *why = p.why;
        return false;
    };
    if (!ForEachStatement(text, statement, error)) return false;
    // Finish has to wait until the whole text is read, since a later statement may still give the
    // top frame or a missing key.
    if (p.Finish()) return true;
    *error = p.why;
    return false;
}

bool ReadModelDescription(const std::string& path, ModelDescription* out, std::string* error) {
    // Adds the output object to the text and folder that ReadSourceFile hands over.
    auto parse = [out](const std::string& text, const std::string& folder, std::string* e) {
        return ParseModelDescription(text, folder, out, e);
    };
    return ReadSourceFile(path, parse, error);
}

// QFrame::LoadOX: builds a model under a model type's root frame from an object file.
#include "objects/ox_reader.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "objects/frame.h"
#include "objects/mapped_file.h"
#include "objects/mesh.h"
#include "platform/surface_util.h"
#include "platform/texture_man.h"
#include "shell/log.h"

// Reads the object file strictly from front to back: header, textures, frames with their base
// tracks and meshes, animation sets, trailer. The order matters because a mesh names its texture
// by index into the tables on the root, and a set stores one track per frame in block order. A
// failing step leaves its code in g_oxLoadStep and returns 0, which ends the load at once; a full
// load leaves 0 there. The reader does not take back what earlier steps have already attached to
// the root.
LONG g_oxLoadStep = 0;

namespace {

// Sizes in the file, used to check a count against the bytes that remain: a key is a u32 and nine
// floats (4 + 9 x 4 = 40), a vertex eight floats, a face three u16 indices.
constexpr DWORD kKeySize = 40;
constexpr DWORD kVertexSize = 32;
constexpr DWORD kFaceSize = 6;
constexpr WORD kNoTexture = 0xFFFF;
constexpr const char* kMagic = "VOVOVO01.00";
constexpr const char* kPathMarker = "HAS_TEX_PATHS";
// The 13 characters and the terminator; the comparison covers only the characters, the skip covers
// both.
constexpr DWORD kPathMarkerSize = 14;

// One key in the file's field order, with the Y rotation before X. The number becomes the key's
// time on the track.
struct Key {
    DWORD number;
    float t[3];
    float rotY, rotX, rotZ;
    float s[3];
};

class OxReader {
public:
    OxReader(QFrame& root, QFile& file) : root_(root), f_(file) {}

    // LinkTree has to wait for the last frame, since a frame may name a parent that comes later in
    // the file. The track index is built last, when the base tracks and the set tracks are all in
    // place.
    int Load() {
        if (!Header() || !Textures() || !Frames()) return 0;
        LinkTree();
        if (!Sets() || !Trailer()) return 0;
        QFrame* top = root_.TopFrame();
        if (!top) return Fail(OX_NO_TOP_FRAME);
        if (top->BuildTrackIndex() != 1) return Fail(OX_TRACK_INDEX);
        g_oxLoadStep = 0;
        return 1;
    }

private:
    int Fail(LONG step) {
        g_oxLoadStep = step;
        return 0;
    }

    // Fails with `step` unless `count` items of `size` bytes lie before the end of the file.
    bool Fits(uint64_t count, DWORD size) const { return count * size <= f_.Remaining(); }

    int Header() {
        char text[kResourceStringSize];
        // A string that fails to read with bytes still left counts as a wrong magic; at the end of
        // the file it counts as a failed read.
        if (f_.ReadString(text, sizeof text) != 0) return Fail(f_.Remaining() ? OX_MAGIC : OX_MAGIC_READ);
        if (stricmp(text, kMagic) != 0) return Fail(OX_MAGIC);
        if (f_.ReadString(text, sizeof text) != 0) return Fail(OX_SECOND_STRING);
        DWORD word;
        // Read only to move past it, as is the string before it.
        if (f_.ReadU32(&word) != 0) return Fail(OX_HEADER_WORD);
        if (f_.ReadU16(&texCount_) != 0) return Fail(OX_TEXTURE_COUNT);
        if (texCount_ > kOxMaxTextures) return Fail(OX_TOO_MANY_TEXTURES);
        char marker[kPathMarkerSize];
        // The marker is optional, so it is peeked at and skipped only when found; otherwise the
        // same bytes are read as the data that follows.
        if (f_.Peek(marker, sizeof marker) != 0) return Fail(OX_PATH_MARKER);
        hasPaths_ = strnicmp(marker, kPathMarker, std::strlen(kPathMarker)) == 0;
        if (hasPaths_) f_.Seek(kPathMarkerSize, 1);
        return 1;
    }

    int Textures() {
        // One empty string per texture even when the file has no paths, so that paths_ can be
        // indexed by any valid texture number.
        paths_.assign(texCount_, std::string());
        if (texCount_ == 0) return 1;
        // The trailing () zeroes the tables: a texture without pixels keeps null entries.
        root_.ppTextures = new (std::nothrow) IDirect3DTexture2*[texCount_]();
        root_.ppSurfaces = new (std::nothrow) IDirectDrawSurface4*[texCount_]();
        root_.pTexWords = new (std::nothrow) DWORD[texCount_]();
        if (!root_.ppTextures || !root_.ppSurfaces || !root_.pTexWords) return Fail(OX_TEXTURE_TABLES);
        root_.nTextures = texCount_;
        for (WORD i = 0; i < texCount_; ++i)
            if (!Texture(i)) return 0;
        return 1;
    }

    int Texture(WORD i) {
        QTexEntry found{};
        bool shared = false;
        if (hasPaths_) {
            char path[kOxPathSize];
            if (f_.ReadString(path, sizeof path) != 0) return Fail(OX_TEXTURE_PATH);
            paths_[i] = path;
            // A path the texture manager already knows reuses its texture; the file still holds
            // the size and pixels, which must be stepped over.
            shared = textureMan.Find(path, &found) == 1;
        }
        WORD w, h;
        if (f_.ReadU16(&w) != 0) return Fail(OX_TEXTURE_WIDTH);
        if (f_.ReadU16(&h) != 0) return Fail(OX_TEXTURE_HEIGHT);
        if (shared) {
            // Three bytes per pixel, so 256 x 128 skips 98304 bytes. The product is taken in 64
            // bits because two u16 sizes times 3 can exceed 32, and Fits is asked before the seek.
            if (w != 0 &&
                (!Fits(uint64_t{w} * h, 3) || f_.Seek(static_cast<LONG>(uint64_t{w} * h * 3), 1) != 0))
                return Fail(OX_SHARED_PIXELS);
            SetEntry(i, found);
            return 1;
        }
        // Width 0 means no pixels follow; the slot stays null and nothing is added to the manager.
        if (w == 0) return 1;
        // Case-sensitive, and false for a texture without a path. Mesh applies the same test to
        // choose the drawing flag, so the two must stay in step.
        const bool alpha = paths_[i].find("ALPHA") != std::string::npos;
        QTexEntry e{};
        if (LoadTexture(&e.texture, &e.surface, &e.word, &f_, w, h, 2, 0, 0,
                        alpha ? TEXALPHA_DARK_RAMP : TEXALPHA_NONE) != 1)
            return Fail(OX_LOAD_TEXTURE);
        if (alpha) Log("FOUND ALPHA TEX");
        // The top left pixel gives the transparent colour; equal low and high values key exactly
        // that one colour.
        DWORD key = SurfGetPixel(e.surface, 0, 0);
        DDCOLORKEY ck = {key, key};
        e.surface->SetColorKey(DDCKEY_SRCBLT, &ck);
        e.name = paths_[i].empty() ? nullptr : paths_[i].data();
        // Until Add succeeds the texture and surface belong to this function, which must release
        // them on refusal.
        if (textureMan.Add(e) != 1) {
            if (e.texture) e.texture->Release();
            e.surface->Release();
            return Fail(OX_TEXTURE_ADD);
        }
        SetEntry(i, e);
        return 1;
    }

    void SetEntry(WORD i, const QTexEntry& e) {
        root_.ppTextures[i] = e.texture;
        root_.ppSurfaces[i] = e.surface;
        root_.pTexWords[i] = e.word;
    }

    // The caller passes the step code, so that a bad base key and a bad set key are told apart.
    int ReadKey(Key* k, LONG step) {
        if (f_.ReadU32(&k->number) != 0) return Fail(step);
        float* fields[] = {&k->t[0], &k->t[1], &k->t[2], &k->rotY, &k->rotX,
                           &k->rotZ, &k->s[0], &k->s[1], &k->s[2]};
        for (float* v : fields)
            if (f_.ReadF32(v) != 0) return Fail(step);
        return 1;
    }

    // Reorders the file's fields: scale first, then translation, then the rotations as X, Y, Z.
    static void AddKey(QAnimTrack& t, const Key& k, float time) {
        t.AddKey(time, k.s[0], k.s[1], k.s[2], k.t[0], k.t[1], k.t[2], k.rotX, k.rotY, k.rotZ);
    }

    int Frames() {
        LONG n;
        if (f_.ReadI32(&n) != 0) return Fail(OX_FRAME_COUNT);
        if (n < 0 || n > kOxMaxFrames) return Fail(OX_BAD_FRAME_COUNT);
        if (n == 0) return 1;
        // All frames live in this one array and the tree links point into it, so it must not be
        // moved or resized.
        root_.pFrameBlock = new (std::nothrow) QFrame[n];
        if (!root_.pFrameBlock) return Fail(OX_FRAME_BLOCK);
        root_.nFrameBlock = static_cast<DWORD>(n);
        for (LONG i = 0; i < n; ++i)
            if (!Frame(root_.pFrameBlock[i], i)) return 0;
        return 1;
    }

    int Frame(QFrame& fr, LONG index) {
        fr.Init();
        char name[kOxFrameNameSize];
        if (f_.ReadString(name, sizeof name) != 0) return Fail(OX_FRAME_NAME);
        fr.SetName(name);  // a frame without its name still loads
        DWORD word;
        if (f_.ReadU32(&word) != 0) return Fail(OX_FRAME_WORD1);
        if (f_.ReadU32(&word) != 0) return Fail(OX_FRAME_WORD2);
        if (f_.ReadU32(&fr.frameId) != 0) return Fail(OX_FRAME_ID);
        // Id 0 is refused because a parent number of 0 means no parent.
        if (fr.frameId < 1 || fr.frameId > static_cast<DWORD>(kOxMaxFrames)) return Fail(OX_BAD_FRAME_ID);
        // LinkTree finds parents by id, so a repeated id would give a child two candidates.
        // Comparing with the earlier frames is enough, as each later frame makes the same check.
        for (LONG j = 0; j < index; ++j)
            if (root_.pFrameBlock[j].frameId == fr.frameId) return Fail(OX_DUPLICATE_FRAME_ID);
        if (f_.ReadU32(&fr.parentId) != 0) return Fail(OX_PARENT_ID);
        D3DVECTOR pivot;
        if (f_.ReadF32(&pivot.x) != 0 || f_.ReadF32(&pivot.y) != 0 || f_.ReadF32(&pivot.z) != 0)
            return Fail(OX_PIVOT);
        fr.SetPivot(&pivot);
        if (!BaseTrack(fr)) return 0;
        LONG meshes;
        if (f_.ReadI32(&meshes) != 0) return Fail(OX_MESH_COUNT);
        if (meshes < 0) return Fail(OX_BAD_MESH_COUNT);
        for (LONG m = 0; m < meshes; ++m)
            if (!Mesh(fr)) return 0;
        return 1;
    }

    int BaseTrack(QFrame& fr) {
        std::unique_ptr<QAnimTrack> t(new (std::nothrow) QAnimTrack);
        if (!t) return Fail(OX_BASE_TRACK);
        t->Init();
        t->SetName("AS_BASE");
        LONG n;
        if (f_.ReadI32(&n) != 0) return Fail(OX_BASE_KEY_COUNT);
        if (n < 0 || n > kOxMaxBaseKeys) return Fail(OX_BAD_BASE_KEY_COUNT);
        if (!Fits(static_cast<uint64_t>(n), kKeySize)) return Fail(OX_BASE_KEY);
        if (t->AllocKeys(static_cast<DWORD>(n) + 1) != 1) return Fail(OX_BASE_KEYS_ALLOC);
        // The extra key repeats the last one a key number later; without keys it is the identity.
        Key last = {0, {0, 0, 0}, 0, 0, 0, {1, 1, 1}};
        // Starting at -1 puts the single key of an empty track at time 0. Keys numbered 0 and 10
        // get their extra key at 11.
        float lastTime = -1.0f;
        for (LONG i = 0; i < n; ++i) {
            // Reads into `last` so that it still holds the final key after the loop.
            if (!ReadKey(&last, OX_BASE_KEY)) return 0;
            lastTime = static_cast<float>(last.number);
            AddKey(*t, last, lastTime);
        }
        AddKey(*t, last, lastTime + 1.0f);
        fr.AddTrack(t.release(), TRACK_LOOP);
        return 1;
    }

    // Everything is built in local owners and handed to the frame on the last step, so a failure
    // on the way frees the mesh and leaves the frame without it.
    int Mesh(QFrame& fr) {
        char name[kOxMeshNameSize];
        if (f_.ReadString(name, sizeof name) != 0) return Fail(OX_MESH_NAME);
        float r, g, b, alpha;
        DWORD word;
        if (f_.ReadF32(&r) != 0) return Fail(OX_MESH_RED);
        if (f_.ReadF32(&g) != 0) return Fail(OX_MESH_GREEN);
        if (f_.ReadF32(&b) != 0) return Fail(OX_MESH_BLUE);
        if (f_.ReadU32(&word) != 0) return Fail(OX_MESH_WORD);
        if (f_.ReadF32(&alpha) != 0) return Fail(OX_MESH_ALPHA);
        WORD tex;
        if (f_.ReadU16(&tex) != 0) return Fail(OX_TEXTURE_INDEX);
        if (tex != kNoTexture && tex >= texCount_) return Fail(OX_BAD_TEXTURE_INDEX);

        DWORD nv, nf;
        if (f_.ReadU32(&nv) != 0) return Fail(OX_VERTEX_COUNT);
        // Checked before the allocation, so a damaged count cannot ask for more vertices than the
        // file could hold.
        if (!Fits(nv, kVertexSize)) return Fail(OX_VERTICES);
        std::unique_ptr<OxVertex[]> verts(new (std::nothrow) OxVertex[nv ? nv : 1]);
        if (!verts) return Fail(OX_VERTEX_ALLOC);
        for (DWORD i = 0; i < nv; ++i) {
            OxVertex& v = verts[i];
            float* fields[] = {&v.pos.x,    &v.pos.y,    &v.pos.z, &v.normal.x,
                               &v.normal.y, &v.normal.z, &v.u,     &v.v};
            for (float* p : fields)
                if (f_.ReadF32(p) != 0) return Fail(OX_VERTICES);
        }
        if (f_.ReadU32(&nf) != 0) return Fail(OX_FACE_COUNT);
        if (!Fits(nf, kFaceSize)) return Fail(OX_FACES);
        std::unique_ptr<WORD[]> faces(new (std::nothrow) WORD[nf ? uint64_t{nf} * 3 : 1]);
        if (!faces) return Fail(OX_FACE_ALLOC);
        for (uint64_t i = 0; i < uint64_t{nf} * 3; ++i) {
            if (f_.ReadU16(&faces[i]) != 0) return Fail(OX_FACES);
            // With no vertices any face fails here.
            if (faces[i] >= nv) return Fail(OX_BAD_FACE_INDEX);
        }

        std::unique_ptr<QMesh> mesh(new (std::nothrow) QMesh);
        if (!mesh) return Fail(OX_MESH_ALLOC);
        mesh->Init();
        mesh->name = QResource::CopyString(name);
        if (!mesh->name) return Fail(OX_MESH_NAME_COPY);
        // Upper case comes before the flags, which are taken from the name.
        strupr(mesh->name);
        mesh->SetFlagsFromName();
        mesh->SetColor(r, g, b, 128);
        // The file's alpha only selects a flag: 0.5 gives MESH_OWN_ALPHA, 1.0 gives
        // MESH_HIGH_ALPHA, and 0 or less gives neither. Flags already set from the name are kept.
        if (alpha > 0 && alpha <= 0.9f)
            mesh->meshFlags |= MESH_OWN_ALPHA;
        else if (alpha > 0.9f)
            mesh->meshFlags |= MESH_HIGH_ALPHA;
        if (tex != kNoTexture && paths_[tex].find("ALPHA") != std::string::npos) {
            mesh->meshFlags |= MESH_ALPHA_TEXTURE;
            // White replaces the colour read from the file.
            mesh->meshColor = 0xFFFFFFFF;
            char line[kOxPathSize + 16];
            std::snprintf(line, sizeof line, "ALPHA - %s", paths_[tex].c_str());
            Log(line);
        }
        if (mesh->SetGeometry(verts.get(), nv, faces.get(), nf) != 1) return Fail(OX_GEOMETRY);
        if (mesh->ComputeFaceCentres() != 1) return Fail(OX_FACE_CENTRES);
        if (mesh->ComputeFaceNormals() != 1) return Fail(OX_FACE_NORMALS);
        mesh->ComputeBounds();
        if (tex != kNoTexture)
            mesh->SetTexture(root_.ppTextures[tex], root_.ppSurfaces[tex], 0);
        else
            mesh->SetTexture(nullptr, nullptr, 0);
        fr.AddMesh(mesh.release());
        return 1;
    }

    // The first frame with parent number 0 hangs under the root; every other frame under the
    // frame its parent number names, in file order. A frame whose parent is one of its own
    // descendants stays where it is, so the links never form a loop.
    void LinkTree() {
        QFrame* block = root_.pFrameBlock;
        const DWORD n = root_.nFrameBlock;
        for (DWORD i = 0; i < n; ++i)
            if (block[i].parentId == 0) {
                // Only the first such frame is linked; the loop below skips parent number 0, so
                // further ones stay outside the tree.
                root_.AddChild(&block[i]);
                break;
            }
        for (DWORD a = 0; a < n; ++a)
            for (DWORD b = 0; b < n; ++b) {
                QFrame& child = block[b];
                if (child.parentId == 0 || child.parentId != block[a].frameId) continue;
                // If frames 1 and 2 name each other and 1 comes first, 2 goes under 1, and 1 is
                // then refused under 2.
                if (!IsAncestor(&child, &block[a])) block[a].AddChild(&child);
            }
    }

    // The walk starts at `of` itself, so a frame that names itself as parent is refused too.
    static bool IsAncestor(const QFrame* f, const QFrame* of) {
        for (const QFrame* p = of; p; p = p->pParent)
            if (p == f) return true;
        return false;
    }

    int Sets() {
        LONG n;
        if (f_.ReadI32(&n) != 0) return Fail(OX_SET_COUNT);
        if (n < 0 || n > kOxMaxSets) return Fail(OX_BAD_SET_COUNT);
        for (LONG s = 0; s < n; ++s) {
            char name[kOxSetNameSize];
            if (f_.ReadString(name, sizeof name) != 0) return Fail(OX_SET_NAME);
            // The file gives no frame number with a track: 3 sets over 5 frames are 15 tracks,
            // read in block order.
            for (DWORD i = 0; i < root_.nFrameBlock; ++i)
                if (!SetTrack(root_.pFrameBlock[i], name)) return 0;
        }
        return 1;
    }

    int SetTrack(QFrame& fr, const char* setName) {
        std::unique_ptr<QAnimTrack> t(new (std::nothrow) QAnimTrack);
        if (!t) return Fail(OX_SET_TRACK);
        t->Init();
        t->SetName(setName);
        LONG n;
        if (f_.ReadI32(&n) != 0) return Fail(OX_SET_KEY_COUNT);
        // Unlike a base track, a set track must have at least one key, and it gets no extra key at
        // the end.
        if (n <= 0 || n > kOxMaxSetKeys) return Fail(OX_BAD_SET_KEY_COUNT);
        if (!Fits(static_cast<uint64_t>(n), kKeySize)) return Fail(OX_SET_KEY);
        if (t->AllocKeys(static_cast<DWORD>(n)) != 1) return Fail(OX_SET_KEYS_ALLOC);
        for (LONG i = 0; i < n; ++i) {
            Key k;
            if (!ReadKey(&k, OX_SET_KEY)) return 0;
            AddKey(*t, k, static_cast<float>(k.number));
        }
        fr.AddTrack(t.release(), TRACK_LOOP);
        return 1;
    }

    // The strings are read and dropped, but a trailer cut short still fails the load. The count
    // needs no limit, since the loop stops at the first read that fails.
    int Trailer() {
        char text[kOxTrailerStringSize];
        if (f_.ReadString(text, sizeof text) != 0) return Fail(OX_TRAILER_STRING);
        DWORD n;
        if (f_.ReadU32(&n) != 0) return Fail(OX_TRAILER_COUNT);
        for (DWORD i = 0; i < n; ++i)
            if (f_.ReadString(text, sizeof text) != 0) return Fail(OX_TRAILER_STRINGS);
        return 1;
    }

    QFrame& root_;
    QFile& f_;
    WORD texCount_ = 0;
    bool hasPaths_ = false;
    std::vector<std::string> paths_;  // every texture's path until the meshes are read
};

}  // namespace

int QFrame::LoadOX(QFile* file) {
    if (!file) {
        // A null file reports the same step as a magic that could not be read.
        g_oxLoadStep = OX_MAGIC_READ;
        return 0;
    }
    OxReader reader(*this, *file);
    return reader.Load();
}

// The object-file tests' fixture: a texture device, a root frame and a mapped file, with a
// sample model of two frames, two animation sets and one texture.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/testkit/testkit.h"
#include "objects/frame.h"
#include "objects/mapped_file.h"
#include "objects/mesh.h"
#include "objects/ox_reader.h"
#include "tools/mrxdata/texture_device.h"
#include "tools/writers/ox_writer.h"
#include "tools/writers/primitives.h"

inline OxKey Key(uint32_t number, float x = 0, float s = 1) {
    OxKey k;
    k.number = number;
    k.pos[0] = x;
    k.scale[0] = k.scale[1] = k.scale[2] = s;
    return k;
}

// A frame of one base key (key 0).
inline OxFrame FrameOf(const char* name, uint32_t id, uint32_t parent) {
    OxFrame f;
    f.name = name;
    f.id = id;
    f.parent = parent;
    f.baseKeys = {Key(0)};
    return f;
}

inline OxTexture Texture(const std::string& path, uint16_t w, uint16_t h, char fill) {
    return {path, w, h, std::string(static_cast<size_t>(w) * h * 3, fill)};
}

// Two frames, the second under the first; two animation sets; one texture.
inline OxModel Sample() {
    OxModel m;
    m.textures.push_back(Texture("tex/hull.bmp", 2, 2, '\x40'));
    OxFrame body;
    body.name = "Body";
    body.id = 1;
    body.pivot[1] = 2.5f;
    body.baseKeys = {Key(0), Key(1, 1), Key(2, 2, 3)};
    OxMesh hull = BoxMesh("Hull", {2, 1, 2});
    hull.texture = 0;
    hull.color[0] = 1;
    hull.color[1] = 0.5f;
    hull.color[2] = 0;
    body.meshes = {hull, QuadMesh("deck", 1, 1)};
    OxFrame turret;
    turret.name = "Turret";
    turret.id = 2;
    turret.parent = 1;
    turret.baseKeys = {Key(0)};
    turret.meshes = {SphereMesh("dome", 0.5f, 3, 4)};
    m.frames = {body, turret};
    m.sets = {{"AS_WALK", {{Key(0), Key(10)}, {Key(0)}}}, {"AS_DIE", {{Key(0)}, {Key(0), Key(5), Key(9)}}}};
    m.trailer = "made by tests";
    m.trailerStrings = {"one", "two"};
    return m;
}

inline std::vector<QMesh*> Meshes(const QFrame& f) {
    std::vector<QMesh*> out;
    for (QMesh* m = f.pMeshes; m; m = m->pNext)
        out.push_back(m);
    return out;
}

inline std::vector<QFrame*> Children(const QFrame& f) {
    std::vector<QFrame*> out;
    for (QFrame* c = f.pChild; c; c = c->pSibling)
        out.push_back(c);
    return out;
}

struct OxReader : ::testing::Test {
    host::testkit::Harness h;
    TextureDevice tex;
    QFile file;
    QFrame root;

    void SetUp() override { root.Init(); }
    void TearDown() override {
        root.Unload();
        file.Close();
    }

    // Writes the bytes and reads them into `into` (the root by default); the reader's result.
    int Load(const std::string& bytes, QFrame* into = nullptr) {
        file.Close();
        h.WriteFile("model.ox", bytes);
        if (file.OpenMapped(h.Path("model.ox").c_str()) != 0) return -1;
        QFrame* r = into ? into : &root;
        r->Unload();
        r->Init();
        return r->LoadOX(&file);
    }
    int Load(const OxModel& m, QFrame* into = nullptr) { return Load(WriteOx(m), into); }

    std::vector<std::string> LogTexts() const {
        std::vector<std::string> texts;
        for (auto& line : host::testkit::SplitLines(h.ReadFile("MRXLOG.TXT")))
            texts.push_back(line.substr(20, line.size() - 21));
        return texts;
    }
};

/*
 * Turns a model held in memory into the bytes of an object file. WriteOx walks the model once from
 * top to bottom and appends each field to one ByteWriter, with helpers for the parts that repeat.
 * The counts come from the lists' actual sizes, and the content is not checked.
 */
#include "tools/writers/ox_writer.h"

#include "tools/writers/byte_writer.h"

namespace {

void Key(ByteWriter& w, const OxKey& k) {
    w.U32(k.number).F32(k.pos[0]).F32(k.pos[1]).F32(k.pos[2]);
    w.F32(k.rot[1]).F32(k.rot[0]).F32(k.rot[2]);
    w.F32(k.scale[0]).F32(k.scale[1]).F32(k.scale[2]);
}

void Keys(ByteWriter& w, const std::vector<OxKey>& keys) {
    w.I32(static_cast<int32_t>(keys.size()));
    for (const OxKey& k : keys)
        Key(w, k);
}

void Mesh(ByteWriter& w, const OxMesh& m) {
    w.Str(m.name).F32(m.color[0]).F32(m.color[1]).F32(m.color[2]).U32(m.word).F32(m.alpha).U16(m.texture);
    w.U32(static_cast<uint32_t>(m.verts.size()));
    for (const OxVertexRec& v : m.verts) {
        for (float c : v.pos)
            w.F32(c);
        for (float c : v.normal)
            w.F32(c);
        w.F32(v.u).F32(v.v);
    }
    // The count is in triangles while the loop writes single indices, so faces must hold whole
    // triples: 6 indices give a count of 2.
    w.U32(static_cast<uint32_t>(m.faces.size() / 3));
    for (uint16_t i : m.faces)
        w.U16(i);
}

}  // namespace

std::string WriteOxKey(const OxKey& key) {
    ByteWriter w;
    Key(w, key);
    return w.Bytes();
}

std::string WriteOx(const OxModel& m) {
    ByteWriter w;
    w.Str(m.magic).Str(m.second).U32(m.headerWord).U16(static_cast<uint16_t>(m.textures.size()));
    if (m.paths) w.Raw(kOxPathMarker).U8(m.markerByte);
    for (const OxTexture& t : m.textures) {
        if (m.paths) w.Str(t.path);
        w.U16(t.width).U16(t.height);
        // A zero width leaves out the pixels even when bgr holds some.
        if (t.width) w.Raw(t.bgr);
    }
    w.I32(static_cast<int32_t>(m.frames.size()));
    for (const OxFrame& f : m.frames) {
        w.Str(f.name).U32(f.words[0]).U32(f.words[1]).U32(f.id).U32(f.parent);
        w.F32(f.pivot[0]).F32(f.pivot[1]).F32(f.pivot[2]);
        Keys(w, f.baseKeys);
        w.I32(static_cast<int32_t>(f.meshes.size()));
        for (const OxMesh& mesh : f.meshes)
            Mesh(w, mesh);
    }
    w.I32(static_cast<int32_t>(m.sets.size()));
    for (const OxSet& s : m.sets) {
        w.Str(s.name);
        // No track count is written: the layout has one track per frame, so tracks must be as long
        // as m.frames.
        for (const std::vector<OxKey>& track : s.tracks)
            Keys(w, track);
    }
    w.Str(m.trailer).U32(static_cast<uint32_t>(m.trailerStrings.size()));
    for (const std::string& s : m.trailerStrings)
        w.Str(s);
    return w.Bytes();
}

#include "levels/rforce.h"

#include "objects/raw_stream.h"

QRForceBlock g_rforce[kMaxRForceBlocks];
DWORD g_nRForce;

void RFORCE_Update() {
    Trace("RFORCE_Update()");
}

namespace {

template <typename Stream>
bool Name(Stream& s, char (&name)[kRForceNameSize]) {
    return s.Bytes(reinterpret_cast<BYTE*>(name), kRForceNameSize);
}

template <typename Stream>
bool EntryFields(QRForceEntry& e, Stream& s) {
    if (!Name(s, e.typeName) || !Name(s, e.unitName) || !s.I32(e.count)) return false;
    for (auto& proj : e.projNames)
        if (!Name(s, proj)) return false;
    return s.I32(e.hitPoints) && s.I32(e.armour) && s.F32(e.vision) && s.F32(e.speed);
}

template <typename Stream>
bool BlockFields(QRForceBlock& b, Stream& s) {
    if (!s.U32(b.repeat) || !s.U32(b.nEntries)) return false;
    for (QRForceEntry& e : b.entries)
        if (!EntryFields(e, s)) return false;
    return s.F32(b.interval) && s.F32(b.time) && s.Vec(b.pos) && s.U32(b.state) && s.I32(b.player) &&
           s.I32(b.colour);
}

}  // namespace

int RFORCE_Save(host::FILE* f) {
    RawWriter w(f);
    if (!w.U32(g_nRForce)) return 0;
    for (QRForceBlock& b : g_rforce)
        if (!BlockFields(b, w)) return 0;
    return 1;
}

int RFORCE_Load(host::FILE* f) {
    RawReader r(f);
    // The countdown and the spawning walk the counted blocks and entries: more than the arrays
    // hold is a damaged block.
    if (!r.U32(g_nRForce) || g_nRForce > kMaxRForceBlocks) return 0;
    for (DWORD i = 0; i < kMaxRForceBlocks; ++i) {
        QRForceBlock& b = g_rforce[i];
        if (!BlockFields(b, r)) return 0;
        if (i < g_nRForce && b.nEntries > kMaxRForceEntries) return 0;
    }
    return 1;
}

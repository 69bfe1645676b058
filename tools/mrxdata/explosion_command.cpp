// "mrxdata explosion": an explosion type of an archive, loaded with the game's own reader (its
// model on the tools' texture device, its sound on the host's DirectSound object).
#include <cstdio>
#include <memory>
#include <string>

#include "objects/archive.h"
#include "tools/mrxdata/commands.h"
#include "tools/mrxdata/reader_checks.h"
#include "world/explosion.h"

namespace {

// An id and the name of its resource: 50 "DAFireball", 0 for none, or 51 (missing).
std::string Named(QKdfArchive& archive, DWORD id) {
    if (id == 0) return "none";
    char name[kResourceStringSize];
    if (!archive.NameOfId(static_cast<LONG>(id), name, sizeof name)) return std::to_string(id) + " (missing)";
    return std::to_string(id) + " \"" + name + "\"";
}

}  // namespace

int RunExplosionCommand(const std::string& base, const std::string& name, std::ostream& out, std::ostream& err) {
    ReaderDevices devices;
    auto archive = std::make_unique<QKdfArchive>();
    if (!archive->Open(base.c_str())) {
        err << "mrxdata explosion: " << archive->LastError() << "\n";
        return 1;
    }
    const LONG id = archive->FindId(name.c_str(), KIND_EXPLOSION);
    auto* x = id ? dynamic_cast<QExplosionType*>(archive->LoadRecord(id, 1, KIND_EXPLOSION).object) : nullptr;
    if (!x) {
        err << "mrxdata explosion: " << base << ": "
            << (id ? "the explosion \"" + name + "\" does not load" : "no explosion \"" + name + "\"") << "\n";
        archive->Reset();
        return 1;
    }
    char numbers[400];
    std::snprintf(numbers, sizeof numbers,
                  "damage %d, damage radius %d, spread %d, kinds %u and %u, %u waves; lifetime %g s, radius %g, "
                  "air speed %g",
                  x->Damage(), x->DamageRadius(), x->DamageSpread(), x->kindA, x->kindB, x->waves, x->lifetime,
                  x->radius, x->speedAir);
    char head[kResourceStringSize + 64];
    std::snprintf(head, sizeof head, "explosion \"%s\" (id %d): xFlags 0x%X, ", x->name, id, x->xFlags);
    const std::string da = Named(*archive, x->daId), sound = Named(*archive, x->soundId);
    out << head << "DA " << da << ", sound " << sound << ", " << numbers << "\n";
    archive->Reset();
    return 0;
}

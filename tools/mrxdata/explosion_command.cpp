// "mrxdata explosion": an explosion type of an archive, loaded with the game's own reader (its
// model on the tools' texture device, its sound on the host's DirectSound object).
#include <cstdio>
#include <memory>
#include <string>

#include "objects/archive.h"
#include "tools/mrxdata/commands.h"
#include "tools/mrxdata/named_lookup.h"
#include "tools/mrxdata/reader_checks.h"
#include "world/explosion.h"

int RunExplosionCommand(const std::string& base, const std::string& name, std::ostream& out, std::ostream& err) {
    ReaderDevices devices;
    auto archive = std::make_unique<QKdfArchive>();
    LONG id = 0;
    auto* x = dynamic_cast<QExplosionType*>(
        LoadNamedResource(*archive, base, name, KIND_EXPLOSION, "explosion", "explosion", &id, err));
    if (!x) return 1;
    char numbers[400];
    std::snprintf(numbers, sizeof numbers,
                  "damage %d, damage radius %d, spread %d, kinds %u and %u, %u waves; lifetime %g s, radius %g, "
                  "air speed %g",
                  x->Damage(), x->DamageRadius(), x->DamageSpread(), x->kindA, x->kindB, x->waves, x->lifetime,
                  x->radius, x->speedAir);
    char head[kResourceStringSize + 64];
    std::snprintf(head, sizeof head, "explosion \"%s\" (id %d): xFlags 0x%X, ", x->name, id, x->xFlags);
    const std::string da = NamedId(*archive, x->daId), sound = NamedId(*archive, x->soundId);
    out << head << "DA " << da << ", sound " << sound << ", " << numbers << "\n";
    archive->Reset();
    return 0;
}

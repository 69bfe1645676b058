// "mrxdata projectile" and "mrxdata weapon": a projectile or weapon type of an archive, loaded with
// the game's own reader (models on the tools' texture device, sounds on the host's DirectSound
// object), with the resources its ids name.
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "objects/archive.h"
#include "tools/mrxdata/commands.h"
#include "tools/mrxdata/named_lookup.h"
#include "tools/mrxdata/reader_checks.h"
#include "units/projectile.h"
#include "units/weapon.h"

namespace {

// The name of the flight routine a type chose.
const char* RoutineName(ProjMoveFn fn) {
    // The type's routine is told by comparing function addresses, so a pointer that matches none
    // of the five, null included, comes out as "none".
    if (fn == PROJ_MoveInstant) return "PROJ_MoveInstant (instant hit)";
    if (fn == PROJ_MoveBounce) return "PROJ_MoveBounce (lobbed, bouncing)";
    if (fn == PROJ_MoveArc) return "PROJ_MoveArc (arcing)";
    if (fn == PROJ_MoveBeam) return "PROJ_MoveBeam (beam)";
    if (fn == PROJ_MoveDefault) return "PROJ_MoveDefault (default)";
    return "none";
}

void ShowProjectile(QKdfArchive& a, const QProjectileType& p, LONG id, std::ostream& out) {
    // One buffer serves each formatted line in turn. Its extra 200 characters are for the words
    // around the name, and snprintf cuts a longer line instead of running past the end.
    char line[kResourceStringSize + 200];
    // A null name is shown as an empty one, since %s must not be given a null pointer.
    std::snprintf(line, sizeof line, "projectile \"%s\" (id %d): flags 0x%X, routine %s", p.name ? p.name : "",
                  static_cast<int>(id), static_cast<unsigned>(p.prjFlags), RoutineName(p.moveFn));
    out << line << "\n";
    // The ids are looked up in the archive to give them names, so it must still be loaded while
    // these lines are written.
    out << "attached DA " << NamedId(a, p.attachedDAId) << ", hit explosion " << NamedId(a, p.hitExplosionId)
        << ", ground explosion " << NamedId(a, p.groundExplosionId) << "\n";
    out << "second sound " << NamedId(a, p.secondSoundId) << ", launch sound " << NamedId(a, p.launchSoundId)
        << ", smoke DA " << NamedId(a, p.smokeDAId) << ", cluster " << NamedId(a, p.clusterId) << "\n";
    std::snprintf(line, sizeof line,
                  "damage %d, damage radius %d, spread %d, range %d to %d, price %d, particle kinds %u and %u",
                  p.damage, p.damageRadius, p.damageSpread, p.minRange, p.maxRange, p.price, p.particleKindA,
                  p.particleKindB);
    out << line << "\n";
    std::snprintf(line, sizeof line,
                  "recharge %g s, reload %g s, acceleration %g, flight time %g s, homing delay %g s, ICBM time %g s",
                  p.rechargeTime, p.reloadTime, p.acceleration, p.flightTime, p.homingDelay, p.icbmTime);
    out << line << "\n";
    std::snprintf(line, sizeof line,
                  "smoke period %g s, offset %g; pitch %g degrees; bolts %d, jitter %g; cluster of %d at %g, cone %g "
                  "degrees",
                  p.smokePeriod, p.smokeOffset, p.pitchAngle, p.boltCount, p.boltJitter, p.clusterCount,
                  p.clusterDistance, p.clusterAngle);
    out << line << "\n";
    std::snprintf(line, sizeof line, "speed %g, radius %g, lifetime %g s, colour %g %g %g", p.speedAir, p.radius,
                  p.lifetime, p.vLightColor.x, p.vLightColor.y, p.vLightColor.z);
    out << line << "\n";
}

}  // namespace

int RunProjectileCommand(const std::string& base, const std::string& name, std::ostream& out, std::ostream& err) {
    // The devices are declared before the archive because locals go in reverse order: the loader
    // finds them in place, and the archive is destroyed before they are.
    ReaderDevices devices;
    auto archive = std::make_unique<QKdfArchive>();
    LONG id = 0;
    // The cast gives null both when nothing was loaded and when the resource is of another class,
    // so the one test below covers both. The lookup gets err for its own message; nothing more is
    // printed here.
    auto* p = dynamic_cast<QProjectileType*>(
        LoadNamedResource(*archive, base, name, KIND_PROJECTILE, "projectile", "projectile", &id, err));
    if (!p) return 1;
    ShowProjectile(*archive, *p, id, out);
    // Reset comes after the last use of p, which points at the loaded type.
    archive->Reset();
    return 0;
}

int RunWeaponCommand(const std::string& base, const std::string& name, std::ostream& out, std::ostream& err) {
    // The same order of declaration as in RunProjectileCommand, for the same reason: the devices
    // must outlive the archive.
    ReaderDevices devices;
    auto archive = std::make_unique<QKdfArchive>();
    LONG id = 0;
    auto* w =
        dynamic_cast<QWeaponType*>(LoadNamedResource(*archive, base, name, KIND_WEAPON, "weapon", "weapon", &id, err));
    if (!w) return 1;
    char line[kResourceStringSize + 80];
    std::snprintf(line, sizeof line, "weapon \"%s\" (id %d): wFlags 0x%X", w->name ? w->name : "",
                  static_cast<int>(id), static_cast<unsigned>(w->wFlags));
    out << line << "\n";
    // The first item is led in by a colon and the later ones by commas: two ids give "2
    // projectiles: A, B", one gives "1 projectile: A", and none gives "0 projectiles" with no
    // colon.
    out << w->nProjIds << (w->nProjIds == 1 ? " projectile" : " projectiles");
    for (LONG i = 0; i < w->nProjIds; ++i)
        out << (i ? ", " : ": ") << NamedId(*archive, w->projIds[i]);
    out << "\n";
    out << "default projectile " << NamedId(*archive, w->idDefaultProj) << "\n";
    archive->Reset();
    return 0;
}

// The TI type: its record after the model-type part, read field by field, and its release.
#include <cstdio>

#include "objects/archive.h"
#include "objects/mapped_file.h"
#include "shell/log.h"
#include "units/ti.h"

const char* g_tiLoadStep = "";

void QTIType::Release() {
    char line[kResourceStringSize + 32];
    std::snprintf(line, sizeof line, "Release TI : %s", name ? name : "");
    Log(line);
    tiFlags = 0;
    Q3DObject::Release();
}

// Only the flags are reset; the other fields keep their values until Load overwrites them.
int QTIType::Init() {
    if (Q3DObject::Init() != 1) return 0;
    tiFlags = 0;
    return 1;
}

// Fields are written straight into the type as they are read, so after a failure those before the
// failing one hold new values and the rest their old ones.
int QTIType::Load(KdfRecord& rec) {
    g_tiLoadStep = "model";
    if (Q3DObject::Load(rec) != 1) return 0;
    QFile& f = *rec.file;
    // Each read names its field first, so that a failure leaves the field it stopped at.
    auto u32 = [&f](const char* step, DWORD* v) { return (g_tiLoadStep = step, f.ReadU32(v) == 0); };
    // The comma operator records the step before the read starts and yields only the result of the
    // read.
    auto i32 = [&f](const char* step, LONG* v) { return (g_tiLoadStep = step, f.ReadI32(v) == 0); };
    auto f32 = [&f](const char* step, float* v) { return (g_tiLoadStep = step, f.ReadF32(v) == 0); };
    // The chain reads 19 words, 76 bytes, in file order and stops at the first failure, so no
    // later step overwrites the recorded name. Both halves of a pair share one name, so the
    // message cannot tell which half failed.
    const bool ok = u32("flags", &tiFlags) && f32("air speed", &tiSpeedAir) && f32("ground speed", &tiSpeedLand) &&
                    f32("water speed", &tiSpeedLiquid) && i32("armour", &tiArmour) &&
                    i32("attack range", &tiAttackRange[0]) && i32("attack range", &tiAttackRange[1]) &&
                    i32("attack damage", &tiAttackDamage[0]) && i32("attack damage", &tiAttackDamage[1]) &&
                    i32("attack variance", &tiAttackVar[0]) && i32("attack variance", &tiAttackVar[1]) &&
                    i32("endurance", &tiEndurance) && i32("hit points", &tiHitPoints) &&
                    f32("lifetime", &tiLifetime) && i32("strength", &tiStrength) && i32("vision", &tiVision) &&
                    i32("weight", &tiWeight) && u32("reserved", &tiReserved) && f32("period", &tiPeriod);
    if (!ok) return 0;
    g_tiLoadStep = "";
    return 1;
}

/*
 * Fills globals with three projectile type ids and two sounds, found by record name, so users need
 * no lookup of their own; GUTS_Init must run after the archive can be searched.
 */
#include "units/guts.h"

#include "objects/archive.h"
#include "platform/sound.h"

LONG g_idGuts;
LONG g_idIceGuts;
LONG g_idHotMetal;
QSound* g_sndBuildingExp;
QSound* g_sndProjDeflect;

int GUTS_Init() {
    Trace("GUTS_Init()");
    const struct {
        const char* name;
        LONG* id;
    } kTypes[] = {{"PRJSysGuts", &g_idGuts}, {"PRJSysIceGuts", &g_idIceGuts}, {"PRJSysHotMetal", &g_idHotMetal}};
    for (const auto& t : kTypes) {
        *t.id = g_kdf.FindId(t.name, KIND_PROJECTILE);
        // Ids found before the missing one stay set, and the sounds are not loaded.
        if (*t.id == 0) return 0;
    }
    g_sndBuildingExp = LoadOptionalResource<QSound>("SNDBuildingExp");
    g_sndProjDeflect = LoadOptionalResource<QSound>("SNDProjDeflect");
    return 1;
}

/*
 * Uncovers the local player's map around an object, spreading the work over the half-second ticks.
 */
#include "units/vision_reveal.h"

#include "objects/float_int.h"
#include "objects/game_obj.h"
#include "platform/sysinfo.h"
#include "shell/frame.h"
#include "ui/minimap.h"

void RevealOnTick(const QGameObj* obj, LONG radius) {
    if (!g_bHalfSecondTick || obj->iPlayer != g_sysInfo.localPlayer || g_bTestMode || obj->owner ||
        (obj->oFlags & OF_INACTIVE))
        return;
    // Pool index 7 leaves 1, so it reveals at counts 1, 5 and 9. At count 3 no index matches.
    if (obj->poolIndex % 3u != g_halfSecondCount % 4u) return;
    miniMapMan.Reveal(obj->iPlayer, radius, TruncToIntClamped(obj->vCentre.x), TruncToIntClamped(obj->vCentre.z));
}

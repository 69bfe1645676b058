#include "objects/proc_man.h"

QProcMan g_procMan;

DWORD QProcMan::SetPaused(DWORD flag) {
    Trace("SetPaused(%u)", flag);
    bPaused = flag;
    return bPaused;
}

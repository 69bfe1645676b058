#include "shell/lightning.h"

#include "host/api.h"

int LIGHTNING_Init() {
    Trace("LIGHTNING_Init()");
    return 1;
}

#include "shell/startup_sound.h"

void CreateSound() {}
void ReleaseSound() {}

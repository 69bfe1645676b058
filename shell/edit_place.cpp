#include "shell/edit_place.h"

DWORD g_bEditPlace;
QEditBrush g_editBrush;

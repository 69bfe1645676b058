// Drawing of placed DA effects: the current frame's square facing the camera, and its mirror
// image over water.
#include "world/da_obj.h"

void QDAObj::Draw() {}

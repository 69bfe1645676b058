// Everything the host offers the game. The game's sources include this one header and see the
// host's names as the platform's own names; names that the C library also has (rand, fopen,
// _exit) stay qualified with host:: where they are called.
#pragma once

#include "host/afxgdi.h"
#include "host/app.h"
#include "host/clock.h"
#include "host/core.h"
#include "host/crt.h"
#include "host/d3d.h"
#include "host/d3d_recorder.h"
#include "host/d3drm.h"
#include "host/d3dtypes.h"
#include "host/ddraw.h"
#include "host/dialogs.h"
#include "host/dinput.h"
#include "host/dsound.h"
#include "host/files.h"
#include "host/gdi.h"
#include "host/machine.h"
#include "host/machine_display.h"
#include "host/mm.h"
#include "host/pixels.h"
#include "host/profile.h"
#include "host/raster/rasterizer.h"
#include "host/raster/transform.h"
#include "host/window.h"

using namespace host;

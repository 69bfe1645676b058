// DirectDraw: the DirectDraw 4 object as far as the game uses it so far.
#pragma once

#include "host/core.h"

namespace host {

class IDirectDraw4 : public IUnknown {
public:
    // Makes the surface that the system draws its boxes on the visible one.
    virtual HRESULT FlipToGDISurface() = 0;
};

using LPDIRECTDRAW4 = IDirectDraw4*;

}  // namespace host

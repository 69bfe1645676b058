#include "objects/kinds.h"

#include "objects/archive.h"

// Each definition class enters its kind here as it joins the game, in the form
//     RegisterKdfKind(KIND_BITMAP, [] () -> QResource* { return new (std::nothrow) QBitmap; });
// Until then records of the kind load as "no resource".
void RegisterGameKinds() {}

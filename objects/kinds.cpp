#include "objects/kinds.h"

#include <new>

#include "objects/archive.h"
#include "units/static_type.h"

namespace {

template <typename T>
QResource* Make() {
    return new (std::nothrow) T;
}

}  // namespace

// Each definition class enters its kind here as it joins the game; until then records of the
// kind load as "no resource".
void RegisterGameKinds() {
    RegisterKdfKind(KIND_STATIC, Make<QStaticType>);
}

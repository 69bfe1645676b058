#include "tools/writers/definition_writer.h"

void WriteMenuPart(ByteWriter& out, const MenuFields& m) {
    out.U32(m.flags).U32(m.buttonId).F32(m.buildTime).U32(m.value2).Str(m.caption).Str(m.text2);
    for (int32_t c : m.cost)
        out.I32(c);
    for (int32_t y : m.yield)
        out.I32(y);
    out.U32(m.value3).U32(m.value4).U32(m.value5);
}

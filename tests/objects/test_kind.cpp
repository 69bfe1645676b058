/*
 * Reads a test record field by field, resolving its ids through the archive, and counts releases
 * and destructions in statics that the tests read. TestKinds swaps the class into the archive's
 * table for a scope; both ends clear the counters, because the whole program shares them.
 */
#include "tests/objects/test_kind.h"

#include <new>

#include "objects/kinds.h"

int TestDef::released = 0;
int TestDef::destroyed = 0;
LONG TestDef::failInitId = -1;

int TestDef::Init() {
    if (id == failInitId) return 0;
    return QResource::Init();
}

int TestDef::Load(KdfRecord& rec) {
    Trace("TestDef::Load(%d)", rec.id);
    if (QResource::Load(rec) != 1) return 0;
    QFile& f = *rec.file;
    DWORD refId;
    if (f.ReadU32(&value) != 0 || f.ReadU32(&refId) != 0) return 0;
    ref = LoadById(rec, static_cast<LONG>(refId));
    // The loop has no bound of its own and list has kMaxList places, so it relies on the limit
    // passed here.
    if (f.ReadCount(&listCount, 4, kMaxList) != 0) return 0;
    for (DWORD i = 0; i < listCount; ++i) {
        DWORD itemId;
        if (f.ReadU32(&itemId) != 0) return 0;
        list[i] = LoadRefById<TestDef>(rec, static_cast<LONG>(itemId));
    }
    return f.ReadU32(&tail) == 0 ? 1 : 0;
}

void TestDef::Release() {
    ++released;
    QResource::Release();
}

TestDef::~TestDef() {
    ++destroyed;
}

namespace {

void ClearCounters() {
    TestDef::released = 0;
    TestDef::destroyed = 0;
    TestDef::failInitId = -1;
}

}  // namespace

void RegisterTestKind() {
    RegisterKdfKind(TestDef::kKind, []() -> QResource* { return new (std::nothrow) TestDef; });
}

TestKinds::TestKinds() {
    ClearCounters();
    RegisterTestKind();
}

TestKinds::~TestKinds() {
    g_kdf.Reset();
    g_kdf.Close();
    RegisterGameKinds();
    // Cleared last, so that a release or destruction counted during Reset or Close does not reach
    // the next test.
    ClearCounters();
}

ByteWriter TestFields(DWORD value, LONG ref, const std::vector<LONG>& list, DWORD tail) {
    ByteWriter w;
    w.U32(value).I32(ref).U32(static_cast<uint32_t>(list.size()));
    for (LONG id : list)
        w.I32(id);
    w.U32(tail);
    return w;
}

bool OpenArchive(const KdfWriter& w, const std::string& base) {
    return w.Write(base) && g_kdf.Open(base.c_str()) == 1;
}

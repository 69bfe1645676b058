// A definition class of the tests' own, registered in the archive's table under the DA kind so
// that the archive can be tested before the game's kinds have their classes.
//
// Its fields after the name and the second string: u32 value; u32 id of any kind (loaded by
// id); u32 count and that many ids of its own kind (each checked for the kind); u32 tail.
#pragma once

#include <string>
#include <vector>

#include "objects/archive.h"
#include "tools/writers/byte_writer.h"
#include "tools/writers/kdf_writer.h"

class TestDef : public QResource {
public:
    static constexpr DWORD kKind = KIND_DA;
    static constexpr DWORD kMaxList = 8;

    int Init() override;
    int Load(KdfRecord& rec) override;
    void Release() override;
    ~TestDef() override;

    DWORD value = 0;
    QResource* ref = nullptr;
    DWORD listCount = 0;
    TestDef* list[kMaxList] = {};
    DWORD tail = 0;

    // What the tests watch.
    static int released;
    static int destroyed;
    static LONG failInitId;  // the id whose Init fails
};

// Registers TestDef for its kind, for good (the fuzz targets' table).
void RegisterTestKind();
// TestDef in the archive's table for its kind, for the length of a scope, with its counters at 0
// and no failing id. At the end the archive is reset and closed and the game's own classes are
// back in the table for every kind, so that the next test of the program finds the game's table.
class TestKinds {
public:
    TestKinds();
    ~TestKinds();
    TestKinds(const TestKinds&) = delete;
    TestKinds& operator=(const TestKinds&) = delete;
};
// The fields of a TestDef record.
ByteWriter TestFields(DWORD value, LONG ref = 0, const std::vector<LONG>& list = {}, DWORD tail = 0);
// Writes the archive as "<base>.DIX"/"<base>.KDF" in the working folder and opens it in g_kdf.
bool OpenArchive(const KdfWriter& w, const std::string& base = "test");

/*
 * Runs records and object files through the game's own readers and turns a refusal into a line of
 * text. ReaderDevices gives those readers an empty texture table and whichever devices are
 * lacking, and puts the old table back at the end. ReadArchiveBack holds one for a whole archive
 * and runs the checks attached to each record, while ReadObjectFileAt and ReadTerrainEntry make
 * their own. The checks that take a RecordPart make no devices, so their caller must hold them;
 * they seek in the archive's shared data file, so none may count on the position another left.
 */
#include "tools/mrxdata/reader_checks.h"

#include <cstdio>

#include "objects/archive.h"
#include "objects/frame.h"
#include "objects/mapped_file.h"
#include "objects/ox_reader.h"
#include "platform/sound.h"
#include "shell/startup_sound.h"
#include "tools/mrxdata/sound_device.h"
#include "tools/mrxdata/texture_device.h"
#include "tools/writers/file_out.h"
#include "tools/writers/kdf_writer.h"
#include "world/da.h"
#include "world/terrain.h"
#include "units/ti.h"

// The texture table set aside while the checks run: the pointer and its two sizes, not a copy of
// the entries.
struct ReaderDevices::SavedTextures {
    QTexEntry* table;
    LONG count;
    LONG capacity;
};

// The table is saved in the initialiser, before the body empties it without releasing anything. A
// device is made only where its global is null, so one already present, such as an outer
// ReaderDevices', is used and left alone.
ReaderDevices::ReaderDevices()
    : saved_(new SavedTextures{textureMan.table, textureMan.count, textureMan.capacity}) {
    textureMan.table = nullptr;
    textureMan.count = textureMan.capacity = 0;
    if (!g_pDD4) texture_ = std::make_unique<TextureDevice>();
    if (!g_pD3D) render_ = std::make_unique<RenderDevice>();
    if (!g_pDS) sound_ = std::make_unique<SoundDevice>();
}

ReaderDevices::~ReaderDevices() {
    sound_.reset();
    render_.reset();
    textureMan.Release();  // the checks' textures, before the device that made them goes
    texture_.reset();
    // The old table returns only after Release, which would otherwise free the saved textures
    // instead of the checks' own.
    textureMan.table = saved_->table;
    textureMan.count = saved_->count;
    textureMan.capacity = saved_->capacity;
}

// Reads from where the file stands, so the caller seeks first. The result is kept in ok so that
// the frame is unloaded after a failed read too.
bool ReadObjectFile(QFile& file, std::string* why) {
    QFrame root;
    root.Init();
    const bool ok = root.LoadOX(&file) == 1;
    root.Unload();
    if (ok) return true;
    *why = "the game's object-file reader stops at step " + std::to_string(g_oxLoadStep);
    if (g_oxLoadStep == OX_LOAD_TEXTURE) *why += " (texture error " + std::to_string(g_texLoadError) + ")";
    return false;
}

bool ReadObjectFileAt(const std::string& path, std::string* why) {
    ReaderDevices devices;
    QFile file;
    if (file.OpenMapped(path.c_str()) == 0) return ReadObjectFile(file, why);
    // A file that cannot be mapped is empty or cannot be opened: either way the reader gets no
    // first byte.
    *why = "the game's object-file reader stops at step " + std::to_string(OX_MAGIC_READ);
    return false;
}

bool ReadModelPart(const RecordPart& at, std::string* why) {
    QFile& data = at.archive->DataFile();
    if (data.Seek(static_cast<LONG>(at.part), 0) != 0) {
        *why = "the record ends before its object file";
        return false;
    }
    return ReadObjectFile(data, why);
}

namespace {

// The record of the part through the reader of the class T, on an object of its own.
template <typename T>
bool LoadRecordAs(const RecordPart& at) {
    QFile& data = at.archive->DataFile();
    T object;
    object.Init();
    KdfRecord rec{&object, &data, 0, at.id, at.archive};
    // The record starts with its four-byte kind, which the class reader does not expect: a record
    // at 1000 is loaded from 1004. Load is skipped when the seek fails, but Release still runs.
    const bool ok = data.Seek(static_cast<LONG>(at.record + 4), 0) == 0 && object.Load(rec) == 1;
    object.Release();
    return ok;
}

}  // namespace

bool ReadDAPart(const RecordPart& at, std::string* why) {
    if (LoadRecordAs<QDA>(at)) return true;
    *why = "the game's DA reader refuses the record";
    return false;
}

bool ReadSoundPart(const RecordPart& at, std::string* why) {
    // Tested first, so that a missing device is not reported as a bad record.
    if (!g_pDS)
        *why = "no DirectSound object to load the sound with";
    else if (LoadRecordAs<QSound>(at))
        return true;
    else
        *why = "the game's sound reader refuses the record";
    return false;
}

bool ReadWholeRecord(const RecordPart& at, std::string* why) {
    DWORD kind;
    QFile& data = at.archive->DataFile();
    if (data.Seek(static_cast<LONG>(at.record), 0) != 0 || data.ReadU32(&kind) != 0) {
        *why = "the record cannot be read";
        return false;
    }
    std::unique_ptr<QResource> probe(CreateKdfObject(kind));
    // A kind that CreateKdfObject makes nothing for has no reader to try, so it passes. The probe
    // object serves only this test.
    if (!probe) return true;
    // Cleared before the load so that a step named afterwards comes from this record and not an
    // earlier one.
    g_tiLoadStep = "";
    if (at.archive->LoadRecord(at.id, 1).ok == 1) return true;
    *why = std::string("the game's reader refuses the record (") + at.archive->LastError() + ")";
    // The TI reader names the field it stopped at.
    if (kind == KIND_TI && *g_tiLoadStep) *why += std::string(": the TI reader stops at the ") + g_tiLoadStep;
    g_tiLoadStep = "";
    return false;
}

bool ReadTerrainEntry(const std::string& near, const std::string& entry, std::string* why) {
    KdfWriter archive;
    // The entry is wrapped as the only record, id 1, of a small archive, since the reader takes
    // records from an archive on disk.
    archive.Add(1, KIND_TERRAIN, "TERRAIN", "", ByteWriter().Raw(entry));
    auto read = [](const std::string& base, std::string* reason) {
        ReaderDevices devices;
        QKdfArchive reader;
        const bool ok = reader.Open(base.c_str()) && reader.LoadRecord(1, 1, KIND_TERRAIN).ok == 1;
        // The error text is taken before Reset is called on the reader.
        if (!ok) *reason = std::string("the game's reader refuses the entry (") + reader.LastError() + ")";
        reader.Reset();
        return ok;
    };
    // The pair is read where it is written and goes again at once.
    TempName temp;
    if (!temp.Take(near, why)) return false;
    const bool ok = archive.Write(temp.Path(), why, read);
    // Both files are removed whether or not the write and its check succeeded; a file that was
    // never made is no error here.
    std::remove((temp.Path() + ".DIX").c_str());
    std::remove((temp.Path() + ".KDF").c_str());
    return ok;
}

namespace {

bool ReadRecord(QKdfArchive& archive, int entry, const BuiltRecord& r, std::string* why) {
    QFile& data = archive.DataFile();
    char name[kResourceStringSize], second[kResourceStringSize];
    // The tests run left to right and the order matters: the two strings are read one after the
    // other with no seek, from where KindOfEntry leaves the file.
    if (archive.KindOfEntry(entry) != static_cast<LONG>(r.kind) || data.ReadString(name, sizeof name) != 0 ||
        data.ReadString(second, sizeof second) != 0 || r.name != name || r.second != second) {
        *why = "the game's archive reader does not read the record back as it was written";
        return false;
    }
    // Part offsets count from the end of the two strings, so the position is noted before a check
    // moves it. With the fields at 1030, a part at offset 12 is read at 1042.
    const DWORD fields = data.position;
    for (const PartCheck& part : r.parts) {
        RecordPart at{&archive, r.id, archive.Entry(entry).offset, fields + static_cast<DWORD>(part.offset)};
        if (!part.read(at, why)) return false;
    }
    return true;
}

}  // namespace

bool ReadArchiveBack(const std::string& base, const std::vector<BuiltRecord>& records, std::string* why) {
    ReaderDevices devices;
    auto archive = std::make_unique<QKdfArchive>();
    if (!archive->Open(base.c_str())) {
        *why = archive->LastError();
        return false;
    }
    bool ok = archive->EntryCount() == static_cast<int>(records.size());
    if (!ok)
        *why = "the game's archive reader finds " + std::to_string(archive->EntryCount()) + " of " +
               std::to_string(records.size()) + " records";
    // Entry i is held against records[i], so the list must be in the archive's order. The count is
    // checked first, and the first refusal ends the loop, its reason prefixed with the record's
    // source line.
    for (size_t i = 0; ok && i < records.size(); ++i) {
        std::string reason;
        ok = ReadRecord(*archive, static_cast<int>(i), records[i], &reason);
        if (!ok) *why = "line " + std::to_string(records[i].line) + ": " + reason;
    }
    archive->Reset();
    return ok;
}

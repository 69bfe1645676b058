// Reading back what the data builder made with the game's own readers, before a command reports
// success: an object file with the object-file reader, an archive with the archive reader, and
// each part of a record that a manifest field built from a description with the reader of that
// part. A field that builds a part names its reader (a PartReader) and where the part starts; the
// archive's check runs every such reader over the written pair, so a new kind's field gets the
// same check by naming the reader of its part.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/api.h"

class QFile;
class QKdfArchive;
struct TextureDevice;
struct RenderDevice;
struct SoundDevice;

// The devices the game's readers need outside the game (tools/mrxdata/texture_device.h), for the
// time of the checks. A process that has them already (a test) keeps its own; either way the
// textures the checks load never stay in its texture manager.
class ReaderDevices {
public:
    ReaderDevices();
    ~ReaderDevices();
    ReaderDevices(const ReaderDevices&) = delete;
    ReaderDevices& operator=(const ReaderDevices&) = delete;

private:
    std::unique_ptr<TextureDevice> texture_;
    std::unique_ptr<RenderDevice> render_;
    std::unique_ptr<SoundDevice> sound_;
    struct SavedTextures;
    std::unique_ptr<SavedTextures> saved_;
};

// The object file at the file's position through the game's object-file reader; false with
// "the game's object-file reader stops at step N".
bool ReadObjectFile(QFile& file, std::string* why);
// The object file at `path` (an empty file is refused at the reader's first step).
bool ReadObjectFileAt(const std::string& path, std::string* why);

// Where a built part stands in the written archive.
struct RecordPart {
    QKdfArchive* archive;
    LONG id;
    DWORD record;  // the offset of the record (its kind code) in the data file
    DWORD part;    // the offset of the part
};
// Reads a part with the game's reader; false with the reason.
using PartReader = bool (*)(const RecordPart& at, std::string* why);
// The part a field built: its offset among the record's fields (after the two strings) and
// its reader.
struct PartCheck {
    size_t offset;
    PartReader read;
};

// The readers of the parts that the manifest's fields build.
bool ReadModelPart(const RecordPart& at, std::string* why);  // model=: the object file of a model type
bool ReadDAPart(const RecordPart& at, std::string* why);     // da=: the record as the DA reader takes it
bool ReadSoundPart(const RecordPart& at, std::string* why);  // wav=: the record as the sound reader takes it
// The whole record through the game's reader of its kind, as the game requests it (a kind that
// the game makes no object of has no reader to run). For a part that the rest of its record
// frames, such as the model of a model type between the menu's fields and the kind's own.
bool ReadWholeRecord(const RecordPart& at, std::string* why);

// A terrain entry (the record's fields after its two strings) through the game's terrain reader,
// in an archive of that one record under a temporary name beside `near`, removed afterwards;
// false with the reason. The entry's references to other records count as missing there.
bool ReadTerrainEntry(const std::string& near, const std::string& entry, std::string* why);

// A record as the builder wrote it, in index order, for the check of the archive.
struct BuiltRecord {
    LONG id;
    uint32_t kind;
    std::string name;
    std::string second;
    std::vector<PartCheck> parts;
    int line;  // the line of the source that gave it
};
// Opens the pair under `base` with the game's archive reader, then reads every record's kind,
// name and second string back and runs the readers of its parts. False with "line N: reason"
// for a record, or with the reader's error for the archive.
bool ReadArchiveBack(const std::string& base, const std::vector<BuiltRecord>& records, std::string* why);

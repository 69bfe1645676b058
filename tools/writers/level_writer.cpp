/*
 * Writes a whole level file from a LevelSource by appending every block to one ByteWriter.
 * LevelFile calls Head, TaggedBlocks, WorldBlocks and ManagerBlocks in that order, and the order
 * of the calls is the file format, since most blocks carry nothing that names them. LevelBytes
 * stands between them and the writer and notes the offset of each named field when a layout is
 * wanted. The record and block functions with external linkage build their bytes in a writer of
 * their own, so they can also be used without a file.
 */
#include "tools/writers/level_writer.h"

#include <cstring>
#include <stdexcept>

namespace {

constexpr size_t kCounterBytes = 2800 * 84;
constexpr size_t kMapBytes = 512 * 512;
// All the slots are written whatever the count says: 4 bytes of count and 2048 x 12 bytes give the
// block's 24,580.
constexpr int kTimers = 2048;

// A text or block in its fixed field: cut to the field, padded with zeros.
std::string Fixed(const std::string& text, size_t size) {
    // A text as long as its field or longer ends without a zero: 64 characters fill a 64-byte
    // field completely.
    std::string s = text.substr(0, size);
    s.resize(size, '\0');
    return s;
}

// Copies the bit pattern instead of converting the value, so 1.0f becomes 0x3F800000 and not 1.
uint32_t Bits(float v) {
    uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

class LevelBytes {
public:
    LevelBytes(ByteWriter& w, LevelLayout* layout) : w_(w), layout_(layout) {}
    // Marks where the next field begins.
    ByteWriter& Field(const std::string& name) {
        // The offset is the writer's size at this moment, so Field must be called before any byte
        // of the field is written.
        if (layout_) layout_->fields.emplace_back(name, w_.Size());
        return w_;
    }

private:
    ByteWriter& w_;
    LevelLayout* layout_;
};

void Vec(ByteWriter& w, const float (&v)[3]) {
    w.F32(v[0]).F32(v[1]).F32(v[2]);
}

void Handle(ByteWriter& w, const LevelHandle& h) {
    // The zero u16 is the padding that brings the kind to offset 4 and the handle to 8 bytes.
    w.U16(h.index).U16(0).U32(h.kind);
}

// Writes two lists of 4 + 256 x 4 = 1,028 bytes each. All 256 ids go out even when the count is
// smaller, so the next block does not move. The field names are joined from the parts, as in
// "humanProjsCount" and "humanProjs".
void Bought(LevelBytes& b, const std::string& prefix, const LevelBoughtList& projs, const LevelBoughtList& spells) {
    for (const auto& [name, list] : {std::pair{"Projs", &projs}, std::pair{"Spells", &spells}}) {
        b.Field(prefix + name + "Count").U32(list->count);
        ByteWriter& w = b.Field(prefix + name);
        for (uint32_t id : list->ids)
            w.U32(id);
    }
}

void Head(LevelBytes& b, const LevelSource& l) {
    b.Field("magic").Raw(Fixed(l.magic, 11));
    b.Field("flags1").U32(l.flags1);
    b.Field("flags2").U32(l.flags2);
    // The rows stand in file order with the size of each field; changing a size or swapping two
    // rows moves or exchanges what a reader finds.
    const std::pair<const char*, std::pair<const std::string*, size_t>> texts[] = {
        {"partTitle", {&l.partTitle, 256}},        {"levelTitle", {&l.levelTitle, 256}},
        {"story", {&l.story, 2048}},               {"voiceFile", {&l.voiceFile, 64}},
        {"primObjectives", {&l.primObjectives, 1024}}, {"secObjectives", {&l.secObjectives, 1024}},
        {"script", {&l.script, 2048}}};
    for (const auto& [name, text] : texts)
        b.Field(name).Raw(Fixed(*text.first, text.second));
    b.Field("markX").U32(l.markX);
    b.Field("markY").U32(l.markY);
    b.Field("nextLevel").Raw(Fixed(l.nextLevel, 64));
    b.Field("cdTrack").U32(l.cdTrack);
}

void TaggedBlocks(LevelBytes& b, const LevelSource& l) {
    // Without tags neither the bytes nor the layout's names exist, so looking up "rforce" then
    // throws. With the default tags the file becomes 10,833 bytes shorter.
    if (!l.tags) return;
    // Tags go in raw, with no terminator or padding, so a tag of another length shifts everything
    // after it.
    b.Field("boughtTag").Raw(l.boughtTag);
    Bought(b, "human", l.humanProjs, l.humanSpells);
    b.Field("computerBoughtTag").Raw(l.computerBoughtTag);
    Bought(b, "computer", l.computerProjs, l.computerSpells);
    b.Field("computerMoneyLeft").I32(l.computerMoneyLeft);
    b.Field("rforceTag").Raw(l.rforceTag);
    b.Field("rforceCount").U32(l.rforceCount);
    b.Field("rforce").Raw(Fixed(l.rforce, 5 * 1100));
    b.Field("objectiveTag").Raw(l.objectiveTag);
    b.Field("objectiveCount").U32(l.objectiveCount);
    b.Field("objectives").Raw(Fixed(l.objectives, 16 * 72));
}

void WorldBlocks(LevelBytes& b, const LevelSource& l) {
    b.Field("counters").Raw(Fixed(l.counters, kCounterBytes));
    b.Field("vision").Raw(Fixed(l.vision, kMapBytes));
    b.Field("explored").Raw(Fixed(l.explored, kMapBytes));
    ByteWriter& a = b.Field("atmosphere");
    for (uint32_t word : l.atmosphere)
        a.U32(word);
    b.Field("terrainId").U32(l.terrainId);
    // The five floats share one layout name; a single one is reached by adding 4 for each float
    // before it, so fogEnd is at At("fog") + 8.
    b.Field("fog").F32(l.fogDensity).F32(l.fogStart).F32(l.fogEnd).F32(l.fogStart2).F32(l.fogEnd2);
    b.Field("fogColours").U32(l.fogColour).U32(l.fogColour2);
    for (size_t i = 0; i < l.players.size(); ++i)
        b.Field("players[" + std::to_string(i) + "]").Raw(LevelPlayerRecord(l.players[i]));
    b.Field("camHeight").F32(l.camHeight);
    // The position in the array selects the name, so objects and kLevelObjectLists must keep the
    // same order.
    for (size_t i = 0; i < l.objects.size(); ++i) {
        const LevelObjectList& list = l.objects[i];
        const std::string name = kLevelObjectLists[i];
        // A count set by the source replaces only the stored number; the loop below still writes
        // every entry.
        b.Field(name).U32(list.count.value_or(static_cast<uint32_t>(list.entries.size())));
        for (size_t e = 0; e < list.entries.size(); ++e) {
            const std::string entry = name + "[" + std::to_string(e) + "].";
            // Unlike a handle, an entry has no padding after its index: it takes 2 + 4 bytes and
            // then its record, whose length is not stored.
            b.Field(entry + "index").U16(list.entries[e].index);
            b.Field(entry + "defId").U32(list.entries[e].defId);
            b.Field(entry + "record").Raw(list.entries[e].record);
        }
    }
}

}  // namespace

LevelGroupCommand GroupCommand(uint8_t kind, uint8_t group, uint8_t waypoint, uint8_t flags, float x, float y,
                               float z) {
    ByteWriter w;
    // Eight single bytes, three floats and a zero word make exactly the 24 bytes that the copy
    // below reads; a change here must keep that sum.
    w.U8(kind).U8(group).U8(waypoint).U8(0).U8(flags).U8(0).U8(0).U8(0).F32(x).F32(y).F32(z).U32(0);
    LevelGroupCommand c;
    std::memcpy(c.data(), w.Bytes().data(), c.size());
    return c;
}

// The sizes are fixed: 40,960 bytes of strength, 5,120 of statics, 2,048 for two orders, 8 for
// cursor and timer, 16 of totals and 1,024 for the AI order, together 49,176. The AI order comes
// last, apart from the other two.
ByteWriter LevelGridsBlock(const LevelGrids& g) {
    ByteWriter w;
    for (const auto& grid : g.strength)
        for (int32_t v : grid)
            w.I32(v);
    for (int32_t v : g.statics)
        w.I32(v);
    for (uint32_t c : g.localOrder)
        w.U32(c);
    for (uint32_t c : g.otherOrder)
        w.U32(c);
    w.U32(g.cursor).F32(g.timer);
    for (int32_t t : g.totals)
        w.I32(t);
    for (uint32_t c : g.aiOrder)
        w.U32(c);
    return w;
}

ByteWriter LevelGroupsBlock(const LevelGroups& groups) {
    ByteWriter w;
    w.F32(groups.timer).I32(groups.nextGroup).I32(groups.nextPlayer);
    for (const LevelGroup& g : groups.groups) {
        // Each group writes all 15 commands and all ten handles whatever nCmds and nUnits say,
        // which keeps it at 360 + 16 + 80 = 456 bytes.
        for (const LevelGroupCommand& c : g.cmds)
            w.Raw(std::string(c.begin(), c.end()));
        w.I32(g.nCmds).I32(g.current).U32(g.flags).I32(g.nUnits);
        for (const LevelHandle& h : g.units)
            Handle(w, h);
    }
    return w;
}

std::array<std::array<uint32_t, 2>, 16> LevelCity::FreePlans() {
    std::array<std::array<uint32_t, 2>, 16> plans;
    // A zeroed array would not do, because a free slot holds 65535 as its builder index.
    plans.fill({0, 65535});
    return plans;
}

ByteWriter LevelCityRecord(const LevelCity& c) {
    ByteWriter w;
    // The count opens the record but the members close it, after the planned slots. Two members
    // give 152 + 2 x 8 = 168 bytes.
    w.U32(c.memberCount.value_or(static_cast<uint32_t>(c.members.size()))).U32(c.cFlags);
    w.F32(c.centre[0]).F32(c.centre[1]).F32(c.centre[2]).F32(c.radius);
    for (const auto& plan : c.planned)
        w.U32(plan[0]).U32(plan[1]);
    for (const LevelHandle& h : c.members)
        Handle(w, h);
    return w;
}

namespace {

// The managers' blocks as their Init leaves them.
void ManagerBlocks(LevelBytes& b, const LevelSource& l) {
    b.Field("grids").Raw(LevelGridsBlock(l.grids));
    b.Field("groups").Raw(LevelGroupsBlock(l.groups));
    // No timer is counted, yet every slot below is filled, with the largest finite float as its
    // second value.
    b.Field("timerCount").U32(0);
    ByteWriter& t = b.Field("timers");
    for (int i = 0; i < kTimers; ++i)
        t.F32(0.0f).F32(3.4028235e38f).U32(0);
    ByteWriter& cities = b.Field("cities");
    cities.U32(l.cityCount.value_or(static_cast<uint32_t>(l.cities.size())));
    for (const LevelCity& c : l.cities)
        cities.Raw(LevelCityRecord(c));
    b.Field("clock").F32(l.clock);
    for (size_t i = 0; i < l.computers.size(); ++i) {
        const LevelComputerPlayer& c = l.computers[i];
        ByteWriter& w = b.Field("computers[" + std::to_string(i) + "]");
        w.U32(c.index).Raw(Fixed(c.reserved, 44));
        for (int32_t cursor : c.cursors)
            w.I32(cursor);
        // The repair count is stored as given and not checked against the handles, all 256 of
        // which follow.
        w.I32(c.repairCount);
        for (const LevelHandle& h : c.repair)
            Handle(w, h);
    }
    for (const auto& [name, side] : {std::pair{"humanSide", &l.humanSide}, std::pair{"computerSide", &l.computerSide}}) {
        ByteWriter& w = b.Field(name);
        // The lists go in as ready bytes, so their length decides where projProd begins: at 40
        // when all ten counts are zero.
        w.Raw(side->lists).U32(side->projProd);
        for (int32_t r : side->startRes)
            w.I32(r);
        w.I32(side->slaves).I32(side->researchMoney);
    }
}

}  // namespace

std::array<LevelPlayer, 5> LevelSource::DefaultPlayers() {
    std::array<LevelPlayer, 5> p;
    const uint32_t types[5] = {1, 2, 2, 2, 3};
    for (uint32_t i = 0; i < 5; ++i) {
        // The index repeats the position in the array, and WorldBlocks writes the players by
        // position.
        p[i].index = i;
        p[i].type = types[i];
    }
    return p;
}

std::array<LevelComputerPlayer, 5> LevelSource::DefaultComputers() {
    std::array<LevelComputerPlayer, 5> c;
    for (uint32_t i = 0; i < 5; ++i)
        c[i].index = i;
    return c;
}

void LevelSource::SetAtmosphere(uint32_t storm, float red, float green, float blue) {
    atmosphere[0] = storm;
    atmosphere[1] = Bits(red);
    // Blue is stored before green, so the words do not follow the order of the parameters. Words 4
    // to 35 are left as they were.
    atmosphere[2] = Bits(blue);
    atmosphere[3] = Bits(green);
}

size_t LevelLayout::At(const std::string& name) const {
    // Searches from the front and returns the first match, in time that grows with the number of
    // fields.
    for (const auto& [field, at] : fields)
        if (field == name) return at;
    throw std::out_of_range("no level field " + name);
}

ByteWriter LevelPlayerRecord(const LevelPlayer& p) {
    ByteWriter w;
    w.U32(p.type);
    for (int32_t v : p.resAmount)
        w.I32(v);
    w.I32(p.nSlavesTotal).I32(p.nSlavesWorking);
    for (int32_t v : p.resSpent)
        w.I32(v);
    for (float v : p.spendRate)
        w.F32(v);
    for (int32_t v : p.resGained)
        w.I32(v);
    for (float v : p.gainRate)
        w.F32(v);
    w.I32(p.nSlavesIdle);
    for (const float (*v)[3] : {&p.basePos, &p.camF, &p.camU, &p.camR, &p.camT})
        Vec(w, *v);
    w.I32(p.seat).I32(p.godFavLevel).I32(p.projProd).U32(p.index);
    // The fixed part ends with this count, at 196 bytes; three bought ids make the record 208
    // bytes long.
    w.U32(p.boughtCount.value_or(static_cast<uint32_t>(p.bought.size())));
    for (uint32_t id : p.bought)
        w.U32(id);
    return w;
}

ByteWriter LevelFile(const LevelSource& level, LevelLayout* layout) {
    ByteWriter w;
    // A layout used before must be emptied, or At would find the old file's offsets first.
    if (layout) layout->fields.clear();
    LevelBytes b(w, layout);
    Head(b, level);
    TaggedBlocks(b, level);
    WorldBlocks(b, level);
    ManagerBlocks(b, level);
    return w;
}

ByteWriter LevelResourceRecord(const LevelResourceFields& r) {
    ByteWriter w;
    // The texts here are terminated and not padded, so later offsets depend on their length: after
    // a five-letter text the terrain id begins at 4 + 6 = 10.
    w.U32(r.number).Str(r.text).U32(r.terrainId);
    for (uint32_t v : r.values)
        w.U32(v);
    w.Str(r.lastText);
    return w;
}

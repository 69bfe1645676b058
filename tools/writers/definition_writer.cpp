/*
 * Turns the parts of definition records into bytes, field after field with no tags or padding, so
 * the order of the calls is the format itself. Fixed arrays go out bare, while lists of varying
 * length have a u32 count in front. Each part is appended to what the caller's ByteWriter already
 * holds, so the caller must write the parts in record order.
 */
#include "tools/writers/definition_writer.h"

void WriteMenuPart(ByteWriter& out, const MenuFields& m) {
    // The two strings vary in length, so the costs and all that follows have no fixed offset. With
    // both empty the part is 70 bytes.
    out.U32(m.flags).U32(m.buttonId).F32(m.buildTime).U32(m.value2).Str(m.caption).Str(m.text2);
    for (int32_t c : m.cost)
        out.I32(c);
    for (int32_t y : m.yield)
        out.I32(y);
    out.U32(m.value3).U32(m.value4).U32(m.value5);
}

void WriteModelTypePart(ByteWriter& out, const ModelTypeFields& t, const std::string& objectFile) {
    out.U32(t.flags).I32(t.armour).U32(t.valueB).I32(t.hitPoints).F32(t.lifetime).F32(t.sinkTime);
    out.F32(t.radius).F32(t.centreHeight).F32(t.airSpeed).F32(t.landSpeed).F32(t.liquidSpeed);
    out.U32(t.valueC).I32(t.vision).U32(t.valueA);
    out.F32(t.light[0]).F32(t.light[1]).F32(t.light[2]).F32(t.flyHeight);
    out.F32(t.halfExtents[0]).F32(t.halfExtents[1]).F32(t.halfExtents[2]);
    out.I32(t.airAttack).I32(t.airDefend).I32(t.grndAttack).I32(t.importance);
    for (uint32_t k : t.fireKinds)
        out.U32(k);
    for (float f : t.fireIntervals)
        out.F32(f);
    // Two levels of counts: the number of animation sets, then the number of events in each. A set
    // without events still writes its zero count, which keeps later sets at their index. One set
    // with two events takes 4 + 4 + 2 * 12 = 32 bytes.
    out.U32(static_cast<uint32_t>(t.events.size()));
    for (const std::vector<ModelEvent>& list : t.events) {
        out.U32(static_cast<uint32_t>(list.size()));
        for (const ModelEvent& e : list)
            out.F32(e.time).U32(e.code).U32(e.param);
    }
    // Raw adds neither a length nor a terminator, hence the separate zero byte after the marker.
    // With no events and no model the whole part is 124 + 4 + 7 = 135 bytes.
    if (objectFile.empty())
        out.Raw("NULLOX").U8(0);
    else
        out.Raw(objectFile);
}

void WriteExplosionPart(ByteWriter& out, const ExplosionFields& x) {
    out.U32(x.xFlags).U32(x.daId).U32(x.soundId);
    // Nothing here varies in length: with the zero words the part is 12 words, 48 bytes.
    out.I32(x.damage).I32(0).I32(x.damageRadius).I32(0).I32(x.damageSpread).I32(0);
    out.U32(x.kindA).U32(x.kindB).U32(x.waves);
}

void WriteProjectilePart(ByteWriter& out, const ProjectileTypeFields& p) {
    out.U32(p.flags).U32(p.attachedDAId).U32(p.hitExplosionId).U32(p.groundExplosionId);
    out.U32(p.secondSoundId).U32(p.launchSoundId);
    out.I32(p.damage).I32(p.damageRadius).I32(p.damageSpread).I32(p.maxRange).I32(p.minRange);
    out.F32(p.rechargeTime).F32(p.acceleration).F32(p.reloadTime).F32(p.flightTime);
    out.U32(p.smokeDAId).F32(p.smokePeriod).F32(p.smokeOffset);
    out.I32(p.boltCount).F32(p.boltJitter).F32(p.pitchAngle).F32(p.icbmTime);
    // The numbers in the reserved names are byte offsets within this part: 22 words come before
    // reserved88 and 30 before reserved120. A field added or dropped above would shift them.
    out.U32(p.reserved88).U32(p.particleKindA).U32(p.particleKindB).I32(p.price);
    out.U32(p.clusterId).I32(p.clusterCount).F32(p.clusterDistance).F32(p.clusterAngle);
    out.U32(p.reserved120).U32(p.reserved124).F32(p.homingDelay);
}

namespace {

// An empty list still writes its count and takes 4 bytes; two ids take 12.
void WriteIdList(ByteWriter& out, const std::vector<uint32_t>& ids) {
    out.U32(static_cast<uint32_t>(ids.size()));
    for (uint32_t id : ids)
        out.U32(id);
}

// The kind codes of the records whose own part this library writes.
constexpr uint32_t kExplosionKind = 6;
constexpr uint32_t kProjectileKind = 7;
constexpr uint32_t kWeaponKind = 8;
constexpr uint32_t kSpellKind = 9;
constexpr uint32_t kTIKind = 10;
constexpr uint32_t kUnitKind = 12;
constexpr uint32_t kBuildingKind = 13;
constexpr uint32_t kStaticKind = 14;

}  // namespace

void WriteStaticTypePart(ByteWriter& out, const StaticTypeFields& s) {
    out.U32(s.flags);
    for (const std::string& name : s.actionNames)
        out.Str(name);
}

void WriteTITypePart(ByteWriter& out, const TITypeFields& t) {
    out.U32(t.flags).F32(t.speedAir).F32(t.speedLand).F32(t.speedLiquid).I32(t.armour);
    // Range comes before damage here, while WritePlayerObjPart writes damage first, so the two
    // loops are not interchangeable.
    for (const int32_t* pair : {t.attackRange, t.attackDamage, t.attackVar})
        out.I32(pair[0]).I32(pair[1]);
    out.I32(t.endurance).I32(t.hitPoints).F32(t.lifetime).I32(t.strength).I32(t.vision).I32(t.weight);
    out.U32(t.reserved).F32(t.period);
}

void WriteWeaponPart(ByteWriter& out, const WeaponTypeFields& w) {
    out.U32(w.wFlags);
    WriteIdList(out, w.projIds);
    // Stands behind the list, at byte 8 plus 4 for each id, and is written as given whether or not
    // the list holds it.
    out.U32(w.idDefaultProj);
}

void WritePlayerObjPart(ByteWriter& out, const PlayerObjFields& p) {
    out.U32(p.poFlags);
    for (const int32_t* pair : {p.attackDamage, p.attackRange, p.attackVar})
        out.I32(pair[0]).I32(pair[1]);
    // Unused docks are written too: a default one is a zero kind byte and a zero count, so the
    // four take 20 bytes.
    for (const PlayerObjDock& d : p.docks) {
        out.U8(d.kind);
        WriteIdList(out, d.ids);
    }
    for (const std::vector<uint32_t>* list : {&p.listA, &p.buildIds, &p.cloneIds, &p.listD})
        WriteIdList(out, *list);
}

void WriteUnitTypePart(ByteWriter& out, const UnitTypeFields& u) {
    out.U32(u.uFlagsTemplate).U32(u.u2FlagsTemplate);
    // A name's position is its action number, so an empty name must still leave its terminator.
    for (const std::string& name : u.actionNames)
        out.Str(name);
}

void WriteBuildingTypePart(ByteWriter& out, const BuildingTypeFields& b) {
    out.U32(b.bFlags).I32(b.gatherRange).F32(b.mineTime);
    for (int32_t v : b.resValues)
        out.I32(v);
    for (int32_t a : b.mineAmount)
        out.I32(a);
    // After 13 words (52 bytes), three empty lists add 12 bytes and four empty names add 4, which
    // makes the 68 of an empty part.
    for (const std::vector<uint32_t>* list : {&b.prodIds, &b.resProjIds, &b.resSpellIds})
        WriteIdList(out, *list);
    for (const std::string& name : b.actionNames)
        out.Str(name);
}

void WriteDefaultKindPart(ByteWriter& out, uint32_t kind) {
    // These are separate tests because unit and building kinds match two of them. This one must
    // stay first, as the player-object part precedes their own: a unit gets 64 + 17 = 81 bytes, a
    // building 64 + 68 = 132.
    if (kind == kUnitKind || kind == kBuildingKind) WritePlayerObjPart(out, PlayerObjFields());
    if (kind == kUnitKind) WriteUnitTypePart(out, UnitTypeFields());
    if (kind == kBuildingKind) WriteBuildingTypePart(out, BuildingTypeFields());
    if (kind == kStaticKind) WriteStaticTypePart(out, StaticTypeFields());
    if (kind == kTIKind) WriteTITypePart(out, TITypeFields());
    if (kind == kExplosionKind) WriteExplosionPart(out, ExplosionFields());
    if (kind == kProjectileKind) WriteProjectilePart(out, ProjectileTypeFields());
    if (kind == kWeaponKind) WriteWeaponPart(out, WeaponTypeFields());
    if (kind == kSpellKind) WriteSpellTypePart(out, SpellTypeFields());
}

void WriteSpellTypePart(ByteWriter& out, const SpellTypeFields& s) {
    out.U32(s.flags).U32(s.carrierId).F32(s.aimHeight);
    out.F32(s.speedAir).F32(s.speedGround).F32(s.speedWater).I32(s.armour);
    for (const int32_t* pair : {s.attackRange, s.attackDamage, s.attackVar})
        out.I32(pair[0]).I32(pair[1]);
    out.I32(s.endurance).I32(s.hitPoints).F32(s.lifetime).I32(s.strength).I32(s.vision).I32(s.weight);
    out.F32(s.range).F32(s.castingTime).F32(s.cooldown);
    // The list's count is at byte 88, so summonsPerId is at byte 92 with no ids and at byte 100
    // with two.
    WriteIdList(out, s.summonIds);
    out.I32(s.summonsPerId).U32(s.spareId).U32(s.castEffectId).U32(s.castSoundId).U32(s.explosionId);
    out.U32(s.applyEffectId).U32(s.applySoundId).U32(s.transformUnit).U32(s.secondProjectileId);
    out.F32(s.spreadX).U32(s.reserved).F32(s.spreadZ).F32(s.period);
}

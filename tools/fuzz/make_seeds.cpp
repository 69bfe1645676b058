// Writes the seed inputs of the archive's fuzzing target into a folder: archives made by the
// project's writers, good ones and ones with the faults the readers must refuse.
#include <cstdio>
#include <limits>
#include <string>

#include "objects/resource.h"
#include "tests/fixtures/level_scripts.h"
#include "tests/objects/test_kind.h"
#include "tools/fuzz/fuzz_support.h"
#include "tools/writers/da_writer.h"
#include "tools/writers/definition_writer.h"
#include "tools/writers/file_out.h"
#include "tools/writers/interface_writer.h"
#include "tools/writers/kdf_writer.h"
#include "tools/writers/level_writer.h"
#include "tools/writers/ox_writer.h"
#include "tools/writers/primitives.h"
#include "tools/writers/sound_writer.h"
#include "tools/writers/terrain_writer.h"

namespace {

ByteWriter Menu(uint32_t buttonId) {
    MenuFields m;
    m.flags = 0x1000011;
    m.buttonId = buttonId;
    m.buildTime = 1.5f;
    m.caption = "Build";
    m.cost[2] = 10;
    ByteWriter w;
    WriteMenuPart(w, m);
    return w;
}

OxKey Key(uint32_t number, float turn) {
    OxKey k;
    k.number = number;
    k.rot[1] = turn;
    return k;
}

// Small models: two frames with a texture, a dock and a set; then the same without paths, with
// an alpha texture, and with a frame outside the tree.
std::vector<std::string> Models() {
    OxModel m;
    m.textures = {{"skin", 4, 4, std::string(48, '\x40')}, {"none", 0, 0, ""}};
    OxFrame body;
    body.name = "Body";
    body.baseKeys = {Key(0, 0), Key(10, 90)};
    OxMesh box = BoxMesh("hull", {1, 1, 1});
    box.texture = 0;
    box.alpha = 0.5f;
    body.meshes = {box, DockMarkerMesh(1, {0, 1, 0}, {0, 0, 1}, {0, 1, 0})};
    OxFrame arm;
    arm.name = "Arm";
    arm.id = 2;
    arm.parent = 1;
    arm.meshes = {QuadMesh("water", 1, 1)};
    m.frames = {body, arm};
    m.sets = {{"AS_WAVE", {{Key(0, 0)}, {Key(0, 0), Key(5, 45)}}}};
    m.trailer = "end";
    m.trailerStrings = {"a"};
    std::vector<std::string> out = {WriteOx(m)};
    OxModel noPaths = m;
    noPaths.paths = false;
    out.push_back(WriteOx(noPaths));
    OxModel alpha = m;
    alpha.textures[0].path = "ALPHA_skin";
    out.push_back(WriteOx(alpha));
    OxModel loose = m;
    loose.frames.push_back(arm);
    loose.frames.back().id = 3;
    loose.frames.back().parent = 7;
    loose.sets[0].tracks.push_back({Key(0, 0)});
    out.push_back(WriteOx(loose));
    return out;
}

ByteWriter Static(const std::string& model) {
    ByteWriter w = Menu(0);
    ModelTypeFields t;
    t.hitPoints = 10;
    t.halfExtents[0] = 2;
    t.events = {{{0, 1, 5}, {10, 2, 6}}, {{5, 1, 7}}};
    WriteModelTypePart(w, t, model);
    return w.U32(0).Str("as_wave").Str("").Str("");
}

// A small terrain: ground with a texture, water with alpha over a river bottom, a fog layer, a
// sky and a moon, a texture passed over and one of width 0; with a stored grid when asked.
ByteWriter Terrain(bool grid) {
    TerrainSource t;
    t.base[0] = 0.5f;
    t.groundDA = 1;
    AddTerrainMesh(t, FlatGroundMesh("riverbottom", 4, 4, 12, 12, -1, 4), 0x06);
    TerrainMeshSource water = FlatGroundMesh("water", 4, 4, 12, 12, 1, 4);
    water.alpha = 0.5f;
    AddTerrainMesh(t, water, 0x06, 2);
    TerrainMeshSource fog = FlatGroundMesh("foglayer", 0, 0, 8, 8, 20, 4, true);
    fog.alpha = 0.3f;
    AddTerrainMesh(t, fog);
    AddTerrainMesh(t, FlatGroundMesh("sky", 0, 0, 16, 16, 40, 8, true));
    AddTerrainMesh(t, UprightQuadMesh("moon", {8, 30, 8}, 4, 1, 0));
    TerrainMeshSource land = FlatGroundMesh("land", 0, 0, 16, 16, 0, 8);
    land.texture = 0;
    AddTerrainMesh(t, land, 0x0B);
    t.textures = {{4, 4, std::string(48, '\x60')}, {2, 2, std::string(12, '\x10')}, {0, 0, ""}};
    t.meshes[1].texture = 2;
    if (grid) {
        t.gridFlag = 1;
        t.grid = std::string(kTerrainGridSize, '\0');
        t.grid.replace(1024 * 20, 2, std::string("\x00\x0B", 2));
    }
    return TerrainRecord(t);
}

// A unit or building type's parts up to its own: the menu part, a model type's numbers (with the
// definition flags) and the model, and the player-object part.
ByteWriter OwnedPart(const std::string& model, const PlayerObjFields& p, uint32_t flags = 0) {
    ByteWriter w = Menu(0);
    ModelTypeFields t;
    t.flags = flags;
    t.hitPoints = 20;
    t.radius = 1;
    WriteModelTypePart(w, t, model);
    WritePlayerObjPart(w, p);
    return w;
}

ByteWriter Unit(const std::string& model, const PlayerObjFields& p, const UnitTypeFields& unit = {},
                uint32_t flags = 0) {
    ByteWriter w = OwnedPart(model, p, flags);
    WriteUnitTypePart(w, unit);
    return w;
}

ByteWriter Building(const std::string& model, const PlayerObjFields& p, const BuildingTypeFields& b = {}) {
    ByteWriter w = OwnedPart(model, p);
    WriteBuildingTypePart(w, b);
    return w;
}

// A model whose one frame holds a box and a mesh without points.
std::string ModelWithEmptyMesh() {
    OxModel m;
    OxFrame body;
    body.name = "Body";
    body.baseKeys = {Key(0, 0)};
    OxMesh empty;
    empty.name = "empty";
    body.meshes = {empty, BoxMesh("hull", {1, 1, 1})};
    m.frames = {body};
    return WriteOx(m);
}

// Unit and building types whose build and clone lists name each other, an id of no record and
// an id of another kind, with docks of every kind and the two unused lists; building types with
// all three of their lists (an id of the wrong kind among them), 20 production ids, a model with
// a mesh without points and an action name of 300 characters.
KdfWriter OwnedTypes() {
    PlayerObjFields murrox;
    murrox.poFlags = 0x28;
    murrox.attackDamage[0] = 3;
    murrox.docks[0] = {1, {5, 6}};
    murrox.docks[1] = {2, {7}};
    murrox.docks[3] = {3, {}};
    murrox.listA = {1};
    murrox.buildIds = {2, 3};
    murrox.listD = {9, 9};
    PlayerObjFields mill;
    mill.cloneIds = {1, 4};
    PlayerObjFields plant;
    plant.cloneIds = {1, 99};  // no record has 99
    PlayerObjFields bat;
    bat.buildIds = {5};  // a static type
    bat.cloneIds = {1};
    // Murrox binds its set to standing and to a variant of it (definition flag 0x40); Bat names an
    // action with 300 characters, more than a name may have.
    UnitTypeFields murroxActions;
    murroxActions.uFlagsTemplate = 0x80;
    murroxActions.u2FlagsTemplate = 0xFFF00;
    const char* const names[9] = {"AS_WAVE1", "AS_WAVE", "", "AS_WAVE2", "AS_wave", "", "", "", "AS_WAVE"};
    for (int a = 0; a < 9; ++a)
        murroxActions.actionNames[a] = names[a];
    UnitTypeFields batActions;
    batActions.actionNames[1] = std::string(300, 'b');
    // Mill mines metal and lumber and names every list; Plant produces 20 projectiles; Forge
    // names an action of 300 characters.
    BuildingTypeFields millPart;
    millPart.bFlags = 0x800170;
    millPart.gatherRange = 30;
    millPart.mineTime = 2.5f;
    millPart.mineAmount[2] = 4;
    millPart.mineAmount[4] = 1;
    millPart.prodIds = {6, 7};
    millPart.resProjIds = {6};
    millPart.resSpellIds = {7, 8};
    millPart.actionNames[0] = "AS_WAVE";
    BuildingTypeFields plantPart;
    for (uint32_t i = 0; i < 20; ++i)
        plantPart.prodIds.push_back(6 + i % 2);
    BuildingTypeFields forgePart;
    forgePart.actionNames[2] = std::string(300, 'f');
    KdfWriter w;
    w.Add(1, KIND_UNIT, "Murrox", "", Unit(Models()[0], murrox, murroxActions, 0x44));
    w.Add(2, KIND_BUILDING, "Mill", "", Building(Models()[0], mill, millPart));
    w.Add(3, KIND_BUILDING, "Plant", "", Building("", plant, plantPart));
    w.Add(4, KIND_UNIT, "Bat", "", Unit("", bat, batActions));
    w.Add(5, KIND_STATIC, "Rock", "", Static(""));
    // A projectile the target makes no object of, and a record of a kind no class reads.
    w.Add(6, KIND_PROJECTILE, "Shell", "", Menu(0));
    w.Add(7, kFuzzSecondKind, "Blast", "", TestFields(7));
    w.Add(8, KIND_BUILDING, "Hollow", "", Building(ModelWithEmptyMesh(), {}));
    w.Add(9, KIND_BUILDING, "Forge", "", Building("", {}, forgePart));
    // A static type whose three set names are longer than any set's.
    ByteWriter longNames = Menu(0);
    WriteModelTypePart(longNames, ModelTypeFields(), Models()[0]);
    longNames.U32(0).Str(std::string(300, 'a')).Str(std::string(300, 'b')).Str(std::string(300, 'c'));
    w.Add(10, KIND_STATIC, "LongNames", "", longNames);
    return w;
}

// TI types: a whole one, one cut inside its statistics block, one whose model fails and one of a
// period that is not a number.
KdfWriter TITypes() {
    TITypeFields charm;
    charm.flags = 0x3;
    charm.hitPoints = 5;
    charm.vision = -2;
    charm.period = 2.5f;
    auto record = [](const TITypeFields& t, const std::string& model, size_t keep) {
        ByteWriter w = Menu(0);
        WriteModelTypePart(w, ModelTypeFields(), model);
        ByteWriter part;
        WriteTITypePart(part, t);
        return w.Raw(part.Bytes().substr(0, keep));
    };
    TITypeFields nan = charm;
    nan.period = std::numeric_limits<float>::quiet_NaN();
    KdfWriter w;
    w.Add(1, KIND_TI, "Charm", "", record(charm, Models()[0], kTITypePartSize));
    w.Add(2, KIND_TI, "NaNCharm", "", record(nan, "", kTITypePartSize));
    w.Add(3, KIND_TI, "BadModel", "", record(charm, "OXBAD", kTITypePartSize));
    w.Add(4, KIND_TI, "Cut", "", record(charm, "", 50));
    return w;
}

// A spell type's record: the menu and model parts, then the spell part.
ByteWriter SpellRecord(const SpellTypeFields& s) {
    ByteWriter w = Menu(0);
    ModelTypeFields t;
    t.lifetime = 2.0f;
    WriteModelTypePart(w, t, "");
    WriteSpellTypePart(w, s);
    return w;
}

// Spell types: one with three summon ids, one whose summon count is larger than the bytes left,
// one cut inside its summon list, and one whose sound and explosion ids name records of other
// kinds (a static and a projectile type); the computer's caster type 689, whose spell dock lists
// a heal, a slowing curse and an id with no record.
KdfWriter Spells() {
    SpellTypeFields summon;
    summon.flags = 0x4000;
    summon.carrierId = 3;
    summon.summonIds = {4, 4, 99};
    summon.summonsPerId = 2;
    summon.secondProjectileId = 3;
    summon.period = 0.5f;
    ByteWriter huge = SpellRecord(SpellTypeFields());
    ByteWriter cut = SpellRecord(summon);
    // The count sits 88 bytes into the 144-byte spell part at the end of the record.
    huge.PatchU32(huge.Size() - kSpellPartSize + 88, 0x10000000);
    std::string cutBytes = cut.Bytes();
    cutBytes.resize(cutBytes.size() - (kSpellPartSize + 4 * summon.summonIds.size()) + 92 + 4);
    SpellTypeFields wrong;
    wrong.castSoundId = 5;
    wrong.applySoundId = 3;
    wrong.explosionId = 5;
    wrong.spareId = 99;
    KdfWriter w;
    w.Add(1, KIND_SPELL, "Summon", "", SpellRecord(summon));
    w.Add(2, KIND_SPELL, "Huge", "", huge);
    w.Add(3, KIND_PROJECTILE, "Orb", "", Menu(0));
    w.Add(4, KIND_UNIT, "Imp", "", Unit("", {}));
    w.Add(5, KIND_STATIC, "Stone", "", Static(""));
    w.Add(6, KIND_SPELL, "Cut", "", ByteWriter().Raw(cutBytes));
    w.Add(7, KIND_SPELL, "Wrong", "", SpellRecord(wrong));
    SpellTypeFields heal;
    heal.flags = 0x4000000;
    heal.hitPoints = 10;
    heal.carrierId = 3;
    heal.cooldown = 5.0f;
    SpellTypeFields curse;
    curse.flags = 0x2000000;
    curse.carrierId = 3;
    curse.cooldown = 5.0f;
    w.Add(691, KIND_SPELL, "Heal", "", SpellRecord(heal));
    w.Add(1093, KIND_SPELL, "Curse", "", SpellRecord(curse));
    PlayerObjFields caster;
    caster.docks[1] = {2, {691, 1093, 1160}};  // no record has 1160
    w.Add(689, KIND_UNIT, "Caster", "", Unit("", caster));
    return w;
}

ByteWriter Bitmap(uint32_t flags, int32_t hot, Picture p, uint32_t colorsUsed = 0) {
    BitmapSource b;
    b.flags = flags;
    b.hotX = b.hotY = hot;
    b.picture = std::move(p);
    b.colorsUsed = colorsUsed;
    return BitmapRecord(b);
}

// Bitmaps (plain, keyed, in video memory, with colour entries, a keyed 32 x 16 exit button),
// cursors of two frames, of none and of the exit button's, buttons and the game information naming
// all of them, a sound and a wrong kind among them, panel resources of the wrong kinds and a
// button whose pictures name a sound and an id past the archive.
KdfWriter Interface() {
    KdfWriter w;
    w.Add(1, KIND_BITMAP, "BMPPlain", "", Bitmap(0, 0, CheckerPicture(6, 3, {255, 0, 0}, {0, 0, 0}, 2)));
    w.Add(2, KIND_BITMAP, "BMPKeyed", "", Bitmap(1, 4, GlowPicture(8, 8, {255, 255, 0}), 2));
    w.Add(3, KIND_BITMAP, "BMPVideo", "", Bitmap(3, -2, GradientPicture(5, 4, {0, 0, 0}, {0, 0, 255}, false)));
    CursorSource two;
    two.frames = {2, 3};
    w.Add(4, KIND_CURSOR, "CurSysMenu", "", CursorRecord(two));
    w.Add(5, KIND_CURSOR, "CurNone", "", CursorRecord(CursorSource()));
    w.Add(6, KIND_BUTTON, "Issue", "", ButtonRecord({1, 2, 1, 2, 3, 4}));
    w.Add(7, KIND_BUTTON, "Empty", "", ButtonRecord({0, 0, 0, 9, 4, 0}));
    w.Add(8, KIND_SOUND, "SNDClick", "", SoundRecord(SineWav(1, 11025, 8, 40, 900, 9000), 1));
    w.Add(10, KIND_BITMAP, "BMPSysExit", "", Bitmap(1, 0, CheckerPicture(32, 16, {200, 60, 40}, {0, 0, 0}, 4)));
    CursorSource keyed;
    keyed.frames = {10, 10};
    w.Add(11, KIND_CURSOR, "CurKeyedFrames", "", CursorRecord(keyed));
    GameInfoSource g;
    g.ids = {1, 2};
    g.text = "info";
    g.loadingBmp = 1;
    g.requiredRes = 3;
    g.sounds[0] = 8;
    g.panelBmp = 2;
    g.resBarBmp[0] = 1;
    g.resBarBmp[1] = 4;
    g.extraBmp = 5;
    g.cursorRes = 4;
    g.buttonImages[0] = 6;
    g.buttonImages[17] = 7;
    g.panelRes[3] = 1;
    // The command panel's resources of the wrong kinds: a cursor as the empty dock, a sound as
    // queue plus, a button as the slider knob; and a button whose pictures are a sound and an id
    // past the archive.
    g.panelRes[0] = 4;
    g.panelRes[1] = 8;
    g.panelRes[2] = 6;
    g.buttonImages[1] = 17;
    w.Add(17, KIND_BUTTON, "Sacrifice", "", ButtonRecord({0, 1018, 8, 2047, 1, 0}));
    w.Add(9, KIND_GAMEINFO, "GAME_INFO", "", GameInfoRecord(g));
    // The minimap's two pictures and the event strip's arrows with their pictures.
    w.Add(12, KIND_BITMAP, "BMPSysMiniMap", "", Bitmap(1, 0, CheckerPicture(96, 96, {30, 40, 60}, {0, 0, 0}, 3)));
    w.Add(13, KIND_BITMAP, "BMPSysMiniMapBack", "", Bitmap(1, 0, CheckerPicture(96, 96, {60, 40, 30}, {0, 0, 0}, 3)));
    w.Add(14, KIND_BITMAP, "BMPArrow", "", Bitmap(1, 0, CheckerPicture(16, 16, {200, 200, 100}, {0, 0, 0}, 2)));
    w.Add(15, KIND_BUTTON, "ArrowLeft", "", ButtonRecord({0, 0, 14, 14, 14, 0}));
    w.Add(16, KIND_BUTTON, "ArrowRight", "", ButtonRecord({0, 0, 14, 0, 14, 0}));
    return w;
}

// An explosion type without a model: its DA, sound, damage, particle kinds and waves.
ByteWriter ExplosionType(uint32_t soundId) {
    ByteWriter w;
    WriteMenuPart(w, MenuFields());
    WriteModelTypePart(w, ModelTypeFields{}, "");
    ExplosionFields x;
    x.xFlags = 3;
    x.daId = 1;
    x.soundId = soundId;
    x.damage = 40;
    x.damageRadius = 5;
    x.damageSpread = 2;
    x.kindA = 3;
    x.kindB = 42;
    x.waves = 4;
    WriteExplosionPart(w, x);
    return w;
}

// Sounds: mono 8-bit, stereo 16-bit, a header that names more samples than the file holds, an
// image cut short, a format the host refuses and a record without an image; and explosion types
// that name them.
KdfWriter Sounds() {
    KdfWriter w;
    w.Add(1, KIND_SOUND, "SNDMono", "", SoundRecord(SineWav(1, 8000, 8, 64, 500, 12000)));
    w.Add(2, KIND_SOUND, "SNDStereo", "", SoundRecord(SineWav(2, 22050, 16, 48, 700, 12000), 7));
    std::string longer = SoundRecord(SineWav(1, 22050, 16, 16, 300, 5000)).Bytes();
    longer[4 + 40] = '\x7F';  // the data size
    w.Add(3, KIND_SOUND, "SNDLonger", "", ByteWriter().Raw(longer));
    w.Add(4, KIND_SOUND, "SNDShort", "", ByteWriter().Raw(longer.substr(0, 30)));
    WavSound odd = SineWav(1, 22050, 16, 16, 300, 5000);
    odd.bits = 12;
    w.Add(5, KIND_SOUND, "SNDOdd", "", SoundRecord(odd));
    w.Add(6, KIND_SOUND, "SNDEmpty", "", ByteWriter().U32(0));
    // Explosion types naming a sound, a sound that does not load and a record of another kind.
    w.Add(7, KIND_EXPLOSION, "XPBang", "", ExplosionType(2));
    w.Add(8, KIND_EXPLOSION, "XPDud", "", ExplosionType(4));
    w.Add(9, KIND_EXPLOSION, "XPOther", "", ExplosionType(7));
    return w;
}

// Level resources on the seeds' terrain: a whole one, one with a text of 300 characters, and
// archives whose last record is the level cut in each of its fields.
std::vector<KdfWriter> Levels() {
    LevelResourceFields whole;
    whole.number = 5;
    whole.text = "a level";
    whole.terrainId = 1;
    whole.values = {1, 2, 3, 4, 5, 6, 7};
    whole.lastText = "end";
    LevelResourceFields longText = whole;
    longText.text = std::string(300, 'x');
    std::vector<KdfWriter> out;
    KdfWriter both;
    both.Add(1, KIND_TERRAIN, "TERRTest", "", Terrain(false));
    both.Add(2, KIND_LEVEL, "LVLWhole", "", LevelResourceRecord(whole));
    both.Add(3, KIND_LEVEL, "LVLLong", "", LevelResourceRecord(longText));
    out.push_back(both);
    const std::string bytes = LevelResourceRecord(whole).Bytes();
    const size_t text = 4 + whole.text.size() + 1;
    std::vector<size_t> cuts = {2, 6, text + 2};
    for (int v = 0; v < 7; ++v)
        cuts.push_back(text + 6 + 4 * static_cast<size_t>(v));
    cuts.push_back(bytes.size() - 2);
    for (size_t cut : cuts) {
        KdfWriter w;
        w.Add(1, KIND_TERRAIN, "TERRTest", "", Terrain(false));
        w.Add(2, KIND_LEVEL, "LVLCut", "", ByteWriter().Raw(bytes.substr(0, cut)));
        out.push_back(w);
    }
    return out;
}

// A projectile type without a model: its flags choose the routine; the ids name the archive of
// Arms() below.
ByteWriter ProjectileType(uint32_t flags, int32_t bolts = 3, size_t keep = kProjectilePartSize) {
    ByteWriter w;
    WriteMenuPart(w, MenuFields());
    WriteModelTypePart(w, ModelTypeFields{}, "");
    ProjectileTypeFields p;
    p.flags = flags;
    p.attachedDAId = 0;
    p.hitExplosionId = 3;
    p.groundExplosionId = 3;
    p.launchSoundId = 1;
    p.secondSoundId = 1;
    p.damage = 10;
    p.damageRadius = 2;
    p.maxRange = 40;
    p.rechargeTime = 1;
    p.reloadTime = 0.5f;
    p.boltCount = bolts;
    p.boltJitter = 0.5f;
    p.smokePeriod = 0.1f;
    ByteWriter part;
    WriteProjectilePart(part, p);
    w.Raw(part.Bytes().substr(0, keep));
    return w;
}

ByteWriter WeaponType(const std::vector<uint32_t>& ids, uint32_t defaultId) {
    ByteWriter w;
    WriteMenuPart(w, MenuFields());
    WriteModelTypePart(w, ModelTypeFields{}, "");
    WeaponTypeFields x;
    x.projIds = ids;
    x.idDefaultProj = defaultId;
    WriteWeaponPart(w, x);
    return w;
}

// Projectile types of each flight routine, bolt counts beyond the beam's room and below 0,
// records cut inside the 33 words, ids of the wrong kind (a unit as the cluster, a sound as the
// attached effect), and weapon types, one of whose count exceeds the bytes left.
KdfWriter Arms() {
    KdfWriter w;
    w.Add(1, KIND_SOUND, "SNDLaunch", "", SoundRecord(SineWav(1, 8000, 8, 64, 500, 12000)));
    PlayerObjFields none;
    UnitTypeFields actions;
    w.Add(2, KIND_UNIT, "Bat", "", Unit("", none, actions));
    w.Add(3, KIND_EXPLOSION, "XPBang", "", ExplosionType(1));
    const uint32_t routines[] = {0, 0x1 | 0x8, 0x10000 | 0x2000, 0x2000, 0x8, 0x2, 0x80000};
    int32_t id = 10;
    for (uint32_t flags : routines)
        w.Add(id++, KIND_PROJECTILE, "PRJ" + std::to_string(flags), "", ProjectileType(flags));
    w.Add(20, KIND_PROJECTILE, "PRJSeven", "", ProjectileType(0x8, 7));
    w.Add(21, KIND_PROJECTILE, "PRJNegative", "", ProjectileType(0x8, -1));
    w.Add(22, KIND_PROJECTILE, "PRJCut", "", ProjectileType(0, 3, 70));
    w.Add(23, KIND_PROJECTILE, "PRJCutOne", "", ProjectileType(0, 3, kProjectilePartSize - 1));
    ByteWriter wrong = ProjectileType(0x8);
    std::string bytes = wrong.Bytes();
    const size_t part = bytes.size() - kProjectilePartSize;
    bytes[part + 4] = 1;    // the attached effect: the sound
    bytes[part + 104] = 2;  // the cluster: the unit type
    w.Add(24, KIND_PROJECTILE, "PRJWrongKinds", "", ByteWriter().Raw(bytes));
    w.Add(30, KIND_WEAPON, "Gun", "", WeaponType({10, 11, 99}, 10));
    w.Add(31, KIND_WEAPON, "WrongDefault", "", WeaponType({10}, 2));
    std::string over = WeaponType({10, 11}, 10).Bytes();
    over[over.size() - 16] = '\x40';  // the count: 64 ids where two follow
    w.Add(32, KIND_WEAPON, "Overlong", "", ByteWriter().Raw(over));
    return w;
}

std::vector<KdfWriter> Archives() {
    std::vector<KdfWriter> out;
    KdfWriter basic;
    basic.Add(1, KIND_DA, "DASysLBolt", "bolt", TestFields(1, 2, {3}, 7));
    basic.Add(2, kFuzzSecondKind, "Picture", "", TestFields(2));
    basic.Add(3, KIND_DA, "Item", "", TestFields(3, 3, {1, 3}));
    basic.Add(4, KIND_EXPLOSION, "Hut", "", Menu(5));
    basic.Add(5, KIND_BUTTON, "HutButton", "", ButtonRecord({0, 3, 0, 0, 0, 0}));
    basic.Add(6, KIND_SOUND, "NoClass", "");
    out.push_back(basic);

    KdfWriter odd;
    uint32_t at = odd.Add(7, KIND_DA, "First", "", TestFields(7, 7, {7}));
    odd.Add(7, KIND_DA, "Second", "", TestFields(8, 2, {2}));
    odd.Add(2, kFuzzSecondKind, "Wrong", "", TestFields(9));
    odd.AddEntry("  +9", at);
    odd.AddEntry("2048", at);
    odd.AddEntry("00000000000000000001", at);
    odd.AddEntry("10", 100000);
    odd.Add(11, 11, "Eleven", "");
    odd.Add(12, KIND_EXPLOSION, "Menu", "", Menu(2));
    out.push_back(odd);

    KdfWriter chain;
    for (int32_t id = 1; id <= 20; ++id)
        chain.Add(id, KIND_DA, "Link" + std::to_string(id), "", TestFields(id, id % 20 + 1, {id}));
    out.push_back(chain);

    KdfWriter statics;
    statics.Add(1, KIND_STATIC, "Rock", "", Static(""));
    statics.Add(2, KIND_STATIC, "Tower", "", Static(Models()[0]));
    statics.Add(3, KIND_STATIC, "Tower again", "", Static(Models()[0]));
    out.push_back(statics);

    // DA effects, under the level's kind in the fuzzing targets.
    DASource flash;
    flash.flags = 0x1C;
    flash.frames = {SolidFrame(0.1f, 2, 4, 4, {255, 128, 0}), SolidFrame(0.2f, 1, 2, 8, {0, 0, 0})};
    KdfWriter effects;
    effects.Add(1, kFuzzDAKind, "DAFlash", "", DARecord(flash));
    effects.Add(2, kFuzzDAKind, "ts2Glow", "", DARecord(flash));
    effects.Add(3, kFuzzDAKind, "DANone", "", DARecord(DASource()));
    out.push_back(effects);

    for (bool grid : {false, true}) {
        KdfWriter terrain;
        terrain.Add(1, KIND_TERRAIN, "TERRTest", "", Terrain(grid));
        out.push_back(terrain);
    }
    // A terrain whose map picture is 40 x 40, smaller than the 91 x 91 the minimap samples.
    KdfWriter smallMap;
    TerrainSource mapped;
    mapped.mapBitmap = 2;
    AddTerrainMesh(mapped, FlatGroundMesh("land", 0, 0, 16, 16, 0, 8), 0x0B);
    smallMap.Add(1, KIND_TERRAIN, "TERRSmallMap", "", TerrainRecord(mapped));
    smallMap.Add(2, KIND_BITMAP, "BMPMapSmall", "", Bitmap(0, 0, GradientPicture(40, 40, {20, 90, 20}, {90, 60, 30}, true)));
    out.push_back(smallMap);
    out.push_back(Interface());
    out.push_back(Sounds());
    out.push_back(OwnedTypes());
    out.push_back(Spells());
    out.push_back(TITypes());
    out.push_back(Arms());
    for (const KdfWriter& w : Levels())
        out.push_back(w);
    return out;
}

// The program scripts of the game's tests: clean ones, the bad lines, and the line ends, lengths
// and counts that the parse must bound.
std::vector<std::string> Scripts() {
    using fixture::ScriptText;
    const std::string bad = ScriptText(fixture::kBadScriptLines);
    std::vector<std::string> out = {
        ScriptText(fixture::kSceneWScript),
        ScriptText(fixture::kSceneLScript),
        ScriptText(fixture::kSceneKScript),
        ScriptText({"RFORCE_ONCE 2.5 40 0 40 0 0",
                    "type=UnitTrooper count=3 name=Relief d0=Small_Round hp=120 arm=abc vision=50.5 speed=150",
                    "RFORCE_END", "type=UnitGrunt count=", "subtype=UnitGrunt"}),
        bad.substr(0, bad.size() - 2),
        "PO CALLUNITS WIN 1\nPO CALLBUILDINGS WIN 2\n",
        "PO CALLUNITS WIN 1\rPO CALLBUILDINGS WIN 2\r",
        "PO CUCOUNTBYNAME Boss = 0 WIN 0\r\nPO HBCOUNT BuildingDepot <> 1 WIN 3\r\nPO RESCUETIMED X 90.5 WIN 50",
        "BASE_2 10 0 20.5\r\nPLAYER_OBJECTS HUMAN\r\nALLOW UNIT UnitTrooper\r\nGIVE RES 1 2 3 4 5\r\n"
        "GIVE PROJ Small_Round\r\nplayer_objects computer\r\nGIVE SLAVES 12",
        std::string(2048, 'P'),
    };
    out.push_back(ScriptText(std::vector<std::string>(61, "SO CALLUNITS WIN 1")));
    out.push_back(ScriptText({"PO CALLUNITS WIN 1" + std::string(240, ' '), "PO CALLUNITS WIN " + std::string(130, '7')}));
    std::vector<std::string> blocks;
    for (int i = 0; i < 6; ++i)
        for (const char* l : {"RFORCE 0 40 0 40 0 9", "type=UnitGrunt count=99999", "RFORCE_END"})
            blocks.push_back(l);
    out.push_back(ScriptText(blocks));
    return out;
}

bool Write(const std::string& folder, int n, const std::string& bytes) {
    std::string error;
    if (WriteFileReplacing(folder + "/seed" + std::to_string(n), bytes, &error)) return true;
    std::fprintf(stderr, "make_fuzz_seeds: %s\n", error.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_fuzz_seeds ARCHIVE_FOLDER OBJECT_FILE_FOLDER SCRIPT_FOLDER\n");
        return 2;
    }
    int n = 0;
    for (const KdfWriter& w : Archives()) {
        std::string index = w.IndexBytes(), data = w.DataBytes();
        // Each archive whole, and cut short in its index and in its data.
        for (const std::string& input :
             {PackInput(index, data), PackInput(index.substr(0, index.size() - 5), data),
              PackInput(index, data.substr(0, data.size() - 3))})
            if (!Write(argv[1], n++, input)) return 1;
    }
    n = 0;
    for (const std::string& model : Models())
        for (const std::string& input :
             {model, model.substr(0, model.size() / 2), model.substr(0, model.size() - 1)})
            if (!Write(argv[2], n++, input)) return 1;
    n = 0;
    for (const std::string& script : Scripts())
        if (!Write(argv[3], n++, script)) return 1;
    return 0;
}

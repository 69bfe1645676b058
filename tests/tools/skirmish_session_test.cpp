// A session on the sample's skirmish in the test's process: the camera brought over player 0's
// Cloning Plant with the game's camera keys, the plant clicked, its slave market used, the Wizard
// picked from its clone list and created under the panel's growing progress bar; the finished
// Wizard's Brimstone cast on free ground; the Mutants boxed, sent to the near ford and set on the
// "Enemy Outpost"; and a Constructor's building raised at the base. Three F12 screenshots (the
// plant, the Wizard, the group) are read back and checked for the panel's icons and texts.
#include "tests/tools/skirmish_session.h"

#include "platform/sound.h"
#include "units/building_site.h"
#include "units/spell.h"
#include "world/terrain.h"

using namespace session;

namespace {

constexpr int kIconsLeft = 1, kIconsTop = 406, kPitch = 26, kSide = 24;
constexpr int kGridLeft = 138, kGridTop = 422;
constexpr COLORREF kWhite = 0xFFFFFF, kInfo = 0xFF8080;

// The icon's hit-point bar under it: its row's pixels that are plainly green.
int GreenUnder(const colours::Image& shot, POINT icon) {
    int n = 0;
    for (int x = icon.x; x < icon.x + kSide; ++x) {
        const Rgb c = shot.At(x, icon.y + kSide);
        n += c.g > c.r + 40 && c.g > c.b + 40;
    }
    return n;
}

// The single object's information lines: its name and three of its numbers.
void ExpectInformation(const colours::Image& shot, const QGameObj& o) {
    const std::string lines[] = {o.name,
                                 "Hitpoints: " + std::to_string(std::max<LONG>(o.hitpoints, 0)) + "/" +
                                     std::to_string(o.maxHitPoints),
                                 "Armor: " + std::to_string(o.armor) + "/" + std::to_string(o.maxArmor),
                                 "Vision: " + std::to_string(o.vision) + "/" + std::to_string(o.vision)};
    const int ys[] = {kH - 70, kH - 50, kH - 40, kH - 30};
    for (int i = 0; i < 4; ++i)
        EXPECT_GE(TextShown(shot, 31, ys[i], i ? kInfo : kWhite, lines[i]), 0.9) << lines[i];
}

// The nearest object of player 0 to the point, over the ground.
float NearestOwn(const D3DVECTOR& p) {
    float best = 1e9f;
    for (LONG i = 0; i < g_procMan.units.count; ++i) {
        const QUnit& u = g_procMan.units.objects[g_procMan.units.active[i]];
        if (u.iPlayer == 0) best = std::min(best, FlatDistance(u.vPos, p));
    }
    for (LONG i = 0; i < g_procMan.buildings.count; ++i) {
        const QBuilding& b = g_procMan.buildings.objects[g_procMan.buildings.active[i]];
        if (b.iPlayer == 0) best = std::min(best, FlatDistance(b.vPos, p));
    }
    return best;
}

// A ground point in the 3D view, within `reach` of `from` and at least `clear` from every object
// of player 0, with the ground under it; its screen point in `at`. False when none is found.
bool FreeGroundNear(const D3DVECTOR& from, float reach, float clear, D3DVECTOR* out, POINT* at,
                    bool buildable = false) {
    for (float r = reach; r >= clear * 0.5f; r -= 3.0f)
        for (int k = 0; k < 24; ++k) {
            const float a = static_cast<float>(k) * 0.2618f;
            D3DVECTOR p = {from.x + r * std::cos(a), 0, from.z + r * std::sin(a)};
            float h = 0;
            if (!g_pTerrain || !g_pTerrain->GetHeight(p, &h, nullptr, 0, nullptr)) continue;
            p.y = h;
            const POINT s = GroundOnScreen(p);
            if (!InView(s) || NearestOwn(p) < clear || (buildable && !CanBuildAt(p))) continue;
            D3DVECTOR picked;
            if (g_terrainView.PickGround(s.x, s.y, &picked, 0, nullptr) != 1 ||
                FlatDistance(picked, p) > 2.0f)
                continue;
            *out = picked;
            *at = s;
            return true;
        }
    return false;
}

class SkirmishSession : public SkirmishSessionWorld {
public:
    void PlantPanel() {
        // The plant: cancel, its icon with a full bar, and clone, production and sell.
        plant_ = BuildingOf(0, "Cloning Plant");
        ASSERT_NE(plant_, nullptr);
        // Raised first: at the start camera's height the plant is not drawn from the place ahead of
        // it where the camera stops.
        Hold(kUp, 1000);
        ASSERT_TRUE(BringIntoView(plant_))
            << "the plant is not drawn after the camera's moves: the camera at (" << g_cam.vPosition.x << ", "
            << g_cam.vPosition.y << ", " << g_cam.vPosition.z << "), the plant at (" << plant_->vPos.x << ", "
            << plant_->vPos.z << ")";
        Click("the plant", OnScreen(plant_));
        ASSERT_EQ(g_nSelected, 1);
        ASSERT_EQ(g_selection[0], plant_);
        EXPECT_EQ(uiMan.mode, MODE_NONE);
        const QUIButton* cancel = ButtonOf(CMD_CANCEL);
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->left, 296);
        EXPECT_EQ(cancel->top, 452);
        const QUIButton* icon = ButtonOf(CMD_ICON_BUILDING);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->left, 1);
        EXPECT_EQ(icon->top, 406);
        EXPECT_EQ(plant_->hitpoints, plant_->maxHitPoints);
        for (DWORD command : {CMD_CLONE, CMD_PRODUCTION, CMD_SELL})
            EXPECT_NE(ButtonOf(command), nullptr) << command;
        EXPECT_EQ(ButtonOf(CMD_DUMP) != nullptr, plant_->nPassengers > 0);

        // The slave market: buy takes 100 METAL and adds a slave; back returns to mode 0.
        ClickButton(CMD_PRODUCTION);
        ASSERT_EQ(uiMan.mode, MODE_PRODUCTION);
        const LONG metal = g_players[0].resAmount[kSlaveResource], slaves = g_players[0].nSlavesTotal;
        ClickButton(CMD_BUY_SLAVE);
        EXPECT_EQ(g_players[0].resAmount[kSlaveResource], metal - kSlaveBuyPrice);
        EXPECT_EQ(g_players[0].nSlavesTotal, slaves + 1);
        ClickButton(CMD_CANCEL);
        EXPECT_EQ(uiMan.mode, MODE_NONE);
    }
    void CloneWizard() {
        // The clone list: the Wizard among its icons, hovered.
        ClickButton(CMD_CLONE);
        ASSERT_EQ(uiMan.mode, MODE_CLONE_LIST);
        const QUIButton* wizardEntry = EntryNamed(BTN_UNIT_TYPE, "Wizard");
        ASSERT_NE(wizardEntry, nullptr);
        Stage("hover the Wizard", {{0, Move(Centre(*wizardEntry))}, {200, Move(Centre(*wizardEntry))}});
        EXPECT_EQ(uiMan.hovered, wizardEntry);
        // "Select Unit ..." and, over the resource display, the Wizard's cost in the colour of a
        // cost the player can pay (no text in a column of 0).
        const colours::Image hovering = colours::Shown();
        EXPECT_GE(TextShown(hovering, 325, kH - 15, 0x00FF00, "Select Unit ..."), 0.9);
        const LONG* cost = static_cast<const QMenu*>(wizardEntry->object)->cost;
        for (int r = 0; r < kResourceCount; ++r) {
            char text[16];
            std::snprintf(text, sizeof text, "%06d", static_cast<int>(cost[r]));
            if (cost[r]) {
                EXPECT_GE(TextShown(hovering, 26 + 128 * r, 12, 0x80FF80, text), 0.9) << text;
            }
        }

        // Its configuration page.
        Click("the Wizard's icon", Centre(*wizardEntry));
        ASSERT_EQ(uiMan.mode, MODE_CONFIG_FIRST);
        for (DWORD command : {CMD_TAB_DOCK, CMD_TAB_RANK, CMD_CREATE, CMD_CREATE_SIX})
            EXPECT_NE(ButtonOf(command), nullptr) << command;

        // Create: one clone order, the plant cloning, the Wizard's cost paid exactly.
        LONG before[kResourceCount];
        std::copy(g_players[0].resAmount, g_players[0].resAmount + kResourceCount, before);
        ClickButton(CMD_CREATE);
        EXPECT_EQ(OrdersOfKind(ORDER_CLONE).size(), 1u);
        ASSERT_NE(plant_->pUnitToClone, nullptr);
        const QUnitType* type = plant_->pUnitToClone->UnitType();
        ASSERT_NE(type, nullptr);
        EXPECT_STREQ(type->name, "Wizard");
        for (int r = 0; r < kResourceCount; ++r)
            EXPECT_EQ(g_players[0].resAmount[r], before[r] - type->cost[r]) << r;
        EXPECT_EQ(uiMan.mode, MODE_NONE);
        EXPECT_NE(ButtonOf(CMD_CANCEL), nullptr);
        EXPECT_NE(ButtonOf(CMD_ICON_BUILDING), nullptr);
        EXPECT_EQ(ButtonOf(CMD_CLONE), nullptr);

        // The bar at (147, H - 27) grows between two pictures a second apart, the second one F12's.
        Frames(300);
        const colours::Image first = colours::Shown();
        const float share = plant_->cloneTime;
        Frames(900);
        const colours::Image building = Screenshot();
        ASSERT_EQ(building.width, 640);
        ASSERT_NE(plant_->pUnitToClone, nullptr) << "the clone was done within a second";
        EXPECT_NE(plant_->cloneTime, share);
        shots::KeepPicture(building, "skirmish_session_plant.png");
        EXPECT_GE(shots::PictureShown(building, shots::ReadPicture("btn_cancel.pic"), 296, 452), 0.9);
        int changed = 0;
        for (int x = 147; x < 147 + 150; ++x)
            changed += !colours::Near(first.At(x, kH - 26), building.At(x, kH - 26), 8);
        EXPECT_GE(changed, 1) << "the progress bar did not grow";
        ExpectInformation(building, *plant_);
        EXPECT_GE(ButtonShown(building, ButtonOf(CMD_ICON_BUILDING)), 0.9);
        const auto* menu = dynamic_cast<const QMenu*>(static_cast<const QResource*>(type));
        const char* caption = menu && menu->caption ? menu->caption : "";
        EXPECT_GE(TextShown(building, 146, kH - 40, kInfo,
                            std::string(caption) + " " + plant_->pUnitToClone->name + " ..."),
                  0.9);
    }
    void CastBrimstone() {
        // The Wizard, once out: its information lines and the cast button; cast, Brimstone, and a
        // free ground point within its range.
        const size_t wizards = UnitsOf(0, "Wizard").size();
        bool heard = false;
        ASSERT_TRUE(Until(15000, [&] {
            DWORD status = 0;
            if (g_evSounds[0] && g_evSounds[0]->buffer &&
                SUCCEEDED(g_evSounds[0]->buffer->GetStatus(&status)))
                heard = heard || (status & DSBSTATUS_PLAYING);
            return !plant_->pUnitToClone && UnitsOf(0, "Wizard").size() > wizards;
        })) << "the clone was not done";
        Frames(600);
        EXPECT_TRUE(heard) << "SNDEvUnitReady was not played";
        wizard_ = UnitsOf(0, "Wizard").back();
        ASSERT_TRUE(InView(OnScreen(wizard_)) || BringIntoView(wizard_));
        Click("the Wizard", OnScreen(wizard_));
        ASSERT_EQ(g_nSelected, 1);
        ASSERT_EQ(g_selection[0], wizard_);
        ASSERT_NE(ButtonOf(CMD_CAST), nullptr);
        const colours::Image unit = Screenshot();
        ASSERT_EQ(unit.width, 640);
        shots::KeepPicture(unit, "skirmish_session_wizard.png");
        ExpectInformation(unit, *wizard_);
        for (DWORD command : {CMD_ICON_UNIT, CMD_CAST, CMD_MOVE, CMD_CANCEL})
            EXPECT_GE(ButtonShown(unit, ButtonOf(command)), 0.9) << command;
        ClickButton(CMD_CAST);
        ASSERT_EQ(uiMan.mode, MODE_SPELLS);
        for (const char* name : {"Protection", "Freeze", "Brimstone"})
            EXPECT_NE(EntryNamed(BTN_SPELL_TYPE, name), nullptr) << name;
        const QUIButton* brimstone = EntryNamed(BTN_SPELL_TYPE, "Brimstone");
        ASSERT_NE(brimstone, nullptr);
        const auto* spellType = static_cast<const QSpellType*>(brimstone->object);
        EXPECT_EQ(spellType->spellFlags & SPL_POINT, SPL_POINT);
        EXPECT_EQ(brimstone->clicks, 2);
        D3DVECTOR point;
        POINT at;
        ASSERT_TRUE(FreeGroundNear(wizard_->vPos, spellType->range - 5.0f, 15.0f, &point, &at))
            << "no free ground in reach";
        Click("Brimstone", Centre(*brimstone));
        const size_t casts = OrdersOfKind(ORDER_CAST).size();
        Click("the spell's point", at);
        const std::vector<QOrderMsg> cast = OrdersOfKind(ORDER_CAST);
        ASSERT_EQ(cast.size(), casts + 1);
        EXPECT_EQ(cast.back().U16(4), wizard_->poolIndex);
        EXPECT_EQ(cast.back().U16(10), 0xFFFF);
        EXPECT_NEAR(cast.back().Point(16).x, point.x, 0.01);
        EXPECT_NEAR(cast.back().Point(16).z, point.z, 0.01);
        EXPECT_TRUE(Until(5000, [&] { return wizard_->toNextCastTimeMax > 0; })) << "the Wizard did not cast";
        Frames(100);
        const colours::Image cooling = colours::Shown();
        int cooldown = 0;
        for (int x = 1; x < 26; ++x)
            cooldown += !colours::Near(cooling.At(x, kH - 26), unit.At(x, kH - 26), 8);
        EXPECT_GE(cooldown, 1) << "no cooldown bar";
    }
    void BoxMutants() {
        // The Mutants boxed: their icons with full bars, a group's commands.
        mutants_ = UnitsOf(0, "Mutant");
        ASSERT_GE(mutants_.size(), 2u);
        middle_ = {};
        for (const QUnit* m : mutants_)
            middle_.x += m->vPos.x / mutants_.size(), middle_.z += m->vPos.z / mutants_.size();
        middle_.y = mutants_[0]->vPos.y;
        const auto allDrawn = [&] {
            POINT lo = {9999, 9999}, hi = {-1, -1};
            for (const QUnit* m : mutants_) {
                const POINT p = OnScreen(m);
                if (!InView(p)) return POINT{-1, -1};
                lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)},
                hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
            }
            return POINT{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2};
        };
        ASSERT_TRUE(BringIntoView(middle_, allDrawn)) << "the Mutants are not all drawn";
        POINT lo = {9999, 9999}, hi = {-1, -1};
        for (const QUnit* m : mutants_) {
            const POINT p = OnScreen(m);
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)}, hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
        Drag("the Mutants", {lo.x - 6, lo.y - 6}, {hi.x + 6, hi.y + 6});
        ASSERT_EQ(g_nSelected, static_cast<int>(mutants_.size()));
        for (int i = 0; i < g_nSelected; ++i)
            EXPECT_NE(std::find(mutants_.begin(), mutants_.end(), g_selection[i]), mutants_.end()) << i;
        for (DWORD command : {CMD_MOVE, CMD_ATTACK, CMD_HOLD, CMD_DEFEND, CMD_STOP})
            EXPECT_NE(ButtonOf(command), nullptr) << command;
        for (DWORD command : {CMD_CAST, CMD_BUILD, CMD_REPAIR})
            EXPECT_EQ(ButtonOf(command), nullptr) << command;
        const colours::Image group = Screenshot();
        ASSERT_EQ(group.width, 640);
        shots::KeepPicture(group, "skirmish_session_group.png");
        for (int k = 0; k < g_nSelected; ++k) {
            const POINT place = {kIconsLeft + kPitch * (k % 5), kIconsTop + 34 * (k / 5)};
            const QUIButton* b = nullptr;
            for (int i = 0; i < uiMan.nButtons && !b; ++i)
                if (uiMan.buttons[i].kind == BTN_UNIT && uiMan.buttons[i].left == place.x &&
                    uiMan.buttons[i].top == place.y)
                    b = &uiMan.buttons[i];
            ASSERT_NE(b, nullptr) << "no icon at " << place.x << ", " << place.y;
            EXPECT_GE(ButtonShown(group, b), 0.9) << "icon " << k;
            EXPECT_GE(GreenUnder(group, place), 20) << "icon " << k;
        }
        for (DWORD command : {CMD_MOVE, CMD_ATTACK, CMD_HOLD, CMD_DEFEND, CMD_STOP, CMD_CANCEL})
            EXPECT_GE(ButtonShown(group, ButtonOf(command)), 0.9) << command;
    }
    void MoveToFord() {
        // Over the near ford: move, and the ground on this side of it.
        outpost_ = nullptr;
        for (LONG i = 0; i < g_procMan.buildings.count && !outpost_; ++i) {
            QBuilding& b = g_procMan.buildings.objects[g_procMan.buildings.active[i]];
            if (std::strcmp(b.name, "Enemy Outpost") == 0) outpost_ = &b;
        }
        ASSERT_NE(outpost_, nullptr);
        // The ford lies between the army and the outpost; this side of it, toward the army.
        const D3DVECTOR ford = {196, 0, 206};
        D3DVECTOR bank = {ford.x + 0.25f * (middle_.x - ford.x), 0, ford.z + 0.25f * (middle_.z - ford.z)};
        ASSERT_TRUE(BringIntoView(bank, [&] { return GroundOnScreen(bank); })) << "the ford is not in view";
        D3DVECTOR dest;
        POINT destAt;
        ASSERT_TRUE(FreeGroundNear(bank, 6.0f, 0.0f, &dest, &destAt)) << "no ground at the ford";
        ClickButton(CMD_MOVE);
        const size_t movesFrom = g_orders.size();
        Click("this side of the ford", destAt);
        const std::vector<QOrderMsg> moves = OrdersOfKind(ORDER_MOVE, movesFrom);
        ASSERT_EQ(moves.size(), mutants_.size());
        float farthest = 0;
        const QUnit* leader = nullptr;
        for (const QUnit* m : mutants_)
            if (FlatDistance(m->vPos, dest) > farthest) farthest = FlatDistance(m->vPos, dest), leader = m;
        EXPECT_EQ(moves[0].U16(16), leader->poolIndex);
        EXPECT_EQ(moves[0].Point(4).x, dest.x);
        EXPECT_EQ(moves[0].Point(4).z, dest.z);
        EXPECT_TRUE(Until(30000, [&] {
            for (const QUnit* m : Alive())
                if (FlatDistance(m->vPos, dest) > 12.0f) return false;
            return true;
        })) << "the Mutants did not reach the ford";
    }
    void AttackOutpost() {
        // The outpost drawn, attack and a click on it: every Mutant left takes it as its target,
        // and its hit points fall.
        ASSERT_TRUE(BringIntoView(outpost_)) << "the outpost is not drawn";
        ClickButton(CMD_ATTACK);
        const LONG outpostHp = outpost_->hitpoints;
        Click("the outpost", OnScreen(outpost_));
        for (const QUnit* m : Alive()) {
            if (std::find(g_selection, g_selection + g_nSelected, m) != g_selection + g_nSelected) {
                EXPECT_EQ(m->target, outpost_) << m->poolIndex;
            }
        }
        EXPECT_TRUE(Until(15000, [&] { return outpost_->hitpoints < outpostHp; }))
            << "the outpost took no damage";
    }
    void RaiseMill() {
        // Back at the base: a Constructor, build, the Mill, create and free buildable ground.
        std::vector<QUnit*> constructors = UnitsOf(0, "Constructor");
        ASSERT_FALSE(constructors.empty());
        QUnit* builder = constructors[0];
        ASSERT_TRUE(BringIntoView(builder)) << "the Constructor is not drawn";
        // The right button lets the Mutants go: a left click with them selected would send them.
        Stage("let go", {{0, "move 320 200"}, {50, "down R"}, {100, "up R"}});
        EXPECT_EQ(g_nSelected, 0);
        Click("the Constructor", OnScreen(builder));
        ASSERT_EQ(g_nSelected, 1);
        ASSERT_EQ(g_selection[0], builder);
        ClickButton(CMD_BUILD);
        ASSERT_EQ(uiMan.mode, MODE_BUILD_LIST);
        const QUIButton* mill = EntryNamed(BTN_BUILDING_TYPE, "Mill");
        ASSERT_NE(mill, nullptr);
        Click("the Mill", Centre(*mill));
        // A building without docks opens the rank page, which holds create.
        ASSERT_EQ(uiMan.mode, MODE_RANKS);
        ClickButton(CMD_CREATE);
        ASSERT_NE(g_pPlacing, nullptr);
        D3DVECTOR site;
        POINT siteAt;
        ASSERT_TRUE(FreeGroundNear(builder->vPos, 30.0f, 20.0f, &site, &siteAt, true))
            << "no buildable ground";
        const size_t buildsFrom = g_orders.size();
        Click("the Mill's ground", siteAt);
        EXPECT_EQ(OrdersOfKind(ORDER_BUILD, buildsFrom).size(), 1u);
        QBuilding* raised = nullptr;
        EXPECT_TRUE(Until(40000, [&] {
            for (LONG i = 0; i < g_procMan.buildings.count; ++i) {
                QBuilding& b = g_procMan.buildings.objects[g_procMan.buildings.active[i]];
                if (b.iPlayer == 0 && b.def && std::strcmp(b.def->name, "Mill") == 0 &&
                    !(b.oFlags & OF_INACTIVE) && !b.pConstructor && b.hitpoints == b.maxHitPoints)
                    raised = &b;
            }
            return raised && !builder->owner;
        })) << "no finished Mill";
        ASSERT_NE(raised, nullptr);
        EXPECT_LE(FlatDistance(raised->vPos, site), 4.0f);
        EXPECT_LE(FlatDistance(builder->vPos, raised->vPos), 30.0f);
    }
    // The boxed Mutants that still live.
    std::vector<QUnit*> Alive() const {
        std::vector<QUnit*> out;
        for (QUnit* m : mutants_)
            if (m->hitpoints > 0 && !(m->oFlags & OF_INACTIVE)) out.push_back(m);
        return out;
    }

    QBuilding* plant_ = nullptr;
    QUnit* wizard_ = nullptr;
    std::vector<QUnit*> mutants_;
    D3DVECTOR middle_ = {};
    QBuilding* outpost_ = nullptr;
};

}  // namespace

TEST_F(SkirmishSession, ThePanelClonesAWizardCastsSendsTheMutantsAtTheOutpostAndRaisesABuilding) {
    for (void (SkirmishSession::*step)() :
         {&SkirmishSession::PlantPanel, &SkirmishSession::CloneWizard, &SkirmishSession::CastBrimstone,
          &SkirmishSession::BoxMutants, &SkirmishSession::MoveToFord, &SkirmishSession::AttackOutpost,
          &SkirmishSession::RaiseMill}) {
        (this->*step)();
        if (HasFatalFailure()) return;
    }
}

// The command panel's part of "mrxdata check": what its Init loads, the buttons' pictures and
// sizes, a button for every type, and the commands the panel dispatches on.
#include <map>
#include <string>

#include "objects/archive.h"
#include "objects/menu_def.h"
#include "tools/mrxdata/manifest.h"
#include "tools/mrxdata/tree_check.h"
#include "ui/button_def.h"
#include "ui/command_panel.h"
#include "ui/widgets/bitmap.h"
#include "units/game_info.h"

namespace {

constexpr LONG kMaxButtonSide = 26;  // the grid and the icon rows step by 26 pixels

// The game information's indexed buttons that the panel uses (the game information gives each
// its index as command; create's button is added with the command 1006).
const int kIndexedButtons[] = {0, 1, 2, 4, 5, 10, 11, 12, 14, 15, 16, 17};
// The unindexed panel resources' buttons and their commands (the empty dock's is any).
const std::map<int, DWORD> kPanelResCommands = {{PANEL_QUEUE_PLUS, CMD_QUEUE_PLUS}, {PANEL_QUEUE_MINUS, CMD_QUEUE_MINUS},
                                                {PANEL_LIST_LEFT, CMD_LIST_LEFT},   {PANEL_LIST_RIGHT, CMD_LIST_RIGHT},
                                                {PANEL_BUY_SLAVE, CMD_BUY_SLAVE},   {PANEL_SELL_SLAVE, CMD_SELL_SLAVE}};

// A null name becomes empty quotes, since building a std::string from a null pointer is undefined.
std::string Quote(const char* name) {
    return std::string("\"") + (name ? name : "") + "\"";
}

// A null def stands for an empty slot as well as for a resource that is no button, because callers
// pass the result of a dynamic_cast. It is reported once and the command is not compared.
void CheckCommand(const QButtonDef* def, DWORD want, const std::string& where, CheckReport& r) {
    if (!def) {
        r.Fail(where + " names no button");
        return;
    }
    if (def->command != want)
        r.Fail(where + " " + Quote(def->name) + " carries command " + std::to_string(def->command) + " where the panel takes " +
               std::to_string(want));
}

void CheckButton(const QButtonDef* b, CheckReport& r) {
    // Same order as kStates, as one index picks both the picture and its word in the message.
    const QBitmap* states[3] = {b->normal, b->disabled, b->highlighted};
    static const char* const kStates[3] = {"normal", "disabled", "highlighted"};
    for (int s = 0; s < 3; ++s)
        if (!states[s]) r.Fail("button " + Quote(b->name) + " has no " + kStates[s] + " picture");
    // Only the normal picture is measured: 26 x 26 passes, 27 x 20 fails. A missing one was
    // reported above and is skipped here.
    if (b->normal && (b->normal->width > kMaxButtonSide || b->normal->height > kMaxButtonSide))
        r.Fail("button " + Quote(b->name) + " is " + std::to_string(b->normal->width) + " x " +
               std::to_string(b->normal->height) + " where the panel's rows step by 26 pixels");
}

// The kinds whose records must have a button of their own for the panel.
bool IsTypeKind(DWORD kind) {
    return kind == KIND_UNIT || kind == KIND_BUILDING || kind == KIND_STATIC || kind == KIND_WEAPON ||
           kind == KIND_SPELL || kind == KIND_TI || kind == KIND_PROJECTILE;
}

}  // namespace

// Works in three passes over one archive: every record for its pictures or its button, then the
// manifest's panel buttons, then the slots of GAME_INFO. The last two compare commands through
// CheckCommand.
void CheckPanel(QKdfArchive& a, const std::string& name, CheckReport& r) {
    const size_t before = r.failures.size();
    int buttons = 0, types = 0;
    for (int i = 0; i < a.EntryCount(); ++i) {
        const LONG id = a.Entry(i).id;
        const KdfRecord rec = a.LoadRecord(id, 1);
        if (!rec.ok) continue;  // named by the records' part
        // Buttons are taken first, so a button is judged by its pictures and never asked for a
        // button of its own.
        if (auto* b = dynamic_cast<QButtonDef*>(rec.object)) {
            CheckButton(b, r);
            ++buttons;
        } else if (IsTypeKind(rec.object->kind)) {
            // The button pointer belongs to the QMenu part of a type, so an object without that
            // part is passed over.
            auto* m = dynamic_cast<QMenu*>(rec.object);
            // rfind with position 0 can match only at the start, which makes this a prefix test.
            // Types so named are exempt from needing a button.
            const bool system = rec.object->name && std::string(rec.object->name).rfind("PRJSys", 0) == 0;
            if (m && !system) {
                ++types;
                if (!m->button) r.Fail(std::string(KindName(rec.object->kind)) + " " + Quote(m->name) + " has no button");
            }
        }
    }
    for (const PanelResourceRule& rule : kPanelResources) {
        // Rules marked CMD_OWN have no fixed command to compare with.
        if (rule.kind != KIND_BUTTON || rule.command == CMD_OWN) continue;
        // An id of 0 means the name was not found; the load is then skipped and nothing is
        // reported here.
        const LONG id = a.FindId(rule.name, KIND_BUTTON);
        const KdfRecord rec = id ? a.LoadRecord(id, 1, KIND_BUTTON) : KdfRecord{};
        if (rec.ok) CheckCommand(dynamic_cast<QButtonDef*>(rec.object), rule.command, "the definition", r);
    }
    const LONG infoId = a.FindId("GAME_INFO", KIND_GAMEINFO);
    const KdfRecord info = infoId ? a.LoadRecord(infoId, 1, KIND_GAMEINFO) : KdfRecord{};
    if (auto* g = info.ok ? dynamic_cast<QGameInfo*>(info.object) : nullptr) {
        // The index is both the slot and the expected command: slot 14 must hold a button with
        // command 14.
        for (int index : kIndexedButtons)
            CheckCommand(g->buttonImages[index], static_cast<DWORD>(index), "indexed button " + std::to_string(index), r);
        // The slots hold resources of any kind, so the cast turns one that is no button into null,
        // which CheckCommand reports.
        for (const auto& [index, command] : kPanelResCommands)
            CheckCommand(dynamic_cast<QButtonDef*>(g->panelRes[index]), command, "panel resource " + std::to_string(index), r);
        // Its command may be anything, so only its being a button is tested.
        if (!dynamic_cast<QButtonDef*>(g->panelRes[PANEL_EMPTY_DOCK])) r.Fail("panel resource 0 (the empty dock) is no button");
    }
    // The pointers taken from the records above are not used after this point.
    a.Reset();
    r.out << "command panel of " << name << ": " << buttons << " buttons, " << types << " types with buttons"
          << (r.failures.size() == before ? "" : ", with faults") << "\n";
}

// Message boxes as small dialogs of the model: the text in lines, and a row of buttons that end
// the box with their ids. Under the null host the box draws one frame over what is shown and
// gives the recorded answer.
#include <algorithm>
#include <sstream>

#include "host/dialogs.h"
#include "host/dialogview.h"
#include "host/driver.h"

namespace host::dialogs {

namespace {

constexpr int kMargin = 12;
constexpr int kLine = 13;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kGap = 6;

class MessageBoxDialog final : public CDialog {
public:
    MessageBoxDialog(HWND owner, const std::string& text, const std::string& caption, UINT type)
        : CDialog(0, CWnd::FromHandle(owner)), caption_(caption) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.empty() || line.back() != '\r' ? line : line.substr(0, line.size() - 1));
        if (lines.empty()) lines.emplace_back();
        std::vector<std::pair<int, const char*>> buttons;
        switch (type & 0x0F) {
            case MB_OKCANCEL:
                buttons = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
                break;
            case MB_YESNO:
                buttons = {{IDYES, "&Yes"}, {IDNO, "&No"}};
                break;
            default:
                buttons = {{IDOK, "OK"}};
        }
        int textWidth = 0;
        for (const std::string& l : lines)
            textWidth = std::max(textWidth, TextWidth(l));
        const int buttonsWidth = static_cast<int>(buttons.size()) * (kButtonWidth + kGap) - kGap;
        size_.cx = std::max(textWidth, buttonsWidth) + 2 * kMargin;
        const int buttonsTop = kMargin + static_cast<int>(lines.size()) * kLine + kMargin;
        size_.cy = buttonsTop + kButtonHeight + kMargin;
        for (size_t i = 0; i < lines.size(); ++i)
            Add(Kind::Static, -1, lines[i], {kMargin, kMargin + static_cast<LONG>(i) * kLine, size_.cx - kMargin,
                                             kMargin + static_cast<LONG>(i + 1) * kLine});
        int x = (size_.cx - buttonsWidth) / 2;
        for (size_t i = 0; i < buttons.size(); ++i, x += kButtonWidth + kGap)
            Add(Kind::Button, buttons[i].first, buttons[i].second, {x, buttonsTop, x + kButtonWidth, buttonsTop + kButtonHeight},
                i == 0 ? kDefault : 0);
        cancel_ = buttons.size() > 1 ? buttons.back().first : IDOK;
    }

    std::string Caption() const override { return caption_; }
    SIZE ClientSize() const override { return size_; }
    BOOL OnInitDialog() override { return TRUE; }
    int QuitAnswer() const override { return IDOK; }

    BOOL OnCommand(WPARAM wParam, LPARAM) override {
        int id = LOWORD(wParam);
        if (HIWORD(wParam) != BN_CLICKED) return FALSE;
        // Escape and the quit request come as Cancel; a box without it takes them as its last button.
        if (id == IDCANCEL && !Find(IDCANCEL)) id = cancel_;
        if (Find(id)) EndDialog(id);
        return TRUE;
    }

    int Run() { return RunBuilt(); }

    // The null host: one frame of the box over the dialogs beneath it.
    void DrawOnce() {
        open_ = true;
        Opened(this);
        dialogview::Present();
        Closed(this);
        open_ = false;
    }

private:
    void Add(Kind kind, int id, const std::string& text, RECT rect, DWORD styles = 0) {
        auto c = std::make_unique<Control>();
        c->id = id;
        c->kind = kind;
        c->text = text;
        c->rect = rect;
        c->styles = styles;
        c->owner = this;
        controls_.push_back(std::move(c));
    }

    std::string caption_;
    SIZE size_{0, 0};
    int cancel_ = IDOK;
};

}  // namespace

int RunMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    MessageBoxDialog box(owner, text ? text : "", caption ? caption : "", type);
    Driver& driver = CurrentDriver();
    if (driver.Headless() || !dialogview::Available()) {
        if (driver.Headless()) box.DrawOnce();
        return driver.ShowMessageBox(owner, text, caption, type);
    }
    return box.Run();
}

}  // namespace host::dialogs

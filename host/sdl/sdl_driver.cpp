#include "host/sdl/sdl_driver.h"

#include <SDL.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace host::sdl {

int ScanCodeOfSdl(int sc) {
    static const std::array<int, SDL_NUM_SCANCODES> kTable = [] {
        std::array<int, SDL_NUM_SCANCODES> t{};
        const int letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                 0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
        for (int i = 0; i < 26; ++i)
            t[SDL_SCANCODE_A + i] = letters[i];
        for (int i = 0; i < 10; ++i)
            t[SDL_SCANCODE_1 + i] = 0x02 + i;
        for (int i = 0; i < 10; ++i)
            t[SDL_SCANCODE_F1 + i] = 0x3B + i;
        const int pad[9] = {0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
        for (int i = 0; i < 9; ++i)
            t[SDL_SCANCODE_KP_1 + i] = pad[i];
        const int pairs[][2] = {
            {SDL_SCANCODE_RETURN, 0x1C},       {SDL_SCANCODE_ESCAPE, 0x01},
            {SDL_SCANCODE_BACKSPACE, 0x0E},    {SDL_SCANCODE_TAB, 0x0F},
            {SDL_SCANCODE_SPACE, 0x39},        {SDL_SCANCODE_MINUS, 0x0C},
            {SDL_SCANCODE_EQUALS, 0x0D},       {SDL_SCANCODE_LEFTBRACKET, 0x1A},
            {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_BACKSLASH, 0x2B},
            {SDL_SCANCODE_SEMICOLON, 0x27},    {SDL_SCANCODE_APOSTROPHE, 0x28},
            {SDL_SCANCODE_GRAVE, 0x29},        {SDL_SCANCODE_COMMA, 0x33},
            {SDL_SCANCODE_PERIOD, 0x34},       {SDL_SCANCODE_SLASH, 0x35},
            {SDL_SCANCODE_CAPSLOCK, 0x3A},     {SDL_SCANCODE_F11, 0x57},
            {SDL_SCANCODE_F12, 0x58},          {SDL_SCANCODE_PRINTSCREEN, 0xB7},
            {SDL_SCANCODE_SCROLLLOCK, 0x46},   {SDL_SCANCODE_PAUSE, 0xC5},
            {SDL_SCANCODE_INSERT, 0xD2},       {SDL_SCANCODE_HOME, 0xC7},
            {SDL_SCANCODE_PAGEUP, 0xC9},       {SDL_SCANCODE_DELETE, 0xD3},
            {SDL_SCANCODE_END, 0xCF},          {SDL_SCANCODE_PAGEDOWN, 0xD1},
            {SDL_SCANCODE_RIGHT, 0xCD},        {SDL_SCANCODE_LEFT, 0xCB},
            {SDL_SCANCODE_DOWN, 0xD0},         {SDL_SCANCODE_UP, 0xC8},
            {SDL_SCANCODE_NUMLOCKCLEAR, 0x45}, {SDL_SCANCODE_KP_DIVIDE, 0xB5},
            {SDL_SCANCODE_KP_MULTIPLY, 0x37},  {SDL_SCANCODE_KP_MINUS, 0x4A},
            {SDL_SCANCODE_KP_PLUS, 0x4E},      {SDL_SCANCODE_KP_ENTER, 0x9C},
            {SDL_SCANCODE_KP_0, 0x52},         {SDL_SCANCODE_KP_PERIOD, 0x53},
            {SDL_SCANCODE_LCTRL, 0x1D},        {SDL_SCANCODE_LSHIFT, 0x2A},
            {SDL_SCANCODE_LALT, 0x38},         {SDL_SCANCODE_LGUI, 0xDB},
            {SDL_SCANCODE_RCTRL, 0x9D},        {SDL_SCANCODE_RSHIFT, 0x36},
            {SDL_SCANCODE_RALT, 0xB8},         {SDL_SCANCODE_RGUI, 0xDC},
            {SDL_SCANCODE_APPLICATION, 0xDD},
        };
        for (auto& p : pairs)
            t[p[0]] = p[1];
        return t;
    }();
    return (sc >= 0 && sc < SDL_NUM_SCANCODES) ? kTable[sc] : 0;
}

namespace {

class SdlDriver : public Driver {
public:
    ~SdlDriver() override {
        if (texture_) SDL_DestroyTexture(texture_);
        if (cursor_) SDL_FreeCursor(cursor_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        CloseAudio();
        if (audioDummy_ && audioStarted_) SDL_AudioQuit();
        SDL_Quit();
    }

    const char* Name() const override { return "sdl"; }
    bool Headless() const override { return false; }

    SIZE DesktopSize() override {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return {1024, 768};
        return {mode.w, mode.h};
    }

    void WindowChanged(const WindowView& view) override {
        view_ = view;
        int w = view.rect.right - view.rect.left, h = view.rect.bottom - view.rect.top;
        bool shown = view.visible && w > 0 && h > 0;
        if (!window_ && !shown) return;
        // A window larger than the desktop (a display mode above the monitor's) is shown scaled
        // down; the client coordinates stay those of the game's window.
        SIZE desk = DesktopSize();
        if (shown && desk.cx > 0 && desk.cy > 0 && (w > desk.cx || h > desk.cy)) {
            float f = std::min(static_cast<float>(desk.cx) / static_cast<float>(w),
                               static_cast<float>(desk.cy) / static_cast<float>(h));
            w = std::max(1, static_cast<int>(static_cast<float>(w) * f));
            h = std::max(1, static_cast<int>(static_cast<float>(h) * f));
        }
        if (!window_) {
            window_ = SDL_CreateWindow(view.title.c_str(), view.rect.left, view.rect.top, std::max(1, w),
                                       std::max(1, h), SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
            if (!window_) return;
            renderer_ = SDL_CreateRenderer(window_, -1, 0);
        }
        SDL_SetWindowTitle(window_, view.title.c_str());
        if (shown) {
            SDL_SetWindowSize(window_, w, h);
            SDL_SetWindowPosition(window_, view.rect.left, view.rect.top);
            SDL_ShowWindow(window_);
            Paint();
        } else {
            SDL_HideWindow(window_);
        }
    }

    void WindowDestroyed(HWND hwnd) override {
        if (hwnd != view_.hwnd || !window_) return;
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = nullptr;
        if (renderer_) SDL_DestroyRenderer(renderer_);
        SDL_DestroyWindow(window_);
        renderer_ = nullptr;
        window_ = nullptr;
    }

    void PumpEvents() override {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            Handle(e);
    }

    void WaitEvents() override {
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, 10)) Handle(e);
    }

    // A modal loop found no input: up to a sixtieth of a second for some.
    void OnModalTurn() override {
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, 16)) Handle(e);
    }

    int ShowMessageBox(HWND, const char* text, const char* caption, UINT type) override {
        SDL_MessageBoxButtonData ok[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"}};
        SDL_MessageBoxButtonData okCancel[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"},
                                               {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"}};
        SDL_MessageBoxButtonData yesNo[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"},
                                            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"}};
        SDL_MessageBoxData data{};
        UINT icon = type & 0xF0;
        data.flags = icon == MB_ICONERROR         ? SDL_MESSAGEBOX_ERROR
                     : icon == MB_ICONEXCLAMATION ? SDL_MESSAGEBOX_WARNING
                                                  : SDL_MESSAGEBOX_INFORMATION;
        data.window = nullptr;
        data.title = caption;
        data.message = text;
        switch (type & 0x0F) {
            case MB_OKCANCEL:
                data.buttons = okCancel, data.numbuttons = 2;
                break;
            case MB_YESNO:
                data.buttons = yesNo, data.numbuttons = 2;
                break;
            default:
                data.buttons = ok, data.numbuttons = 1;
        }
        int pressed = -1;
        if (SDL_ShowMessageBox(&data, &pressed) != 0 || pressed < 0) {
            std::fprintf(stderr, "[%s] %s\n", caption, text);
            return (type & 0x0F) == MB_YESNO ? IDNO : (type & 0x0F) == MB_OKCANCEL ? IDCANCEL : IDOK;
        }
        return pressed;
    }

    void SetCursorVisible(bool visible) override { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

    void SetCursorImage(const CursorImage* image) override {
        if (!image) return;
        SDL_Surface* s =
            SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(image->argb.data()), image->width,
                                               image->height, 32, image->width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!s) return;
        SDL_Cursor* c = SDL_CreateColorCursor(s, image->hotX, image->hotY);
        SDL_FreeSurface(s);
        if (!c) return;
        SDL_SetCursor(c);
        if (cursor_) SDL_FreeCursor(cursor_);
        cursor_ = c;
    }

    void WarpCursor(int clientX, int clientY) override {
        if (!window_) return;
        float sx, sy;
        Scale(sx, sy);
        SDL_WarpMouseInWindow(window_, static_cast<int>(clientX / sx), static_cast<int>(clientY / sy));
    }

    bool OpenAudio(const AudioFormat& format, AudioSource* source) override {
        CloseAudio();
        if (!source || format.FrameBytes() <= 0) return false;
        SDL_AudioSpec want{};
        want.freq = format.rate;
        want.format = format.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
        want.channels = static_cast<Uint8>(format.channels);
        want.samples = 512;
        want.callback = &SdlDriver::AudioCallback;
        want.userdata = this;
        audioFrameBytes_ = format.FrameBytes();
        audioSource_ = source;
        // SDL converts to what the device takes (no changes allowed to the format asked for).
        if (StartAudio()) audioDevice_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (audioDevice_ == 0 && !audioDummy_ && UseDummyAudio())
            audioDevice_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (audioDevice_ == 0) {
            audioSource_ = nullptr;
            return false;
        }
        SDL_PauseAudioDevice(audioDevice_, 0);
        return true;
    }

    void CloseAudio() override {
        // SDL_CloseAudioDevice waits for a running callback, so the source is not called after it.
        if (audioDevice_) SDL_CloseAudioDevice(audioDevice_);
        audioDevice_ = 0;
        audioSource_ = nullptr;
    }

private:
    bool StartAudio() {
        if (audioStarted_) return true;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) return audioStarted_ = true;
        return UseDummyAudio();
    }

    // Without a sound server or a device the dummy output still plays in real time, so the
    // game's buffers run to their end as they would on a sound card.
    bool UseDummyAudio() {
        std::fprintf(stderr, "murrox: SDL audio: %s; the sound is not heard\n", SDL_GetError());
        if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioStarted_ = false;
        audioDummy_ = true;
        if (SDL_AudioInit("dummy") != 0) return false;
        return audioStarted_ = true;
    }

    static void AudioCallback(void* self, Uint8* stream, int len) {
        auto* d = static_cast<SdlDriver*>(self);
        d->audioSource_->Render(stream, len / d->audioFrameBytes_);
    }

    // The main window has no size of its own before the display is in the game's mode (the
    // start-up's dialogs and boxes): the window then shows the presented picture at its size.
    bool PictureSized() const { return view_.rect.right <= view_.rect.left || view_.rect.bottom <= view_.rect.top; }

    // Client units per window pixel.
    void Scale(float& sx, float& sy) const {
        int ww = 1, wh = 1;
        if (window_) SDL_GetWindowSize(window_, &ww, &wh);
        int cw = std::max(1, PictureSized() ? texW_ : static_cast<int>(view_.rect.right - view_.rect.left));
        int ch = std::max(1, PictureSized() ? texH_ : static_cast<int>(view_.rect.bottom - view_.rect.top));
        sx = static_cast<float>(cw) / static_cast<float>(std::max(1, ww));
        sy = static_cast<float>(ch) / static_cast<float>(std::max(1, wh));
    }

    // Converts the picture (gamma applied) into the window's texture and shows it scaled.
    void PresentFrame(const FrameView& frame) override {
        int w = frame.pixels.width, h = frame.pixels.height;
        if (w <= 0 || h <= 0) return;
        if (PictureSized()) ShowAtPictureSize(w, h);
        if (!renderer_) return;
        if (!texture_ || texW_ != w || texH_ != h) {
            if (texture_) SDL_DestroyTexture(texture_);
            texture_ =
                SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
            texW_ = w, texH_ = h;
            if (!texture_) return;
        }
        std::vector<uint32_t> argb = FrameToArgb(frame);
        SDL_UpdateTexture(texture_, nullptr, argb.data(), w * 4);
        Paint();
    }

    void ShowAtPictureSize(int w, int h) {
        if (!window_) {
            window_ = SDL_CreateWindow(view_.title.c_str(), view_.rect.left, view_.rect.top, w, h, SDL_WINDOW_HIDDEN);
            if (!window_) return;
            renderer_ = SDL_CreateRenderer(window_, -1, 0);
        }
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        if (ww != w || wh != h) SDL_SetWindowSize(window_, w, h);
        SDL_ShowWindow(window_);
    }

    void Paint() {
        if (!renderer_) return;
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        if (texture_) SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

    void Handle(const SDL_Event& e) {
        float sx, sy;
        Scale(sx, sy);
        switch (e.type) {
            case SDL_MOUSEMOTION:
                input::MouseMove(static_cast<int>(e.motion.x * sx), static_cast<int>(e.motion.y * sy));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                bool down = e.type == SDL_MOUSEBUTTONDOWN;
                input::MouseMove(static_cast<int>(e.button.x * sx), static_cast<int>(e.button.y * sy));
                if (e.button.button == SDL_BUTTON_LEFT) input::MouseButton(input::Button::Left, down);
                if (e.button.button == SDL_BUTTON_RIGHT) input::MouseButton(input::Button::Right, down);
                if (e.button.button == SDL_BUTTON_MIDDLE) input::MouseButton(input::Button::Middle, down);
                break;
            }
            case SDL_MOUSEWHEEL: {
                int notches = e.wheel.y;
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
                if (notches) input::MouseWheel(notches);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (int sc = ScanCodeOfSdl(e.key.keysym.scancode)) input::Key(sc, e.type == SDL_KEYDOWN);
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE && view_.hwnd)
                    PostMessageA(view_.hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) input::Focus(true);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input::Focus(false);
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED) Paint();
                break;
            case SDL_QUIT:
                // The last window's close button: a close request like any other.
                if (view_.hwnd) PostMessageA(view_.hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
                break;
            default:
                break;
        }
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Cursor* cursor_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int texW_ = 0, texH_ = 0;
    WindowView view_{};
    SDL_AudioDeviceID audioDevice_ = 0;
    AudioSource* audioSource_ = nullptr;
    int audioFrameBytes_ = 1;
    bool audioStarted_ = false;
    bool audioDummy_ = false;
};

}  // namespace

std::unique_ptr<Driver> CreateDriver() {
    // The host handles SIGINT and SIGTERM itself (they end the game through its quit path).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "murrox: SDL: %s\n", SDL_GetError());
        return nullptr;
    }
    return std::make_unique<SdlDriver>();
}

}  // namespace host::sdl

// The world of the widget tests: the interface world's DirectDraw and archive, 16-bit 5-6-5
// surfaces to draw on (the host's own blits and GDI), bitmaps of one colour from the archive, and
// a probe widget that records the events it is offered.
#pragma once

#include <string>
#include <vector>

#include "tests/ui/interface_world.h"
#include "ui/widgets/bitmap.h"
#include "ui/widgets/widget.h"

struct WidgetWorld : InterfaceWorld {
    // A 5-6-5 system-memory surface filled with the colour (0xRRGGBB).
    IDirectDrawSurface4* Surface565(int width, int height, DWORD colour) {
        return Surface(width, height, colour, &kFormat565);
    }
    // Pictures of one colour each, ids from 10 in the order given, named "BMP10" and so on;
    // flags 1 makes them colour-keyed. The archive is opened in g_kdf.
    std::vector<QBitmap*> Bitmaps(const std::vector<std::pair<SIZE, Rgb>>& pictures, uint32_t flags = 0) {
        KdfWriter w;
        for (size_t i = 0; i < pictures.size(); ++i) {
            BitmapSource b;
            b.flags = flags;
            b.picture = Solid(pictures[i].first.cx, pictures[i].first.cy, pictures[i].second);
            w.Add(static_cast<LONG>(10 + i), KIND_BITMAP, "BMP" + std::to_string(10 + i), "", BitmapRecord(b));
        }
        std::vector<QBitmap*> out;
        if (!Open(w)) return out;
        for (size_t i = 0; i < pictures.size(); ++i)
            out.push_back(Load<QBitmap>(static_cast<LONG>(10 + i)));
        return out;
    }
    // The pixels of the rectangle that are of the colour (0xRRGGBB as the 5-6-5 surface reads it).
    static int Count(IDirectDrawSurface4* s, const RECT& r, DWORD colour) {
        int n = 0;
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x)
                n += Pixel(s, static_cast<int>(x), static_cast<int>(y)) == Stored(colour);
        return n;
    }
    // A colour as a 5-6-5 surface keeps it, read back widened (each channel by 255 / its maximum).
    static DWORD Stored(DWORD rgb) {
        const DWORD r = (rgb >> 19) & 31, g = (rgb >> 10) & 63, b = (rgb >> 3) & 31;
        return (r * 8) << 16 | (g * 4) << 8 | b * 8;
    }
    // The text drawing of a widget onto the surface through its device context.
    static void DrawTextOn(IDirectDrawSurface4* s, QWidget& w) {
        HDC dc = nullptr;
        if (FAILED(s->GetDC(&dc))) return;
        w.DrawText(dc);
        s->ReleaseDC(dc);
    }
};

// A GDI colour value (0x00BBGGRR) as 0xRRGGBB.
inline DWORD RgbOf(COLORREF c) {
    return (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// A widget that records every event offered to it ("name x,y" or "name key") and answers
// `answer`; its Notify answers `notifyAnswer` and records the code.
struct Probe : QWidget {
    Probe(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    int answer = 0;
    int notifyAnswer = 0;
    int OnMouseMove(int, int) override { return Note("move"); }
    int OnLButtonDown(int, int) override { return Note("down"); }
    int OnAuxButtonDown(int, int) override { return Note("auxdown"); }
    int OnLButtonUp(int, int) override { return Note("up"); }
    int OnAuxButtonUp(int, int) override { return Note("auxup"); }
    int OnKeyDown(WPARAM, LPARAM) override { return Note("key"); }
    int OnAuxKey(WPARAM, LPARAM) override { return Note("auxkey"); }
    int OnMouseWheel(int, int, int) override { return Note("wheel"); }
    void Tick(float dt) override { log_.push_back(name_ + " tick " + std::to_string(dt)); }
    void OnLoseFocus() override { log_.push_back(name_ + " losefocus"); }
    int Notify(DWORD code) override {
        log_.push_back(name_ + " notify " + std::to_string(code));
        return notifyAnswer;
    }

private:
    int Note(const char* event) {
        log_.push_back(name_ + " " + event);
        return answer;
    }
    std::vector<std::string>& log_;
    std::string name_;
};

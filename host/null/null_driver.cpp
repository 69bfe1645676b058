/*
 * Simulates the window, input and sound of a host on a fake clock, with its settings read from the
 * environment at construction. Empty turns, modal turns, waits and repeated presents move the
 * clock, and everything else falls due by it. PumpEvents runs the script events whose time has
 * come, and UpdateAudio pulls the frames owed since the output was opened. A present copies the
 * picture if someone may need it, and the copy is converted to its shown colours only when it is
 * read.
 */
#include "host/null/null_driver.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include <stb_image_write.h>

#include "host/crt.h"
#include "host/files.h"

namespace host::null {

namespace {

constexpr int kMaxCoordinate = 32767;

// A whole number in decimal or 0x hex that fits in an int.
int ParseNumber(const std::string& s, bool* ok) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an older error would
    // otherwise make a good number fail.
    errno = 0;
    // The end pointer must reach the terminator, so "12x" is refused instead of being read as 12.
    long v = std::strtol(s.c_str(), &end, 0);
    *ok = !s.empty() && end && *end == '\0' && errno == 0 && v >= INT_MIN && v <= INT_MAX;
    return *ok ? static_cast<int>(v) : 0;
}

int ParseButton(const std::string& s, bool* ok) {
    *ok = true;
    if (s == "L" || s == "l") return static_cast<int>(input::Button::Left);
    if (s == "R" || s == "r") return static_cast<int>(input::Button::Right);
    if (s == "M" || s == "m") return static_cast<int>(input::Button::Middle);
    *ok = false;
    return 0;
}

std::string ReadWholeFile(const char* path) {
    std::string text;
    FILE* f = fopen(path, "rt");
    // A file that does not open gives the same empty text as an empty file; the constructor
    // reports both as unreadable.
    if (!f) return text;
    char buf[1024];
    while (fgets(buf, sizeof buf, f))
        text += buf;
    fclose(f);
    return text;
}

}  // namespace

NullDriver::NullDriver() {
    if (const char* frames = std::getenv("MURROX_FRAMES"); frames && *frames) {
        bool ok = false;
        int n = ParseNumber(frames, &ok);
        if (!ok || n < 0) {
            // A run told to stop that would never stop: refused before anything starts.
            std::fprintf(stderr, "murrox: MURROX_FRAMES \"%s\" is not a whole number of frames (0 or more)\n",
                         frames);
            host::_exit(2);
        }
        SetFrameBudget(n);
    }
    if (const char* path = std::getenv("MURROX_INPUT"); path && *path) {
        std::string error;
        std::string text = ReadWholeFile(path);
        if (text.empty())
            std::fprintf(stderr, "murrox: input script \"%s\" cannot be read\n", path);
        else if (!LoadScript(text, &error))
            std::fprintf(stderr, "murrox: input script \"%s\": bad line \"%s\"\n", path, error.c_str());
    }
    if (const char* shot = std::getenv("MURROX_SCREENSHOT"); shot && *shot) screenshot_ = shot;
    if (const char* wav = std::getenv("MURROX_AUDIO"); wav && *wav) audioFile_ = std::make_unique<WavRecording>(wav);
}

void NullDriver::PresentFrame(const FrameView& frame) {
    // Flipping twice at the same clock count moves the clock by one step; the first present never
    // does. With the default step of 1/64 second, a loop that only flips sees about a second pass
    // in 64 further presents.
    if (presents_ > 0 && clock::IsFake() && clock::FakeNow() == lastPresentAt_) clock::Advance(step_);
    // Read after the advance, so that the next present with no other movement matches this count
    // and moves the clock again.
    lastPresentAt_ = clock::FakeNow();
    ++presents_;
    if (KeepsFrames()) Keep(frame);
    if (presentHook_) presentHook_(frame);
}

void NullDriver::Keep(const FrameView& frame) {
    const PixelView& v = frame.pixels;
    kept_ = true;
    frameBits_.resize(static_cast<size_t>(v.pitch) * static_cast<size_t>(std::max(0, v.height)));
    if (v.bits && !frameBits_.empty()) std::memcpy(frameBits_.data(), v.bits, frameBits_.size());
    // Built after the resize, which may move the buffer, so that the view points at the driver's
    // own copy and not at the caller's pixels.
    frameView_ = {frameBits_.data(), v.pitch, v.width, v.height, v.format};
    if (frame.gamma)
        frameGamma_.assign(frame.gamma, frame.gamma + 3 * 256);
    else
        frameGamma_.clear();
    shownStale_ = true;
}

const std::vector<uint32_t>& NullDriver::ShownFrame() const {
    // The conversion runs once per kept picture. Callers get a reference to the cache, so its
    // contents change when ShownFrame is called after a later picture was kept.
    if (shownStale_) {
        shown_ = FrameToArgb({frameView_, frameGamma_.empty() ? nullptr : frameGamma_.data()});
        shownStale_ = false;
    }
    return shown_;
}

void NullDriver::OnExit() {
    // If a quit was taken, OnQuitTaken has already saved the picture of that moment, and saving
    // again would replace it with a later one.
    if (!quitTaken_) SaveScreenshot();
    // Pulls the frames due since the last update, so that the sound reaches the end of the run.
    UpdateAudio();
}

void NullDriver::OnQuitTaken() {
    // A spent budget requests the quit in every empty turn, so it can be taken more than once;
    // only the first time saves a picture.
    if (quitTaken_) return;
    quitTaken_ = true;
    SaveScreenshot();
}

void NullDriver::SaveScreenshot() {
    if (screenshot_.empty() || !kept_) return;
    // The run goes on and ends with its own status; the user learns that no picture came.
    if (!WriteScreenshot(screenshot_) && !screenshotWarned_) {
        screenshotWarned_ = true;
        std::fprintf(stderr, "murrox: warning: the screenshot \"%s\" cannot be written\n", screenshot_.c_str());
    }
}

bool NullDriver::WriteScreenshot(const std::string& path) const {
    if (!kept_ || frameView_.width <= 0 || frameView_.height <= 0) return false;
    // Byte order R, G, B for the image writer.
    std::vector<BYTE> rgb;
    const std::vector<uint32_t>& shown = ShownFrame();
    rgb.reserve(shown.size() * 3);
    for (uint32_t p : shown) {
        // A pixel of 0xFF102030 becomes the bytes 10, 20, 30 in hex; the top byte is dropped.
        rgb.push_back(static_cast<BYTE>(p >> 16));
        rgb.push_back(static_cast<BYTE>(p >> 8));
        rgb.push_back(static_cast<BYTE>(p));
    }
    std::string target = ResolvePath(path.c_str());
    // The length test keeps the pointer inside names shorter than four characters. The comparison
    // ignores case, so ".PNG" also selects PNG.
    bool png = path.size() >= 4 && stricmp(path.c_str() + path.size() - 4, ".png") == 0;
    int ok = png ? stbi_write_png(target.c_str(), frameView_.width, frameView_.height, 3, rgb.data(),
                                  frameView_.width * 3)
                 : stbi_write_tga(target.c_str(), frameView_.width, frameView_.height, 3, rgb.data());
    return ok != 0;
}

void NullDriver::WindowChanged(const WindowView& view) {
    view_ = view;
    hasView_ = true;
}

void NullDriver::WindowDestroyed(HWND hwnd) {
    // The destruction of some other window leaves the last reported view in place.
    if (hasView_ && view_.hwnd == hwnd) hasView_ = false;
}

bool NullDriver::LoadScript(const std::string& text, std::string* error) {
    // Events gather in a local list, so a bad line returns with the script loaded before still
    // intact.
    std::deque<ScriptEvent> events;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string ms, verb, a, b;
        // Blank lines and comments are skipped here; every other line must parse or the whole load
        // fails.
        if (!(words >> ms) || ms[0] == '#' || ms[0] == ';') continue;
        // Missing words leave their strings empty, which the parsers refuse, so "move 10" without
        // a Y is a bad line.
        words >> verb >> a >> b;
        bool ok = true, okA = true, okB = true;
        ScriptEvent e;
        // Times are absolute counts of the fake clock, not delays after the previous line: 1500 ms
        // is one and a half times the clock's frequency.
        e.at = static_cast<LONGLONG>(ParseNumber(ms, &ok)) * clock::kFakeFrequency / 1000;
        e.verb = verb;
        if (verb == "move") {
            // Client coordinates travel in 16 bits.
            e.a = ParseNumber(a, &okA);
            e.b = ParseNumber(b, &okB);
            okA = okA && std::abs(e.a) <= kMaxCoordinate;
            okB = okB && std::abs(e.b) <= kMaxCoordinate;
        } else if (verb == "down" || verb == "up" || verb == "click") {
            e.a = ParseButton(a, &okA);
        } else if (verb == "wheel") {
            // The delta of all the notches travels in 16 bits.
            e.a = ParseNumber(a, &okA);
            // With a WHEEL_DELTA of 120 the limit is 273 notches either way, since 273 * 120 =
            // 32760 still fits and 274 notches would not.
            okA = okA && std::abs(e.a) <= kMaxCoordinate / WHEEL_DELTA;
        } else if (verb == "keydown" || verb == "keyup" || verb == "key" || verb == "focus") {
            e.a = ParseNumber(a, &okA);
        } else if (verb == "shot") {
            e.file = a;
            okA = !a.empty();
        } else if (verb != "quit") {
            ok = false;
        }
        if (!ok || !okA || !okB) {
            if (error) *error = line;
            return false;
        }
        events.push_back(e);
    }
    // Lines may come in any order of time. The stable sort keeps events of the same time in the
    // order written, so a "move" before a "click" still comes first.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& x, const ScriptEvent& y) { return x.at < y.at; });
    // Once set, the flag stays set when another script replaces this one, so pictures go on being
    // kept.
    scriptShots_ = scriptShots_ || std::any_of(events.begin(), events.end(),
                                               [](const ScriptEvent& e) { return e.verb == "shot"; });
    script_ = std::move(events);
    return true;
}

void NullDriver::RunDueEvents() {
    LONGLONG now = clock::FakeNow();
    // The list is sorted, so the first event that is not yet due ends the search. Several overdue
    // events run in one call.
    while (!script_.empty() && script_.front().at <= now) {
        ScriptEvent e = script_.front();
        // Removed before it runs, so ScriptPending counts only the events still to come.
        script_.pop_front();
        // Means something only for the button verbs; the other branches use the plain numbers.
        auto button = static_cast<input::Button>(e.a);
        if (e.verb == "move")
            input::MouseMove(e.a, e.b);
        else if (e.verb == "down")
            input::MouseButton(button, true);
        else if (e.verb == "up")
            input::MouseButton(button, false);
        else if (e.verb == "click")
            input::MouseButton(button, true), input::MouseButton(button, false);
        else if (e.verb == "wheel")
            input::MouseWheel(e.a);
        else if (e.verb == "keydown")
            input::Key(e.a, true);
        else if (e.verb == "keyup")
            input::Key(e.a, false);
        else if (e.verb == "key")
            input::Key(e.a, true), input::Key(e.a, false);
        else if (e.verb == "focus")
            input::Focus(e.a != 0);
        else if (e.verb == "quit")
            input::RequestQuit();
        else if (e.verb == "shot" && !WriteScreenshot(e.file))
            std::fprintf(stderr, "murrox: warning: the screenshot \"%s\" cannot be written\n", e.file.c_str());
    }
}

void NullDriver::PumpEvents() {
    RunDueEvents();
}

// The clock moves first, so the audio update includes the step just made. With a budget of 3 the
// third empty turn requests the quit, and so does each one after it.
void NullDriver::OnEmptyTurn() {
    ++emptyTurns_;
    clock::Advance(step_);
    // The recording keeps up with the game, frame by frame.
    if (RecordingAudio()) UpdateAudio();
    // A spent budget keeps asking: the run was told to stop, whatever the quit passes through.
    if (budget_ >= 0 && emptyTurns_ >= budget_) input::RequestQuit();
}

void NullDriver::SetFrameBudget(int frames) {
    budget_ = frames;
    // The count restarts, so the budget covers the empty turns after this call and not those
    // already made.
    emptyTurns_ = 0;
    if (budget_ == 0) input::RequestQuit();
}

void NullDriver::WaitEvents() {
    // Jumps straight to the next script event, which the next PumpEvents then finds due. The jump
    // is not an empty turn and takes nothing from the frame budget; with no later event to wait
    // for, an ordinary empty turn is made instead.
    if (!script_.empty() && script_.front().at > clock::FakeNow()) {
        clock::Advance(script_.front().at - clock::FakeNow());
        return;
    }
    OnEmptyTurn();
}

bool NullDriver::OpenAudio(const AudioFormat& format, AudioSource* source) {
    if (!source || format.rate <= 0 || format.FrameBytes() <= 0) return false;
    // The source is not owned: it must stay alive until CloseAudio or until another source is
    // opened.
    audioSource_ = source;
    audioFormat_ = format;
    audioOpenedAt_ = clock::FakeNow();
    audioFrames_ = 0;
    audioCapture_.clear();
    if (audioFile_) audioFile_->Open(format);
    return true;
}

void NullDriver::CloseAudio() {
    // The capture and the recording stay as they are; a null source alone makes UpdateAudio do
    // nothing.
    audioSource_ = nullptr;
}

void NullDriver::UpdateAudio() {
    if (!audioSource_) return;
    // Worked out from the opening time rather than added up per call, so rounding does not build
    // up. At 22050 Hz, half a second after opening gives 11025 frames.
    const LONGLONG now = (clock::FakeNow() - audioOpenedAt_) * audioFormat_.rate / clock::kFakeFrequency;
    const LONGLONG due = now - audioFrames_;
    if (due <= 0) return;
    // Without a recording only what the capture keeps is worth mixing, and silence needs no
    // mixing at all; the rest moves the sounds on without a sample, so hours of fake time cost no
    // more than a moment. A recording takes every frame.
    const size_t frameBytes = static_cast<size_t>(audioFormat_.FrameBytes());
    // Counted in whole frames. The inner min stops the unsigned subtraction from wrapping; an
    // empty capture has room for 8388608 frames of 16-bit stereo.
    const size_t room = (kMaxAudioCapture - std::min(kMaxAudioCapture, audioCapture_.size())) / frameBytes;
    const LONGLONG kept = std::min<LONGLONG>(due, static_cast<LONGLONG>(room));
    const bool recording = RecordingAudio();
    const LONGLONG mixed = recording ? due : kept;
    // Unsigned 8-bit samples have their midpoint at 0x80, while signed 16-bit silence is zero.
    const uint8_t silence = audioFormat_.bits == 8 ? 0x80 : 0x00;
    std::vector<uint8_t>& piece = audioPiece_;
    for (LONGLONG done = 0; done < mixed;) {
        // Pieces of at most 4096 frames bound the buffer: 10000 frames are mixed as 4096, 4096 and
        // 1808.
        const int frames = static_cast<int>(std::min<LONGLONG>(mixed - done, 4096));
        piece.assign(static_cast<size_t>(frames) * frameBytes, silence);
        if (audioSource_->Playing()) {
            audioSource_->Render(piece.data(), frames);
            audioFramesRendered_ += frames;
        }
        // While recording, more may be mixed than the capture can hold. With room for 5000 of
        // 10000 frames, the three pieces add 4096, 904 and 0 frames; the clamp stops the last from
        // going negative.
        const LONGLONG captured = std::clamp<LONGLONG>(kept - done, 0, frames);
        audioCapture_.insert(audioCapture_.end(), piece.begin(),
                             piece.begin() + static_cast<long>(captured * static_cast<LONGLONG>(frameBytes)));
        if (recording) audioFile_->Append(piece.data(), piece.size());
        done += frames;
    }
    // Without a recording, the frames beyond the capture's room still pass for the source, so its
    // sounds end at the right time.
    if (due > mixed) audioSource_->Skip(due - mixed);
    // Skipped and silent frames count as played too, so the next update starts from here.
    audioFrames_ = now;
}

const std::vector<uint8_t>& NullDriver::AudioCapture() {
    UpdateAudio();
    return audioCapture_;
}

int NullDriver::ShowMessageBox(HWND, const char* text, const char* caption, UINT type) {
    boxes_.push_back({text, caption, type});
    if (!quietBoxes_) std::fprintf(stderr, "[%s] %s\n", caption, text);
    if (answers_.empty()) return IDOK;
    int answer = answers_.front();
    // Each queued answer serves one box, in the order queued.
    answers_.pop_front();
    return answer;
}

NullDriver* Current() {
    return HasDriver() ? dynamic_cast<NullDriver*>(&CurrentDriver()) : nullptr;
}

std::unique_ptr<Driver> CreateDriver() {
    return std::make_unique<NullDriver>();
}

}  // namespace host::null

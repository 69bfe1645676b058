// The null driver: the host for tests and headless runs. It has no window and no sound device;
// its clock is fake and moves by a fixed step at every empty turn of the message queue (a frame
// of the game loop) and by the time slept. A picture presented while the fake clock has not
// moved at all since the picture before also moves it by that step (not counted in the frame
// budget), so that loops which flip without turning the queue (the fades) see time pass. It
// reads a frame budget (MURROX_FRAMES: in the Nth empty turn it requests the quit, and again in
// every empty turn after it, so that a screen the quit passes through and that then waits for a
// key, such as the statistics of an admitted defeat, ends the run too) and a timed input script
// (MURROX_INPUT).
//
// Audio: the output mixes on demand, never on a thread: whenever the sound module looks at the
// state or a test reads the capture, the frames due by the fake clock since the output was
// opened are pulled from the mixer and kept (up to kMaxAudioCapture bytes) for tests to check.
// While nothing plays the capture gets silence without a call to the mixer, and frames past the
// capture's room only move the sounds on (AudioSource::Skip).
//
// Input script: one event a line, "<milliseconds> <event> <arguments>", '#' or ';' for comments.
//   move X Y          the cursor to client point (X, Y)
//   down B / up B     mouse button B (L, R or M)
//   click B           down and up
//   wheel N           N notches (negative: toward the user)
//   keydown K / keyup K / key K   DirectInput scan code K (decimal or 0x hex); key is down and up
//   focus 0|1         the window loses or regains the focus
//   quit              the quit request
//   shot FILE         writes the picture shown last (".png", else TGA) as MURROX_SCREENSHOT does,
//                     without presenting or moving the clock; it runs whenever the queue is
//                     turned, so also inside a 2D screen's own loop
//
// MURROX_AUDIO names a WAV file that receives everything the output plays, as it is mixed, in
// the output's format (the game's is 22050 Hz, 16-bit stereo): every frame due is mixed then,
// whatever the capture keeps (host/null/wav_recording.h).
//
// Presented pictures are kept: the last one as it was in the primary surface (linear) and as
// it was shown (with the gamma ramp). A run that looks at no picture (the program headless, the
// skirmish runner) turns the keeping off, so that a present only counts and moves the clock; a
// screenshot to write (MURROX_SCREENSHOT, a script's shot) keeps the pictures all the same. MURROX_SCREENSHOT names a file (".png", else TGA) that
// receives the shown picture once: when a retrieval first takes the quit request from the queue
// (the game loop's, a 2D screen's or a dialog's), so that the pictures presented after it (a
// screen's release, the fades, the shutdown) never replace it; or, when no quit was ever taken
// (a failed start-up, an exit from inside the game), when the program ends. With a frame budget
// the picture is the frame drawn after the budget's last empty turn. A file that cannot be
// written gives a warning on stderr.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/driver.h"
#include "host/null/wav_recording.h"

namespace host::null {

struct BoxRecord {
    std::string text;
    std::string caption;
    UINT type;
};

struct ScriptEvent {
    LONGLONG at;  // fake clock counts
    std::string verb;
    int a = 0;
    int b = 0;
    std::string file;  // shot's
};

class NullDriver : public Driver {
public:
    NullDriver();
    const char* Name() const override { return "null"; }
    bool Headless() const override { return true; }
    SIZE DesktopSize() override { return desktop_; }
    void WindowChanged(const WindowView& view) override;
    void WindowDestroyed(HWND hwnd) override;
    void PumpEvents() override;
    void OnEmptyTurn() override;
    void WaitEvents() override;
    void OnQuitTaken() override;
    void OnModalTurn() override { clock::Advance(step_); }
    int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) override;
    bool OpenAudio(const AudioFormat& format, AudioSource* source) override;
    void CloseAudio() override;
    void UpdateAudio() override;
    void SetCursorVisible(bool visible) override { cursorVisible_ = visible; }
    void SetCursorImage(const CursorImage* image) override { cursorImage_ = image; }
    void WarpCursor(int, int) override {}
    void PresentFrame(const FrameView& frame) override;
    void OnExit() override;

    // Test controls.
    void SetDesktopSize(int width, int height) { desktop_ = {width, height}; }
    // Posts the quit request after this many more empty turns (< 0: never; 0: at once, so the
    // first retrieval gives the quit and no frame runs).
    void SetFrameBudget(int frames);
    int EmptyTurns() const { return emptyTurns_; }
    // Fake-clock counts added at every empty turn.
    void SetFrameStep(LONGLONG counts) { step_ = counts; }
    // Replaces the input script; false (with the line in `error`) for a line that does not parse.
    bool LoadScript(const std::string& text, std::string* error = nullptr);
    // Events of the input script not yet run.
    bool ScriptPending() const { return !script_.empty(); }
    // The answers the next message boxes give (IDOK once the list is empty).
    void QueueBoxAnswer(int answer) { answers_.push_back(answer); }
    const std::vector<BoxRecord>& Boxes() const { return boxes_; }
    // The audio output: open or not, its format, and what it played since it was opened (or
    // since the capture was cleared). AudioCapture mixes what is due first.
    static constexpr size_t kMaxAudioCapture = 32u << 20;
    bool AudioOpen() const { return audioSource_ != nullptr; }
    const AudioFormat& AudioOutputFormat() const { return audioFormat_; }
    const std::vector<uint8_t>& AudioCapture();
    void ClearAudioCapture() { audioCapture_.clear(); }
    // The fake-clock count at which the output was opened, and the frames played since.
    LONGLONG AudioOpenedAt() const { return audioOpenedAt_; }
    LONGLONG AudioFramesMixed() const { return audioFrames_; }
    // The work done: frames the mixer has rendered since this driver was made. Silence and what
    // the capture has no room for are played without rendering.
    LONGLONG AudioFramesRendered() const { return audioFramesRendered_; }
    bool CursorVisible() const { return cursorVisible_; }
    const CursorImage* CursorShape() const { return cursorImage_; }
    const WindowView* View() const { return hasView_ ? &view_ : nullptr; }
    void SetQuietBoxes(bool quiet) { quietBoxes_ = quiet; }

    // Presentation: how many pictures were shown, the last one as its surface held it (null
    // before the first), and the last one as shown (0xFFRRGGBB rows, the gamma ramp applied).
    int PresentCount() const { return presents_; }
    const PixelView* LastFrame() const { return kept_ ? &frameView_ : nullptr; }
    // Whether presents keep their picture (on when the driver is made); without a picture kept
    // LastFrame is null, the shown picture empty and a screenshot is not written.
    void SetFrameKeeping(bool keep) { keepFrames_ = keep; }
    bool KeepsFrames() const { return keepFrames_ || !screenshot_.empty() || scriptShots_; }
    const std::vector<uint32_t>& ShownFrame() const;
    // Writes the shown picture as PNG (a name ending in ".png") or TGA; false without a picture
    // or when the file cannot be written.
    bool WriteScreenshot(const std::string& path) const;
    // A call made with every presented picture (valid during the call only), for tests that keep
    // a picture a later one replaces; none for an empty function.
    using PresentHook = std::function<void(const FrameView&)>;
    void SetPresentHook(PresentHook hook) { presentHook_ = std::move(hook); }
    // Whether a retrieval has taken the quit request from the queue.
    bool QuitTaken() const { return quitTaken_; }

private:
    void RunDueEvents();
    // Copies a presented picture and its gamma ramp for the readers.
    void Keep(const FrameView& frame);
    // Writes the MURROX_SCREENSHOT file, with a warning on stderr when it cannot be written.
    void SaveScreenshot();
    bool RecordingAudio() const { return audioFile_ && audioFile_->Recording(); }

    SIZE desktop_{1024, 768};
    int budget_ = -1;
    int emptyTurns_ = 0;
    LONGLONG step_ = clock::kFakeFrequency / 64;
    std::deque<ScriptEvent> script_;
    std::deque<int> answers_;
    std::vector<BoxRecord> boxes_;
    AudioSource* audioSource_ = nullptr;
    AudioFormat audioFormat_{0, 0, 0};
    LONGLONG audioOpenedAt_ = 0;
    LONGLONG audioFrames_ = 0;
    LONGLONG audioFramesRendered_ = 0;
    std::vector<uint8_t> audioCapture_;
    std::vector<uint8_t> audioPiece_;  // the piece being mixed, kept to spare an allocation per update
    std::unique_ptr<WavRecording> audioFile_;  // MURROX_AUDIO's file, while it records
    bool cursorVisible_ = true;
    const CursorImage* cursorImage_ = nullptr;
    WindowView view_{};
    bool hasView_ = false;
    bool quietBoxes_ = false;
    int presents_ = 0;
    bool kept_ = false;  // a presented picture is in frameBits_
    bool keepFrames_ = true;
    bool scriptShots_ = false;  // a script with a shot was loaded
    LONGLONG lastPresentAt_ = 0;  // the fake clock's count after the last present
    PresentHook presentHook_;
    bool quitTaken_ = false;
    std::vector<BYTE> frameBits_;
    PixelView frameView_{};
    // The shown picture is worked out from the kept pixels and gamma ramp when it is asked for,
    // so that a headless run pays nothing for the pictures nobody looks at.
    std::vector<WORD> frameGamma_;
    mutable std::vector<uint32_t> shown_;
    mutable bool shownStale_ = false;
    std::string screenshot_;
    bool screenshotWarned_ = false;
};

// The current driver as the null driver, or null when another driver runs.
NullDriver* Current();

}  // namespace host::null

// Our rasterizer against Mesa's llvmpipe (through OSMesa) on the benchmark scene
// (bench/bench_scene.h): 640 x 480, 5-6-5 colour and 16-bit depth on both sides, dither off, the
// game's projection and one fixed camera converted exactly to OpenGL. Our side takes the game's
// path through the host's DirectDraw and Direct3D device (bench/bench_device.h).
//
// The gate comes first: each pass (ground, objects, particles, lines) is drawn alone by both
// sides into a target cleared to a sentinel colour, and the pictures must agree (bench/bench_gate.h:
// among the pixels either side wrote, at least 98% within 2 units of each 5-6-5 channel, and
// written counts within 1%); then the whole frame once more. Otherwise no ratio is printed.
//
// A frame is timed from the depth clear to finished pixels (ours: the viewport's depth clear,
// BeginScene, the draws with their vertex processing, EndScene; OpenGL: glClear, the same draws,
// glFinish), after 20 warm-up frames, as the median of 120 frames per side in alternating
// rounds. R = OpenGL median / our median.
//
// The comparison runs twice: one thread on each side, then N threads on each (N the machine's
// cores up to 8; llvmpipe through LP_NUM_THREADS, in a second process since llvmpipe reads it
// once). Our device takes the instruction set chosen at run time (AVX2 with FMA where the
// processor has them, SSE2 otherwise or with MURROX_RASTER_ISA=sse2); llvmpipe compiles its
// shaders for the processor it runs on.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/osmesa.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_device.h"
#include "bench/bench_gate.h"
#include "bench/bench_process.h"
#include "bench/bench_scene.h"
#include "host/driver.h"
#include "host/raster/transform.h"

using namespace host;
using namespace bench;

namespace {

// ---------------------------------------------------------------------------------------------
// The OpenGL side

class GlSide {
public:
    explicit GlSide(Scene& s) : scene_(s), color_(kWidth * kHeight) {}
    ~GlSide() {
        if (ctx_) OSMesaDestroyContext(ctx_);
    }

    bool Init() {
        ctx_ = OSMesaCreateContextExt(OSMESA_RGB_565, 16, 0, 0, nullptr);
        if (!ctx_) {
            std::fprintf(stderr, "OSMesaCreateContextExt failed\n");
            return false;
        }
        if (!OSMesaMakeCurrent(ctx_, color_.data(), GL_UNSIGNED_SHORT_5_6_5, kWidth, kHeight)) {
            std::fprintf(stderr, "OSMesaMakeCurrent failed\n");
            return false;
        }
        OSMesaPixelStore(OSMESA_Y_UP, 0);  // row 0 at the top, as ours
        glViewport(0, 0, kWidth, kHeight);
        glDisable(GL_DITHER);
        glClearColor(1.0f, 0.0f, 1.0f, 1.0f);  // the sentinel, magenta
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_CULL_FACE);
        glDisable(GL_LIGHTING);
        glShadeModel(GL_SMOOTH);
        glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
        glBlendFunc(GL_ONE, GL_SRC_ALPHA);
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glFogf(GL_FOG_START, kFogStart);
        glFogf(GL_FOG_END, kFogEnd);
        glFogi(GL_FOG_COORD_SRC, GL_FRAGMENT_DEPTH);
        const GLfloat fc[4] = {((kFogColor >> 16) & 0xFF) / 255.0f, ((kFogColor >> 8) & 0xFF) / 255.0f,
                               (kFogColor & 0xFF) / 255.0f, 1.0f};
        glFogfv(GL_FOG_COLOR, fc);
        // Our clip volume (x in [-w, w], y in [-0.75 w, 0.75 w], z in [0, w]) onto OpenGL's.
        D3DMATRIX toGl{};
        toGl._11 = 1, toGl._22 = 1 / 0.75f, toGl._33 = 2, toGl._43 = -1, toGl._44 = 1;
        const D3DMATRIX p = raster::Multiply(scene_.projection, toGl);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(&p._11);  // row vectors in our layout are OpenGL's column-major order
        glMatrixMode(GL_MODELVIEW);
        textures_.resize(scene_.images.size());
        glGenTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
        for (size_t i = 0; i < scene_.images.size(); ++i)
            Upload(scene_.images[i], textures_[i]);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        return true;
    }

    std::string Renderer() const { return reinterpret_cast<const char*>(glGetString(GL_RENDERER)); }

    // The timed frame: the depth clear, the four passes, glFinish.
    void Frame() {
        glClear(GL_DEPTH_BUFFER_BIT);
        for (Pass p : kPasses)
            Draw(p);
        glFinish();
    }

    // One pass alone into a target cleared to the sentinel colour and the farthest depth.
    const std::vector<uint16_t>& PassPicture(Pass p) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        Draw(p);
        glFinish();
        return color_;
    }

    // The sentinel colour, through OpenGL (OSMesa keeps its own copy of the picture).
    void ClearColor() { glClear(GL_COLOR_BUFFER_BIT); }
    const std::vector<uint16_t>& Pixels() const { return color_; }

private:
    void Draw(Pass p) {
        const PassStates st = StatesOf(p);
        st.fog ? glEnable(GL_FOG) : glDisable(GL_FOG);
        glDepthMask(st.depthWrite ? GL_TRUE : GL_FALSE);
        st.blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        DrawPassOf(*this, p);
    }

    template <typename Side>
    friend void bench::DrawPassOf(Side& side, Pass p);

    void DrawGround() {
        Unit(1, textures_[1]);
        Unit(0, textures_[0]);
        for (const Mesh& m : scene_.ground) {
            const TerrainVertex* v = m.terrain.data();
            glVertexPointer(3, GL_FLOAT, sizeof(TerrainVertex), &v->x);
            glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(TerrainVertex), &v->diffuse);
            glClientActiveTexture(GL_TEXTURE1);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, sizeof(TerrainVertex), &v->tu2);
            glClientActiveTexture(GL_TEXTURE0);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, sizeof(TerrainVertex), &v->tu);
            Draw(m, GL_TRIANGLES);
        }
    }

    void DrawObjects() {
        SecondUnitOff();
        for (const Mesh& m : scene_.objects) {
            Unit(0, textures_[m.texture]);
            Lit(m);
            Draw(m, GL_TRIANGLES);
        }
    }

    void DrawParticles() {
        SecondUnitOff();
        Unit(0, textures_[10]);
        Lit(scene_.particles);
        Draw(scene_.particles, GL_TRIANGLES);
    }

    void DrawLines() {
        SecondUnitOff();
        Unit(0, 0);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        Lit(scene_.lines);
        Draw(scene_.lines, GL_LINES);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }

    void SecondUnitOff() {
        Unit(1, 0);
        glClientActiveTexture(GL_TEXTURE1);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glClientActiveTexture(GL_TEXTURE0);
    }

    void Upload(const Image& img, GLuint name) {
        glBindTexture(GL_TEXTURE_2D, name);
        const bool alpha = img.format == kFormat4444;
        for (size_t l = 0; l < img.levels.size(); ++l) {
            const int size = img.width >> l;
            std::vector<uint16_t> texels = img.levels[l];
            if (alpha)  // ours is A-R-G-B from the top bits, OpenGL's R-G-B-A
                for (uint16_t& t : texels)
                    t = static_cast<uint16_t>((t << 4) | (t >> 12));
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(l), alpha ? GL_RGBA : GL_RGB, size, size, 0,
                         alpha ? GL_RGBA : GL_RGB,
                         alpha ? GL_UNSIGNED_SHORT_4_4_4_4 : GL_UNSIGNED_SHORT_5_6_5, texels.data());
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(img.levels.size()) - 1);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        img.levels.size() > 1 ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }

    // Binds a texture to a unit with GL_MODULATE, or switches the unit off (0).
    void Unit(int unit, GLuint name) {
        glActiveTexture(GL_TEXTURE0 + unit);
        if (name) {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, name);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        } else {
            glDisable(GL_TEXTURE_2D);
        }
        glActiveTexture(GL_TEXTURE0);
    }

    void Lit(const Mesh& m) {
        const D3DLVERTEX* v = m.lit.data();
        glVertexPointer(3, GL_FLOAT, sizeof(D3DLVERTEX), &v->x);
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(D3DLVERTEX), &v->color);
        glTexCoordPointer(2, GL_FLOAT, sizeof(D3DLVERTEX), &v->tu);
    }

    void Draw(const Mesh& m, GLenum mode) {
        const D3DMATRIX mv = raster::Multiply(m.world, scene_.view);
        glLoadMatrixf(&mv._11);
        glDrawElements(mode, static_cast<GLsizei>(m.indices.size()), GL_UNSIGNED_SHORT, m.indices.data());
    }

    Scene& scene_;
    OSMesaContext ctx_ = nullptr;
    std::vector<uint16_t> color_;
    std::vector<GLuint> textures_;
};

// ---------------------------------------------------------------------------------------------

template <typename F>
double TimeMs(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void WritePpm(const std::string& path, const std::vector<uint16_t>& px) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "P6\n%d %d\n255\n", kWidth, kHeight);
    for (uint16_t p : px) {
        const unsigned char rgb[3] = {static_cast<unsigned char>(((p >> 11) & 31) << 3),
                                      static_cast<unsigned char>(((p >> 5) & 63) << 2),
                                      static_cast<unsigned char>((p & 31) << 3)};
        std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
}

// The pictures of one pass (or of the whole frame) in the folder MURROX_BENCH_PICTURES names.
void DumpPictures(const char* name, const std::vector<uint16_t>& ours, const std::vector<uint16_t>& theirs) {
    if (const char* dump = std::getenv("MURROX_BENCH_PICTURES")) {
        WritePpm(std::string(dump) + "/" + name + "_ours.ppm", ours);
        WritePpm(std::string(dump) + "/" + name + "_llvmpipe.ppm", theirs);
    }
}

// Every pass alone, then the whole frame: all must agree.
bool GatePasses(OurDevice& ours, GlSide& gl) {
    bool ok = true;
    for (Pass p : kPasses) {
        const std::vector<uint16_t> a = ours.PassPicture(p);
        const std::vector<uint16_t>& b = gl.PassPicture(p);
        DumpPictures(PassName(p), a, b);
        ok = PassAgrees(p, a, b) && ok;
    }
    ours.ClearColor();
    ours.Device().Raster().ResetStats();
    ours.Frame();
    ours.PrintStats();
    gl.ClearColor();
    gl.Frame();
    const std::vector<uint16_t> frame = ours.Pixels();
    DumpPictures("frame", frame, gl.Pixels());
    const GateLimits limits;
    const PictureComparison c = ComparePictures(frame, gl.Pixels(), limits.tolerance);
    std::printf("frame: %.2f%% of pixels within %d units, written %zu (ours) and %zu (llvmpipe)\n",
                c.CloseShare() * 100, limits.tolerance, c.writtenOurs, c.writtenTheirs);
    return Accepts(c, limits) && ok;
}

// One comparison on `threads` threads each: the gate, then the timed frames. The CPU's and the
// renderer's lines come with the first (one thread).
int Compare(int threads) {
    // llvmpipe reads its thread count once per process: 0 draws on the calling thread only.
    setenv("LP_NUM_THREADS", std::to_string(threads > 1 ? threads : 0).c_str(), 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);

    // Our device on the null host: no window, nothing presented.
    SetDriver(null::CreateDriver());
    Scene scene = MakeScene();
    OurDevice ours(scene);
    if (!ours.Init()) return 1;
    raster::Rasterizer& raster = ours.Device().Raster();
    raster.SetThreads(threads);
    GlSide gl(scene);
    if (!gl.Init()) return 1;
    const std::string renderer = gl.Renderer();
    if (threads == 1) {
        std::printf("CPU: %s\n", CpuModel().c_str());
        std::printf("GL_RENDERER: %s\n", renderer.c_str());
    }
    std::printf("our device: the %s path (run-time choice; MURROX_RASTER_ISA=sse2 forces the baseline), %d "
                "thread%s; llvmpipe: %d thread%s\n",
                raster::IsaName(raster.GetIsa()), threads, threads > 1 ? "s" : "", threads,
                threads > 1 ? "s" : "");

    if (!GatePasses(ours, gl)) {
        std::printf("the pictures differ: no ratio\n");
        return 1;
    }
    if (renderer.find("llvmpipe") == std::string::npos) {
        std::printf("the renderer is not llvmpipe: no ratio\n");
        return 1;
    }

    constexpr int kWarmUp = 20, kFrames = 120;
    for (int i = 0; i < kWarmUp; ++i) {
        ours.Frame();
        gl.Frame();
    }
    std::vector<double> ourTimes, glTimes;
    for (int i = 0; i < kFrames; ++i) {
        ourTimes.push_back(TimeMs([&] { ours.Frame(); }));
        glTimes.push_back(TimeMs([&] { gl.Frame(); }));
    }
    const double ourMedian = Median(ourTimes), glMedian = Median(glTimes);
    std::printf("median frame: ours %.3f ms, llvmpipe %.3f ms\n", ourMedian, glMedian);
    if (threads == 1)
        std::printf("raster vs llvmpipe: %.2f\n", glMedian / ourMedian);
    else
        std::printf("raster vs llvmpipe, %d threads: %.2f\n", threads, glMedian / ourMedian);
    return 0;
}

// The machine's cores, up to 8.
int ThreadCount() {
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

// The comparison on N threads runs in a process of its own, started from this program, as
// llvmpipe keeps the thread count it started with.
int CompareInChild(int threads) {
    const int status = RunSelf({"bench_raster_vs_llvmpipe", "--threads", std::to_string(threads)});
    if (status != 0) std::printf("the comparison on %d threads failed (status %d)\n", threads, status);
    return status;
}

}  // namespace

// Without arguments: one thread each, then N threads each (N the cores up to 8) in a second
// process. "--threads N" runs the comparison on N threads alone.
int main(int argc, char** argv) {
    // Neither side's heap goes back to the system between frames: which blocks glibc would
    // return (and fault in again next frame) depends on what the gate allocated before, and
    // made llvmpipe's frames a third slower in one layout than in another.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    if (argc == 3 && std::strcmp(argv[1], "--threads") == 0)
        return Compare(std::clamp(std::atoi(argv[2]), 1, 64));
    const int single = Compare(1);
    const int threads = ThreadCount();
    const int parallel = threads > 1 ? CompareInChild(threads) : 0;
    return single != 0 ? single : parallel;
}

/*
 * Loads one object file with the game's reader and prints its textures, its frame tree with
 * animation tracks and meshes, and then the frames that hang outside the tree. RunShowCommand
 * first makes a TextureDevice, since loading creates the textures on its display, and keeps the
 * frames loaded until the last line is printed. Textures are printed by index, and the meshes
 * refer to them by the same index.
 */
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "objects/frame.h"
#include "objects/mapped_file.h"
#include "objects/mesh.h"
#include "objects/ox_reader.h"
#include "tools/mrxdata/commands.h"
#include "tools/mrxdata/texture_device.h"

namespace {

std::string Hex(DWORD v) {
    // "0x", eight digits and the terminating zero take 11 of the 16 bytes.
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", v);
    return buf;
}

std::string Vec(const D3DVECTOR& v) {
    std::ostringstream s;
    s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return s.str();
}

// A null surface ends the loop at once and gives -1, as does one that is not in the list. A
// surface that stands in two slots gives the lower index.
int TextureIndex(const QFrame& root, const IDirectDrawSurface4* s) {
    for (int i = 0; s && i < root.nTextures; ++i)
        if (root.ppSurfaces[i] == s) return i;
    return -1;
}

void ShowTextures(const QFrame& root, std::ostream& out) {
    for (int i = 0; i < root.nTextures; ++i) {
        IDirectDrawSurface4* s = root.ppSurfaces[i];
        out << "texture " << i;
        if (!s) {
            out << ": none\n";
            continue;
        }
        // DirectDraw wants dwSize set before the call; the rest starts at zero.
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        s->GetSurfaceDesc(&d);
        const PixelFormat& f = s->Format();
        // A mipmap count of 0 means a surface without a chain, which still has its one level.
        out << ": " << d.dwWidth << "x" << d.dwHeight << ", " << (d.dwMipMapCount ? d.dwMipMapCount : 1)
            << " levels, " << (f.aMask ? "with alpha" : "no alpha") << ", key "
            << Hex(s->ColorKey().dwColorSpaceLowValue);
        // The path is kept by the texture manager, not by the surface, so its table is searched
        // for the same surface. Without a match the name stays null and no path is printed.
        QTexEntry e{};
        for (LONG k = 0; k < textureMan.count; ++k)
            if (textureMan.table[k].surface == s) e = textureMan.table[k];
        if (e.name) out << ", path \"" << e.name << "\"";
        out << "\n";
    }
}

// Climbs the parent links; the root counts as in its own tree, and a chain that ends elsewhere
// does not.
bool InTree(const QFrame& root, const QFrame& f) {
    for (const QFrame* p = &f; p; p = p->pParent)
        if (p == &root) return true;
    return false;
}

// Prints a frame before its children, each generation two spaces further in, by calling itself
// along the sibling list.
void ShowFrame(const QFrame& root, const QFrame& f, int depth, std::ostream& out) {
    const std::string indent(static_cast<size_t>(depth) * 2, ' ');
    out << indent << "frame " << f.frameId << " \"" << (f.frameName ? f.frameName : "") << "\" parent "
        << f.parentId << " pivot " << Vec(f.vPivot) << "\n";
    for (const QAnimTrack* t = f.pTracks; t; t = t->pNext) {
        // As an int, since a byte-sized count would be streamed as a character.
        out << indent << "  track " << t->trackNumber << " " << t->setName << ": " << int{t->nKeys}
            << " keys";
        for (BYTE k = 0; k < t->nKeys; ++k)
            out << (k ? ", " : " ") << t->pKeys[k].keyTime;
        out << ((t->trackFlags & TRACK_LOOP) ? ", loops" : "") << "\n";
    }
    for (const QMesh* m = f.pMeshes; m; m = m->pNext) {
        out << indent << "  mesh " << (m->name ? m->name : "") << ": flags " << Hex(m->meshFlags)
            << ", colour " << Hex(m->meshColor) << ", " << m->nVerts << " vertices, " << m->nFaces
            << " faces, ";
        // Only the surface of the first stage is looked up.
        int t = TextureIndex(root, m->ppStageSurf[0]);
        if (t < 0)
            out << "no texture";
        else
            out << "texture " << t;
        out << ", box " << Vec(m->vBoxMin) << " " << Vec(m->vBoxMax) << "\n";
    }
    for (const QFrame* c = f.pChild; c; c = c->pSibling)
        ShowFrame(root, *c, depth + 1, out);
}

}  // namespace

int RunShowCommand(const std::string& path, std::ostream& out, std::ostream& err) {
    TextureDevice device;
    if (!g_pDD4) {
        err << "mrxdata show: no display to make textures on\n";
        return 1;
    }
    QFile file;
    if (file.OpenMapped(path.c_str()) != 0) {
        // An empty file cannot be mapped; the reader would stop at its first read.
        std::error_code ec;
        // These overloads report through `ec` instead of throwing, so a missing path ends in
        // "cannot be read".
        if (std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) == 0)
            err << "mrxdata show: " << path << ": the object file fails at step " << OX_MAGIC_READ << "\n";
        else
            err << "mrxdata show: " << path << ": cannot be read\n";
        return 1;
    }
    QFrame root;
    root.Init();
    // A load that fails part way still goes through Unload before the return; g_oxLoadStep tells
    // how far it came.
    if (root.LoadOX(&file) != 1) {
        err << "mrxdata show: " << path << ": the object file fails at step " << g_oxLoadStep;
        if (g_oxLoadStep == OX_LOAD_TEXTURE) err << " (texture error " << g_texLoadError << ")";
        err << "\n";
        root.Unload();
        return 1;
    }
    DWORD inTree = 0;
    for (DWORD i = 0; i < root.nFrameBlock; ++i)
        inTree += InTree(root, root.pFrameBlock[i]);
    out << path << ": " << root.nTextures << " textures, " << root.nFrameBlock << " frames (" << inTree
        << " in the tree)\n";
    ShowTextures(root, out);
    ShowFrame(root, *root.TopFrame(), 0, out);
    // Only frames without a parent start a print here; their descendants come out through
    // ShowFrame, so none is shown twice.
    for (DWORD i = 0; i < root.nFrameBlock; ++i) {
        const QFrame& f = root.pFrameBlock[i];
        if (!f.pParent) {  // the head of a part that hangs nowhere
            out << "outside the tree:\n";
            ShowFrame(root, f, 1, out);
        }
    }
    root.Unload();
    return 0;
}

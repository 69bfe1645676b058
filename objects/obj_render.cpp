// Drawing of game objects: each kind through its renderer, and the drawing every kind shares.
// For every node the meshes are lit in software, cut down to the triangles that face the
// camera and drawn with the states their flags ask for: the opaque meshes first (with their
// fire, spot light, texture alpha, colour key and the chrome overlay of objects that take no
// damage), then the node's alpha meshes without depth writes, then the object the node carries.
// Dying and untargetable objects draw every mesh in one translucent pass instead.
#include "objects/frame_math.h"
#include "objects/game_obj.h"
#include "objects/mesh.h"
#include "objects/obj_render.h"
#include "objects/proc_man.h"
#include "platform/render_states.h"
#include "platform/sysinfo.h"
#include "platform/texture_stages.h"
#include "shell/frame.h"
#include "shell/startup.h"
#include "units/projectile.h"
#include "world/particle_system.h"

namespace {

constexpr DWORD kDockMeshes = MESH_DOCK1 | MESH_DOCK2 | MESH_DOCK3 | MESH_DOCK4;
constexpr DWORD kFireMeshes[3] = {MESH_FIRE1, MESH_FIRE2, MESH_FIRE3};
constexpr DWORD kTranslucent = OF_DYING | OF_NO_TARGET;

// What the meshes of one object's drawing share.
struct ObjectDraw {
    QGameObj* obj;
    DWORD tint;
    bool spotLit;  // the object may take a light spot this frame
    IDirect3DTexture2* chromeTexture;
    D3DMATRIX view;    // as the device holds it
    D3DMATRIX world;   // the current node's
    D3DMATRIX chrome;  // view x world, the matrix of the chrome coordinates
};

void SetZFunc(DWORD func) {
    g_pD3DDevice->SetRenderState(D3DRENDERSTATE_ZFUNC, func);
}

// The meshes of a node in list order, without the dock markers.
template <typename F>
void ForEachMesh(const QGameObjNode& node, F f) {
    for (QMesh* m = node.meshes; m; m = m->pNext)
        if (!(m->meshFlags & kDockMeshes)) f(m);
}

void LightMesh(const ObjectDraw& d, QMesh* mesh) {
    const DWORD tint = mesh->meshFlags & MESH_PLAYER ? ModulateColor(d.tint, PlayerColor(d.obj->colour)) : d.tint;
    LightMeshVertices(mesh, tint);
}

void SpotLight(const ObjectDraw& d, QMesh* mesh) {
    if (d.spotLit && SpotLightMesh(mesh)) RS_SetSpecular(1);
}

// The mesh's own texture, or for a CHROME mesh the chrome coordinates and texture.
void MeshTexture(const ObjectDraw& d, QMesh* mesh) {
    if (mesh->meshFlags & MESH_CHROME) {
        SetChromeTexCoords(mesh, &d.chrome);
        SetTexture0(d.chromeTexture);
    } else {
        SetTexture0(mesh->ppStageTex[0]);
    }
}

// The kept triangles once more with the chrome coordinates and texture; a mesh that is not
// itself CHROME gets its own coordinates back.
void ChromeOverlay(const ObjectDraw& d, QMesh* mesh) {
    SetChromeTexCoords(mesh, &d.chrome);
    SetTexture0(d.chromeTexture);
    DrawKeptTriangles(mesh);
    if (!(mesh->meshFlags & MESH_CHROME)) RestoreTexCoords(mesh);
}

// A fire mesh of an object in vision starts a burst of the definition's kind at its box's
// minimum corner each time its clock reaches the definition's interval.
void Fire(const ObjectDraw& d, QMesh* mesh) {
    QGameObj* obj = d.obj;
    if (!(mesh->meshFlags & (MESH_FIRE1 | MESH_FIRE2 | MESH_FIRE3)) || !obj->IsInVision()) return;
    for (int f = 0; f < 3; ++f) {
        if (!(mesh->meshFlags & kFireMeshes[f]) || obj->def->fireKinds[f] == 0) continue;
        obj->fireTime[f] += g_frameTime;
        if (obj->fireTime[f] < obj->def->fireIntervals[f]) continue;
        obj->fireTime[f] = 0;
        ParticleSpawn spawn;
        TransformPoint(&spawn.position, &mesh->vBoxMin, &d.world);
        spawn.kind = obj->def->fireKinds[f];
        g_procMan.CreateParticleSystem(&spawn);
    }
}

// What every pass does first: the triangles that face the camera, the lighting with the tint
// (the player colour for a PLAYER mesh), the light spot, and the texture.
void PrepareMesh(const ObjectDraw& d, QMesh* mesh) {
    CullFaces(mesh);
    LightMesh(d, mesh);
    SpotLight(d, mesh);
    MeshTexture(d, mesh);
}

// Draws the mesh with the states its flags ask for: the alpha test and the texture's alpha for
// an ALPHA texture (with blending, unless the whole object blends already), the colour key of
// the settings for a colour-keyed mesh; the states are undone after the draw.
void DrawWithMeshStates(QMesh* mesh, bool blendTextureAlpha) {
    const bool textureAlpha = mesh->meshFlags & MESH_ALPHA_TEXTURE, keyed = mesh->meshFlags & MESH_HIGH_ALPHA;
    if (textureAlpha) {
        if (blendTextureAlpha) RS_SetAlphaBlend(1);
        RS_SetAlphaTest(1);
        TSS_ModulateTextureAlpha();
    }
    if (keyed) RS_SetColorKey(g_sysInfo.settings.ColorKeyDecals);
    DrawKeptTriangles(mesh);
    if (textureAlpha) {
        if (blendTextureAlpha) RS_SetAlphaBlend(0);
        RS_SetAlphaTest(0);
        TSS_ModulateDiffuseAlpha();
    }
    if (keyed) RS_SetColorKey(0);
}

void OpaqueMesh(const ObjectDraw& d, QMesh* mesh) {
    Fire(d, mesh);
    PrepareMesh(d, mesh);
    DrawWithMeshStates(mesh, true);
    if (d.obj->oFlags & OF_INVULNERABLE) {
        RS_SetAlphaBlend(1);
        ChromeOverlay(d, mesh);
        RS_SetAlphaBlend(0);
    }
}

// The alpha pass keys every colour-keyed mesh, whatever the settings say.
void AlphaMesh(const ObjectDraw& d, QMesh* mesh) {
    PrepareMesh(d, mesh);
    const bool keyed = mesh->meshFlags & MESH_HIGH_ALPHA;
    if (keyed) RS_SetColorKey(1);
    DrawKeptTriangles(mesh);
    if (keyed) RS_SetColorKey(0);
    SetZFunc(D3DCMP_LESSEQUAL);
}

// Blending is on and depth writes are off for the whole object; a dying object lays chrome over
// every mesh.
void TranslucentMesh(const ObjectDraw& d, QMesh* mesh) {
    PrepareMesh(d, mesh);
    DrawWithMeshStates(mesh, false);
    if (d.obj->oFlags & OF_DYING) ChromeOverlay(d, mesh);
}

void OpaqueNode(const ObjectDraw& d, const QGameObjNode& node) {
    bool alphaMeshes = false;
    ForEachMesh(node, [&](QMesh* m) {
        if (m->meshFlags & MESH_OWN_ALPHA)
            alphaMeshes = true;  // left for the alpha pass
        else
            OpaqueMesh(d, m);
    });
    if (!alphaMeshes) return;
    RS_SetAlphaBlend(1);
    RS_SetZWrite(0);
    ForEachMesh(node, [&](QMesh* m) {
        if (m->meshFlags & MESH_OWN_ALPHA) AlphaMesh(d, m);
    });
    RS_SetAlphaBlend(0);
    RS_SetZWrite(1);
}

}  // namespace

void QGameObj::Render() {
    if (nNodes == 0) return;
    switch (Kind()) {
        case KIND_PROJECTILE:  // projectiles, weapons, spells and TIs add nothing of their own
        case KIND_WEAPON:
        case KIND_SPELL:
        case KIND_TI:
            RenderGameObj();
            break;
        case KIND_UNIT:
            RenderUnit();
            break;
        case KIND_BUILDING:
            RenderBuilding();
            break;
        case KIND_STATIC:
            RenderStatic();
            break;
        default:  // other kinds draw nothing here
            break;
    }
}

namespace {

bool FiringBeam(const QGameObj* o) {
    const auto* p = o->Kind() == KIND_PROJECTILE ? dynamic_cast<const QProjectile*>(o) : nullptr;
    return p && (p->prjFlags & PRJ_BEAM) && (p->prjFlags & PRJ_LAUNCHED);
}

}  // namespace

void QGameObj::RenderGameObj() {
    if (!g_pD3DDevice || !def) return;
    ObjectDraw d{};
    d.obj = this;
    d.tint = GetTintColor();
    // A projectile in flight never takes a spot; one carried in a weapon's dock can.
    d.spotLit = (oFlags & OF_SPOT_LIT) && !(Kind() == KIND_PROJECTILE && !owner);
    d.chromeTexture = DAFrameTexture(g_daSysChrome, 0);
    g_pD3DDevice->GetTransform(D3DTRANSFORMSTATE_VIEW, &d.view);
    const bool translucent = oFlags & kTranslucent;
    if (translucent) {
        RS_SetAlphaBlend(1);
        RS_SetZWrite(0);
    } else {
        RS_SetZWrite(1);
        RS_SetAlphaBlend(0);
    }
    for (LONG i = 0; i < nNodes; ++i) {
        QGameObjNode& node = nodes[i];
        if (!node.frame) continue;  // a frame id the tree left out
        MatMultiply(&d.world, &node.mNode, &mWorld);
        g_pD3DDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &d.world);
        SetNodeMatrices(&d.world);
        MatMultiply(&d.chrome, &d.view, &d.world);
        if (translucent)
            ForEachMesh(node, [&](QMesh* m) { TranslucentMesh(d, m); });
        else
            OpaqueNode(d, node);
        // The carried object is drawn right after the node that carries it, in its carrier's shade.
        // A beam that fires from its weapon is drawn once, from the draw list: its bolts are
        // blended onto what lies behind them, so a second drawing would double their light.
        if (node.dock && node.dock->object && !FiringBeam(node.dock->object)) {
            node.dock->object->shade = shade;
            node.dock->object->Render();
        }
    }
    RS_SetSpecular(0);
    if (oFlags & OF_GLOWING) {
        g_pD3DDevice->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
        RenderElectricity(0, 0.0f);
        g_pD3DDevice->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    }
}

// The object renderer's parts: software lighting of mesh vertices (an ambient base of 102 plus
// the one directional light coloured by the atmosphere), the player colours, face selection
// toward the camera, the light-spot lighting through the specular colours, sphere-mapped chrome
// coordinates, and the matrix helpers of the node set-up. QGameObj::Render (objects/
// obj_render.cpp) draws with them; the debris lights its chunks with LightMeshVertices.
//
// The renderer writes into the meshes it draws, which every object of a definition shares:
// vertex and specular colours each time, chrome coordinates and the alpha byte 200 of chrome
// passes, and the scrolled second coordinates of the electricity overlay.
#pragma once

#include "host/api.h"

class QDA;
class QMesh;

constexpr int kPlayerColorCount = 6;
// Player colours (ARGB) of players 0 to 5; PlayerColor takes entry 5 for any index above 5.
extern const DWORD g_playerColors[kPlayerColorCount];
DWORD PlayerColor(DWORD index);
// The same colours as red, green and blue fractions (x, y, z) by colour index; an index above 5
// takes entry 5.
extern const D3DVECTOR g_playerColorFloats[kPlayerColorCount];

// The ambient base of every lit channel.
constexpr float kAmbientBase = 102.0f;

// The current node's world matrix inverted (camera and light spots into model space) and the
// transpose of that (normals into world space); RenderGameObj sets them for every node.
extern D3DMATRIX g_invWorldMatrix;
extern D3DMATRIX g_normalMatrix;
// Sets both from a node's world matrix.
void SetNodeMatrices(const D3DMATRIX* world);

// Per channel (int)(a x 0.0039215 x b), for alpha, red, green and blue.
DWORD ModulateColor(DWORD a, DWORD b);
// One lit colour from the products of two 0..255 channels, the light intensity and the alpha
// byte: each channel ((int)base x product) >> 16 capped at 255, base 102 where the light does
// not reach (intensity 0 or less), else 102 + factor x intensity x 255 with the atmosphere's
// factor for that channel.
DWORD LightVertexColor(DWORD redProduct, DWORD greenProduct, DWORD blueProduct, float intensity, DWORD alpha);
// The three light factors: the atmosphere's sky percentages of red, green and blue as floats.
void AtmosphereLightFactors(float* red, float* green, float* blue);
// Lights every vertex of the mesh with the tint (normals through g_normalMatrix); the specular
// colours become 0. The alpha byte is the one of the mesh's first vertex colour as it stands.
void LightMeshVertices(QMesh* mesh, DWORD tint);

// The triangles of the current mesh that face the camera, three indices each, and their count.
// The buffer grows to the largest mesh drawn.
extern DWORD g_nKeptTriangles;
WORD* KeptIndices();
// Keeps each triangle whose (camera - face centre) . face normal <= 0, the camera taken into
// model space through g_invWorldMatrix.
void CullFaces(QMesh* mesh);
// Draws the kept triangles of the mesh as an indexed strided triangle list of pre-lit vertices.
void DrawKeptTriangles(QMesh* mesh);

// Writes the first queued light spot that may light the mesh into its specular colours: 1 when a
// spot was used, 0 without spots, with LightingOn off or when none qualifies.
int SpotLightMesh(QMesh* mesh);

// Sphere-map coordinates from the vertex normals and m (view x world); the first coordinates go
// to the save buffer first, and every vertex colour's alpha byte becomes 200.
void SetChromeTexCoords(QMesh* mesh, const D3DMATRIX* m);
// Gives the mesh the coordinates the last SetChromeTexCoords saved.
void RestoreTexCoords(QMesh* mesh);

// The texture of a DA's frame (its material's), or null when the DA or the frame is missing.
IDirect3DTexture2* DAFrameTexture(const QDA* da, DWORD frame);

// out = p x m with the translation row (inline: the renderer runs it per vertex).
inline void TransformPoint(D3DVECTOR* out, const D3DVECTOR* p, const D3DMATRIX* m) {
    const D3DVECTOR v = *p;  // out may be p
    out->x = v.x * m->_11 + v.y * m->_21 + v.z * m->_31 + m->_41;
    out->y = v.x * m->_12 + v.y * m->_22 + v.z * m->_32 + m->_42;
    out->z = v.x * m->_13 + v.y * m->_23 + v.z * m->_33 + m->_43;
}
// The 4 x 4 inverse by LU decomposition with partial pivoting and implicit row scaling; a zero
// pivot is taken as 1.0e-20, so a singular matrix gives a result, not a fault.
void MatInverse(D3DMATRIX* out, const D3DMATRIX* m);
void MatTranspose(D3DMATRIX* out, const D3DMATRIX* m);

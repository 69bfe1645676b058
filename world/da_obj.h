// QDAObj: a placed DA effect, made in the DA pool of g_procMan. It shows its definition's frames
// one after another at a point, or follows an owner object and repeats them; without an owner it
// frees itself after the last frame.
//
// Raw record in the level file, after the QObject part (39 bytes): u32 daFlags; i32 frame;
// vPos (3 x f32); f32 deltaTime; mtxXForm (16 x f32); angles (3 x f32); the owner's ObjHandle.
// 147 bytes in all.
#pragma once

#include "host/api.h"
#include "objects/object.h"

class QDA;
struct QDAFrame;
class QGameObj;

constexpr int kDAObjRawSize = kObjectRawSize + 108;

// One draw of a DA's square: the world matrix and the four vertices as they go to the device.
struct DADraw {
    D3DMATRIX world;
    D3DLVERTEX vertices[4];
};

// The colour of every vertex of a DA's mirror image on water.
constexpr D3DCOLOR kDAMirrorColour = 0xF0202020;

class QDAObj : public QObject {
public:
    int SaveFields(QSaveFile* save) override;
    int SaveRaw(host::FILE* f) override;
    int LoadFields(QSaveFile* save) override;
    int LoadRaw(host::FILE* f) override;
    // Returns the slot to the pool.
    void Release(int killed) override;
    // Binds the object to its definition: first frame, nothing shown yet, no owner, the matrix the
    // identity; 1.
    virtual int InitFromType(QDA* def);
    // Follows the owner and advances the frames by the frame time.
    virtual void Update();
    // Draws the current frame facing the camera, and its mirror image over water.
    virtual void Draw();
    // What Draw sends: the square on the camera-facing basis (turned by the definition's rates,
    // which advance the angles by the frame time), and for a DA mirrored on water its image at
    // the height mirrored about the water surface under it. The number of draws (0 to 2).
    int BuildDraws(DADraw out[2]);

    // Puts the DA at a point: its position and the translation of its matrix.
    void PlaceAt(const D3DVECTOR& pos);

    DWORD daFlags = 0;
    QDA* def = nullptr;
    QGameObj* owner = nullptr;
    LONG frame = 0;
    float deltaTime = 0;  // seconds the current frame has been shown
    D3DVECTOR vPos = {};
    D3DMATRIX mtxXForm = {};  // the identity with vPos as its translation
    QDAFrame* curFrame = nullptr;
    QDAFrame* firstFrame = nullptr;
    float angles[3] = {};  // degrees: [1] about the up axis, [2] in the view plane
};

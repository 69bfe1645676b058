// Camera control: the configured keys, mouse-look with the mouse as a joystick and the wheel, the
// orbit about a ground point, the ground following between 1.5 and 30 units above the terrain,
// the map's limits, the camera path of title mode and its recording, and the view and billboard
// matrices rebuilt from g_cam.
#pragma once

#include "host/api.h"

struct MapDefNode;

// The wheel: in mouse-look (with the input enabled) it tilts the camera by a whole turn per
// second of frame time per message and rebuilds the view; only the sign of the delta is used.
void OnMouseWheel(WPARAM msgWord, int delta, LPARAM msgPoint);
// The camera keys of this frame.
void CameraKeys();
// Mouse-look on while an Alt key is held (off while the command centre is open; on at every
// frame in title mode).
void CameraMouseLookSwitch();
// The camera's movement of this frame (the mouse, or the path in title mode, with the limits),
// then the view matrix from g_cam and the billboard matrix.
void UpdateCameraView();
// Stores one record of the camera into the open recording; a full table ends the recording.
void RecordCameraStep();
// Writes the recorded path into the recording's file, one line a record, closes it and ends the
// recording.
void EndCameraRecording();

// Moves the camera forward over the ground by d, at g_camHeight held within 1.5 and 30 above the
// hit of the list (the one nearest the camera's height), or with useLast at the remembered
// triangle; the triangle used, or null when none was hit (the camera then stays).
const MapDefNode* CamGroundFollow(const MapDefNode* list, float d, int useLast);
// Moves the camera forward by d with the ground following; nothing for a cell outside the
// map-definition grid.
void CamMoveFollow(float d);
// Turns the camera about the vertical through the pivot by the angle in degrees and points it at
// the pivot, at least 1.5 above the ground.
void CamOrbitPivot(const D3DVECTOR& pivot, float degrees);
// The view matrix of g_cam: columns right, up and forward, normalised, and the translation.
void BuildCameraViewMatrix();
// Forgets the triangle the ground following remembers (the terrain changed).
void CamForgetGround();

// The cursor position saved when mouse-look starts.
extern POINT g_mouseLookPos;
// The camera-facing rotation that the effect renderers start from: rows right, up and forward
// of the camera, rebuilt every frame (the identity until the first frame).
extern D3DMATRIX g_billboardMatrix;
extern D3DMATRIX g_viewMatrix;
// The camera's preferred height above the ground (4.0 at program start).
extern float g_camHeight;
// The point the orbit turns about.
extern D3DVECTOR g_orbitPivot;

// The camera path of title mode: records of the position T, then the axes F, U and R, half a
// second apart.
constexpr int kCamPathRecords = 240;
constexpr int kCamPathValues = 12;
extern float g_camPath[kCamPathRecords][kCamPathValues];
extern int g_nCamPath;
extern int g_camPathPos;           // the record the playback stands at
extern float g_camPathTimer;       // seconds since the playback reached it
extern float g_camPathRate[kCamPathValues];  // change per second toward the next record
// The camera recording: the open file (null when none) and its half-second timer.
extern host::FILE* g_camRecFile;
extern float g_camRecTimer;

extern DWORD g_bMouseLook;
extern DWORD g_bOrbit;
extern DWORD g_bKeysRebuiltView;
extern DWORD g_bViewLock;

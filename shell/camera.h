// Camera control: the view matrix, the camera path of title mode and its recording, and the
// switches of the camera's modes.
#pragma once

#include "host/api.h"

// The wheel: in mouse-look it tilts the camera; only the sign of the delta is used.
void OnMouseWheel(WPARAM msgWord, int delta, LPARAM msgPoint);
// The camera keys of this frame.
void CameraKeys();
// Switches mouse-look on and off with the right button.
void CameraMouseLookSwitch();
// The camera's movement of this frame (mouse, path, limits), then the view matrix from g_cam and
// the billboard matrix from the camera's right, up and forward axes.
void UpdateCameraView();
// Stores one record of the camera into the open recording.
void RecordCameraStep();

// The cursor position saved when mouse-look starts.
extern POINT g_mouseLookPos;
// The camera-facing rotation that the effect renderers start from: rows right, up and forward
// of the camera, rebuilt every frame (the identity until the first frame).
extern D3DMATRIX g_billboardMatrix;
extern D3DMATRIX g_viewMatrix;
// The camera's preferred height above the ground (4.0 at program start).
extern float g_camHeight;
// The view matrix of g_cam.
void BuildCameraViewMatrix();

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

// Game initialisation and shutdown, with the globals they set up: the matrices, the view
// distances, the render options, the viewports, the fonts and pens, and the loading log.
#pragma once

#include "host/api.h"

class QDA;
class QGameInfo;
class QMaterial;
class QBitmap;

// Initialises the game in its fixed order; 1 on success, 0 at the first failure.
int GameInit();
// Releases what GameInit made, in its fixed order; safe on what was never made.
void GameQuit();
// Gives the game-state globals their start values (the time scale stays).
void ResetGameGlobals();
// Sends ALPHABLENDENABLE, ALPHATESTENABLE, COLORKEYENABLE, ZBIAS, ZWRITEENABLE, ZENABLE,
// DITHERENABLE, SPECULARENABLE, FOGENABLE and TEXTUREPERSPECTIVE as 0 to the 3D device, in this
// order and whatever the render-state cache holds, and caches the 0s.
void ResetRenderStates();
// Adds a line to the loading log and shows it over the title picture (start 0.0 empties the
// list first). While g_bLoadingText is 0 only the loading picture is shown. Without a back
// surface the line is kept and nothing is drawn.
void LoadingLog(const char* text, float start);

// Reads a camera path file (twelve numbers a line: T, F, U, R) into g_camPath, as step 6 reads
// "CAM.TXT": at most 240 records, lines that do not hold twelve numbers left out; the playback
// starts at record 0 and the camera stands there. The number of records (0 without the file).
int ReadCameraPathFile(const char* path);

// The render options' start values (ambient light, shading, the view percent, the fog from
// g_fov).
void ResetRenderOptions();
// The view distance and its squares from g_fov, the world matrix the identity.
void SetViewDistance();
// The view matrix of the camera, and the two projections.
void BuildViewMatrices();
// Creates both viewports, adds them to the device, describes them and makes the first current;
// 1, or 0 with the viewport concerned released.
int CreateViewports();
// The default render, texture-stage and light states of the game.
void SetDefaultRenderStates();

// The identity matrix that the renderers copy from.
extern D3DMATRIX g_identityMatrix;
extern D3DMATRIX g_worldMatrix;
extern D3DMATRIX g_projMatrix;
extern D3DMATRIX g_projMatrixFar;
// The field of view in degrees (45 at program start; the console changes it).
extern float g_fov;
extern float g_viewDist;
extern float g_viewDistSq;
extern float g_terrainDistSq;  // the terrain's squared draw distance
// The direction of the one light of the object lighting, (-0.5, 0.5, 0) normalised.
extern D3DVECTOR g_lightDir;
// The electricity effect of units, "DASysUnitElectricity", loaded by game initialisation.
extern QDA* g_daUnitElectricity;

// The render options that the console changes.
extern D3DCOLOR g_ambientColour;
extern DWORD g_shadeMode;
extern DWORD g_fillMode;
extern DWORD g_texFilter;
extern DWORD g_perspectiveCorrect;
extern LONG g_viewPercent;
extern float g_fogDensity;
extern float g_fogStart;
extern float g_fogEnd;
extern float g_fogStart2;
extern float g_fogEnd2;
// The fog colours of the level's terrain (0x00RRGGBB): the first and the second pass's.
extern DWORD g_fogColour;
extern DWORD g_fogColour2;

extern IDirect3DViewport3* g_pViewport;   // the scene's, current
extern IDirect3DViewport3* g_pViewport2;  // the sky's
// The frame's clear rectangle: the whole screen.
extern D3DRECT g_clearRect;
extern QMaterial* g_pMaterial;
extern QGameInfo* g_pGameInfo;
// The loading picture, "BMPSysLoading", and the two kept system bitmaps.
extern QBitmap* g_pLoadingBmp;
extern QBitmap* g_pProjListBmp;
extern QBitmap* g_pSpineBoneBmp;

// The interface font (Arial 8), the console's monospaced font (Courier New 10), the crosshair
// pen (yellow) and the drag pen.
extern CFont* g_fontSmall;
extern CFont* g_fontMono;
extern CPen* g_crossPen;
extern CPen* g_dragPen;

// While 1 the loading log draws its lines over the title picture (1 at program start, 0 after
// the first game initialisation).
extern DWORD g_bLoadingText;
constexpr int kLoadingLines = 10;
constexpr int kLoadingLineSize = 128;
extern char g_loadingLines[kLoadingLines][kLoadingLineSize];
extern int g_nLoadingLines;

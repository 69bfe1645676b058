#include "levels/ai_controller.h"

#include "objects/le_fields.h"

namespace {

bool WriteF32(host::FILE* f, float v) {
    BYTE b[4];
    PutF32(b, v);
    return host::fwrite(b, 4, 1, f) == 1;
}

bool ReadF32(host::FILE* f, float* v) {
    BYTE b[4];
    if (host::fread(b, 4, 1, f) != 1) return false;
    *v = GetF32(b);
    return true;
}

}  // namespace

int QAIController::SetFlag(DWORD value) {
    flag = value;
    return 1;
}

int QAIController::SaveRaw(host::FILE* f) {
    return WriteF32(f, elapsed) && WriteF32(f, period) ? 1 : 0;
}

int QAIController::LoadRaw(host::FILE* f) {
    return ReadF32(f, &elapsed) && ReadF32(f, &period) ? 1 : 0;
}

DWORD AI_LiveCount(DWORD, DWORD) {
    return 0;
}

DWORD AI_LostCount(DWORD, DWORD) {
    return 0;
}

DWORD AI_EconomyScore(QAIController*, const QGameObj*, float* out) {
    *out = 0;
    return 1;
}

DWORD AI_ObjectBusy(const QGameObj*) {
    return 1;
}

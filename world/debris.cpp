#include "world/debris.h"

int QDebris::Init(DebrisSpawn* spawn) {
    vPos = spawn->position;
    mesh = spawn->mesh;
    return 1;
}

void QDebris::Update() {}

void QDebris::Render() {}

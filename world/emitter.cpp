#include "world/emitter.h"

int QEmitter::Init(EmitterSpawn* spawn, QResource* def) {
    definition = def;
    kind = spawn->kind;
    start = spawn->start;
    source = spawn->source;
    return 1;
}

void QEmitter::Update() {}

void QEmitter::Render() {}

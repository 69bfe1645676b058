// How an object answers the one that hurt it.
#pragma once

class QGameObj;

// Lets the victim answer the attacker (it takes it as its attacker and may turn on it).
void Retaliate(QGameObj* victim, QGameObj* attacker);

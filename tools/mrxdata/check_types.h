// The rules a type's model keeps so that the game can fire, cast and strike with it, checked on
// the records as the game's readers load them: when the builder writes a type (each refusal with
// the manifest's line) and when "mrxdata check" opens a built archive.
//
// - A unit with a weapon dock has an event of code 4 (fire dock 0) in the set of action 4.
// - A unit with a spell dock has it at dock index 1 (the cast releases dock 1) and an event of
//   code 5 in the set of action 8.
// - A unit whose first attack damage is above 0 and that has no weapon dock has an event of
//   code 2 (melee) in the set of action 3.
// - No fire, cast or melee event sits on the first or last key of its set: the game runs the
//   events of the keys a set steps onto, and neither its start nor its last key is one.
// - A weapon's model has a DOCK1 marker (its muzzle); a unit or building that carries weapons
//   has a DOCKn marker for every dock n - 1 that lists anything.
#pragma once

#include <string>
#include <vector>

#include "tools/mrxdata/reader_checks.h"

class QResource;
struct CheckReport;

// What the loaded type breaks, one text a rule ("" none): "the unit \"Mutant\": ...".
std::vector<std::string> TypeRuleFaults(const QResource* type);
// The builder's check of a written record (a PartReader): the record loaded, then its rules.
bool CheckTypeRulesPart(const RecordPart& at, std::string* why);
// "mrxdata check": every type record of the archive loads whole and keeps the rules; one line.
class QKdfArchive;
void CheckTypes(QKdfArchive& a, const std::string& name, CheckReport& r);

// What the type commands of mrxdata share: a type of an archive loaded by name with the game's
// reader, and the ids it names shown with the names of their resources.
#pragma once

#include <ostream>
#include <string>

#include "host/api.h"

class QKdfArchive;
class QResource;

// An id and the name of its resource: 50 "DAFireball", none for 0, or 51 (missing).
std::string NamedId(QKdfArchive& archive, DWORD id);
// Opens the archive BASE and loads the resource NAME of the kind with the game's reader (the
// archive's own kind check included); its id goes to `id`. Null, with one line on `err` that
// begins "mrxdata COMMAND: " and names the cause, when the archive does not open, it has no such
// resource ("no WHAT \"NAME\"") or the resource does not load ("the WHAT \"NAME\" does not load").
QResource* LoadNamedResource(QKdfArchive& archive, const std::string& base, const std::string& name, DWORD kind,
                             const std::string& command, const std::string& what, LONG* id, std::ostream& err);

// The camera path description: a text file (ending ".campath") that gives the title mode's camera
// path "CAM.TXT" as an orbit over a terrain, one statement a line; # and ; begin comment lines.
//
//     terrain NAME          the terrain of the archive the path flies over
//     centre X Z            the orbit's centre
//     radius R              its radius
//     records N             the number of records, 0.5 s apart: the orbit turns 360 / N degrees
//                           from one to the next, and the last stands one step before record 0,
//                           to which the playback wraps (1 to 240)
//     height Y              the height of the path
//     look X Y Z            the point every record looks at
//     clearance C           the least height above the ground: a record's y is the larger of the
//                           height and the ground under it plus C
//
// Record i stands at angle 360 i / N degrees (from +x toward +z) around the centre. Its forward
// axis F points at the look point, its up axis U is the world's up made orthogonal to F, and its
// right axis R = U x F. "mrxdata campath" refuses more than 240 records, a record whose x or z
// lies outside 16 to the terrain's size less 16, a y above 100, and a turn of more than 3
// degrees from one record to the next (the playback interpolates the axes without
// renormalising them). Each record is written as twelve numbers "%f" (T, F, U, R) with CR LF.
#pragma once

#include <array>
#include <string>
#include <vector>

struct CampathDescription {
    std::string terrain;
    float centre[2] = {};
    float radius = 0;
    int records = 0;
    float height = 0;
    float look[3] = {};
    float clearance = 0;
    // The source lines of the statements, for the refusals.
    int terrainLine = 0, centreLine = 0, recordsLine = 0, heightLine = 0;
};

using CamRecord = std::array<float, 12>;

// Reads a description's text; false with the line and the reason.
bool ParseCampathDescription(const std::string& text, CampathDescription* out, std::string* error);

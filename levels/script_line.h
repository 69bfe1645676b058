// The line filter shared by the readers of the game's text scripts (the level catalogue and the
// computer players' scripts).
#pragma once

// Takes the line break off a line read with fgets and says whether the line holds anything to
// read: 0 for an empty line and for a comment (";" first), else 1. The line is changed in place.
int ScriptLineUsable(char* line);

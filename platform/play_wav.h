// The spoken texts of the 2D screens: WAV files of the sound folder played beside the game's
// sounds. PlaySound of no sound stops the one playing.
#pragma once

// Plays the file of that name from the sound folder ("appPath" + "\wav\") once, asynchronously;
// nothing plays in place of a file that cannot be read. The name comes from the level's data, so
// it must be a plain file name: one with a folder separator, a drive colon or ".." plays nothing
// and is logged ("PlayWavFile: not a plain name: NAME"). 1 when it plays, else 0.
int PlayWavFile(const char* name);
// Whether the name stays inside the sound folder: not empty, no separator, colon or "..".
bool PlainFileName(const char* name);

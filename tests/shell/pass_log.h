// The log of one start-up pass on the standard machine, from the end of the analysis to the
// quit: the program tests and the start-up tests both expect it.
#pragma once

#include <string>
#include <vector>

inline const std::vector<std::string> kPassLog = {"analize system",
                                                  "parsing command line...",
                                                  "parsing command line...OK",
                                                  "hardware rendering",
                                                  "create DD",
                                                  "create DD4",
                                                  "create D3D3",
                                                  "set DD coop level",
                                                  "set vid mode",
                                                  "create DD buffers",
                                                  "get surf desc",
                                                  "create Z buffer",
                                                  "create D3D device",
                                                  "Set DS prim buff to stereo, 16bit, 22050Hz...OK",
                                                  "create DS",
                                                  "GAMMA CONTROL FOUND!!!",
                                                  "DoGame",
                                                  "init fps counter",
                                                  "game loop...",
                                                  "quit game"};

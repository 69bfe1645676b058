// The unit and building types whose kills the statistics screen counts, in the order it counts
// them.
#pragma once

#include "host/api.h"

inline constexpr DWORD kCountedUnits[] = {1363, 815, 1563, 1095, 505,  1243, 454,  731,  1153, 1454,
                                          605,  1082, 463, 1183, 693,  1241, 1078, 1554, 1354, 1460,
                                          716,  690, 1455, 1295, 1456, 633,  1459, 689};
inline constexpr DWORD kCountedBuildings[] = {1257, 833,  1099, 999,  1289, 1260, 668,  1202, 968,  1355, 1296,
                                              1353, 1001, 1362, 499,  1352, 669,  667,  670,  1000, 1017, 671,
                                              730,  674,  722,  840,  842,  844,  843,  841,  845,  1349, 498,
                                              1002, 1351, 682,  723,  998,  994,  680,  504,  510,  677};

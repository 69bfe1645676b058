// The checks the skirmish runner makes after every frame beside the pools' sizes.
#pragma once

#include <string>

namespace skirmish {

// The strength grids' four totals (local unit power, other unit power, local building
// importance, other building importance) equal the sums over their grids' cells; false with the reason.
bool GridTotalsAgree(std::string* why);

}  // namespace skirmish

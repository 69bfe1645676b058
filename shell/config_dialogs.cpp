#include "shell/main_frame.h"

// The general settings of the frame's command map.
void CQMainFrame::OnGeneralSettings() {}

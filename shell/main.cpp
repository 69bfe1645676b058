// The program's entry: the host builds its machine and runs the application object.
#include "host/api.h"
#include "host/sdl/sdl_driver.h"
#include "shell/app.h"

int main(int argc, char** argv) {
    // A program of this host is always started with the normal show command.
    theApp.m_nCmdShow = SW_SHOWNORMAL;
    RegisterGameResources();
    return AfxWinMain(argc, argv, host::sdl::CreateDriver);
}

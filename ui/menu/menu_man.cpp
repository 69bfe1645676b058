#include "ui/menu/menu_man.h"

QMenuMan menuMan;

void QMenuMan::SetPage(int newPage) {
    Trace("SetPage(%d)", newPage);
    page = newPage;
}

/*
 * Builds a modal property sheet for one object, choosing its pages by kind, and returns DoModal's
 * result.
 */
#include "editor/object_pages.h"

#include <cstdio>

#include "objects/game_obj.h"
#include "objects/resource.h"

int RunObjectSheet(QGameObj* obj) {
    char title[300];
    const char* name = obj->definition && obj->definition->name ? obj->definition->name : "";
    snprintf(title, sizeof title, "%s Properties", name);
    // All four pages are constructed, but only added ones show; declared before the sheet, they
    // outlive it.
    QObjectPage object(obj);
    Q3DObjectPage model(obj);
    QPlayerObjPage owned(obj);
    CQUnitPage unit(obj);
    CPropertySheet sheet(title);
    sheet.AddPage(&object);
    sheet.AddPage(&model);
    if (obj->Kind() != KIND_STATIC) sheet.AddPage(&owned);
    if (obj->Kind() == KIND_UNIT) sheet.AddPage(&unit);
    return sheet.DoModal();
}

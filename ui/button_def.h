// QButtonDef: the image button of the command panel, archive kind 18. A definition that can be
// built or bought names its button by id.
#pragma once

#include "objects/resource.h"

class QButtonDef : public QResource {
public:
    static constexpr DWORD kKind = KIND_BUTTON;
};

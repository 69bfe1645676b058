// The parts of definition records that many kinds share, written in the order their readers
// take them.
#pragma once

#include <cstdint>
#include <string>

#include "tools/writers/byte_writer.h"

// The part of every buildable, buyable or placeable definition that follows the name and the
// second string.
struct MenuFields {
    uint32_t flags = 0;
    uint32_t buttonId = 0;
    float buildTime = 0;
    uint32_t value2 = 0;
    std::string caption;
    std::string text2;
    int32_t cost[5] = {};  // FOOD, BIO, METAL, MAJIK, LUMBER
    int32_t yield[5] = {};
    uint32_t value3 = 0;
    uint32_t value4 = 0;
    uint32_t value5 = 0;
};

void WriteMenuPart(ByteWriter& out, const MenuFields& m);
